// Virtual frames for a caller's frame groups.
#include "VirtualFrames.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BlockSelection.h"
#include "ComponentPickup.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "bm.h"

// Builds a frame component for each group marked as a frame, or links the group to a frame or
// table already there. acc_virtual_frame has select_cframe_cc sort the parent's children into
// border and inner lists, while take_frame_parts adds border ink to xhist and yhist and widens
// his_rect. From these projections getdivp finds the edges of an outer box O and an inner box I.
// Border components are then cut, dropped or passed on, and inner ones go into a region inside the
// new frame. The lists, projections and his_rect are globals, so only one group can be in
// progress.
cclist edge_txt, edge_nt, inner_txt, inner_nt;
hisrect his_rect;

namespace {

constexpr uint16_t kCompLittleGroup = 0x40;

// Index order of rectangles held in int16_t arrays. The b4pc_ calls use x0, y0, x1, y1 instead, so
// the two orders must not be mixed.
enum { X0, X1, Y0, Y1 };

void Append(cclist& l, rectblock* c) {
  c->next = nullptr;
  c->prev = l.last;
  if (l.last) l.last->next = c;
  else l.first = c;
  l.last = c;
}

void Unlink(cclist& l, rectblock* c) {
  if (c->prev) c->prev->next = c->next;
  else l.first = c->next;
  if (c->next) c->next->prev = c->prev;
  else l.last = c->prev;
  c->prev = c->next = nullptr;
}

// Takes the members off a list one by one, so that each can go elsewhere.
template <typename F>
void Drain(cclist& l, F f) {
  // The component is off the list before f runs, so f may hand it to another list. It must not
  // append to l itself, or the loop may not end.
  while (rectblock* c = l.first) {
    Unlink(l, c);
    f(c);
  }
}

bool Within(const rectblock* c, const int16_t* r, int a, int b) {
  return c->x0 >= r[X0] - a && c->x1 <= r[X1] + a && c->y0 >= r[Y0] - b && c->y1 <= r[Y1] + b;
}

bool Meets(const rectblock* c, const int16_t* r, int a, int b) {
  return c->x1 >= r[X0] - a && c->x0 <= r[X1] + a && c->y1 >= r[Y0] - b && c->y0 <= r[Y1] + b;
}

// Inside the group: a frame within R widened by a mark size, anything else within R.
bool LiesInside(const rectblock* c, const int16_t* r) {
  return c->kind == kKindFrameTable ? Within(c, r, HSPOINTI, VSPOINTI) : Within(c, r, 0, 0);
}

bool AboutTheSize(const rectblock* c, const int16_t* r) {
  return std::abs(c->x0 - r[X0]) <= HSFONT05 && std::abs(c->x1 - r[X1]) <= HSFONT05 &&
         std::abs(c->y0 - r[Y0]) <= VSFONT05 && std::abs(c->y1 - r[Y1]) <= VSFONT05;
}

bool InList(int i) { return i >= 0 && i < LIST_SIZE; }

uint16_t Hist(const uint16_t* h, int i) { return InList(i) ? h[i] : 0; }

void ClearHist(uint16_t* h, int from, int to) {
  for (int i = std::max(from, 0); i <= std::min(to, LIST_SIZE - 1); ++i) h[i] = 0;
}

void SetBox(int16_t* r, int x0, int x1, int y0, int y1) {
  r[X0] = int16_t(x0), r[X1] = int16_t(x1), r[Y0] = int16_t(y0), r[Y1] = int16_t(y1);
}

void ClipTo(int16_t* r, const rectblock* p) {
  SetBox(r, std::max<int>(r[X0], p->x0), std::min<int>(r[X1], p->x1), std::max<int>(r[Y0], p->y0),
         std::min<int>(r[Y1], p->y1));
}

uint16_t PieceKind(int w, int h) {
  if (w <= HSPOINTI && h > VSFONT05) return kKindVLine;
  if (h <= VSPOINTI && w > HSFONT05) return kKindHLine;
  if ((w <= 8 * HSFONT2 && h <= VSFONT2) || (w <= HSFONT2 && h <= 8 * VSFONT2)) return kKindText;
  return kKindPicture;
}

// A twentieth of the size, but at least a line width and at most two mark sizes: a size of 400
// with a line of 3 and a mark of 6 gives min(12, 20) = 12.
int Margin(int size, int lineWidth, int point) { return std::min(2 * point, std::max(size / 20, lineWidth)); }

// One outline run a row over the rectangle.
uint16_t** FullRows(const int16_t* r) {
  int h = r[Y1] - r[Y0] + 1;
  uint16_t** rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*) * size_t(h)));
  for (int i = 0; i < h; ++i) {
    uint16_t* row = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
    row[0] = row[1] = 1;
    row[2] = uint16_t(r[X0]);
    row[3] = uint16_t(r[X1]);
    rows[i] = row;
  }
  return rows;
}

