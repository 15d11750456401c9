/*
 * Resolves the group nodes that gather several sections under one non-text record, so that later
 * steps meet ordinary pictures. join_group fills a group; clean_dummy_node then either keeps its
 * temporary picture as a frame around a region or folds the members into the first one, and goes
 * on into what is nested. Folding collects the members' components in one chain and composes their
 * runs into a single outline. Mode 1 does the same with row tables in reduced rows, mapped through
 * v1_table and v2_table. The check_nt passes drop regions that hold no text.
 */
#include "GroupingNodes.h"

#include <algorithm>
#include <vector>

#include "AxisConversion.h"
#include "BlockSelection.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "bm.h"

namespace {

bool IsGroup(const sectionblock* s) { return s->attr & kAttrGroup; }
// Judges by the first child alone, so a list that starts with a region is treated as regions
// throughout.
bool HoldsRegions(const sectionblock* s) { return s->nonTextHead && s->nonTextHead->kind == kKindRegion; }
bool IsTempPicture(const sectionblock* s) { return s->kind == kKindPicture && (s->attr & kAttrTempPicture); }

// Puts `by`, a member of g, where g stands in the parent's non-text list; g leaves it.
void TakePlace(sectionblock* parent, sectionblock* g, sectionblock* by) {
  // The member leaves its old list first, since its links can serve one list at a time. It is
  // inserted while g is still linked, because g->prev marks the position. Members still under g
  // disappear from the tree with it.
  list_unlink(nontext_list(g), by);
  list_insert_after(nontext_list(parent), g->prev, by);
  list_unlink(nontext_list(parent), g);
  by->parent = parent;
}

// A chain of components as a {first, last} pair built up in order.
struct Chain {
  rectblock* first = nullptr;
  rectblock* last = nullptr;
  // `tail` must be reachable from `head`. Whatever followed it is cut off, so a caller walking the
  // same chain has to read the next pointer before appending. A null head adds nothing.
  void Append(rectblock* head, rectblock* tail) {
    if (!head) return;
    head->prev = last;
    if (last) last->next = head;
    else first = head;
    last = tail;
    last->next = nullptr;
  }
  void AppendList(rectblock* head) {
    rectblock* tail = head;
    while (tail && tail->next) tail = tail->next;
    Append(head, tail);
  }
};

// What a member gives to the folded chain: its chain when it has lines (the lines dropped),
// else its first component's non-text children and then its text children, else its chain.
void Contribution(sectionblock* m, Chain* out) {
  // Met in mode 1, where PrepareMember leaves the lines in place; in mode 0 they are already gone.
  if (m->lineHead) {
    m->lineHead = m->lineTail = nullptr;
    m->lines = 0;
    out->Append(m->compHead, m->compTail);
    return;
  }
  rectblock* c = m->compHead;
  if (c && c->nonTextHead) {
    rectblock* nt = c->nonTextHead;
    rectblock* tx = c->textHead;
    // Both lists are taken from the component before they are chained, so the children do not hang
    // in two places; the component itself does not enter the chain.
    c->nonTextHead = c->nonTextTail = nullptr;
    c->textHead = c->textTail = nullptr;
    out->AppendList(nt);
    out->AppendList(tx);
    return;
  }
  out->Append(m->compHead, m->compTail);
}

void DropProfiles(sectionblock* x) { x->rowProfile = x->columnProfile = nullptr; }

// Mode 1: every component of the chain rebuilt to full-resolution runs on reduced rows.
void ConvertChain(sectionblock* x) {
  Chain out;
  for (rectblock* c = x->compHead; c;) {
    rectblock* next = c->next;
    // A component without rows but with text children is replaced by those children, one level
    // down.
    if (!c->rows && c->textHead) out.AppendList(c->textHead);
    else out.Append(c, c);
    c = next;
  }
  x->compHead = out.first;
  x->compTail = out.last;
  x->compCount = int16_t(count_block(x->compHead));
  for (rectblock* c = x->compHead; c; c = c->next) {
    if (!c->rows) continue;
    // The box is put into reduced rows just for outline_conversion and restored afterwards, so
    // positions on the page stay in full rows while the table has reduced ones. Reduced rows 20 to
    // 24 give a height of 5.
    const int16_t y0 = c->y0;
    const uint16_t h = c->height;
    const int16_t r0 = reduc_y1(y0);
    c->y0 = r0;
    c->height = uint16_t(reduc_y2(c->y1) - r0 + 1);
    outline_conversion(c);
    c->y0 = y0;
    c->height = h;
  }
}

// Step 2: members with lines give their line components to their chains.
void PrepareMember(sectionblock* x, int mode) {
  if (!x->lineHead) return;
  // The chain is rebuilt from the lines, so it is emptied first to avoid holding components twice.
  // Mode 0 then drops the lines and bundles; mode 1 keeps them until Contribution.
  x->compHead = x->compTail = nullptr;
  x->compCount = 0;
  block_of_line_to_sec(x, x);
  if (mode == 0) {
    x->lineHead = x->lineTail = nullptr;
    x->lines = 0;
    bundle_block_in_sec(x);
  } else {
    ConvertChain(x);
  }
  DropProfiles(x);
}

// An all-white outline over the white area's rectangle, every row sharing one run.
void WhiteOutline(white* w, int mode) {
  const int rows = mode == 1 ? reduc_y2(w->y1) - reduc_y1(w->y0) + 1 : w->height;
  // A run record is a count, a spare word, then first and last column pairs. All rows point at
  // this one record, so a change made through one row would show in all of them.
  auto* run = static_cast<uint16_t*>(bm_mem_man(4 * sizeof(uint16_t)));
  run[0] = 1;
  run[1] = 0;
  run[2] = uint16_t(w->x0);
  run[3] = uint16_t(w->x1);
  w->rows = static_cast<uint16_t**>(bm_mem_man(size_t(std::max(rows, 1)) * sizeof(uint16_t*)));
  for (int i = 0; i < rows; ++i) w->rows[i] = run;
  w->flags |= kCompRebuilt;
}

// Step 4: the temporary picture keeps the group's other things in a region of its own.
// False when it does not frame them and the members are folded instead.
bool FrameGroup(sectionblock* s, sectionblock* g, sectionblock* p, int mode) {
  bool outside = false;
  for (sectionblock* y = p->next; y; y = y->next) outside = outside || !if_bs_rect_within(rect_of(y), rect_of(p));
  bool within = false, across = false;
  for (sectionblock* t = g->textHead; t; t = t->next) {
    if (t->attr & kAttrCaption) continue;
    if (if_bs_rect_within(rect_of(t), rect_of(p))) within = true;
    else if (if_bs_rect_overlap(rect_of(t), rect_of(p))) across = true;
  }
  // Framing is refused when another member reaches outside the picture, when some texts lie inside
  // and others cross its edge, or when the picture already holds something other than regions.
  // Clearing the bits makes both records ordinary before the folding.
  if (outside || (within && across) || (p->nonTextHead && p->nonTextHead->kind != kKindRegion)) {
    p->attr &= uint8_t(~kAttrTempPicture);
    g->attr &= uint8_t(~kAttrTempPicture);
    return false;
  }
  const bool old = p->nonTextHead != nullptr;
  sectionblock* r = old ? p->nonTextHead : new_ntsection(p);
  int16_t box[6];
  if (old) {
    std::copy(rect_of(r), rect_of(r) + 6, box);
  } else {
    // Starts inside out, in the order x0, x1, y0, y1, so the first thing received sets the box.
    // With p at columns 10..90 the box starts as 90..10, and a text at 30..50 makes it 30..50.
    box[0] = p->x1;
    box[1] = p->x0;
    box[2] = p->y1;
    box[3] = p->y0;
    box[4] = box[5] = 0;
  }
  bool received = false;
  for (sectionblock* y = p->next; y;) {
    // Read before the move, which relinks y into the region's list.
    sectionblock* next = y->next;
    list_unlink(nontext_list(g), y);
    add_section(nontext_list(r), y);
    y->parent = r;
    compare_rect_erect(rect_of(y), box);
    received = true;
    y = next;
  }
  for (sectionblock* t = g->textHead; t;) {
    sectionblock* next = t->next;
    if (!(t->attr & kAttrCaption) && if_bs_rect_within(rect_of(t), rect_of(p))) {
      list_unlink(text_list(g), t);
      add_section(text_list(r), t);
      t->parent = r;
      compare_rect_erect(rect_of(t), box);
      received = true;
    }
    t = next;
  }
  // A new region that received nothing is taken out again. An existing one is rebuilt only if its
  // box has changed.
  if (!old && !received) {
    list_unlink(nontext_list(p), r);
  } else if (!(old && std::equal(box, box + 4, rect_of(r)))) {
    set_rect(r, box[0], box[2], box[1], box[3]);
    rectblock* c = nullptr;
    if (!old) {
      r->kind = kKindRegion;
      r->parent = p;
      c = bm_block_rect(1);
      r->compHead = r->compTail = c;
      r->compCount = 1;
    } else {
      c = r->compHead;
    }
    if (c) {
      copy_box(r, c);
      white* w = c->whiteHead;
      // An existing region keeps its white area and has it resized; a new one, or one without,
      // gets a fresh record.
      if (!old || !w) {
        w = static_cast<white*>(bm_zmem_man(sizeof(white)));
        w->number = 1;
        c->whiteHead = c->whiteTail = w;
      }
      copy_box(c, w);
      WhiteOutline(w, mode);
    }
  }
  // Texts still in the group, such as captions, need the group as their holder, so it stays.
  // Otherwise the picture steps into its place.
  if (g->textHead) {
    p->attr &= uint8_t(~kAttrTempPicture);
    g->attr &= uint8_t(~kAttrTempPicture);
  } else {
    TakePlace(s, g, p);
    p->attr &= uint8_t(~kAttrTempPicture);
  }
  return true;
}

void Compose(sectionblock* s, int mode) {
  if (mode == 1) compose_block2(s);
  else compose_block(s);
}

// Step 5: the members folded into the first one.
void FoldMembers(sectionblock* s, sectionblock* g, sectionblock* p, int mode) {
  Chain chain;
  Contribution(p, &chain);
  for (sectionblock* y = p->next; y; y = y->next) {
    // p's rectangle must cover all members before composing, because the number of rows comes from
    // it.
    compare_erect(rect_of(y), rect_of(p));
    Contribution(y, &chain);
    if (HoldsRegions(y)) {
      if (HoldsRegions(p)) {
        // Regions are moved one at a time when p has its own; otherwise the whole list is handed
        // over. In both cases y's list is cleared below, so no region has two owners.
        for (sectionblock* k = y->nonTextHead; k;) {
          sectionblock* next = k->next;
          add_section(nontext_list(p), k);
          k->parent = p;
          k = next;
        }
      } else {
        p->nonTextHead = y->nonTextHead;
        p->nonTextTail = y->nonTextTail;
        for (sectionblock* k = p->nonTextHead; k; k = k->next) k->parent = p;
      }
      y->nonTextHead = y->nonTextTail = nullptr;
    }
  }
  p->compHead = chain.first;
  p->compTail = chain.last;
  p->compCount = int16_t(count_block(p->compHead));
  // A single component already has its outline; its children are dropped and nothing is composed.
  if (p->compHead && p->compHead == p->compTail) {
    rectblock* c = p->compHead;
    c->textHead = c->textTail = nullptr;
    c->nonTextHead = c->nonTextTail = nullptr;
    c->textCount = 0;
  } else if (p->compHead) {
    Compose(p, mode);
  }
  // The group keeps the folded picture alone.
  list_unlink(nontext_list(g), p);
  // The other members have given up their components and regions, so the list is reset before p is
  // put back alone.
  g->nonTextHead = g->nonTextTail = nullptr;
  add_section(nontext_list(g), p);
  p->parent = g;
  p->kind = g->kind;
  // With several texts left in the group, none of them keeps the caption mark.
  if (g->textHead && g->textHead != g->textTail)
    for (sectionblock* t = g->textHead; t; t = t->next) t->attr &= uint8_t(~kAttrCaption);
  // A group without text has no further use, and p replaces it; in mode 1 it also takes over the
  // group's sequence and order.
  if (!g->textHead) {
    if (mode == 1) {
      p->seq = g->seq;
      p->order = g->order;
    }
    TakePlace(s, g, p);
  }
}

// The rows of a component's outline table: its height, or in mode 1 its reduced rows.
using RowsOf = int (*)(const rectblock*);
int PlainRows(const rectblock* c) { return c->height; }
int ReducedRows(const rectblock* c) { return reduc_y2(c->y1) - reduc_y1(c->y0) + 1; }

// Adds up the runs of one component's rows into the row counts, from row `at` on.
void CountRuns(const rectblock* c, int at, int n, RowsOf rowsOf, std::vector<int>& counts) {
  // A component without rows is counted through its text children, each shifted by its distance
  // from the parent's top: with `at` 3 and a child 7 rows down, counting starts at row 10. Rows
  // outside 0..n-1 are ignored.
  if (!c->rows) {
    for (const rectblock* k = c->textHead; k; k = k->next) CountRuns(k, at + (k->y0 - c->y0), n, rowsOf, counts);
    return;
  }
  for (int k = 0; k < rowsOf(c); ++k)
    if (at + k >= 0 && at + k < n && c->rows[k]) counts[size_t(at + k)] += c->rows[k][0];
}

// Must visit exactly the rows that CountRuns counted, because the buffers are sized from those
// counts. The first word of each target row serves as the running count.
void CopyRuns(const rectblock* c, int at, int n, RowsOf rowsOf, uint16_t** rows) {
  if (!c->rows) {
    for (const rectblock* k = c->textHead; k; k = k->next) CopyRuns(k, at + (k->y0 - c->y0), n, rowsOf, rows);
    return;
  }
  for (int k = 0; k < rowsOf(c); ++k) {
    const uint16_t* from = c->rows[k];
    if (at + k < 0 || at + k >= n || !from) continue;
    uint16_t* to = rows[at + k];
    for (int r = 0; r < from[0]; ++r) {
      to[2 + 2 * to[0]] = from[2 + 2 * r];
      to[3 + 2 * to[0]] = from[3 + 2 * r];
      ++to[0];
    }
  }
}

// The chain's runs gathered into n rows, each component placed by `top`.
template <typename Top>
void ComposeRows(sectionblock* s, int n, Top top, RowsOf rowsOf) {
  // Two passes over the chain: the first finds how many runs each row needs, the second copies
  // them.
  std::vector<int> counts(size_t(std::max(n, 1)), 0);
  for (rectblock* c = s->compHead; c; c = c->next) CountRuns(c, top(c), n, rowsOf, counts);
  auto** rows = static_cast<uint16_t**>(bm_mem_man(size_t(std::max(n, 1)) * sizeof(uint16_t*)));
  for (int i = 0; i < n; ++i) {
    const int cap = std::max(counts[size_t(i)], 1);
    // Room for count, capacity and the pairs: 3 runs take 8 words. Zeroed memory is needed because
    // CopyRuns starts from the count word. An empty row still gets room for one pair.
    rows[i] = static_cast<uint16_t*>(bm_zmem_man(size_t(2 + 2 * cap) * sizeof(uint16_t)));
    rows[i][1] = uint16_t(cap);
  }
  for (rectblock* c = s->compHead; c; c = c->next) CopyRuns(c, top(c), n, rowsOf, rows);
  compose_block_subfunc(s, rows, n);
}

void RemoveEmptyRegions(sectionblock* m) {
  for (sectionblock* k = m->nonTextHead; k;) {
    sectionblock* next = k->next;
    if (!text_inside(k)) list_unlink(nontext_list(m), k);
    k = next;
  }
}

// Applies `pass` to the regions held by a section directly or through a group's members. As the
// passes call this in turn, they reach every depth of regions.
template <typename F>
void RecurseNonText(sectionblock* s, F pass, bool skipHalftones) {
  for (sectionblock* n = s->nonTextHead; n; n = n->next) {
    if (skipHalftones && n->kind == kKindHalftone) continue;
    if (HoldsRegions(n)) {
      for (sectionblock* k = n->nonTextHead; k; k = k->next) pass(k);
    } else if (IsGroup(n)) {
      for (sectionblock* m = n->nonTextHead; m; m = m->next)
        if (HoldsRegions(m))
          for (sectionblock* k = m->nonTextHead; k; k = k->next) pass(k);
    }
  }
}

}  // namespace

