/*
 * Keeps a section's rectangle, outline profiles and component chain in step while components and
 * whole sections change owner. Outlines follow two paths: the reset functions widen existing
 * profiles component by component, while reconfigure_section_of_block measures the chain afresh,
 * marking uncovered rows with -1 and bridging them at the end. Components sit either in the
 * section's chain or in its lines, so role changes first bring the line chains together. Plain
 * chain moves leave the profiles alone, and a caller that needs them must widen or rebuild them.
 */
#include "SectionMembership.h"

#include <algorithm>
#include <cstring>

#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionCombining.h"
#include "TextLines.h"
#include "WritingDirection.h"
#include "bm.h"

namespace {

blocklist chain_of(sectionblock* s) { return {s->compHead, s->compTail}; }

uint16_t* NewProfile(int n) {
  // Two 16-bit header words plus two 16-bit values an entry: 10 entries take 4 + 40 = 44 bytes.
  // Only the header is written here; the entries are the caller's to fill.
  auto* block = static_cast<uint16_t*>(bm_mem_man(4 + 4 * size_t(n)));
  block[0] = block[1] = uint16_t(n);
  return block;
}

// The old block when its second word says it holds n entries, else a new one.
uint16_t* ProfileOfAtLeast(void*& slot, int n, bool* fresh) {
  auto* block = static_cast<uint16_t*>(slot);
  *fresh = !block || block[1] < n;
  if (*fresh) slot = block = NewProfile(n);
  return block;
}

// A profile of newN entries holding the old oldN entries at `offset`; replaced only when
// the length changes. A section that had no profile was measured by its rectangle.
int16_t* ProfileResized(void*& slot, int oldN, int newN, int offset, int16_t a, int16_t b) {
  if (slot && oldN == newN) return profile_entries(slot);
  uint16_t* block = NewProfile(newN);
  int16_t* e = profile_entries(block);
  // With old rows 10..20 and new rows 5..20 the offset is 5, so old entry 0 lands at index 5.
  // Entries 0..4 mean nothing until reset_section_block_subfunc fills them.
  if (slot) std::memcpy(e + 2 * offset, profile_entries(slot), 4 * size_t(oldN));
  else
    for (int i = 0; i < oldN; ++i) {
      e[2 * (offset + i)] = a;
      e[2 * (offset + i) + 1] = b;
    }
  slot = block;
  return e;
}

void Fill(int16_t* e, int from, int to, int16_t a, int16_t b) {
  for (int k = from; k <= to; ++k) {
    e[2 * k] = a;
    e[2 * k + 1] = b;
  }
}

// The common part of two entries, or the span between them when they do not meet.
void Bridge(int16_t l0, int16_t r0, int16_t l1, int16_t r1, int16_t* a, int16_t* b) {
  int16_t l = std::max(l0, l1), r = std::min(r0, r1);
  // Ranges 100..200 and 150..300 share 150..200. For 100..200 and 250..300 the larger left is 250
  // and the smaller right 200, and the swap turns that into the span 200..250.
  if (l > r) std::swap(l, r);
  *a = l;
  *b = r;
}

// Calls f on c, or on the text children of a merged c.
template <typename F>
void ForEachPiece(rectblock* c, F f) {
  if ((c->flags & kCompMerged) && c->textHead) {
    for (rectblock* k = c->textHead; k;) {
      rectblock* next = k->next;
      f(k);
      k = next;
    }
  } else {
    f(c);
  }
}

// The lines' chains joined in line order into the section's chain.
void JoinLines(sectionblock* s) {
  // Only the joints between lines are rewritten, so the last component of the final line must
  // already have a null next, or a walk of the joined chain would run past compTail.
  rectblock* tail = nullptr;
  s->compHead = nullptr;
  for (sectionline* l = s->lineHead; l; l = l->next) {
    if (!l->first) continue;
    if (tail) tail->next = l->first;
    else s->compHead = l->first;
    l->first->prev = tail;
    tail = l->last;
  }
  s->compTail = tail;
}

// From's whole chain appended to to's; both counts follow.
void MoveChain(sectionblock* from, sectionblock* to) {
  if (from->compHead) {
    from->compHead->prev = to->compTail;
    if (to->compTail) to->compTail->next = from->compHead;
    else to->compHead = from->compHead;
    to->compTail = from->compTail;
  }
  to->compCount = int16_t(count_block(to->compHead));
  from->compHead = from->compTail = nullptr;
  from->compCount = 0;
}

}  // namespace