// Takes a little group apart: members on the border go into the projections, the others back to
// the parent. The caller has already taken the group itself off the parent's list.
void TakeMembers(rectblock* c, const int16_t* r, rectblock* p) {
  while (rectblock* d = c->textHead) {
    remove_textblock(d, c);
    if (on_edge_grp(r, d)) take_frame_parts(d, r, kEdgeText);
    else add_rectblock(1, d, p);
  }
  while (rectblock* d = c->nonTextHead) {
    remove_nontextblock(d, c);
    if (on_edge_grp(r, d)) take_frame_parts(d, r, kEdgeNonText);
    else add_rectblock(kEdgeNonText, d, p);
  }
}

bool BorderLine(const rectblock* c, const int16_t* r) {
  auto near = [](int a, int b, int edge, int tol) { return std::abs(a - edge) <= tol && std::abs(b - edge) <= tol; };
  if ((c->kind & kKindHLine) && !(c->kind & kKindVLine))
    return c->x1 >= r[X0] + VLINEW && c->x0 <= r[X1] - VLINEW &&
           (near(c->y0, c->y1, r[Y0], VSPOINTI) || near(c->y0, c->y1, r[Y1], VSPOINTI));
  if (c->kind & kKindVLine)
    return c->y1 >= r[Y0] + HLINEW && c->y0 <= r[Y1] - HLINEW &&
           (near(c->x0, c->x1, r[X0], HSPOINTI) || near(c->x0, c->x1, r[X1], HSPOINTI));
  return false;
}

// A border component cut up: its pieces reaching into I, and those outside O.
void CutBorder(rectblock* c, const int16_t* o, const int16_t* in, rectblock* p, const BGroup* g) {
  // Text reaching in from the border is cut out into the inner lists. The part beyond O is cut out
  // only when the component passes O by more than a font. The component itself is put on no list.
  if (contacted_text(c, in)) pick_cc_inside(c, in);
  if (!Within(c, o, HSFONT, VSFONT)) pick_cc_outside(c, o, p, g->flags & kGroupUnder ? 1 : 0);
}

// Pieces of an indented corner that stay outside the group.
bool Indented(const rectblock* c, const BGroup* g, const int16_t* in, const int16_t* r) {
  if ((g->flags & kGroupLeftIndented) && (c->x0 <= in[X0] + 1 || c->height < VSPOINTI) && c->x1 < r[X0] + HSFONT)
    return true;
  return (g->flags & kGroupRightIndented) && (c->x1 >= in[X1] - 1 || c->height < VSPOINTI) && c->x0 > r[X1] - HSFONT;
}

// Moves the region's text (or non-text) children lying inside I to the inner lists; the
// number left behind.
int MoveInside(rectblock* e, const int16_t* in, bool text) {
  int staying = 0;
  for (rectblock* d = text ? e->textHead : e->nonTextHead; d;) {
    rectblock* next = d->next;
    if (!if_bs_rect_within(rect_of(d), in)) {
      ++staying;
    } else if (text) {
      remove_textblock(d, e);
      Append(inner_txt, d);
    } else {
      remove_nontextblock(d, e);
      Append(inner_nt, d);
    }
    d = next;
  }
  return staying;
}

}  // namespace