// Taking t in as non-text gives it the group's kind and clears its text quality. The group's
// rectangle grows with each member, so it must not be relied on across calls.
void join_group(sectionblock* parent, sectionblock* g, sectionblock* t, bool asText) {
  list_unlink(text_list(parent), t);
  if (asText) {
    add_section(text_list(g), t);
  } else {
    t->textQuality = 0;
    add_section(nontext_list(g), t);
    t->kind = g->kind;
  }
  t->parent = g;
  compare_erect(rect_of(t), rect_of(g));
}

// Gives the reduced row whose span holds y. With v1_table starting 0, 2, 4, row 3 maps to 1. A row
// outside the table gives IMAGE_HEIGHT - 2.
int16_t reduc_y1(int16_t y) {
  for (int i = 0; i < IMAGE_HEIGHT - 1; ++i)
    if (v1_table[i] <= y && y < v1_table[i + 1]) return int16_t(i);
  return int16_t(IMAGE_HEIGHT - 2);
}

// The counterpart for bottom rows, where the upper bound is inclusive. With v2_table starting 1,
// 3, 5, row 3 maps to 1 and row 4 to 2. A row that fits no interval gives 1.
int16_t reduc_y2(int16_t y) {
  for (int i = 0; i < IMAGE_HEIGHT - 1; ++i)
    if (v2_table[i] < y && y <= v2_table[i + 1]) return int16_t(i + 1);
  return 1;
}