void initial_section_on_block(rectblock* c, sectionblock* s) {
  copy_box(c, s);
  bool fresh = false;
  uint16_t* rows = ProfileOfAtLeast(s->rowProfile, s->height, &fresh);
  rows[1] = uint16_t(s->height);
  Fill(profile_entries(rows), 0, s->height - 1, c->x0, c->x1);
  uint16_t* cols = ProfileOfAtLeast(s->columnProfile, s->width, &fresh);
  cols[1] = uint16_t(s->width);
  Fill(profile_entries(cols), 0, s->width - 1, c->y0, c->y1);
}

void initial_sectionblock(rectblock* c, sectionblock* s) {
  if ((c->flags & kCompMerged) && c->textHead) reset_section_all_block(c->textHead, s, 1);
  else initial_section_on_block(c, s);
}

void reset_section_block_subfunc(int base, int16_t* entries, const int16_t* sRange, const int16_t* cRange,
                                 const int16_t* value) {
  int16_t* e = entries - 2 * base;  // addressed by absolute coordinate
  const int16_t a = value[0], b = value[1];
  if (cRange[1] >= sRange[0] && sRange[1] >= cRange[0]) {
    int lo = std::max(sRange[0], cRange[0]), hi = std::min(sRange[1], cRange[1]);
    Fill(e, cRange[0], lo - 1, a, b);
    for (int k = lo; k <= hi; ++k) {
      e[2 * k] = std::min(e[2 * k], a);
      e[2 * k + 1] = std::max(e[2 * k + 1], b);
    }
    Fill(e, hi + 1, cRange[1], a, b);
    return;
  }
  // With section rows 10..20 and component rows 25..30, entries 25..30 take the component's values
  // and edge is 20. Rows 21..24 then get the bridge between row 20 and the component, so no entry
  // of the widened profile stays unset.
  Fill(e, cRange[0], cRange[1], a, b);
  const bool before = cRange[1] < sRange[0];
  const int edge = before ? sRange[0] : sRange[1];
  int16_t l, r;
  Bridge(e[2 * edge], e[2 * edge + 1], a, b, &l, &r);
  if (before) Fill(e, cRange[1] + 1, sRange[0] - 1, l, r);
  else Fill(e, sRange[1] + 1, cRange[0] - 1, l, r);
}

void reset_sectionblock(rectblock* c, sectionblock* s) {
  if ((c->flags & kCompMerged) && c->textHead) {
    reset_section_all_block(c->textHead, s, 0);
    return;
  }
  if (s->height <= 0) {  // a section not yet given a rectangle starts from c
    initial_section_on_block(c, s);
    return;
  }
  // u holds x0, x1, y0, y1, width and height in that order. The section's rectangle is overwritten
  // last, because the resizing offsets and the old ranges are still read from it.
  int16_t u[6];
  combine_erect(rect_of(s), rect_of(c), u);
  int16_t* rows = ProfileResized(s->rowProfile, s->height, u[5], s->y0 - u[2], s->x0, s->x1);
  int16_t* cols = ProfileResized(s->columnProfile, s->width, u[4], s->x0 - u[0], s->y0, s->y1);
  const int16_t sy[2] = {s->y0, s->y1}, cy[2] = {c->y0, c->y1}, sx[2] = {s->x0, s->x1}, cx[2] = {c->x0, c->x1};
  reset_section_block_subfunc(u[2], rows, sy, cy, cx);
  reset_section_block_subfunc(u[0], cols, sx, cx, cy);
  copy_rect_erect(u, rect_of(s));
}