// Child groups are handled before their parent, so frames built for them already exist when the
// parent's components are sorted.
int bgrp_frame(BGroup* g, rectblock* root) {
  int result = 0;
  for (; g; g = g->next) {
    if (g->child) bgrp_frame(g->child, root);
    if (!(g->type & kGroupFrame)) continue;
    int n = g->y1 - g->y0;
    // A group shorter than the corner rows gets no corner flags.
    if (g->left && g->right && n >= VSPOINTI) {
      // Looks at VSPOINTI + 1 rows from one end of a border array, which is indexed from the
      // group's top. The test on n keeps n - VSPOINTI from going below 0. One corner set in by a
      // mark size on all these rows is enough for the flag.
      auto all = [&](const uint16_t* b, int from, bool left) {
        for (int i = from; i <= from + VSPOINTI; ++i)
          if (left ? b[i] < g->x0 + HSPOINTI : b[i] > g->x1 - HSPOINTI) return false;
        return true;
      };
      if (all(g->left, 0, true) || all(g->left, n - VSPOINTI, true)) g->flags |= kGroupLeftIndented;
      if (all(g->right, 0, false) || all(g->right, n - VSPOINTI, false)) g->flags |= kGroupRightIndented;
    }
    result = acc_virtual_frame(g, root);
  }
  return result;
}

