/*
 * Settles how small pictures and leftover specks sit with the text sections of one parent section.
 * For each small picture, handle_smallpic_overlap parts the texts by overlap, then merges the
 * picture into the text, groups the overlapping texts with it, or leaves it alone.
 * text_split_by_smallpic cuts a text where a picture or framed table reaches into it. The last two
 * functions hand out the global lists first_single and first_del, to the nearest line and to an
 * overlapping text. Walks that may relink a list take the next pointer first.
 */
#include "SmallPictures.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "GroupingNodes.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionForming.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TextLines.h"
#include "bm.h"

namespace {

constexpr uint8_t kAttrWithinPicture = 0x01, kAttrAcrossPicture = 0x02;
// Written into a pixel's x once a line has taken it; the cell stays in its list and is skipped
// from then on.
constexpr uint16_t kPlaced = 0xFFFF;

bool Overlap(const int16_t* a, const int16_t* b) { return if_bs_rect_overlap(a, b); }

// The leftmost and rightmost x of a section's outline on row y; its rectangle without a profile.
void RowExtent(const sectionblock* t, int y, int* left, int* right) {
  *left = t->x0, *right = t->x1;
  // Profile entries are pairs counted from the section's own y0: with y0 = 100, row 103 reads
  // entries 6 and 7. A row outside the section has no entry, so the rectangle stands in.
  if (!t->rowProfile || y < t->y0 || y > t->y1) return;
  const int16_t* e = profile_entries(t->rowProfile);
  *left = e[2 * (y - t->y0)], *right = e[2 * (y - t->y0) + 1];
}
void ColumnExtent(const sectionblock* t, int x, int* top, int* bottom) {
  *top = t->y0, *bottom = t->y1;
  if (!t->columnProfile || x < t->x0 || x > t->x1) return;
  const int16_t* e = profile_entries(t->columnProfile);
  *top = e[2 * (x - t->x0)], *bottom = e[2 * (x - t->x0) + 1];
}

// Some row both share has the text's outline meeting the picture's columns.
bool RowsMeet(const sectionblock* t, const sectionblock* p) {
  const int y0 = std::max(t->y0, p->y0), y1 = std::min(t->y1, p->y1);
  for (int y = y0; y <= y1; ++y) {
    int l, r;
    RowExtent(t, y, &l, &r);
    // A text rectangle of x 0 to 100 whose shared rows end at 60 does not meet a picture starting
    // at 70, although the rectangles overlap.
    if (l <= p->x1 && p->x0 <= r) return true;
  }
  return false;
}

// Links an existing run onto the tail. The old first->prev and last->next are overwritten, so
// anything beyond the run must be held elsewhere.
void AppendChain(sectionblock* to, rectblock* first, rectblock* last, int count) {
  if (!first) return;
  first->prev = to->compTail;
  if (to->compTail) to->compTail->next = first;
  else to->compHead = first;
  last->next = nullptr;
  to->compTail = last;
  to->compCount = int16_t(to->compCount + count);
}

// The members' and text children's components gathered into P's own chain.
void GatherGroup(sectionblock* p) {
  for (sectionblock* m = p->nonTextHead; m; m = m->next) {
    if (m->compHead) {
      // The chain's ends and count are read after this call, because breaking up components can
      // change them.
      break_block_from_sec(m);
      AppendChain(p, m->compHead, m->compTail, m->compCount);
      // The pieces now hang in P's chain; clearing the ends keeps two sections from holding the
      // same chain.
      m->compHead = m->compTail = nullptr;
    } else if (m->lineHead) {
      block_of_line_to_sec(m, p);
    }
  }
  for (sectionblock* t = p->textHead; t; t = t->next) {
    if (t->lineHead) block_of_line_to_sec(t, p);
    if (t->compHead) AppendChain(p, t->compHead, t->compTail, t->compCount);
  }
}

// Step 5: the picture is text of the sections it overlaps.
void Absorb(sectionblock* s, sectionblock* p, std::vector<sectionblock*>& a, int front, int back) {
  if (p->attr & kAttrGroup) {
    // The group's own component is set aside so that gathering starts from an empty chain; it goes
    // back last, as a run of one.
    rectblock* own = p->compHead;
    p->compHead = p->compTail = nullptr;
    p->compCount = 0;
    GatherGroup(p);
    if (own) AppendChain(p, own, own, 1);
  } else if (p->compHead) {
    break_block_from_sec(p);
  }
  p->textHead = p->textTail = nullptr;
  p->nonTextHead = p->nonTextTail = nullptr;
  p->attr = 0;
  reconfigure_section_of_block(p);
  // The pieces move from P's own chain into a single line, giving P the shape of a text section
  // before combine_section sees it.
  auto* l = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
  copy_box(p, l);
  l->first = p->compHead;
  l->last = p->compTail;
  l->owner = p;
  l->number = 1;
  p->compHead = p->compTail = nullptr;
  p->lineHead = p->lineTail = l;
  p->lines = 1;
  // The same next and prev links serve both lists, so P has to leave the non-text list before it
  // joins the text list.
  list_unlink(nontext_list(s), p);
  add_section(text_list(s), p);
  p->kind = kKindText;
  p->parent = s;
  sectionblock* first = a[0];
  combine_section(first, p, s);
  for (int i = 1; i < front; ++i) combine_section(first, a[size_t(i)], s);
  // Each merge can enlarge the first section, so passes repeat until one merges nothing. If it
  // spans 0 to 50 and the array holds texts at 70 to 90 and then 45 to 80, pass one takes the
  // second and pass two the first.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t j = size_t(back); j < a.size(); ++j)
      if (a[j] && Overlap(rect_of(a[j]), rect_of(first))) {
        combine_section(first, a[j], s);
        a[j] = nullptr;
        changed = true;
      }
  }
}