void reset_section_all_block(rectblock* first, sectionblock* s, int init) {
  if (!init && s->height <= 0) init = 1;
  rectblock* walk = first;
  if (init) {
    copy_box(first, s);
    walk = first->next;
  }
  // The final rectangle is found before the profiles are touched, so each is resized once and not
  // once per component.
  int16_t u[6];
  copy_rect_erect(rect_of(s), u);
  for (rectblock* k = walk; k; k = k->next) compare_rect_erect(rect_of(k), u);
  int16_t *rows, *cols;
  if (init) {
    s->rowProfile = NewProfile(u[5]);
    s->columnProfile = NewProfile(u[4]);
    rows = profile_entries(s->rowProfile);
    cols = profile_entries(s->columnProfile);
    Fill(rows, s->y0 - u[2], s->y1 - u[2], s->x0, s->x1);
    Fill(cols, s->x0 - u[0], s->x1 - u[0], s->y0, s->y1);
  } else {
    rows = ProfileResized(s->rowProfile, s->height, u[5], s->y0 - u[2], s->x0, s->x1);
    cols = ProfileResized(s->columnProfile, s->width, u[4], s->x0 - u[0], s->y0, s->y1);
  }
  // The covered range grows with each component, since the next one must bridge from what is
  // filled so far. The final rectangle would make entries that are still unset look covered.
  int16_t sy[2] = {s->y0, s->y1}, sx[2] = {s->x0, s->x1};
  for (rectblock* k = walk; k; k = k->next) {
    const int16_t cy[2] = {k->y0, k->y1}, cx[2] = {k->x0, k->x1};
    reset_section_block_subfunc(u[2], rows, sy, cy, cx);
    reset_section_block_subfunc(u[0], cols, sx, cx, cy);
    sy[0] = std::min(sy[0], k->y0);
    sy[1] = std::max(sy[1], k->y1);
    sx[0] = std::min(sx[0], k->x0);
    sx[1] = std::max(sx[1], k->x1);
  }
  copy_rect_erect(u, rect_of(s));
}

// The buffer is indexed by absolute coordinate. A gap before or after a new component is only
// marked, with -1 as the second value, because a later component may still cover it; a bridge put
// in now would spoil the minimum and maximum taken then.
int update_segbuffer(int notFirst, int16_t* buffer, int16_t* sRange, const int16_t* cRange, const int16_t* value) {
  const int16_t a = value[0], b = value[1];
  if (!notFirst) {
    Fill(buffer, cRange[0], cRange[1], a, b);
    sRange[0] = cRange[0];
    sRange[1] = cRange[1];
    return 1;
  }
  if (cRange[1] < sRange[0] || cRange[0] > sRange[1]) {
    Fill(buffer, cRange[0], cRange[1], a, b);
    int from = cRange[1] < sRange[0] ? cRange[1] + 1 : sRange[1] + 1;
    int to = cRange[1] < sRange[0] ? sRange[0] - 1 : cRange[0] - 1;
    for (int k = from; k <= to; ++k) buffer[2 * k + 1] = -1;
  } else {
    for (int k = cRange[0]; k <= cRange[1]; ++k) {
      int16_t* e = buffer + 2 * k;
      // Entries outside the covered range may hold anything, so they and the marked ones are
      // overwritten and not compared. That is why the buffers need no clearing.
      if (k < sRange[0] || k > sRange[1] || e[1] == -1) {
        e[0] = a;
        e[1] = b;
      } else {
        e[0] = std::min(e[0], a);
        e[1] = std::max(e[1], b);
      }
    }
  }
  sRange[0] = std::min(sRange[0], cRange[0]);
  sRange[1] = std::max(sRange[1], cRange[1]);
  return 1;
}