int acc_virtual_frame(BGroup* g, rectblock* root) {
  int16_t r[4];
  group_rect(g, r);
  rectblock* p = base_of_group(root, r, 1);
  uint16_t frameFlags = uint16_t(g->type & kGroupLabelBit ? kCompGroupFrame | kCompGroupLabel : int(kCompGroupFrame));
  // An existing frame must match the group's size, but a table need only meet it. Either one is
  // linked, and nothing is built.
  for (rectblock* c = p->nonTextHead; c; c = c->next) {
    bool frame = c->kind == kKindFrameTable && AboutTheSize(c, r);
    bool table = c->kind == kKindTable && Meets(c, r, VLINEW, HLINEW);
    if (frame || table) {
      c->flags |= frame ? frameFlags : uint16_t(kCompGroupFrame);
      g->link = c;
      return 0;
    }
  }

  // The projections: over the root group, and over this group widened as the border parts
  // are projected, every index inside the arrays.
  if (rootBG) {
    ClearHist(yhist, rootBG->y0, rootBG->y1);
    ClearHist(xhist, rootBG->x0, rootBG->x1);
  }
  ClearHist(yhist, r[Y0] - VSPOINTI, r[Y1] + VSPOINTI);
  ClearHist(xhist, r[X0] - HSPOINTI, r[X1] + HSPOINTI);
  edge_txt = edge_nt = inner_txt = inner_nt = cclist{nullptr, nullptr};
  his_rect = hisrect{g->x0, g->y0, g->x1, g->y1};
  select_cframe_cc(r, p);

  int w = his_rect.x1 - his_rect.x0, h = his_rect.y1 - his_rect.y0, w4 = w / 4, h4 = h / 4;
  int e, n;
  int16_t o[4], in[4];
  if (getdivp(xhist, his_rect.x0, his_rect.x0 + w4, h, &e, &n) && r[X0] - HSFONT05 <= e && e < r[X0] + VLINEW &&
      n - e <= HSFONT) {
    o[X0] = int16_t(e), in[X0] = int16_t(n);
  } else {
    o[X0] = r[X0], in[X0] = int16_t(r[X0] + 1);
  }
  if (getdivp(xhist, his_rect.x1, his_rect.x1 - w4, h, &e, &n) && r[X1] - VLINEW < e && e <= r[X1] + HSFONT05 &&
      e - n <= HSFONT) {
    o[X1] = int16_t(e), in[X1] = int16_t(n);
  } else {
    o[X1] = r[X1], in[X1] = int16_t(r[X1] - 1);
  }
  if (getdivp(yhist, his_rect.y0, his_rect.y0 + h4, w4, &e, &n) && r[Y0] - VSFONT05 <= e && e < r[Y0] + HLINEW &&
      n - e <= 2 * VSPOINTI) {
    // A group no higher than VSFONT gets a border of one pixel here, which leaves more of its
    // height to I.
    o[Y0] = int16_t(e), in[Y0] = int16_t(h <= VSFONT ? e + 1 : n);
  } else {
    o[Y0] = r[Y0], in[Y0] = int16_t(r[Y0] + 1);
  }
  if (getdivp(yhist, his_rect.y1, his_rect.y1 - h4, w4, &e, &n) && r[Y1] - HLINEW < e && e <= r[Y1] + VSFONT05 &&
      e - n <= 2 * VSPOINTI) {
    o[Y1] = int16_t(e), in[Y1] = int16_t(h <= VSFONT ? e - 1 : n);
  } else {
    o[Y1] = r[Y1], in[Y1] = int16_t(r[Y1] - 1);
  }

  for (cclist* l : {&inner_txt, &inner_nt})
    for (rectblock* c = l->first; c;) {
      rectblock* next = c->next;
      if (on_edge(o, in, c)) Unlink(*l, c);
      else SetBox(in, std::min(in[X0], c->x0), std::max(in[X1], c->x1), std::min(in[Y0], c->y0), std::max(in[Y1], c->y1));
      c = next;
    }
  ClipTo(in, p);
  // A group too thin for a pixel inside keeps a one-pixel inner region in its middle.
  if (in[X0] > in[X1]) in[X0] = in[X1] = int16_t((in[X0] + in[X1]) / 2);
  if (in[Y0] > in[Y1]) in[Y0] = in[Y1] = int16_t((in[Y0] + in[Y1]) / 2);
  // O is kept at least one pixel outside I: if both start at 100, O moves to 99. The clipping that
  // follows can pull it back at the parent's edge.
  if (in[X0] <= o[X0]) o[X0] = int16_t(in[X0] - 1);
  if (in[X1] >= o[X1]) o[X1] = int16_t(in[X1] + 1);
  if (in[Y0] <= o[Y0]) o[Y0] = int16_t(in[Y0] - 1);
  if (in[Y1] >= o[Y1]) o[Y1] = int16_t(in[Y1] + 1);
  ClipTo(o, p);

  // The border lists must be emptied before the inner ones, because cutting a border component
  // appends pieces to the inner lists.
  Drain(edge_txt, [&](rectblock* c) {
    if (!frame_noise(c, o, in)) CutBorder(c, o, in, p, g);
  });
  Drain(edge_nt, [&](rectblock* c) {
    if (c->kind == kKindFrameTable) {
      Append(inner_nt, c);
      return;
    }
    if (frame_noise(c, o, in)) return;
    bool regions = false;
    for (rectblock* d = c->nonTextHead; d && !regions; d = d->next) regions = d->kind == kKindRegion;
    if (!regions) {
      CutBorder(c, o, in, p, g);
      return;
    }
    int staying = 0;
    for (rectblock* e = c->nonTextHead; e; e = e->next)
      if (e->kind == kKindRegion) staying += MoveInside(e, in, true) + MoveInside(e, in, false);
    if (staying) add_rectblock(kEdgeNonText, c, p);
  });

  rectblock* inner = bm_block_rect(1);
  set_rect(inner, in[X0], in[Y0], in[X1], in[Y1]);
  Drain(inner_txt, [&](rectblock* c) {
    if (!Indented(c, g, in, r)) add_rectblock(1, c, inner);
  });
  Drain(inner_nt, [&](rectblock* c) {
    if (!Indented(c, g, in, r)) add_rectblock(kEdgeNonText, c, inner);
  });

  rectblock* outer = bm_block_rect(1);
  set_rect(outer, o[X0], o[Y0], o[X1], o[Y1]);
  outer->kind = kKindFrameTable;
  outer->flags = uint16_t(frameFlags | kCompRebuilt);
  outer->innerGroups = 1;
  outer->rows = FullRows(o);
  g->link = outer;
  add_rectblock(kEdgeNonText, outer, p);

  white* area = static_cast<white*>(bm_zmem_man(sizeof(white)));
  int16_t ir[4] = {inner->x0, inner->x1, inner->y0, inner->y1};
  set_rect(area, ir[X0], ir[Y0], ir[X1], ir[Y1]);
  area->rows = FullRows(ir);
  inner->kind = kKindRegion;
  inner->groupIndex = 1;
  inner->whiteHead = inner->whiteTail = area;
  inner->rows = FullRows(ir);
  inner->flags |= kCompRebuilt;
  add_rectblock(kEdgeNonText, inner, outer);
  return 0;
}