void compose_block(sectionblock* s) {
  ComposeRows(s, s->height, [&](const rectblock* c) { return c->y0 - s->y0; }, PlainRows);
}

void compose_block2(sectionblock* s) {
  const int top = reduc_y1(s->y0);
  ComposeRows(s, reduc_y2(s->y1) - top + 1, [&](const rectblock* c) { return reduc_y1(c->y0) - top; }, ReducedRows);
}

void compose_block_subfunc(sectionblock* s, uint16_t** rows, int n) {
  for (int i = 0; i < n; ++i) {
    uint16_t* row = rows[i];
    const int count = row[0];
    uint16_t* run = row + 2;
    // Orders the runs by first column, since the merge below compares only neighbours.
    for (int a = 0; a < count; ++a)
      for (int b = a + 1; b < count; ++b)
        if (run[2 * b] < run[2 * a]) {
          std::swap(run[2 * a], run[2 * b]);
          std::swap(run[2 * a + 1], run[2 * b + 1]);
        }
    int k = 0, m = count;
    // Joins runs that share a column: 2..5, 4..9, 12..14 become 2..9, 12..14. Runs that merely
    // touch, such as 5..9 and 10..12, stay apart. After a join k does not advance, so the longer
    // run is tested against the next one too.
    while (k + 1 < m) {
      if (run[2 * k + 1] >= run[2 * k + 2] && run[2 * k + 3] >= run[2 * k]) {
        run[2 * k + 1] = std::max(run[2 * k + 1], run[2 * k + 3]);
        std::copy(run + 2 * k + 4, run + 2 * m, run + 2 * k + 2);
        --m;
      } else {
        ++k;
      }
    }
    row[0] = uint16_t(m);
  }
  rectblock* f = s->compHead;
  if (!f) return;
  // The first component becomes the carrier of the whole outline with the section's box. Its
  // column runs and children described the old shape and are cleared, and the rest of the chain is
  // let go.
  f->rows = rows;
  copy_box(s, f);
  f->flags |= kCompRebuilt;
  f->columnRuns = nullptr;
  f->textHead = f->textTail = nullptr;
  f->nonTextHead = f->nonTextTail = nullptr;
  f->textCount = 0;
  f->prev = f->next = nullptr;
  s->compHead = s->compTail = f;
  s->compCount = 1;
}

