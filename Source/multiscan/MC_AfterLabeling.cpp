// Clean-up of the labelled components before the quadrilaterals are fitted.
//
//   AfterLabelingProcess
//
// A photo's outline is found more surely than its inside (light, flat parts of a picture look
// like the lid), so each component is first made solid: three rounds of closing every row and
// every column between the first and the last pixel of a label, each followed by joining the
// labels that touch across rows (then across columns) into the smaller one. Components smaller
// than minArea are dropped as noise. Last, a photo cut by the glass's edges is completed: walks
// along the image's border rows and columns from near each corner read the first two labels
// met; when the same label reaches both sides of a corner, and lies on both right beside it, it
// is filled out into that corner; a label that spans the image from side to side at its bottom
// or right is filled out to the top or the left.
#include "MC_AfterLabeling.h"

#include <algorithm>
#include <cstddef>

#include "MC_Labeling.h"
#include "kNewPtr.h"

namespace {

struct Image {
  int* px;
  int w, h;
  int& At(int x, int y) const { return px[size_t(y) * w + x]; }
};

// A row or a column of the label image.
struct Line {
  int* first;
  ptrdiff_t step;
  int n;
  int& operator[](int i) const { return first[i * step]; }
};

// Each label k of a line filled from its first to its last pixel in the line. last and stamp
// are tables of count entries; stamp tells whose entry of last belongs to the current line
// (the tag, different for every line of a pass).
void CloseLine(Line l, int* last, int* stamp, int tag) {
  for (int i = l.n - 1; i >= 0; --i) {
    const int k = l[i];
    if (k && stamp[k] != tag) stamp[k] = tag, last[k] = i;
  }
  // Pixels after the scan point are untouched by earlier fills, so the last places hold.
  for (int i = 0; i < l.n;) {
    const int k = l[i];
    if (k && last[k] > i) {
      for (int j = i; j <= last[k]; ++j) l[j] = k;
      i = last[k] + 1;
    } else {
      ++i;
    }
  }
}

Line Row(const Image& im, int y) { return {&im.At(0, y), 1, im.w}; }
Line Column(const Image& im, int x) { return {&im.At(x, 0), im.w, im.h}; }

// The greater of two touching labels joined to the smaller, once a label a pass (dx, dy the
// neighbour), then the labels left renumbered 1, 2, ... in order: the relabelling through the
// join table and the renumbering in one pass. table, present and number hold count entries.
void JoinTouching(const Image& im, int& count, int dx, int dy, int* table, int* present, int* number) {
  for (int k = 0; k < count; ++k) table[k] = k, present[k] = 0, number[k] = 0;
  for (int y = 0; y < im.h - 1; ++y) {
    const int* row = &im.At(0, y);
    const int* next = &im.At(dx, y + dy);
    for (int x = 0; x < im.w - 1; ++x) {
      const int a = row[x];
      if (!a) continue;
      present[a] = 1;
      const int b = next[x];
      if (!b || a == b) continue;
      const int g = std::max(a, b), s = std::min(a, b);
      if (table[g] == g) table[g] = s;
    }
  }
  for (int x = 0; x < im.w; ++x) present[im.At(x, im.h - 1)] = 1;
  for (int y = 0; y < im.h; ++y) present[im.At(im.w - 1, y)] = 1;
  for (int k = count - 1; k >= 1; --k) {
    int t = k;
    while (table[t] != t) t = table[t];
    table[k] = t;
  }
  for (int k = 1; k < count; ++k)
    if (present[k]) number[table[k]] = 1;
  int next = 0;
  for (int k = 1; k < count; ++k)
    if (number[k]) number[k] = ++next;
  bool same = true;
  for (int k = 1; k < count; ++k) {
    table[k] = number[table[k]];
    same = same && table[k] == k;
  }
  // Once the components are joined, a round mostly leaves every label as it is.
  if (!same)
    for (size_t i = 0; i < size_t(im.w) * im.h; ++i)
      if (im.px[i]) im.px[i] = table[im.px[i]];
  count = next + 1;
}

// Labels with fewer than minArea pixels become background.
void DropSmall(const Image& im, int count, int minArea, int* area) {
  const size_t n = size_t(im.w) * im.h;
  std::fill(area, area + count, 0);
  for (size_t i = 0; i < n; ++i) ++area[im.px[i]];
  for (size_t i = 0; i < n; ++i)
    if (area[im.px[i]] < minArea) im.px[i] = 0;
}

// The first label of a walk along l from start in direction dir (the label at its last
// position when there is none), and the second, past the first's run and the background after.
struct Walked {
  int first, second;
};
Walked Walk(Line l, int start, int dir) {
  const int last = dir > 0 ? l.n - 1 : 0;
  int i = std::clamp(start, 0, l.n - 1);
  while (i != last && l[i] == 0) i += dir;
  const int first = l[i];
  while (i != last && l[i] == first) i += dir;
  while (i != last && l[i] == 0) i += dir;
  return {first, l[i]};
}

// Fill c outwards: in every row from its rightmost c to x = 0 (left) or from its leftmost c to
// the last column (right); in every column from its lowest c to y = 0 (up) or from its topmost
// c to the last row (down). Lines without c are unchanged.
enum class Toward { Left, Right, Up, Down };
void Fill(const Image& im, int c, Toward to) {
  const bool rows = to == Toward::Left || to == Toward::Right;
  const bool back = to == Toward::Left || to == Toward::Up;
  for (int j = 0; j < (rows ? im.h : im.w); ++j) {
    const Line l = rows ? Row(im, j) : Column(im, j);
    if (back) {
      int i = l.n - 1;
      while (i >= 0 && l[i] != c) --i;
      for (; i >= 0; --i) l[i] = c;
    } else {
      int i = 0;
      while (i < l.n && l[i] != c) ++i;
      for (; i < l.n; ++i) l[i] = c;
    }
  }
}

constexpr int kCornerReach = 10;  // as far from its corner as each corner walk starts

// Whether label c lies on l within kCornerReach of its first (or its last) position.
bool NearEnd(Line l, int c, bool last) {
  for (int i = 0; i <= kCornerReach && i < l.n; ++i)
    if (l[last ? l.n - 1 - i : i] == c) return true;
  return false;
}

// A label is filled out into a corner only when it already lies on both edges next to the
// corner, as a photo lying in the corner or cut by it does. A photo turned a few degrees that
// touches the two edges further along has all its corners on the glass: filled, it would
// become its upright bounding box.
bool InCorner(Line a, bool aLast, Line b, bool bLast, int c) {
  return c != 0 && NearEnd(a, c, aLast) && NearEnd(b, c, bLast);
}

void CompleteCorners(const Image& im) {
  const Line top = Row(im, 0), bottom = Row(im, im.h - 1), left = Column(im, 0), right = Column(im, im.w - 1);
  {  // top-left
    Walked t = Walk(top, 10, 1), l = Walk(left, 10, 1);
    if (t.first == l.second) l.first = t.first;
    if (l.first == t.second) t.first = l.first;
    if (t.first == l.first && t.first != 0) {
      const int c = t.second == l.second && t.second != 0 ? t.second : t.first;
      if (InCorner(top, false, left, false, c)) {
        Fill(im, c, Toward::Left);
        Fill(im, c, Toward::Up);
      }
    }
  }
  {  // bottom-left
    const int b = Walk(bottom, 10, 1).first, a = Walk(left, im.h - 11, -1).first;
    if (b == a && InCorner(bottom, false, left, true, b)) {
      Fill(im, b, Toward::Left);
      Fill(im, b, Toward::Down);
    }
  }
  {  // top-right
    const Walked t = Walk(top, im.w - 11, -1), r = Walk(right, 10, 1);
    if (t.first == r.first && t.first != 0) {
      const int c = t.second == r.second && t.second != 0 ? t.second : t.first;
      if (InCorner(top, true, right, false, c)) {
        Fill(im, c, Toward::Right);
        Fill(im, c, Toward::Up);
      }
    }
  }
  {  // bottom-right
    const Walked b = Walk(bottom, im.w - 11, -1), r = Walk(right, im.h - 11, -1);
    if (b.first == r.first && b.first != 0) {
      const int c = b.second == r.second && b.second != 0 ? b.second : b.first;
      if (InCorner(bottom, true, right, true, c)) {
        Fill(im, c, Toward::Right);
        Fill(im, c, Toward::Down);
      }
    }
  }
  {  // a band across the bottom
    const int a = Walk(left, im.h - 1, -1).first, b = Walk(right, im.h - 1, -1).first;
    if (a == b && a != 0) Fill(im, a, Toward::Up);
  }
  {  // a band down the right
    const int a = Walk(top, im.w - 1, -1).first, b = Walk(bottom, im.w - 1, -1).first;
    if (a == b && a != 0) Fill(im, a, Toward::Left);
  }
}

int Process(const Image& im, int& count, int minArea, MC_IMAGE_INFO* work) {
  // Three tables of count entries; the count only falls from here on.
  int* tables = reinterpret_cast<int*>(kNewPtr(long(size_t(count) * 3 * sizeof(int))));
  if (!tables) return kMCFailure;
  int *a = tables, *b = tables + count, *c = tables + 2 * count;
  for (int round = 0; round < 3; ++round) {
    std::fill(b, b + count, -1);
    for (int y = 0; y < im.h; ++y) CloseLine(Row(im, y), a, b, y);
    JoinTouching(im, count, 0, 1, a, b, c);
    std::fill(b, b + count, -1);
    for (int x = 0; x < im.w; ++x) CloseLine(Column(im, x), a, b, x);
    JoinTouching(im, count, 1, 0, a, b, c);
  }
  DropSmall(im, count, minArea, a);
  kDisposePtr(reinterpret_cast<char*>(tables));
  int err = NomalizeLabel(work, im.px, count);
  if (err) return err;
  CompleteCorners(im);
  return NomalizeLabel(work, im.px, count);
}

}  // namespace

int AfterLabelingProcess(MC_IMAGE_INFO* work, int* labels, int& count, int minArea) {
  if (!work || !labels || count < 1 || work->width == 0 || work->height == 0) {
    if (labels) kDisposePtr(reinterpret_cast<char*>(labels));
    return kMCFailure;
  }
  const int err = Process({labels, work->width, work->height}, count, minArea, work);
  if (err) kDisposePtr(reinterpret_cast<char*>(labels));
  return err;
}