void select_cframe_cc(const int16_t* r, rectblock* p) {
  // A copy of the list is walked because the loop unlinks children and can add members of a little
  // group to the same parent. Members added this way are not looked at again in this pass.
  std::vector<rectblock*> kids;
  for (rectblock* c = p->textHead; c; c = c->next) kids.push_back(c);
  for (rectblock* c : kids) {
    if (!Meets(c, r, VLINEW, HLINEW)) continue;
    if (AboutTheSize(c, r) || match_edge(c, r)) {
      remove_textblock(c, p);
      take_frame_parts(c, r, kEdgeText);
    } else if (LiesInside(c, r)) {
      remove_textblock(c, p);
      Append(inner_txt, c);
    } else if (c->flags & kCompLittleGroup) {
      while (rectblock* d = c->textHead) {
        remove_textblock(d, c);
        if (LiesInside(d, r)) Append(inner_txt, d);
        else if (on_edge_grp(r, d)) take_frame_parts(d, r, kEdgeText);
        else add_rectblock(1, d, p);
      }
      remove_textblock(c, p);
    }
  }
  kids.clear();
  for (rectblock* c = p->nonTextHead; c; c = c->next) kids.push_back(c);
  for (rectblock* c : kids) {
    if (!Meets(c, r, VLINEW, HLINEW)) continue;
    if (BorderLine(c, r)) {
      remove_nontextblock(c, p);
      if (c->flags & kCompLittleGroup) TakeMembers(c, r, p);
      else take_frame_parts(c, r, kEdgeNonText);
    } else if (match_edge(c, r)) {
      remove_nontextblock(c, p);
      take_frame_parts(c, r, kEdgeNonText);
      bool regions = false;
      for (rectblock* d = c->nonTextHead; d && !regions; d = d->next) regions = d->kind == kKindRegion;
      if (!regions) continue;
      // Once a region is found, the non-text children are searched by the same rules and fill the
      // same lists. Those left empty are removed, so next is read first.
      for (rectblock* e = c->nonTextHead; e;) {
        rectblock* next = e->next;
        select_cframe_cc(r, e);
        if (!e->textHead && !e->nonTextHead) remove_nontextblock(e, c);
        e = next;
      }
    } else if (LiesInside(c, r)) {
      remove_nontextblock(c, p);
      Append(inner_nt, c);
    }
  }
}

// c must already be off its list, since it is appended to an edge list here. A head block is
// replaced by its text members, and the result counts the components taken. One without outline
// rows is not listed and gives 0.
int take_frame_parts(rectblock* c, const int16_t* r, int list) {
  if (c->flags & kCompHeadBlock) {
    int n = 0;
    while (rectblock* d = c->textHead) {
      remove_textblock(d, c);
      n += take_frame_parts(d, r, list);
    }
    return n;
  }
  if (!c->rows) return 0;
  int lo = r[X0] - HSPOINTI, hi = r[X1] + HSPOINTI;
  for (int y = std::max(int(c->y0), r[Y0] - VSPOINTI); y <= std::min(int(c->y1), r[Y1] + VSPOINTI); ++y) {
    const uint16_t* row = c->rows[y - c->y0];
    for (int k = 0; k < row[0]; ++k) {
      int s = std::max<int>(row[2 + 2 * k], lo), e = std::min<int>(row[3 + 2 * k], hi);
      if (s > e) continue;
      // A run from 10 to 14 in row 5 adds 5 to yhist[5] and 1 to each of xhist[10] to xhist[14].
      // Indices outside the arrays are skipped.
      if (InList(y)) yhist[y] = uint16_t(yhist[y] + e - s + 1);
      for (int x = std::max(s, 0); x <= std::min(e, LIST_SIZE - 1); ++x) ++xhist[x];
    }
  }
  Append(list == kEdgeText ? edge_txt : edge_nt, c);
  // The box grows towards the component but no further than a mark size beyond R: with R starting
  // at 100 and a mark of 4, a component starting at 90 gives 96.
  if (c->x0 < his_rect.x0) his_rect.x0 = uint16_t(std::max(c->x0, int16_t(r[X0] - HSPOINTI)));
  if (c->x1 > his_rect.x1) his_rect.x1 = uint16_t(std::min(c->x1, int16_t(r[X1] + HSPOINTI)));
  if (c->y0 < his_rect.y0) his_rect.y0 = uint16_t(std::max(c->y0, int16_t(r[Y0] - VSPOINTI)));
  if (c->y1 > his_rect.y1) his_rect.y1 = uint16_t(std::min(c->y1, int16_t(r[Y1] + VSPOINTI)));
  return 1;
}

