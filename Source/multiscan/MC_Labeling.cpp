// Connected components of the object mask.
//
//   Labeling, NomalizeLabel
//
// Two passes over the mask with a union-find table: the first hands out a provisional label
// where neither the left nor the upper neighbour is an object pixel and otherwise joins the
// labels of those neighbours (4-connectivity), always keeping the smaller label as the root;
// the second writes each pixel's root. A component's root is then the label of its first
// pixel in raster order, so renumbering the roots in increasing order (NomalizeLabel) numbers
// the components by their first pixels.
#include "MC_Labeling.h"

#include <algorithm>
#include <cstddef>

#include "kNewPtr.h"

namespace {

int Root(int* parent, int k) {
  while (parent[k] != k) {
    parent[k] = parent[parent[k]];
    k = parent[k];
  }
  return k;
}

void Join(int* parent, int a, int b) {
  a = Root(parent, a), b = Root(parent, b);
  if (a < b) parent[b] = a;
  else if (b < a) parent[a] = b;
}

}  // namespace

int* Labeling(MC_IMAGE_INFO* work, Pixel8* mask, int* count) {
  if (!work || !mask || !count) return nullptr;
  const size_t w = work->width, h = work->height, n = w * h;
  auto* labels = reinterpret_cast<int*>(kNewPtr(long(n * sizeof(int))));
  if (!labels) return nullptr;
  auto* parent = reinterpret_cast<int*>(kNewPtr(long((n + 1) * sizeof(int))));
  if (!parent) {
    kDisposePtr(reinterpret_cast<char*>(labels));
    return nullptr;
  }
  int next = 1;
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      const size_t i = y * w + x;
      if (mask[i].v != 0) continue;
      const int left = x > 0 ? labels[i - 1] : 0, up = y > 0 ? labels[i - w] : 0;
      if (!left && !up) {
        parent[next] = next;
        labels[i] = next++;
      } else if (left && up) {
        labels[i] = std::min(left, up);
        Join(parent, left, up);
      } else {
        labels[i] = left ? left : up;
      }
    }
  for (size_t i = 0; i < n; ++i)
    if (labels[i]) labels[i] = Root(parent, labels[i]);
  kDisposePtr(reinterpret_cast<char*>(parent));
  *count = next;
  if (NomalizeLabel(work, labels, *count) != 0) {
    kDisposePtr(reinterpret_cast<char*>(labels));
    return nullptr;
  }
  return labels;
}

int NomalizeLabel(MC_IMAGE_INFO* work, int* labels, int& count) {
  if (!work || !labels) return kMCFailure;
  const size_t n = size_t(work->width) * work->height;
  // The labels lie below count as the stages keep it; a caller's image that breaks that costs
  // one more pass to size the table.
  size_t size = count > 1 ? size_t(count) : 1;
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto* renumber = reinterpret_cast<int*>(kNewPtr(long(size * sizeof(int))));
    if (!renumber) return kMCFailure;
    size_t i = 0;
    // Most of a glass is background: the passes touch only labelled pixels.
    for (; i < n; ++i) {
      const int v = labels[i];
      if (!v) continue;
      if (size_t(v) >= size) break;
      renumber[v] = 1;
    }
    if (i < n) {
      kDisposePtr(reinterpret_cast<char*>(renumber));
      int highest = 0;
      for (size_t j = 0; j < n; ++j) highest = std::max(highest, labels[j]);
      size = size_t(highest) + 1;
      continue;
    }
    int next = 0;
    bool same = true;
    for (size_t k = 1; k < size; ++k)
      if (renumber[k]) {
        renumber[k] = ++next;
        same = same && size_t(next) == k;
      }
    // Labels already numbered 1, 2, ... (as the clean-up leaves them) stay as they are.
    if (!same)
      for (i = 0; i < n; ++i)
        if (labels[i]) labels[i] = renumber[labels[i]];
    kDisposePtr(reinterpret_cast<char*>(renumber));
    count = next + 1;
    return 0;
  }
  return kMCFailure;
}