// The chain must hold a component: with none, both ranges stay 0..0 and the entries copied were
// never filled.
void reconfigure_section_of_block(sectionblock* s) {
  const size_t bytes = 4 * size_t(LIST_SIZE);
  auto* ys = static_cast<int16_t*>(bm_tmpmem_man(bytes));
  auto* xs = static_cast<int16_t*>(bm_tmpmem_man(bytes));
  int16_t sy[2] = {0, 0}, sx[2] = {0, 0};
  int notFirst = 0;
  for (rectblock* c = s->compHead; c; c = c->next)
    ForEachPiece(c, [&](rectblock* k) {
      const int16_t cy[2] = {k->y0, k->y1}, cx[2] = {k->x0, k->x1};
      update_segbuffer(notFirst, ys, sy, cy, cx);
      update_segbuffer(notFirst, xs, sx, cx, cy);
      notFirst = 1;
    });
  set_rect(s, sx[0], sy[0], sx[1], sy[1]);
  bool fresh = false;
  uint16_t* rows = ProfileOfAtLeast(s->rowProfile, s->height, &fresh);
  rows[0] = uint16_t(s->height);
  uint16_t* cols = ProfileOfAtLeast(s->columnProfile, s->width, &fresh);
  cols[0] = uint16_t(s->width);
  std::memcpy(profile_entries(rows), ys + 2 * s->y0, 4 * size_t(s->height));
  std::memcpy(profile_entries(cols), xs + 2 * s->x0, 4 * size_t(s->width));
  bm_free_tmpmem(xs, bytes);
  bm_free_tmpmem(ys, bytes);
  reconfigure_section_of_block_subfunc(profile_entries(rows), s->height);
  reconfigure_section_of_block_subfunc(profile_entries(cols), s->width);
}

void reconfigure_section_of_block_subfunc(int16_t* e, int n) {
  // The first and last entries come from the components that set the rectangle, so a marked run
  // has a covered entry on both sides. With entries 1 and 2 marked, i is 1, j stops at 3, and both
  // get the bridge of entries 0 and 3.
  for (int i = 1; i < n - 1;) {
    if (e[2 * i + 1] != -1) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && e[2 * j + 1] == -1) ++j;
    const int16_t* p = e + 2 * (i - 1);
    const int16_t* q = j < n ? e + 2 * j : p;
    int16_t l, r;
    Bridge(p[0], p[1], q[0], q[1], &l, &r);
    Fill(e, i, j - 1, l, r);
    i = j;
  }
}

void reset_secsize_of_block(sectionblock* s) {
  copy_box(s->compHead, s);
  for (rectblock* c = s->compHead->next; c; c = c->next) grow_box(s, c);
}

// The line chains are joined just long enough to be measured and counted, then cut apart again. On
// return the components belong to the lines alone, while compCount still holds their total. The
// section needs at least one line.
void reconfigure_sec_of_line(sectionblock* s) {
  s->lineHead->prev = nullptr;
  s->lineTail->next = nullptr;
  JoinLines(s);
  if (s->compHead) reconfigure_section_of_block(s);
  s->compCount = int16_t(count_block(s->compHead));
  s->lines = int16_t(list_count(s->lineHead));
  for (sectionline* l = s->lineHead; l; l = l->next) {
    if (!l->first) continue;
    l->first->prev = nullptr;
    l->last->next = nullptr;
  }
  s->compHead = s->compTail = nullptr;
  s->kind = kKindText;
}

void fadd_block_into_section(rectblock* c, sectionblock* s) {
  const bool empty = !s->compHead;
  list_append(chain_of(s), c);
  if (empty) copy_box(c, s);
  else grow_box(s, c);
  ++s->compCount;
}

void block_into_section(rectblock* c, sectionblock* s) {
  list_append(chain_of(s), c);
  ++s->compCount;
}

void back_block_into_section(rectblock* c, sectionblock* s) {
  // The search runs from the tail to the last component whose bottom is not below c's. A chain
  // ordered by bottom edge stays ordered, and c goes after an equal one.
  rectblock* k = s->compTail;
  while (k && c->y1 < k->y1) k = k->prev;
  list_insert_after(chain_of(s), k, c);
  ++s->compCount;
}

void block_from_blk_to_blk(rectblock* c, rectblock* from, rectblock* to) {
  remove_textblock(c, from);
  const bool empty = !to->textHead;
  list_append(text_list(to), c);
  if (empty) copy_box(c, to);
  else grow_box(to, c);
  ++to->textCount;
}

void block_from_blk_to_sec(rectblock* c, rectblock* from, sectionblock* s) {
  remove_textblock(c, from);
  fadd_block_into_section(c, s);
}