// Returns 0 for no match, 1 for a component along the border, 2 for one that also runs past the
// group and 3 for a low mark at the top or bottom line. select_cframe_cc treats the nonzero
// answers alike. A head block is judged by its first text member with kCompCopy and fails without
// one.
int match_edge(rectblock* c, const int16_t* r) {
  if (c->kind == kKindRegion || c->kind == kKindFrameTable) return 0;
  rectblock* k = c;
  if (c->flags & kCompHeadBlock) {
    k = nullptr;
    for (rectblock* d = c->textHead; d && !k; d = d->next)
      if (d->flags & kCompCopy) k = d;
    if (!k) return 0;
  }
  if (on_edge_grp(r, k)) return 1;
  if (k->y1 >= r[Y0] - HLINEW && k->y0 <= r[Y1] + HLINEW &&
      (!k->rows || chk_edge_v(k, r, kSideRight) + chk_edge_v(k, r, kSideLeft) >= 1)) {
    bool beyond = r[Y0] - k->y0 > HLINEW || k->y1 - r[Y1] > HLINEW || k->x0 <= r[X0] - VLINEW || k->x1 >= r[X1] + VLINEW;
    return beyond ? 2 : 1;
  }
  if (k->x1 >= r[X0] - VLINEW && k->x0 <= r[X1] + VLINEW &&
      (!k->rows || chk_edge_h(k, r, kSideBottom) + chk_edge_h(k, r, kSideTop) >= 1)) {
    bool beyond = r[X0] - k->x0 > VLINEW || k->x1 - r[X1] > VLINEW || k->y0 <= r[Y0] - HLINEW || k->y1 >= r[Y1] + HLINEW;
    return beyond ? 2 : 1;
  }
  // A low mark sitting on the top line from below, or on the bottom line from above.
  if (k->height < VSFONT && k->x0 >= r[X0] - VLINEW && k->x1 <= r[X1] + VLINEW &&
      ((k->y1 >= r[Y0] && k->y1 <= r[Y0] + HLINEW) || (k->y0 >= r[Y1] - HLINEW && k->y0 <= r[Y1])))
    return 3;
  return 0;
}

// Counts the shared rows that meet a vertical edge within VLINEW. On the left, the first run
// starting in or after that band must start inside it; on the right, the last run starting no
// later than the band must reach it. With m = 100 at least 81 rows are needed, and also more than
// VSFONT05. Short overlaps are judged by the box alone, and those under a mark size fail.
int chk_edge_v(const rectblock* k, const int16_t* r, int side) {
  int first = std::max(k->y0, r[Y0]), last = std::min(k->y1, r[Y1]), m = last - first;
  int x = side == kSideLeft ? r[X0] : r[X1];
  if (m < VSPOINTI) return 0;
  if (m < VSFONT05) return k->x0 > x - VLINEW && k->x1 < x + VLINEW;
  int count = 0;
  for (int y = first; y <= last; ++y) {
    const uint16_t* row = k->rows[y - k->y0];
    if (side == kSideLeft) {
      for (int j = 0; j < row[0]; ++j)
        if (row[2 + 2 * j] >= x - VLINEW) {
          if (row[2 + 2 * j] <= x + VLINEW) ++count;
          break;
        }
    } else {
      for (int j = row[0] - 1; j >= 0; --j)
        if (row[2 + 2 * j] <= x + VLINEW) {
          if (row[3 + 2 * j] >= x - VLINEW) ++count;
          break;
        }
    }
  }
  return count > VSFONT05 && 10 * count > 8 * m;
}