void clean_dummy_node(sectionblock* s, int mode) {
  for (sectionblock* g = s->nonTextHead; g;) {
    // Read early, because g may be replaced in the list by one of its members.
    sectionblock* next = g->next;
    sectionblock* m = g->nonTextHead;
    if (!IsGroup(g) || !m) {
      g = next;
      continue;
    }
    // If other content of the level overlaps the temporary picture or lies within it, the group's
    // texts return to the level. A picture that is the sole member then takes the group's place
    // unfolded.
    if (mode == 0 && IsTempPicture(m)) {
      int count = 0;
      for (const sectionblock* t = s->textHead; t; t = t->next) count += if_bs_rect_overlap(rect_of(t), rect_of(m));
      for (const sectionblock* n = s->nonTextHead; n; n = n->next)
        count += n != g && if_bs_rect_within(rect_of(n), rect_of(m));
      if (count) {
        for (sectionblock* t = g->textHead; t;) {
          sectionblock* after = t->next;
          list_unlink(text_list(g), t);
          add_section(text_list(s), t);
          t->parent = s;
          t = after;
        }
        if (!m->next) {
          TakePlace(s, g, m);
          g = next;
          continue;
        }
      }
    }
    // All members are prepared before either way is chosen, as both framing and folding work on
    // the chains.
    for (sectionblock* x = m; x; x = x->next) PrepareMember(x, mode);
    sectionblock* p = g->nonTextHead;
    // When FrameGroup refuses, it has cleared the temporary marks but moved nothing, so folding
    // can start from the intact group.
    if (!(IsTempPicture(p) && FrameGroup(s, g, p, mode))) FoldMembers(s, g, p, mode);
    g = next;
  }
  // A second walk, because the first may have put new records in the list. Groups that remain are
  // entered through the regions of their first member, the others directly.
  for (sectionblock* n = s->nonTextHead; n; n = n->next) {
    if (IsGroup(n)) {
      if ((n->kind == kKindPicture || n->kind == kKindHalftone) && n->nonTextHead)
        for (sectionblock* r = n->nonTextHead->nonTextHead; r; r = r->next)
          if (r->kind == kKindRegion) clean_dummy_node(r, mode);
    } else {
      clean_dummy_node(n, mode);
    }
    rectblock* c = n->compHead;
    if (c && c->nonTextHead) {
      // Components nested under the first one are flattened, non-text before text, and composed,
      // so the section ends with one component and one outline.
      Chain chain;
      rectblock* nt = c->nonTextHead;
      rectblock* tx = c->textHead;
      c->nonTextHead = c->nonTextTail = nullptr;
      c->textHead = c->textTail = nullptr;
      chain.AppendList(nt);
      chain.AppendList(tx);
      n->compHead = chain.first;
      n->compTail = chain.last;
      n->compCount = int16_t(count_block(n->compHead));
      Compose(n, mode);
    }
  }
}

