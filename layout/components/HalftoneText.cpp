// Text inside halftone pictures.
#include "HalftoneText.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "NonTextSearch.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "WhiteSearch.h"
#include "bm.h"

namespace {

bool LargeEnough(const white* w) {
  return (w->height >= MAXFONT_VRI && w->width >= MAXFONT_HRI / 2) ||
         (w->height >= MAXFONT_VRI / 2 && w->width >= MAXFONT_HRI);
}

// A chain of wide white runs down at least HSFONT15 rows.
bool HasLane(const white* w) {
  for (int r = 0; r <= w->height - HSFONT15; ++r) {
    const uint16_t* row = w->rows[r];
    for (int k = 0; k < row[0]; ++k) {
      int s = row[2 + 2 * k], e = row[3 + 2 * k];
      if (e - s < HSFONT2) continue;
      int count = 1;
      for (int next = r + 1; next < w->height && count < HSFONT15; ++next) {
        const uint16_t* n = w->rows[next];
        int found = -1;
        for (int j = 0; j < n[0] && found < 0; ++j)
          if (n[3 + 2 * j] - n[2 + 2 * j] >= HSFONT2 && n[3 + 2 * j] >= s && n[2 + 2 * j] <= e) found = j;
        if (found < 0) break;
        s = n[2 + 2 * found];
        e = n[3 + 2 * found];
        ++count;
      }
      if (count >= HSFONT15) return true;
    }
  }
  return false;
}

// One reading of the marks: along rows (x across, y down) or along columns (the twin).
struct Axis {
  bool columns;
  int16_t lo(const rectblock* c) const { return columns ? c->y0 : c->x0; }
  int16_t hi(const rectblock* c) const { return columns ? c->y1 : c->x1; }
  int16_t across0(const rectblock* c) const { return columns ? c->x0 : c->y0; }
  int16_t across1(const rectblock* c) const { return columns ? c->x1 : c->y1; }
  bool Black(uint8_t** image, int along, int across) const {
    return columns ? image[along][across] & 1 : image[across][along] & 1;
  }
};

// Ink between two marks wide apart over the lines both share: a band with it is no text line.
bool InkBetween(uint8_t** image, const Axis& a, const rectblock* cur, const rectblock* next) {
  int gap = a.lo(next) - a.hi(cur) - 1;
  int from = std::max(a.across0(cur), a.across0(next)), to = std::min(a.across1(cur), a.across1(next));
  int ink = 0;
  for (int p = a.hi(cur) + 1; p < a.lo(next); ++p)
    for (int q = from; q <= to; ++q)
      if (a.Black(image, p, q)) {
        ++ink;
        break;
      }
  return ink > 0 && 2 * ink >= gap;
}

// Whether the members of one band [s, e] are set like a line of text.
bool TextLine(uint8_t** image, const Axis& a, std::vector<rectblock*>& m, int s, int e) {
  int k = int(m.size());
  if (a.columns) hpsort_wordoffset2(reinterpret_cast<void**>(m.data()), k, offsetof(rectblock, y0));
  else hpsort_wordoffset(reinterpret_cast<void**>(m.data()), k, offsetof(rectblock, x0));
  int wide = a.columns ? VSFONT15 : HSFONT15;
  const rectblock* cur = m[0];
  for (int i = 1; i < k; ++i) {
    if (a.lo(m[size_t(i)]) >= a.hi(cur) + wide && InkBetween(image, a, cur, m[size_t(i)])) return false;
    if (a.hi(m[size_t(i)]) > a.hi(cur)) cur = m[size_t(i)];
  }
  int mid = e - (e - s + 1) / 3;
  int reach = 0;
  for (int i = 0; i < k; ++i) {
    int end = a.across1(m[size_t(i)]);
    // The first mark counts from past the mid line along rows, from on it along columns.
    bool first = i == 0;
    if (a.columns ? (first ? end >= mid : end > mid) : (first ? end > mid : end >= mid)) ++reach;
  }
  int small = 0, gaps = 0, gapSum = 0;
  cur = m[0];
  for (int i = 1; i < k; ++i) {
    const rectblock* n = m[size_t(i)];
    if (a.lo(n) < a.hi(cur)) {
      if (a.hi(cur) - a.lo(n) <= HSPOINTI) ++small;
    } else {
      ++gaps;
      gapSum += a.lo(n) - a.hi(cur);
    }
    if (a.hi(n) > a.hi(cur)) cur = n;
  }
  // Along columns the count test runs on the marks reaching the mid line.
  int c = a.columns ? reach : k;
  return 3 * reach >= 2 * k && small + gaps >= c - (c + 5) / 5 - 1 && gapSum <= ((e - s + 1) / 2) * gaps;
}

// The band analysis along one axis over the members' union B.
bool Bands(uint8_t** image, const Axis& a, const std::vector<rectblock*>& t, int b0, int b1) {
  std::vector<int> cover(size_t(b1 - b0 + 1), 0);
  for (const rectblock* c : t)
    for (int p = a.across0(c); p <= a.across1(c); ++p) ++cover[size_t(p - b0)];
  int bands = 0, lines = 0;
  for (int p = b0; p <= b1;) {
    if (!cover[size_t(p - b0)]) {
      ++p;
      continue;
    }
    int s = p, twice = 0;
    while (p <= b1 && cover[size_t(p - b0)]) twice |= cover[size_t(p - b0)] > 1, ++p;
    int e = p - 1;
    if (!a.columns && e - s + 1 < VSPOINTI && !twice) continue;
    ++bands;
    std::vector<rectblock*> m;
    int lo = 0x7FFF, hi = -0x7FFF;
    for (rectblock* c : t)
      if (a.across1(c) >= s && a.across0(c) <= e) {
        m.push_back(c);
        lo = std::min<int>(lo, a.lo(c));
        hi = std::max<int>(hi, a.hi(c));
      }
    if (m.size() < 3 && hi - lo < (a.columns ? VSFONT15 : HSFONT15)) continue;
    lines += TextLine(image, a, m, s, e);
  }
  return lines >= 1 && lines >= bands - (bands + 5) / 5;
}

bool Accepted(uint8_t** image, const rectblock* e, const std::vector<rectblock*>& t) {
  int n = int(t.size());
  int x0 = 0x7FFF, y0 = 0x7FFF, x1 = -0x7FFF, y1 = -0x7FFF;
  int solid = 0, filled = 0, tiny = 0;
  for (const rectblock* c : t) {
    x0 = std::min<int>(x0, c->x0);
    y0 = std::min<int>(y0, c->y0);
    x1 = std::max<int>(x1, c->x1);
    y1 = std::max<int>(y1, c->y1);
    solid += c->blackPercent == 100;
    filled += c->fillPercent >= 90;
    tiny += c->height <= VSPOINTI || c->width <= HSPOINTI;
  }
  if (solid == n || filled == n || tiny > n / 2) return false;
  if (n >= 200 && (y1 - y0 > e->height / 2 || x1 - x0 > e->width / 2)) return true;
  if (n >= 50 && x1 - x0 > std::max<int>(3 * e->width / 4, MAXFONT_HRI) && y1 - y0 > 5 * HSFONT) return true;
  return Bands(image, Axis{false}, t, y0, y1) || Bands(image, Axis{true}, t, x0, x1);
}

}  // namespace