// Ink is summed over all rows of the band, so a broken or slanted line can gather its 80 percent
// from several: with m = 100, 41 pixels in each of two rows give 82 and pass, if that also exceeds
// HSFONT05.
int chk_edge_h(const rectblock* k, const int16_t* r, int side) {
  int xs = std::max(k->x0, r[X0]), xe = std::min(k->x1, r[X1]), m = xe - xs;
  int y = side == kSideTop ? r[Y0] : r[Y1];
  if (m < HSPOINTI) return 0;
  if (m < HSFONT05) return k->y0 > y - HLINEW && k->y1 < y + HLINEW;
  int sum = 0;
  for (int row = std::max<int>(k->y0, y - HLINEW); row <= std::min<int>(k->y1, y + HLINEW); ++row) {
    const uint16_t* runs = k->rows[row - k->y0];
    for (int j = 0; j < runs[0]; ++j) {
      int s = std::max<int>(runs[2 + 2 * j], xs), e = std::min<int>(runs[3 + 2 * j], xe);
      if (s <= e) sum += e - s + 1;
    }
  }
  return sum > HSFONT05 && 10 * sum > 8 * m;
}

int on_edge(const int16_t* o, const int16_t* in, const rectblock* c) {
  bool columns = c->x0 >= o[X0] - VLINEW && c->x1 <= o[X1] + VLINEW;
  bool rows = c->y0 >= o[Y0] - HLINEW && c->y1 <= o[Y1] + HLINEW;
  bool top = c->y0 >= o[Y0] - HLINEW && c->y1 <= in[Y0] + HLINEW;
  bool bottom = c->y0 >= in[Y1] - HLINEW && c->y1 <= o[Y1] + HLINEW;
  bool left = c->x0 >= o[X0] - VLINEW && c->x1 <= in[X0] + VLINEW;
  bool right = c->x0 >= in[X1] - VLINEW && c->x1 <= o[X1] + VLINEW;
  return (columns && (top || bottom)) || (rows && (left || right));
}

// With R as both boxes, each strip shrinks to a line width on either side of the edge.
int on_edge_grp(const int16_t* r, const rectblock* c) { return on_edge(r, r, c); }

int frame_noise(const rectblock* c, const int16_t* o, const int16_t* in) {
  return Within(c, o, HSPOINTI, VSPOINTI) && on_edge(o, in, c);
}

// Measures ink inside I, leaving out HLINEW rows at top and bottom. With VLINEW 2 and HSPOINTI 6,
// three rows with one 7-pixel run each give best 7, parts 3 and total 21, which passes the limits
// of 6, 3 and 18.
int contacted_text(const rectblock* c, const int16_t* in) {
  if (c->width <= HSPOINTI || c->height <= VSPOINTI || !c->rows) return 0;
  int best = 0, parts = 0, total = 0;
  for (int y = std::max<int>(c->y0, in[Y0] + HLINEW); y <= std::min<int>(c->y1, in[Y1] - HLINEW); ++y) {
    const uint16_t* row = c->rows[y - c->y0];
    int sum = 0;
    for (int j = 0; j < row[0]; ++j) {
      int s = std::max<int>(row[2 + 2 * j], in[X0]), e = std::min<int>(row[3 + 2 * j], in[X1]);
      if (s > e) continue;
      sum += e - s + 1;
      if (e - s + 1 > VLINEW) ++parts;
    }
    best = std::max(best, sum);
    total += sum;
  }
  return best > HSPOINTI && parts >= 3 && total > 3 * HSPOINTI;
}

// Finds the strongest rise and the strongest fall of a projection, scanning in either direction.
// With t = 100 and values 0, 80, 85, 5 the rise of 80 puts edge at index 1 and the fall of 80 puts
// inner at index 3. Among equal jumps the first wins. When the result is 0 the outputs are not
// written.
int getdivp(const uint16_t* h, int from, int to, int t, int* edge, int* inner) {
  int step = from < to ? 1 : -1;
  int rise = -1, riseD = 0, fall = -1, fallD = 0, prev = 0;
  // prev starts at 0, so a projection that is already high at its first index counts as rising
  // there.
  for (int i = from;; i += step) {
    int v = Hist(h, i), d = v - prev;
    if (d > t / 2 && d > riseD) rise = i, riseD = d;
    if (d < -(t / 2) && d < fallD) fall = i, fallD = d;
    prev = v;
    if (i == to) break;
  }
  if (-prev < -(t / 2) && -prev < fallD) fall = to;
  if (rise < 0) return 0;
  *edge = rise;
  *inner = fall >= 0 && (fall - rise) * step >= 0 ? fall : rise + step;
  return 1;
}

