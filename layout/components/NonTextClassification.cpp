/*
 * Gives each unclassified non-text child a kind from its outline rows, its pixels and its black
 * shares. A childless component goes straight to the frame and line tests; one with non-text
 * children is first tried as a halftone of dots, and failing that its children are tested instead.
 * Line tests measure how evenly the middle part is filled, then how straight each long side is,
 * and the combination of straight sides picks the kind. The edge tests read blackPercent, so
 * block_density has to run before them.
 */
#include "NonTextClassification.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "TextRecovery.h"

namespace {

constexpr uint32_t kSpecHalftoneDots = 0x40;
constexpr uint32_t kSpecSolidPictures = 0x20000;

bool Black(uint8_t** image, int x, int y) { return image[y][x] & 1; }

int FirstStart(const rectblock* c, int i) { return c->rows[i][2]; }
int LastEnd(const rectblock* c, int i) {
  const uint16_t* row = c->rows[i];
  return row[1 + 2 * row[0]];
}

// Middle rows of the hollow and side tests, as row indices.
struct Band {
  int from, to;
};

// Whether a side's edge (page x per row, +1 inward) swings across its midline five times.
bool Wavy(const int* edge, int n, int mid, int tol) {
  // The edge changes state only when it passes the midline by more than tol, so jitter around mid
  // adds nothing. With mid 106 and tol 2 it must drop below 104 or rise above 108 to count.
  int state = edge[0] >= mid ? 1 : -1, changes = 0;
  for (int i = 1; i < n; ++i) {
    if (state > 0 && edge[i] < mid - tol) state = -1, ++changes;
    else if (state < 0 && edge[i] > mid + tol) state = 1, ++changes;
  }
  return changes >= 5;
}

}  // namespace

int if_halftone(rectblock* c) {
  if (!c->textHead) return 0;
  int n = 0, small = 0;
  for (rectblock* t = c->textHead; t; t = t->next) {
    ++n;
    if (t->height <= VSPOINTI && t->width <= HSPOINTI) ++small;
  }
  // Stored before the early returns, so the count is refreshed even when the dot test is switched
  // off.
  c->textCount = uint16_t(n);
  if (spm_flag & kSpecHalftoneDots) return 0;
  // At least eight specks, making up half of the children or more: 20 children need 10, while 9
  // children still need 8.
  if (small < 8 || small < (n + 1) / 2) return 0;
  c->flags |= kCompHalftoneDots;
  return kKindHalftone;
}

int if_hsolid_subfunc(const rectblock* c, int edge, int r, int first, int last) {
  // Entry i + 1 holds column i as a top and bottom pair, and edge picks which of the two is
  // followed.
  const uint16_t* t = c->columnRuns;
  auto e = [&](int i) { return int(t[2 * (i + 1) + edge]); };
  int64_t sum = int64_t(r - e(first)) * (r - e(first));
  int prev = e(first);
  for (int i = first + 1; i <= last; ++i) {
    int v = e(i);
    prev = v;
    if (std::abs(v - e(i - 1)) > 1) {
      // One jump of two pixels or more fails the edge: this sum, one and a half times the box
      // area, puts the mean above any limit the last line can allow.
      sum = int64_t(15) * c->height * c->width / 10;
      break;
    }
    sum += int64_t(r - v) * (r - v);
  }
  int span = last - first + 1;
  assert(span > 0);
  // The limit grows with the drift between the ends. A level edge may have a mean squared distance
  // of 1.5; one whose ends differ by 4 pixels gets 15 * (4 / 2 + 1) = 45 in tenths, or 4.5.
  return 10 * sum / span <= 15 * (std::abs(prev - e(first)) / 2 + 1) && c->blackPercent >= 90;
}

int if_hsolid(uint8_t** image, rectblock* c) {
  int P = HSPOINTI, w = c->width, h = c->height;
  if (h <= VSPOINTI) return kKindHLine;
  if (h <= (VSPOINTI + HSFONT05) / 2 && w > IMAGE_WIDTH / 2) return kKindHLine;
  assert(w > 2 * P);
  int64_t spread = 0;
  for (int x = c->x0 + P; x <= c->x1 - P; ++x) {
    // Starting at -h leaves minus the number of white pixels in the column. The mean square is
    // kept in tenths: one white pixel in each column gives 10 and passes the limit of 20, two give
    // 40 and do not.
    int d = -h;
    for (int y = c->y0; y <= c->y1; ++y) d += Black(image, x, y);
    spread += int64_t(d) * d;
  }
  spread = 10 * spread / (w - 2 * P);
  block_density(image, c);
  if ((spread <= 20 && c->blackPercent >= 95) || w < MAXFONT_HRI) return h < VSFONT ? kKindHLine : kKindUnclassified;
  max_vertical(c);
  bool bottom = if_hsolid_subfunc(c, 1, c->y1, P, w - 1 - P);
  bool top = if_hsolid_subfunc(c, 0, c->y0, P, w - 1 - P);
  if (top && bottom) {
    if (!(spm_flag & kSpecSolidPictures)) return kKindHLine;
    if (!c->columnRuns) return kKindPicture;
    if (h <= VSFONT) return kKindHLine;
    int64_t filled = 0;
    for (int i = 0; i < w; ++i) filled += c->columnRuns[2 * (i + 1) + 1] - c->columnRuns[2 * (i + 1)] + 1;
    return filled * 100 / (int64_t(w) * h) > 80 ? kKindPicture : kKindHLine;
  }
  if (top) return kKindMarkedHLine;
  if (bottom) return kKindTableHLine;
  return kKindUnclassified;
}

