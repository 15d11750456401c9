// The caller's group tree applied to the components.
#include "GroupTree.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "ComponentPickup.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "PictureSeparation.h"
#include "RecordLists.h"
#include "VirtualFrames.h"
#include "bm.h"

BGroup* rootBG = nullptr;
uint16_t HLINEW, VLINEW;
uint16_t *xhist, *yhist;

namespace {

constexpr int kNonTextMode = 0x80FE;

bool HasBounds(const BGroup* g) { return g->left && g->right; }

// Within r grown by a (x) and b (y).
bool WithinGrown(const rectblock* c, const int16_t* r, int a, int b) {
  return c->x0 >= r[0] - a && c->x1 <= r[1] + a && c->y0 >= r[2] - b && c->y1 <= r[3] + b;
}

// Rectangles in r are ordered left, right, top, bottom, as group_rect writes them.
bool Meets(const rectblock* c, const int16_t* r, int a, int b) {
  return c->x1 >= r[0] - a && c->x0 <= r[1] + a && c->y1 >= r[2] - b && c->y0 <= r[3] + b;
}

// Full-resolution to reduced coordinates, relative to the target rectangle. With an origin of 100
// and a scale of 4, 140 becomes 12 in x but 11 in y, because the offsets differ.
int ToReducedX(int x) { return (x - trect.x0) / HSCALE_RATIO + 2; }
int ToReducedY(int y) { return (y - trect.y0) / VSCALE_RATIO + 1; }

// The runs of a white area's outline that fall inside r.
long WhiteOver(const white* w, const int16_t* r) {
  long n = 0;
  for (int y = std::max<int>(w->y0, r[2]); y <= std::min<int>(w->y1, r[3]); ++y) {
    // Runs are pairs of absolute x values behind two header words, the first of which is the
    // number of runs.
    const uint16_t* row = w->rows[y - w->y0];
    for (int k = 0; k < row[0]; ++k) {
      int s = std::max<int>(row[2 + 2 * k], r[0]), e = std::min<int>(row[3 + 2 * k], r[1]);
      if (s <= e) n += e - s + 1;
    }
  }
  return n;
}

// Depth-first search for a region that contains r within the line tolerances; a region is tested
// before its descendants, so the outermost match wins.
rectblock* RegionHolding(rectblock* p, const int16_t* r) {
  for (rectblock* c = p->nonTextHead; c; c = c->next) {
    if (c->kind == kKindRegion && c->x0 <= r[0] + VLINEW && c->x1 >= r[1] - VLINEW && c->y0 <= r[2] + HLINEW &&
        c->y1 >= r[3] - HLINEW) {
      bool allClose = std::abs(c->x0 - r[0]) <= VLINEW && std::abs(c->x1 - r[1]) <= VLINEW &&
                      std::abs(c->y0 - r[2]) <= HLINEW && std::abs(c->y1 - r[3]) <= HLINEW;
      // A region that coincides with r on all sides is the group's own outline rather than its
      // container, so the search continues inside it.
      if (!allClose) {
        const white* w = c->whiteHead;
        if (!w || !w->rows) return c;
        long area = long(r[1] - r[0] + 1) * (r[3] - r[2] + 1);
        // More than 79 percent of r must lie on the region's white: for an area of 5000 that means
        // at least 3951 pixels.
        if (WhiteOver(w, r) * 100 > area * 79) return c;
      }
    }
    if (rectblock* d = RegionHolding(c, r)) return d;
  }
  return nullptr;
}

// The first start and the last end of a component's row y; false without ink there.
bool RowExtent(const rectblock* c, int y, int* s, int* e) {
  // Gaps between runs are ignored: with two runs the extent goes from word 2 to word 5. Callers
  // therefore treat a row as one solid span.
  if (!c->rows || y < c->y0 || y > c->y1) return false;
  const uint16_t* row = c->rows[y - c->y0];
  if (!row[0]) return false;
  *s = row[2];
  *e = row[1 + 2 * row[0]];
  return true;
}

uint16_t* OneRun(int s, int e) {
  uint16_t* row = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
  row[0] = row[1] = 1;
  row[2] = uint16_t(s);
  row[3] = uint16_t(e);
  return row;
}

// The sides on which c stands out of q: 1 left, 2 top, 4 right, 8 bottom.
uint32_t Protrusions(const rectblock* c, const rectblock* q) {
  uint32_t s = 0;
  if (q->x0 - c->x0 > HSPOINTI) s |= 1;
  if (q->y0 - c->y0 > VSPOINTI) s |= 2;
  if (c->x1 - q->x1 > HSPOINTI) s |= 4;
  if (c->y1 - q->y1 > VSPOINTI) s |= 8;
  return s;
}

uint16_t PieceKind(int w, int h) {
  if (w <= HSPOINTI && h > VSFONT05) return kKindVLine;
  if (h <= VSPOINTI && w > HSFONT05) return kKindHLine;
  return kKindPicture;
}

// The pieces of c standing out of q on the sides of the mask, made components of p; their
// number.
int CutProtrusions(rectblock* c, const rectblock* q, rectblock* p, uint32_t sides) {
  // On masked sides the limit is the edge of q; elsewhere it is moved out to cover c as well, so
  // nothing is cut there. An empty mask therefore yields no pieces.
  int x0 = sides & 1 ? q->x0 : std::min(q->x0, c->x0), y0 = sides & 2 ? q->y0 : std::min(q->y0, c->y0);
  int x1 = sides & 4 ? q->x1 : std::max(q->x1, c->x1), y1 = sides & 8 ? q->y1 : std::max(q->y1, c->y1);
  std::vector<int16_t> counts(c->height);
  std::vector<rectblock*> made;
  b4pc_init(kPickupOutside, c, x0, y0, x1, y1, counts.data());
  int row = 0, index = 0;
  while (b4pc_new_pair(&row, &index)) {
    b4pc_gather_pairs(row, index);
    int16_t b[4];
    b4pc_cc_size(b);
    // Here the order is left, top, right, bottom, unlike group_rect. Slivers that stay within a
    // point size of q are dropped.
    bool near = b[0] >= q->x0 - HSPOINTI && b[2] <= q->x1 + HSPOINTI && b[1] >= q->y0 - VSPOINTI &&
                b[3] <= q->y1 + VSPOINTI;
    if (!near)
      if (rectblock* piece = b4pc_make_cc()) made.push_back(piece);
    b4pc_next();
  }
  b4pc_clean();
  // The pieces join p only after the pickup has been cleaned up, so the lists do not change while
  // it runs.
  for (rectblock* piece : made) {
    piece->kind = PieceKind(piece->width, piece->height);
    add_rectblock(kNonTextMode, piece, p);
  }
  return int(made.size());
}

}  // namespace