void text_from_hpic(rectblock* e, uint8_t** image, uint16_t** longRuns, outline_entry* collector) {
  std::vector<rectblock*> regions;
  for (white* w = e->whiteHead; w; w = w->next) {
    if (!w->rows || !LargeEnough(w) || !HasLane(w)) continue;
    rectblock* before = e->textTail;
    block_in_white(e, image, w, longRuns, collector);
    std::vector<rectblock*> t;
    for (rectblock* c = before ? before->next : e->textHead; c;) {
      rectblock* next = c->next;
      list_unlink(text_list(e), c);
      --e->textCount;
      t.push_back(c);
      c = next;
    }
    if (t.empty()) continue;
    for (rectblock* c : t) density_of_object(c, longRuns, image, nullptr, nullptr, nullptr, nullptr, nullptr, collector);
    if (!Accepted(image, e, t)) continue;
    rectblock* r = bm_block_rect(1);
    r->kind = kKindRegion;
    copy_box(w, r);
    r->whiteHead = r->whiteTail = w;
    // Numbered from 1 in region order: the regions' areas are all the area list keeps, and the
    // regions are built from it by number.
    r->groupIndex = uint16_t(regions.size() + 1);
    r->innerGroups = 1;
    for (rectblock* c : t) {
      c->kind = kKindText;
      c->groupIndex = r->groupIndex;
      list_append(text_list(r), c);
      ++r->textCount;
    }
    list_append(nontext_list(e), r);
    regions.push_back(r);
  }
  // The areas stay linked through the walk; those of the regions come back in region order.
  std::vector<white*> kept;
  for (rectblock* r : regions) kept.push_back(r->whiteHead);
  e->whiteHead = e->whiteTail = nullptr;
  if (regions.empty()) return;
  for (size_t i = 0; i < regions.size(); ++i) {
    rectblock* r = regions[i];
    kept[i]->number = r->groupIndex;
    list_append(reclist<white>{e->whiteHead, e->whiteTail}, kept[i]);
    for (rectblock* c = r->textHead; c;) {
      rectblock* next = c->next;
      list_append(text_list(e), c);
      ++e->textCount;
      c = next;
    }
  }
  e->nonTextHead = e->nonTextTail = nullptr;
  e->innerGroups = int16_t(regions.size());
  e->kind = kKindPicture;
  e->flags |= kCompGreyPicture;
}