// New lines in the section's direction, or in the one its pieces show when it is open.
void Relines(sectionblock* t) {
  if (t->dir == kDirOpen) {
    rebuild_section_lines(t, kDirOpen);
    return;
  }
  // The old lines are dropped here, so the pieces must already be in the section's own chain.
  t->lineHead = t->lineTail = nullptr;
  t->lines = 0;
  const int16_t size = get_len_for_make_line(t);
  if (t->dir == kDirVertical) {
    get_vertical_line(t, size);
    sort_line_h(t);
  } else {
    get_horizontal_line(t, size);
    sort_line_v(t);
  }
}

// An inverted box serves as the empty start for Union: for x 10 to 50 it holds 50 and 10, and
// joining a piece at 20 to 30 gives exactly 20 to 30. This works for pieces inside T.
void InsideOut(const sectionblock* t, int16_t* r) {
  r[0] = t->x1, r[1] = t->x0, r[2] = t->y1, r[3] = t->y0;
}
// Boxes run x0, x1, y0, y1. Each element depends on its own index alone, so out may be the same
// array as an input.
void Union(const int16_t* b, const int16_t* c, int16_t* out) {
  out[0] = std::min(b[0], c[0]), out[1] = std::max(b[1], c[1]);
  out[2] = std::min(b[2], c[2]), out[3] = std::max(b[3], c[3]);
}
int GapOf(const int16_t* a, const int16_t* b) {
  return std::max(range_gap(a[0], a[1], b[0], b[1]), range_gap(a[2], a[3], b[2], b[3]));
}