void group_rect(const BGroup* g, int16_t* r) {
  r[0] = int16_t(g->x0);
  r[1] = int16_t(g->x1);
  r[2] = int16_t(g->y0);
  r[3] = int16_t(g->y1);
}

// Only stores the tree and the target rectangle. The tree is not copied: apply_bin_groups later
// rewrites its coordinates, flags and links in place.
void bgroup_init(void* groupTree, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  rootBG = static_cast<BGroup*>(groupTree);
  trect = TargetRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Needs the scratch lists of block_circumulate, which the two histograms reuse. It must run once
// per tree, because the conversion overwrites the coordinates. Frames are applied and checked
// before pictures, so that pictures find the regions they belong in.
int apply_bin_groups(rectblock* r) {
  HLINEW = VSPOINTI > 3 ? uint16_t(VSPOINTI / 2) : 1;
  VLINEW = HSPOINTI > 3 ? uint16_t(HSPOINTI / 2) : 1;
  xhist = reinterpret_cast<uint16_t*>(pub_list1);
  yhist = reinterpret_cast<uint16_t*>(pub_list2);
  if (!rootBG) return 0;
  separate_pic_into_lines(r);
  bgrp_convert(rootBG);
  reorder_child_bgrp(rootBG);
  // Read after the reordering, which may have put another child first.
  BGroup* f = rootBG->child ? rootBG->child : rootBG;
  rootBG->link = r;
  bgrp_frame(f, r);
  chk_cfrm_block(r);
  bgrp_picture(f, r);
  return 0;
}

// Converts a sibling list and everything below it to reduced coordinates in place.
void bgrp_convert(BGroup* g) {
  const long inch = long(MAXFONT_HRI) * MAXFONT_VRI;
  for (; g; g = g->next) {
    // A frame of limited size, more than 30 percent covered by picture children, becomes a picture
    // itself. This must precede the conversion: the children are still in the same coordinates as
    // g, because the recursion comes last.
    if ((g->type & kGroupFrame) && !(g->flags & kGroupMayCut)) {
      long area = (long(g->x1) - g->x0 + 1) * (long(g->y1) - g->y0 + 1);
      long pictures = 0;
      for (const BGroup* c = g->child; c; c = c->next)
        if (c->type & kGroupPicture) pictures += (long(c->x1) - c->x0 + 1) * (long(c->y1) - c->y0 + 1);
      if (area <= 16 * inch && pictures * 100 > area * 30) g->type = kGroupPicture;
    }
    g->x0 = uint16_t(ToReducedX(g->x0));
    g->x1 = uint16_t(ToReducedX(g->x1));
    g->y0 = uint16_t(ToReducedY(g->y0));
    g->y1 = uint16_t(ToReducedY(g->y1));
    // The bounds hold one entry per reduced row, so y0 and y1 must be converted before the loop
    // counts them.
    if (HasBounds(g))
      for (int i = 0; i <= g->y1 - g->y0; ++i) {
        g->left[i] = uint16_t(ToReducedX(g->left[i]));
        g->right[i] = uint16_t(ToReducedX(g->right[i]));
      }
    bgrp_convert(g->child);
  }
}

// Orders overlapping siblings so that the one on top comes first. It works on reduced coordinates,
// where the row bounds can be indexed by y - y0.
void reorder_child_bgrp(BGroup* g) {
  std::vector<BGroup*> kids;
  for (BGroup* c = g->child; c; c = c->next) {
    if (c->child) reorder_child_bgrp(c);
    kids.push_back(c);
  }
  auto inside = [](const BGroup* b, int x, int y) {
    int i = y - b->y0;
    return i >= 0 && i <= b->y1 - b->y0 && x >= b->left[i] && x <= b->right[i];
  };
  bool swapped = false;
  for (size_t i = 0; i < kids.size(); ++i)
    for (size_t j = i + 1; j < kids.size(); ++j) {
      BGroup *a = kids[i], *b = kids[j];
      if (!HasBounds(a) || !HasBounds(b)) continue;
      int x0 = std::max(a->x0, b->x0), x1 = std::min(a->x1, b->x1);
      int y0 = std::max(a->y0, b->y0), y1 = std::min(a->y1, b->y1);
      if (x0 > x1 || y0 > y1) continue;
      // The middle of the shared box decides: if only one group's row bounds contain it, that
      // group lies over the other. If both or neither contain it, order and flags stay as they
      // are.
      int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
      bool inA = inside(a, mx, my), inB = inside(b, mx, my);
      if (inA && !inB) {
        a->flags |= kGroupOver;
        b->flags |= kGroupUnder;
      } else if (inB && !inA) {
        b->flags |= kGroupOver;
        a->flags |= kGroupUnder;
        std::swap(kids[i], kids[j]);
        swapped = true;
      }
    }
  if (!swapped) return;
  // The links are rebuilt only after all comparisons, with the last child ending the list.
  for (size_t i = 0; i < kids.size(); ++i) kids[i]->next = i + 1 < kids.size() ? kids[i + 1] : nullptr;
  g->child = kids.front();
}

void bgrp_picture(BGroup* g, rectblock* r) {
  for (; g; g = g->next) {
    // The type must be exactly the picture type. Groups inside a picture are not visited.
    if (g->type == kGroupPicture) acc_square_pic(g, r);
    else if (g->child) bgrp_picture(g->child, r);
  }
}

void acc_square_pic(BGroup* g, rectblock* r) {
  int16_t gr[4];
  group_rect(g, gr);
  // With fallback 1 the result is r itself when no region holds the group.
  rectblock* p = base_of_group(r, gr, 1);
  if (!p) return;
  for (rectblock* c = p->nonTextHead; c; c = c->next)
    if (c->kind == kKindTable && Meets(c, gr, VLINEW, HLINEW)) {
      c->flags |= kCompGroupFrame;
      g->link = c;
      return;
    }
  rectblock* q = bm_block_rect(1);
  int h = g->y1 - g->y0 + 1;
  q->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(h)));
  int x0 = g->x0, x1 = g->x1;
  if (HasBounds(g)) {
    x0 = *std::min_element(g->left, g->left + h);
    x1 = *std::max_element(g->right, g->right + h);
  }
  // A group without row bounds is its rectangle.
  for (int i = 0; i < h; ++i) q->rows[i] = HasBounds(g) ? OneRun(g->left[i], g->right[i]) : OneRun(g->x0, g->x1);
  set_rect(q, x0, g->y0, x1, g->y1);
  q->kind = kKindPicture;
  q->flags = kCompGroupPicture | kCompRebuilt;
  g->link = q;
  add_rectblock(kNonTextMode, q, p);
  // The picture grows with each component it absorbs and may then touch others, so a pass repeats
  // until it absorbs nothing. Cutting waits for the second loop, when q has reached its size from
  // the first.
  while (combine_or_cut(g, q, p, 0)) {
  }
  while (combine_or_cut(g, q, p, 1)) {
  }
  for (rectblock* c = p->textHead; c;) {
    rectblock* next = c->next;
    // Text whose rows cross the picture is removed from the base.
    if (overlap_pairs(q, c)) remove_textblock(c, p);
    c = next;
  }
}