void block_from_ntblk_to_sec(rectblock* c, rectblock* from, sectionblock* s) {
  remove_nontextblock(c, from);
  fadd_block_into_section(c, s);
}

void block_from_sec_to_sec(rectblock* c, sectionblock* from, sectionblock* to) {
  remove_block_from_sec(c, from);
  block_into_section(c, to);
}

void update_section(rectblock* c, rectblock* from, sectionblock* s) {
  reset_sectionblock(c, s);
  remove_textblock(c, from);
  block_into_section(c, s);
}

void update_ntsection(rectblock* c, rectblock* from, sectionblock* s) {
  reset_sectionblock(c, s);
  remove_nontextblock(c, from);
  block_into_section(c, s);
}

void allblk_from_sec_to_sec(sectionblock* a, sectionblock* b, sectionblock* parent) {
  // The outlines of b are widened while a's chain is still whole, since MoveChain empties it. With
  // a null parent, a stays linked where it is.
  for (rectblock* c = a->compHead; c; c = c->next) reset_sectionblock(c, b);
  MoveChain(a, b);
  if (parent) remove_section(a->kind == kKindText ? text_list(parent) : nontext_list(parent), a);
}

void block_of_line_to_sec(sectionblock* s, sectionblock* t) {
  for (sectionline* l = s->lineHead; l; l = l->next)
    for (rectblock* c = l->first; c;) {
      rectblock* next = c == l->last ? nullptr : c->next;
      ForEachPiece(c, [&](rectblock* k) { block_into_section(k, t); });
      c = next;
    }
}

// The components must sit in lines: JoinLines starts the chain from nothing, so one held directly
// by the section would be dropped.
void sec_to_ntsec2(sectionblock* s) {
  JoinLines(s);
  s->compCount = int16_t(count_block(s->compHead));
  s->lineHead = s->lineTail = nullptr;
  s->lines = 0;
}

void sec_to_ntsec(sectionblock* s, sectionblock* parent) {
  s->textQuality = 0;
  sectionline* single = s->lineHead && s->lineHead == s->lineTail ? s->lineHead : nullptr;
  sec_to_ntsec2(s);
  if (single) single->first = single->last = nullptr;
  add_section(nontext_list(parent), s);
  compare_erect(rect_of(s), rect_of(parent));
}

void put_secline_into_sec(sectionblock* x, sectionblock* t, sectionblock* parent) {
  remove_section(text_list(parent), x);
  block_of_line_to_sec(x, t);
  t->textQuality = 0;
  if (t->kind & kKindText) combine_secboundary(t, x);
  else compare_erect(rect_of(x), rect_of(t));
}

void put_sec_into_secline(sectionblock* x, sectionblock* t, sectionblock* parent) {
  remove_section(x->kind == kKindText ? text_list(parent) : nontext_list(parent), x);
  // The components of t sit in its lines, so its chain is emptied and refilled from them before
  // x's chain is appended. Only then are the outlines and lines worked out, for the combined
  // section.
  t->compCount = 0;
  t->compHead = t->compTail = nullptr;
  block_of_line_to_sec(t, t);
  MoveChain(x, t);
  t->textQuality = 0;
  reconfigure_section_of_block(t);
  rebuild_section_lines(t, 2);
}

void rebuild_section_lines(sectionblock* t, int direction) {
  for (sectionline* l = t->lineHead; l;) {
    sectionline* next = l->next;
    l->prev = l->next = nullptr;
    l = next;
  }
  t->lineHead = t->lineTail = nullptr;
  t->lines = 0;
  int16_t size = 0;
  // This runs even when the caller fixes the direction, because it also gives the size that line
  // forming needs. A direction of 0 or 1 overrides the one found; the 2 that put_sec_into_secline
  // passes accepts it.
  const int found = detect_direction(t, &size);
  t->dir = uint8_t(direction < 2 ? direction : found);
  if (t->dir != kDirHorizontal) {
    get_vertical_line(t, size);
    sort_line_h(t);
  } else {
    get_horizontal_line(t, size);
    sort_line_v(t);
  }
}