// The part of T clear of P becomes T, the part next to P a new section after it.
void SplitAt(sectionblock* s, sectionblock* t, const sectionblock* p) {
  int16_t a[4], b[4], c[4];
  InsideOut(t, a);
  InsideOut(t, b);
  bool free = false;
  // A trial pass that moves nothing. Box b grows while it stays clear of P; a line that would make
  // it touch is retried piece by piece, and the pieces that fail go to box a. The grown box is
  // tested, so a piece that misses P itself can still end up in a.
  for (const sectionline* l = t->lineHead; l; l = l->next) {
    Union(b, rect_of(l), c);
    if (!Overlap(c, rect_of(p))) {
      std::copy(c, c + 4, b);
      free = true;
      continue;
    }
    for (rectblock* k = l->first; k; k = k == l->last ? nullptr : k->next) {
      auto piece = [&](const rectblock* q) {
        Union(b, rect_of(q), c);
        if (!Overlap(c, rect_of(p))) {
          std::copy(c, c + 4, b);
          free = true;
        } else {
          Union(a, rect_of(q), a);
        }
      };
      if (is_merged_piece(k))
        for (const rectblock* q = k->textHead; q; q = q->next) piece(q);
      else
        piece(k);
    }
  }
  // T stays untouched when nothing is clear, when a is still inside out because nothing failed, or
  // when neither axis separates the two boxes by HSPOINTI.
  if (!free || a[0] > a[1] || GapOf(a, b) < HSPOINTI) return;
  t->compHead = t->compTail = nullptr;
  t->compCount = 0;
  block_of_line_to_sec(t, t);
  t->lineHead = t->lineTail = nullptr;
  t->lines = 0;
  InsideOut(t, a);
  InsideOut(t, b);
  sectionblock* n = bm_sectionblock(1);
  // The real pass judges single pieces without trying whole lines first, so it can divide them
  // differently from the trial; hence the check for an empty side afterwards.
  for (rectblock* k = t->compHead; k;) {
    rectblock* next = k->next;
    Union(b, rect_of(k), c);
    if (Overlap(c, rect_of(p))) {
      remove_block_from_sec(k, t);
      block_into_section(k, n);
      Union(a, rect_of(k), a);
    } else {
      std::copy(c, c + 4, b);
    }
    k = next;
  }
  if (!n->compHead || !t->compHead) {
    // Nothing to split off after all: T keeps every piece.
    for (rectblock* k = n->compHead; k;) {
      rectblock* next = k->next;
      remove_block_from_sec(k, n);
      block_into_section(k, t);
      k = next;
    }
    reconfigure_section_of_block(t);
    Relines(t);
    return;
  }
  // set_rect takes x0, y0, x1, y1, while b holds both x values first, so the middle indexes are
  // swapped.
  set_rect(t, b[0], b[2], b[1], b[3]);
  t->textQuality = 0;
  reconfigure_section_of_block(t);
  Relines(t);
  n->kind = kKindText;
  set_rect(n, a[0], a[2], a[1], a[3]);
  reconfigure_section_of_block(n);
  // Relines picks its method by direction, so this must be set before the call.
  n->dir = t->dir;
  Relines(n);
  n->parent = s;
  add_section(text_list(s), n);
}

}  // namespace