// One pass over the non-text components of p that touch q; returns how many were absorbed.
// Components that were cut are not counted, so cutting alone does not trigger another pass.
int combine_or_cut(BGroup* g, rectblock* q, rectblock* p, int cut) {
  int16_t gr[4];
  group_rect(g, gr);
  int absorbed = 0;
  for (rectblock* c = p->nonTextHead; c;) {
    rectblock* next = c->next;
    if (c == q || c->kind == kKindFrameTable || c->kind == kKindTable) {
      c = next;
      continue;
    }
    if ((c->flags & kCompAlongBorder) && !WithinGrown(c, gr, HSFONT05, VSFONT05)) {
      c = next;
      continue;
    }
    if (!if_bs_rect_overlap(rect_of(c), rect_of(q)) || !overlap_pairs(q, c)) {
      c = next;
      continue;
    }
    if ((g->flags & kGroupMayCut) && !(c->flags & kCompGroupPicture)) {
      // Bits 16 to 19 of the group's flags name the sides where ink may stick out. A component
      // that also protrudes on another side is absorbed whole.
      uint32_t sides = Protrusions(c, q), mask = (g->flags >> 16) & 0xF;
      if (!(sides & ~mask)) {
        if (!cut) {
          c = next;
          continue;
        }
        bool whole = false;
        // A component with a child overlapping its own box is not cut, as its children would be
        // lost with it; it is absorbed instead and the children move to q.
        for (rectblock* d = c->nonTextHead; d && !whole; d = d->next) whole = if_bs_rect_overlap(rect_of(d), rect_of(c));
        // If no piece remains outside q, the cut returns 0 and the component is absorbed below.
        if (!whole && CutProtrusions(c, q, p, sides)) {
          remove_nontextblock(c, p);
          c = next;
          continue;
        }
      }
    }
    int before = q->y0;
    if (combine_picts(q, c)) {
      remove_nontextblock(c, p);
      ++absorbed;
      if (q->y0 != before) {  // keep the list in order of y0
        // q is about to move, and following it from its new place could skip or repeat components.
        if (next == q) next = q->next;
        remove_nontextblock(q, p);
        add_rectblock(kNonTextMode, q, p);
      }
    }
    c = next;
  }
  return absorbed;
}