// Looks for text in n, in its children, and in regions held by a child or by a child's own
// members. Text directly in a grandchild counts only when that grandchild is a region.
int text_inside(const sectionblock* n) {
  if (n->textHead) return 1;
  for (const sectionblock* v = n->nonTextHead; v; v = v->next) {
    if (v->textHead) return 1;
    if (HoldsRegions(v)) {
      for (const sectionblock* w = v->nonTextHead; w; w = w->next)
        if (text_inside(w)) return 1;
    } else {
      for (const sectionblock* w = v->nonTextHead; w; w = w->next)
        if (HoldsRegions(w))
          for (const sectionblock* x = w->nonTextHead; x; x = x->next)
            if (text_inside(x)) return 1;
    }
  }
  return 0;
}

// In halftones each region is judged alone, and those without text go. The descent then skips
// halftones and continues through the regions of the other sections.
void check_nt_of_hpic(sectionblock* s) {
  for (sectionblock* h = s->nonTextHead; h; h = h->next) {
    if (h->kind != kKindHalftone) continue;
    if (IsGroup(h)) {
      for (sectionblock* m = h->nonTextHead; m; m = m->next)
        if (HoldsRegions(m)) RemoveEmptyRegions(m);
    } else if (HoldsRegions(h)) {
      RemoveEmptyRegions(h);
    }
  }
  RecurseNonText(s, check_nt_of_hpic, true);
}

// In pictures the regions stand or fall together: one with text keeps them all, and in a group
// that holds across all members. The descent comes after the dropping, so it visits just the
// regions that are left.
void check_nt_of_pic(sectionblock* s) {
  for (sectionblock* q = s->nonTextHead; q; q = q->next) {
    if (q->kind != kKindPicture) continue;
    if (!IsGroup(q)) {
      if (!HoldsRegions(q)) continue;
      bool any = false;
      for (const sectionblock* k = q->nonTextHead; k && !any; k = k->next) any = text_inside(k);
      if (!any) q->nonTextHead = q->nonTextTail = nullptr;
      continue;
    }
    bool any = false;
    for (const sectionblock* m = q->nonTextHead; m && !any; m = m->next)
      if (HoldsRegions(m))
        for (const sectionblock* k = m->nonTextHead; k && !any; k = k->next) any = text_inside(k);
    if (!any)
      for (sectionblock* m = q->nonTextHead; m; m = m->next)
        if (HoldsRegions(m)) m->nonTextHead = m->nonTextTail = nullptr;
  }
  RecurseNonText(s, check_nt_of_pic, false);
}