void handle_smallpic_overlap(sectionblock* s) {
  const int n = list_count(s->textHead);
  if (n == 0) return;
  std::vector<sectionblock*> a(size_t(n), nullptr);
  for (sectionblock* p = s->nonTextHead; p;) {
    sectionblock* next = p->next;
    if ((p->kind != kKindPicture && p->kind != kKindHalftone) || (p->attr & kAttrTempPicture) ||
        p->height > IMAGE_HEIGHT / 2 || p->width > IMAGE_WIDTH / 2) {
      p = next;
      continue;
    }
    // A group is measured by its first member, so that labels already grouped do not widen the
    // picture's rectangle.
    const sectionblock* p0 = (p->attr & kAttrGroup) && p->nonTextHead ? p->nonTextHead : p;
    int16_t r[6];
    std::copy(rect_of(p0), rect_of(p0) + 6, r);
    const bool big = p->kind == kKindHalftone && p0->width > 2 * HSFONT15 && p0->height > 2 * VSFONT15;
    const int lh = std::min(3 * int(C_SIZE2), p->height / 2), lw = std::min(3 * int(C_SIZE2), p->width / 2);
    bool inside = true;
    // One array holds both kinds: overlapping texts fill it from the front, the others from the
    // end. With five texts of which two overlap, front and back both finish at 2. The count is
    // taken anew for each picture because merging shortens the text list.
    int front = 0, back = list_count(s->textHead);
    a.assign(size_t(back), nullptr);
    for (sectionblock* t = s->textHead; t; t = t->next) {
      if (!Overlap(rect_of(t), rect_of(p0))) {
        a[size_t(--back)] = t;
        continue;
      }
      a[size_t(front++)] = t;
      compare_rect_erect(rect_of(t), r);
      const int g = good_textsec(t);
      // Such a text has no say in whether the labels lie inside, but it stays among the
      // overlapping ones and can still be merged or grouped.
      if (g == 0 || (big && g == 2)) continue;
      int c = -1;
      if (t->dir == kDirVertical) {
        if (t->height > p->height || t->width > lw) {
          inside = false;
        } else {
          t->lines = line_of(t);
          c = cover_range(t->y0, t->y1, p0->y0, p0->y1);
        }
      } else if (t->dir == kDirHorizontal) {
        if (t->width > p->width || t->height > lh) {
          inside = false;
        } else {
          t->lines = line_of(t);
          c = cover_range(t->x0, t->x1, p0->x0, p0->x1);
        }
      }
      // A text of at most one line needs a coverage of 5000, a longer one 8000: a value of 6000
      // keeps a single line inside but not two lines. A c of -1 means nothing was measured and
      // changes nothing.
      if (c >= 0 && (t->lines <= 1 ? c < 5000 : c < 8000)) inside = false;
    }
    if (front == 0) {
      p = next;
      continue;
    }
    const bool oneWay = (p->height < 3 * C_SIZE2 && p->width < MAXFONT_HRI) ||
                        (p->width < 3 * C_SIZE2 && p->height < MAXFONT_VRI);
    if (!inside && oneWay) {
      const bool sq = size_diff_long(p->height, p->width) < 16;
      bool absorb = false;
      for (int i = 0; i < front && !absorb; ++i) {
        const sectionblock* t = a[size_t(i)];
        if (t->y0 > p->y1 || p->y0 > t->y1) continue;
        // A nearly square picture at this corner of a horizontal text is no reason to merge;
        // another overlapping text can still be one.
        if (t->dir == kDirHorizontal && sq && left_upper_corner(rect_of(p), t)) continue;
        if (t->dir == kDirVertical && sq && right_upper_corner(rect_of(p), t)) continue;
        absorb = RowsMeet(t, p);
      }
      if (absorb) {
        Absorb(s, p, a, front, back);
        p = next;
        continue;
      }
    }
    // The picture stays; its labels join it when nothing else reaches into it.
    bool alone = false;
    // Looks at texts that miss the picture itself but reach into r. One that is not wholly within
    // r and thin blocks the grouping, and so does one of open direction.
    for (size_t j = size_t(back); j < a.size() && !alone; ++j) {
      const sectionblock* t = a[j];
      if (!t || !Overlap(rect_of(t), r)) continue;
      const bool within = if_bs_rect_within(rect_of(t), r);
      bool thin = false;
      if (t->dir == kDirVertical) thin = t->width < lw || t->height < 2 * C_SIZE15;
      else if (t->dir == kDirHorizontal) thin = t->height < lh || t->width < 2 * C_SIZE15;
      alone = !(within && thin);
    }
    if (!alone && inside) {
      sectionblock* g = get_dummy_level(s, p);
      for (int i = 0; i < front; ++i) {
        sectionblock* t = a[size_t(i)];
        join_group(s, g, t, good_textsec(t) != 0);
        t->attr |= if_bs_rect_within(rect_of(t), rect_of(p0)) ? kAttrWithinPicture : kAttrAcrossPicture;
      }
    }
    p = next;
  }
}

void text_split_by_smallpic(sectionblock* s) {
  const int hmax = std::min(2 * int(MAXFONT_VRI), IMAGE_HEIGHT / 2);
  const int wmax = std::min(2 * int(MAXFONT_HRI), IMAGE_WIDTH / 2);
  sort_tntsec_of(text_list(s));
  for (const sectionblock* p = s->nonTextHead; p; p = p->next) {
    const bool picture = p->kind == kKindPicture || p->kind == kKindNoise || p->kind == kKindHalftone;
    // Framed tables split text at any size, the other kinds only when below both limits.
    if (!(p->kind == kKindFrameTable || (picture && p->height < hmax && p->width < wmax))) continue;
    for (sectionblock* t = s->textHead; t;) {
      sectionblock* next = t->next;
      // Stopping here relies on the texts running by rising y0.
      if (t->y0 > p->y1) break;
      if (Overlap(rect_of(t), rect_of(p)) && line_of(t) >= 3) SplitAt(s, t, p);
      t = next;
    }
  }
}