// Compares row spans from first start to last end, so ink inside a hole of the other component
// also counts as overlap. Components without rows do not overlap anything.
int overlap_pairs(const rectblock* a, const rectblock* b) {
  for (int y = std::max(a->y0, b->y0); y <= std::min(a->y1, b->y1); ++y) {
    int as, ae, bs, be;
    if (RowExtent(a, y, &as, &ae) && RowExtent(b, y, &bs, &be) && ae >= bs && be >= as) return 1;
  }
  return 0;
}

// Merges c into q row by row. The spans and the space between them become one run: 10..20 and
// 30..40 give 10..40. The caller still has to take c out of its list.
int combine_picts(rectblock* q, rectblock* c) {
  if (!c->rows || !q->rows) return 0;
  int y0 = std::min(q->y0, c->y0), y1 = std::max(q->y1, c->y1);
  uint16_t** rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(y1 - y0 + 1)));
  int x0 = 32767, x1 = -1;
  for (int y = y0; y <= y1; ++y) {
    int qs, qe, cs, ce;
    bool inQ = RowExtent(q, y, &qs, &qe), inC = RowExtent(c, y, &cs, &ce);
    int s = inQ ? qs : cs, e = inQ ? qe : ce;
    if (inQ && inC) {
      s = std::min(qs, cs);
      e = std::max(qe, ce);
    }
    if (!inQ && !inC) {
      // A row between two vertically separate shapes gets a zero run count, which RowExtent
      // reports as having no ink.
      rows[y - y0] = static_cast<uint16_t*>(bm_zmem_man(2 * sizeof(uint16_t)));
      continue;
    }
    rows[y - y0] = OneRun(s, e);
    x0 = std::min(x0, s);
    x1 = std::max(x1, e);
  }
  // Replaced only now, because the loop reads the old rows through the old y0 of q.
  q->rows = rows;
  set_rect(q, std::min<int>(x0, std::min(q->x0, c->x0)), y0, std::max<int>(x1, std::max(q->x1, c->x1)), y1);
  while (rectblock* d = c->nonTextHead) transfer_block(0, kNonTextMode, d, c, q);
  return 1;
}