int if_vsolid(uint8_t** image, rectblock* c) {
  int V = VSPOINTI, w = c->width, h = c->height;
  if (w <= HSPOINTI) return kKindVLine;
  assert(h > 2 * V);
  int64_t spread = 0;
  // Only pixels within the component's own runs are counted, so ink of a neighbour inside the box
  // counts as white here, unlike in if_hsolid.
  for (int i = V; i <= h - 1 - V; ++i) {
    const uint16_t* row = c->rows[i];
    int d = -w;
    for (int k = 0; k < row[0]; ++k)
      for (int x = row[2 + 2 * k]; x <= row[3 + 2 * k]; ++x) d += Black(image, x, c->y0 + i);
    spread += int64_t(d) * d;
  }
  spread = 10 * spread / (h - 2 * V);
  block_density(image, c);
  if ((spread <= 20 && c->blackPercent >= 95) || h < MAXFONT_VRI) return w < HSFONT ? kKindVLine : kKindUnclassified;
  // Unlike the horizontal test, the limit stays at 1.5 and makes no allowance for a drifting edge.
  auto straight = [&](auto at, int side) {
    int64_t sum = 0;
    for (int i = V; i <= h - 1 - V; ++i) {
      if (i > V && std::abs(at(i) - at(i - 1)) > 1) return false;
      sum += int64_t(side - at(i)) * (side - at(i));
    }
    return 10 * sum / (h - 2 * V) <= 15 && c->blackPercent >= 90;
  };
  bool right = straight([&](int i) { return LastEnd(c, i); }, c->x1);
  bool left = straight([&](int i) { return FirstStart(c, i); }, c->x0);
  if (left && right) return kKindVLine;
  if (left) return kKindMarkedVLine;
  if (right) return kKindTableVLine;
  return kKindUnclassified;
}

int frame_test(rectblock* c, int mode, uint8_t** image) {
  int h = c->height, w = c->width, t, r;
  if (mode == 1) {
    t = VSFONT2 + h * 17 / 1000;
    r = (9 * h - 40) / 10;
  } else if (spm_flag & kSpecHalftoneDots) {
    t = 2 * HSPOINTI;
    r = (9 * (h - 2 * VSPOINTI) + 5) / 10;
  } else {
    t = HSPOINTI;
    r = (9 * (h - VSPOINTI) + 5) / 10;
  }
  if (r < 0) return 0;
  // When the box is no wider than the tolerance, least becomes w itself; no run can exceed that,
  // so rows stays 0 and the frame is refused.
  int least = w - t > 0 ? w - t : w;
  int rows = 0;
  int64_t shortfall = 0;
  for (int i = 1; i <= h - 2; ++i) {
    const uint16_t* row = c->rows[i];
    int L = 0;
    for (int k = 0; k < row[0]; ++k) L = std::max(L, row[3 + 2 * k] - row[2 + 2 * k] + 1);
    if (L > least) ++rows, shortfall += w - L;
  }
  // No row near the full width leaves no mean to test: not a frame.
  if (rows < r || rows == 0 || shortfall / rows > t + 2) return 0;
  if (!image) return 1;
  if ((spm_flag & kSpecHalftoneDots) && w > HSFONT2 && h > VSFONT2) return 1;

  int mid = (c->y0 + c->y1) / 2;
  // About r rows around the middle. In mode 1 a box 200 high from y0 = 0 gives r = 176 and mid =
  // 99, hence rows 11 to 187.
  Band band{std::max<int>(c->y0, mid - r / 2) - c->y0, std::min<int>(c->y1, mid + r / 2) - c->y0};
  int solidLeft = 0, solidRight = 0;
  for (int i = band.from; i <= band.to; ++i) {
    int y = c->y0 + i, n = 0;
    for (int x = FirstStart(c, i); x <= c->x1 && Black(image, x, y); ++x) ++n;
    if (n > HSFONT2) ++solidLeft;
    n = 0;
    for (int x = LastEnd(c, i); x >= c->x0 && Black(image, x, y); --x) ++n;
    if (n > HSFONT2) ++solidRight;
  }
  // A side may be thick in as many rows as the outline test lets fall short, or VSFONT2 if that is
  // more; beyond this the box counts as filled, not hollow.
  int most = std::max<int>(h - r, VSFONT2);
  if (solidLeft > most || solidRight > most) return 0;

  int n = band.to - band.from + 1, m = c->x0, mr = c->x1;
  std::vector<int> e(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    e[size_t(i)] = FirstStart(c, band.from + i);
    m = std::max(m, e[size_t(i)]);
  }
  // The midline lies halfway between the box side and the innermost start, but at most HSFONT2
  // inward. For x0 = 100 and m = 112, with HSFONT2 at least 6, it is 106 with a tolerance of 13 /
  // 6 = 2.
  int mid0 = std::min<int>((c->x0 + m) / 2, c->x0 + HSFONT2), tol = std::max(1, (m - c->x0 + 1) / 6);
  if (Wavy(e.data(), n, mid0, tol)) return 0;
  for (int i = band.from; i <= band.to; ++i) mr = std::min(mr, LastEnd(c, i));
  // Mirrored so that inward is larger on both sides.
  for (int i = 0; i < n; ++i) e[size_t(i)] = -LastEnd(c, band.from + i);
  int mid1 = std::max<int>((c->x1 + mr) / 2, c->x1 - HSFONT2);
  tol = std::max(1, (c->x1 - mr + 1) / 6);
  return !Wavy(e.data(), n, -mid1, tol);
}