void single_pixel_to_text(sectionblock* s) {
  const int n = list_count(s->textHead);
  if (n == 0) return;
  std::vector<sectionblock*> a;
  for (sectionblock* t = s->textHead; t; t = t->next) a.push_back(t);
  sort_y_sec(a.data(), n);
  int k = 0;
  for (single_pixel* cell = first_single; cell; cell = cell->next) {
    if (cell->x == kPlaced) continue;
    const int x = cell->x, y = cell->y;
    sectionblock* taker = nullptr;
    for (; k < n; ++k) {
      sectionblock* t = a[size_t(k)];
      if (y < t->y0) break;
      if (y > t->y1 || x < t->x0 || x > t->x1) continue;
      int top, bottom, left, right;
      ColumnExtent(t, x, &top, &bottom);
      RowExtent(t, y, &left, &right);
      // The slack of C_SIZE applies below and to the right only: a row outline of 20 to 50 accepts
      // x = 50 + C_SIZE - 1 but not 19.
      if (y >= top && y < bottom + C_SIZE && x >= left && x < right + C_SIZE) {
        taker = t;
        break;
      }
    }
    if (!taker || !taker->lineHead) continue;
    const bool v = taker->dir == kDirVertical;
    sectionline* best = nullptr;
    int bestD = v ? taker->width : taker->height;
    for (sectionline* l = taker->lineHead; l; l = l->next) {
      const int d = v ? range_gap(l->x0, l->x1, x, x) : range_gap(l->y0, l->y1, y, y);
      // Lines are expected in order across the text, so once a nearer line is found, a growing
      // distance ends the search. For a pixel at y 30 and lines at 0 to 10, 20 to 28 and 40 to 50,
      // the second wins and the third stops the loop.
      if (d < bestD) {
        bestD = d;
        best = l;
      } else if (d > bestD && best) {
        break;
      }
    }
    if (!best) continue;
    rectblock* c = bm_block_rect(1);
    set_rect(c, x, y, x, y);
    c->kind = kKindText;
    c->blackPercent = 100;
    c->blackCount = 1;
    c->rows = static_cast<uint16_t**>(bm_mem_man(sizeof(uint16_t*)));
    c->rows[0] = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
    c->rows[0][0] = c->rows[0][1] = 1;
    c->rows[0][2] = c->rows[0][3] = uint16_t(x);
    c->flags |= kCompRebuilt;
    c->reducedWidth = int16_t(x);
    c->reducedHeight = int16_t(y);
    if (taker->rowProfile) {
      int16_t* e = profile_entries(taker->rowProfile) + 2 * (y - taker->y0);
      // Raising the far end is enough, since the test above admits no pixel before the near end.
      // The index is valid because the pixel lies inside the section's rectangle.
      if (x > e[1]) e[1] = int16_t(x);
    }
    if (taker->columnProfile) {
      int16_t* e = profile_entries(taker->columnProfile) + 2 * (x - taker->x0);
      if (y > e[1]) e[1] = int16_t(y);
    }
    rectblock* last = best->last;
    // The component chain can run on into the next line, so the pixel is linked between this
    // line's last component and its successor, and the line's end moves to it.
    c->prev = last;
    c->next = last ? last->next : nullptr;
    if (c->next) c->next->prev = c;
    if (last) last->next = c;
    else best->first = c;
    best->last = c;
    grow_box(best, c);
    cell->x = kPlaced;
  }
}

void smalliso_to_text(sectionblock* s) {
  const int n = list_count(s->textHead);
  // Without text sections the list is left as it is, not emptied.
  if (!first_del || n == 0) return;
  std::vector<sectionblock*> a;
  for (sectionblock* t = s->textHead; t; t = t->next) a.push_back(t);
  sort_y_sec(a.data(), n);
  for (sectionblock* d = first_del; d;) {
    sectionblock* next = d->next;
    // The topmost section is not offered one.
    for (int i = 1; i < n; ++i) {
      sectionblock* t = a[size_t(i)];
      if (t->y0 > d->y1) break;
      if (!Overlap(rect_of(t), rect_of(d))) continue;
      // The small section joins the text list and gets its parent before combining, the same order
      // Absorb uses. The text t is the one that remains, so the array stays usable.
      add_section(text_list(s), d);
      d->parent = s;
      combine_section(t, d, s);
      break;
    }
    d = next;
  }
  first_del = current_del = nullptr;
}