// Turns a small group frame into a picture when its first child does not look like a frame's
// content; other components are searched recursively.
void chk_cfrm_block(rectblock* r) {
  const long inch = long(MAXFONT_HRI) * MAXFONT_VRI;
  for (rectblock* c = r->nonTextHead; c; c = c->next) {
    rectblock* x = c->nonTextHead;
    if (c->kind != kKindFrameTable || !(c->flags & kCompGroupFrame) || !x) {
      chk_cfrm_block(c);
      continue;
    }
    long a = long(x->width) * x->height;
    int texts = 0;
    const rectblock* t = nullptr;
    for (rectblock* d = x->textHead; d; d = d->next)
      if (d->width >= HSPOINTI && d->height >= VSPOINTI) {
        ++texts;
        t = d;
      }
    long s = 0;
    for (rectblock* d = x->nonTextHead; d; d = d->next) s += long(d->width) * d->height;
    long ta = t ? long(t->width) * t->height : 0;
    // The text area is used only when there is exactly one text. At an area of 10000, a single
    // text of 9000 without non-text makes a picture, while one of 5000 keeps the frame. A small
    // frame with no content also becomes a picture.
    bool frame = a > 16 * inch || texts > 1 || (texts == 1 && (ta * 100 < a * 75 || ta * 100 > a * 98)) ||
                 (s > 0 && s * 100 < a * 40);
    if (frame) {
      chk_cfrm_block(c);
      continue;
    }
    c->kind = kKindPicture;
    c->flags = uint16_t((c->flags & ~(kCompGroupFrame | kCompGroupLabel)) | kCompGroupPicture);
    c->nonTextHead = c->nonTextTail = nullptr;
    // The buckets still point to the dropped children, so they are emptied along with the list.
    if (block_table* t = c->blockTable)
      for (int k = 0; t->nonTextBuckets && k < t->nonTextBucketCount; ++k) t->nonTextBuckets[k] = nullptr;
  }
}

rectblock* base_of_group(rectblock* p, const int16_t* r, int fallback) {
  if (rectblock* c = RegionHolding(p, r)) return c;
  return fallback == 1 ? p : nullptr;
}