void pick_cc_inside(rectblock* c, const int16_t* in) {
  if (!c->rows) return;
  int w = in[X1] - in[X0] + 1, h = in[Y1] - in[Y0] + 1;
  int tx = Margin(w, VLINEW, HSPOINTI), ty = Margin(h, HLINEW, VSPOINTI);
  std::vector<rectblock*> pieces;
  b4pc_init(kPickupInside, c, in[X0], in[Y0], in[X1], in[Y1], pub_list3);
  int row = 0, index = 0;
  while (b4pc_new_pair(&row, &index)) {
    b4pc_gather_pairs(row, index);
    int16_t b[4];  // x0, y0, x1, y1
    b4pc_cc_size(b);
    bool alongSide = (in[X0] <= b[0] && b[2] <= in[X0] + HSPOINTI) || (in[X1] - HSPOINTI <= b[0] && b[2] <= in[X1]) ||
                     (in[Y0] <= b[1] && b[3] <= in[Y0] + VSPOINTI) || (in[Y1] - VSPOINTI <= b[1] && b[3] <= in[Y1]);
    rectblock* piece = alongSide ? nullptr : b4pc_make_cc();
    b4pc_next();
    if (!piece) continue;
    bool reaches = false;
    for (int y = std::max(in[Y0] + ty, int(piece->y0)); y <= std::min(in[Y1] - ty, int(piece->y1)) && !reaches; ++y) {
      const uint16_t* runs = piece->rows[y - piece->y0];
      // Runs go from left to right, so the first one ending past the left margin decides: if it
      // starts beyond the right margin, so do those after it.
      for (int j = 0; j < runs[0]; ++j)
        if (runs[3 + 2 * j] >= in[X0] + tx) {
          reaches = runs[2 + 2 * j] <= in[X1] - tx;
          break;
        }
    }
    if (reaches) pieces.push_back(piece);
  }
  b4pc_clean();
  for (rectblock* piece : pieces) {
    piece->kind = PieceKind(piece->width, piece->height);
    Append(piece->kind == kKindText ? inner_txt : inner_nt, piece);
  }
}

void pick_cc_outside(rectblock* c, const int16_t* o, rectblock* p, int useGroupFrames) {
  if (!c->rows) return;
  int tx = Margin(o[X1] - o[X0] + 1, VLINEW, HSPOINTI), ty = Margin(o[Y1] - o[Y0] + 1, HLINEW, VSPOINTI);
  std::vector<rectblock*> pieces;
  // One counter for each row of the component; the storage has to last until b4pc_clean.
  std::vector<int16_t> counts(c->height);
  b4pc_init(kPickupOutside, c, o[X0], o[Y0], o[X1], o[Y1], counts.data());
  int row = 0, index = 0;
  while (b4pc_new_pair(&row, &index)) {
    b4pc_gather_pairs(row, index);
    int16_t b[4];
    b4pc_cc_size(b);
    bool near = b[0] >= o[X0] - tx && b[2] <= o[X1] + tx && b[1] >= o[Y0] - ty && b[3] <= o[Y1] + ty;
    if (!near)
      if (rectblock* piece = b4pc_make_cc()) pieces.push_back(piece);
    b4pc_next();
  }
  b4pc_clean();
  for (rectblock* piece : pieces) {
    rectblock* target = p;
    // Set for groups flagged kGroupUnder. A piece overlapping a group frame goes into that frame's
    // first non-text child if it lies strictly inside it, and is dropped otherwise. A piece that
    // meets no such frame goes to p.
    if (useGroupFrames == 1) {
      rectblock* frame = nullptr;
      for (rectblock* f = p->nonTextHead; f && !frame; f = f->next)
        if (f->kind == kKindFrameTable && (f->flags & kCompGroupFrame) && if_bs_rect_overlap(rect_of(f), rect_of(piece)))
          frame = f;
      if (frame) {
        rectblock* region = frame->nonTextHead;
        if (!region || !(piece->x0 > region->x0 && piece->y0 > region->y0 && piece->x1 < region->x1 && piece->y1 < region->y1))
          continue;
        target = region;
      }
    }
    piece->kind = PieceKind(piece->width, piece->height);
    if (c->flags & kCompAlongBorder) piece->flags |= kCompAlongBorder;
    add_rectblock(piece->kind == kKindText ? 1 : kEdgeNonText, piece, target);
  }
}