void frame_discriminate(uint8_t** image, rectblock* c, int size) {
  // Rounded to the nearest ten, so 247 becomes 250 and cs 25; a size of 0 falls back to HSFONT10.
  int S = size ? (size + 5) / 10 * 10 : HSFONT10, cs = S / 10;
  int w = c->width, h = c->height;
  if (h * 10 >= S && w > MAXFONT_HRI) {
    if (frame_test(c, 1, image)) {
      c->kind = kKindFrameTable;
      return;
    }
  } else if ((spm_flag & kSpecHalftoneDots) && h >= MAXFONT_VRI / 3 && w > MAXFONT_HRI / 3) {
    if (frame_test(c, 0, image)) {
      c->kind = kKindFrameTable;
      return;
    }
  }
  if (w < h * 17 / 1000 + std::max<int>(HSFONT15, cs) &&
      ((DOCUMENT_T == 0 && w <= VSPOINTI) || h > MAXFONT_VRI || (w < HSPOINTI && h > 5 * VSFONT)))
    c->kind = uint16_t(if_vsolid(image, c));
  else if (h <= w * 17 / 1000 + std::max<int>(VSFONT15, cs) &&
           ((DOCUMENT_T == 1 && h <= VSPOINTI) || w > MAXFONT_HRI || (h < VSPOINTI && w > 5 * HSFONT)))
    c->kind = uint16_t(if_hsolid(image, c));
  // A thick "line" that is nearly all black is a halftone area.
  if (((c->kind & kKindHLine) && h >= HSFONT) || ((c->kind & kKindVLine) && w >= VSFONT)) {
    block_density(image, c);
    if (c->blackPercent > 97) {
      // This share is taken over the whole box, so a slanted bar, which covers little of its box,
      // stays a line.
      c->fillPercent = uint8_t(int64_t(c->blackCount) * 100 / (int64_t(w) * h));
      if (c->fillPercent > 89) c->kind = kKindHalftone;
    }
  }
}

void nontext_classify(uint8_t** image, rectblock* c, rectblock* parent, uint16_t** longRuns,
                      outline_entry* collector) {
  // A kind once given is kept, which lets callers pass the same component again.
  if (c->kind != kKindUnclassified) return;
  int s = std::min(text_width, text_length) * 3 / 2;
  if (!c->nonTextHead) {
    frame_discriminate(image, c, s);
    return;
  }
  if (if_halftone(c) != kKindHalftone) {
    for (rectblock* e = c->nonTextHead; e; e = e->next) {
      frame_discriminate(image, e, s);
      bool marked = e->kind == kKindTableHLine || e->kind == kKindMarkedHLine;
      if (marked && (c->flags & kCompHeadBlock) && (e->flags & kCompCopy)) text_recover(parent, c, image);
    }
    return;
  }
  rectblock* f = c->nonTextHead;
  uint8_t inside = 0, inBox = 0;
  uint16_t longRows = 0, meanBlack = 0, meanWhite = 0;
  density_of_object(f, longRuns, image, &inside, &inBox, &longRows, &meanBlack, &meanWhite, collector);
  block_density(image, f);
  if (f->fillPercent < 51 && f->blackPercent < 51) return;
  if (longRows > 30) c->kind = kKindHalftone;
}

void nt_class(uint8_t** image, rectblock* parent, uint16_t** longRuns, outline_entry* collector) {
  for (rectblock* c = parent->nonTextHead; c; c = c->next) nontext_classify(image, c, parent, longRuns, collector);
}
