/*
 * Separates specks, pictures and rules from text and settles where text and non-text overlap.
 * Non-text pieces of a component get sections of their own, text sections made of specks turn into
 * noise or are marked as dotted, sections running into a neighbour are cut between lines, and
 * detect_overlap2 records overlaps in picFlag and in line marks. The arrays pub_list1 to pub_list4
 * are shared scratch: TakeCensus fills them for the texture test, and good_dotted_line overwrites
 * the first two, so the texture test has to come first.
 */
#include "NonTextSections.h"

#include <algorithm>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionDistances.h"
#include "SectionForming.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TextLines.h"
#include "bm.h"

namespace {

// Bits in a component's flags, from which move_nontext_to_sec derives the attributes of the new
// section.
constexpr uint16_t kPictureByProjection = 32, kDottedLine = 64;
constexpr uint32_t kNoTitleChaining = 0x1000000;

bool Overlap(const int16_t* a, const int16_t* b) { return if_bs_rect_overlap(a, b) != 0; }

bool HasChildren(const sectionblock* s) { return s->textHead || s->nonTextHead; }

// The census of one section's pieces: n pieces, s of them specks no larger than a point.
struct Census {
  int n = 0, s = 0;
};

// R and C count the specks covering each row and column, R2 and C2 only those that began earlier,
// so the difference is the number starting there. A speck on rows 5 to 7 adds to R at 5, 6 and 7
// and to R2 at 6 and 7.
Census TakeCensus(const sectionblock* t) {
  int16_t *R = pub_list1, *C = pub_list2, *R2 = pub_list3, *C2 = pub_list4;
  // Clearing begins one row above the box because DenseRunTotal also looks at the row before a
  // run; max keeps the index from going negative.
  for (int y = std::max(0, t->y0 - 1); y <= t->y1; ++y) R[y] = R2[y] = 0;
  for (int x = std::max(0, t->x0 - 1); x <= t->x1; ++x) C[x] = C2[x] = 0;
  Census c;
  for_each_section_piece(t, [&](rectblock* k, bool) {
    ++c.n;
    if (k->height > VSPOINTI || k->width > HSPOINTI) return;
    ++c.s;
    for (int y = k->y0; y <= k->y1; ++y) {
      ++R[y];
      if (y > k->y0) ++R2[y];
    }
    for (int x = k->x0; x <= k->x1; ++x) {
      ++C[x];
      if (x > k->x0) ++C2[x];
    }
  });
  return c;
}

// The specks starting on dense rows (or columns) that follow one another in short runs.
int DenseRunTotal(const int16_t* count, const int16_t* cont, int lo, int hi, int runLimit, int start) {
  int most = 0;
  for (int i = lo; i <= hi; ++i) most = std::max<int>(most, count[i]);
  // Dense means more than half of the fullest row, and at least 7 specks: a peak of 30 asks for
  // 16, a peak of 8 for 7.
  const int dense = std::max(most, 12) / 2;
  int sum = start, committed = start, run = 0, last = lo - 2;
  auto starts = [&](int i) { return i < 0 ? 0 : count[i] - cont[i]; };
  for (int i = lo; i <= hi; ++i) {
    if (count[i] <= dense) continue;
    if (run && last == i - 1) {
      sum += starts(i);
      ++run;
    } else {
      if (run) {
        // A finished run counts only if it is short enough. After a longer one the sum falls back
        // to its value before that run, so a broad dense area adds nothing.
        if (run <= runLimit) committed = sum;
        else sum = committed;
      }
      // A new run also takes the specks that began in the row just before it, as they may reach
      // into it. With 2 starting on row 9, 20 on row 10 and 1 on row 11, a run over rows 10 and 11
      // adds 23.
      sum += starts(i) + starts(i - 1);
      run = 1;
    }
    last = i;
  }
  // The last run has no successor to settle it, so its length is checked here.
  return run > runLimit ? committed : sum;
}

// The counts are widened to 32 bits in a temporary array, and std_array gets its first and last
// index, not a length.
int32_t Variance(const int16_t* count, int lo, int hi) {
  auto* h = static_cast<int32_t*>(bm_tmpmem_man(size_t(hi - lo + 1) * sizeof(int32_t)));
  for (int i = lo; i <= hi; ++i) h[i - lo] = count[i];
  int32_t var = 0;
  std_array(h, 0, hi - lo, &var);
  bm_free_tmpmem(h, size_t(hi - lo + 1) * sizeof(int32_t));
  return var;
}

// Whether a lone speck has a taller text section beside it.
bool NextToTallText(const sectionblock* t, const sectionblock* s) {
  // The walk ends at the first section that does not start at least VSFONT above the speck, so it
  // relies on a list ordered by top. A match must also reach VSFONT below the speck.
  for (const sectionblock* u = s->textHead; u && u->y0 <= t->y0 - VSFONT; u = u->next)
    if (u->y1 >= t->y1 + VSFONT && range_gap(u->x0, u->x1, t->x0, t->x1) <= VSFONT) return true;
  return false;
}

// Appends t to the chain running from first_del to current_del. It must leave the text list first,
// since its links are rewritten here.
void ToDeleted(sectionblock* t, sectionblock* s) {
  remove_section(text_list(s), t);
  t->prev = current_del;
  t->next = nullptr;
  if (current_del) current_del->next = t;
  else first_del = t;
  current_del = t;
}

// Whether a candidate of specks stays text after all (steps past the texture test).
bool StaysByShape(sectionblock* t, const sectionblock* s, const Census& c) {
  // From three quarters specks upward no shape keeps the section as text, for example 30 of 40
  // pieces.
  if (4 * c.s >= 3 * c.n) return false;
  if (t->height > C_SIZE2 && t->width > C_SIZE2) {
    if (line_of(t) > 2) return true;
    // With two lines, the first and last are compared across the writing direction; if they hardly
    // overlap they are taken as separate lines of text.
    if (t->lineHead && t->lineHead != t->lineTail) {
      const sectionline *f = t->lineHead, *l = t->lineTail;
      int16_t other;
      int16_t o = t->dir == kDirVertical ? max_overlap(f->x0, f->x1, l->x0, l->x1, &other)
                                         : max_overlap(f->y0, f->y1, l->y0, l->y1, &other);
      if (o <= 3000) return true;
    }
    if (!good_dotted_line(t)) return true;
  }
  if (!(spm_flag & kNoTitleChaining)) {
    // A long section in a parent lower than VSFONT15 stays text, as does its vertical counterpart
    // in a narrow parent.
    if (t->dir == kDirHorizontal && t->width > C_SIZE2 && s->height < VSFONT15) return true;
    if (t->dir == kDirVertical && t->height > C_SIZE2 && s->width < HSFONT15) return true;
  }
  return false;
}

// The full/empty profile test over one axis: true when the profile does not look dotted.
bool ProfileFails(const int16_t* totals, int lo, int e) {
  // Splits the axis into full stretches, with totals above C_SIZE, and empty ones; all four
  // conditions must hold for a failure. With e at 300 and 60 positions in long empty stretches,
  // more than 120 must be full, while long full and long empty stretches each stay under 150 and
  // the changes stay few.
  int changes = 0, full = 0, fullBig = 0, emptyBig = 0;
  int i = 0;
  while (i < e) {
    bool f = totals[lo + i] > C_SIZE;
    int j = i;
    while (j < e && (totals[lo + j] > C_SIZE) == f) ++j;
    int len = j - i;
    if (f) {
      full += len;
      if (len > C_SIZE2) fullBig += len;
    } else if (len > C_SIZE2) {
      emptyBig += len;
    }
    if (j < e) ++changes;
    i = j;
  }
  return fullBig < e / 2 && full > std::max(e / 3, (e - emptyBig) / 2) && emptyBig < e / 2 &&
         changes <= 2 * e / C_SIZE15 + 2;
}

// The walk through a line stops at l->last and not at a null link, because next may lead on beyond
// the line's own components.
template <typename F>
void ForEachComponent(const sectionblock* t, F f) {
  for (const sectionline* l = t->lineHead; l; l = l->next)
    for (rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) f(c);
  for (rectblock* c = t->compHead; c; c = c->next) f(c);
}

// Sets the parent in the counting pass as well; without an array only the counter moves.
void AppendAll(sectionblock** a, int* n, sectionblock* owner, sectionblock* s) {
  s->parent = owner;
  if (a) a[*n] = s;
  ++*n;
}

// Fills (or, without an array, counts) the text sections of a level.
void CollectText(sectionblock* s, sectionblock** a, int* n) {
  for (sectionblock* t = s->textHead; t; t = t->next) AppendAll(a, n, s, t);
  for (sectionblock* g = s->nonTextHead; g; g = g->next) {
    if (g->attr & kAttrGroup)
      for (sectionblock* t = g->textHead; t; t = t->next) AppendAll(a, n, g, t);
    // A table's captions are gathered from the end of its text list backwards, a frame table's
    // from the front. Each walk stops at the first text without the caption attribute.
    if (g->kind == kKindTable)
      for (sectionblock* t = g->textTail; t && (t->attr & kAttrCaption); t = t->prev) AppendAll(a, n, g, t);
    if (g->kind == kKindFrameTable)
      for (sectionblock* t = g->textHead; t && (t->attr & kAttrCaption); t = t->next) AppendAll(a, n, g, t);
  }
}

void Grow(int16_t* g, const int16_t* r) {
  g[0] = std::min(g[0], r[0]);
  g[1] = std::max(g[1], r[1]);
  g[2] = std::min(g[2], r[2]);
  g[3] = std::max(g[3], r[3]);
}

// Swaps the limits so that the first Grow replaces them all: columns 10 to 90 give 90 and 10, and
// a line at 20 to 50 then leaves 20 and 50. This works as long as the lines lie inside t.
void InsideOut(const sectionblock* t, int16_t* g) {
  g[0] = t->x1;
  g[1] = t->x0;
  g[2] = t->y1;
  g[3] = t->y0;
}

// Lines start .. end - 1 of the array leave t for a new section standing before t.
void CutGroup(sectionblock* t, sectionline** lines, int start, int end) {
  sectionblock* n = bm_sectionblock(1);
  n->kind = kKindText;
  for (int k = start; k < end; ++k) {
    remove_line_from_sec(lines[k], t);
    if (t->dir == kDirVertical) add_vline_to_section(n, lines[k]);
    else add_hline_to_section(n, lines[k]);
  }
  reconfigure_sec_of_line(n);
  n->dir = t->dir;
  // The caption attribute has to pass to the new section, since CollectText recognises captions of
  // tables by it.
  n->attr |= t->attr & kAttrCaption;
  n->parent = t->parent;
  list_insert_after(text_list(t->parent), t->prev, n);
}

// Gathers lines into a group with box g until the box would run into a neighbour, then cuts the
// group off. The array is filled beforehand because cutting unlinks lines from t; the caller
// provides room for them all.
void SplitOne(sectionblock* t, const sectionblock* s, sectionline** lines) {
  int m = 0;
  for (sectionline* l = t->lineHead; l; l = l->next) lines[m++] = l;
  int16_t g[4];
  InsideOut(t, g);
  int start = 0, i = 0;
  bool cut = false;
  const int last = m - 1;
  while (i < m) {
    if (i == start) {
      // Two overlapping lines at the start of a group are taken as a pair and not cut apart. If
      // they are the last two, they simply remain in t.
      if (i < last && Overlap(rect_of(lines[i]), rect_of(lines[i + 1]))) {
        if (i + 1 == last) break;
        Grow(g, rect_of(lines[i]));
        Grow(g, rect_of(lines[i + 1]));
        i += 2;
        continue;
      }
    } else {
      bool continues;
      if (t->dir == kDirHorizontal) {
        int16_t other;
        continues = max_overlap(g[2], g[3], lines[i]->y0, lines[i]->y1, &other) > 4999;
      } else {
        continues = Overlap(g, rect_of(lines[i]));
      }
      if (continues) {
        Grow(g, rect_of(lines[i]));
        if (i == last) break;
        ++i;
        continue;
      }
    }
    // The box takes in the line before the test, so the question is whether the group including
    // this line would hit a neighbour.
    Grow(g, rect_of(lines[i]));
    if (!overlap_neighbor(g, s)) {
      ++i;
      continue;
    }
    int end = i == start ? i + 1 : i;
    CutGroup(t, lines, start, end);
    cut = true;
    InsideOut(t, g);
    // The last line stays in t, so t is never emptied.
    if (end == last) break;
    start = i = end;
  }
  if (cut) {
    t->textQuality = 0;
    reconfigure_sec_of_line(t);
  }
}

// Joins the fragments of one line; `vertical` compares columns instead of rows.
void Rearrange(sectionblock* t, bool vertical) {
  for (sectionline* l = t->lineHead; l;) {
    sectionline* next = l->next;
    if (!l->first) {
      remove_line_from_sec(l, t);
      l = next;
      continue;
    }
    for (sectionline* m = l->next; m;) {
      sectionline* after = m->next;
      if (!m->first) {
        remove_line_from_sec(m, t);
        m = after;
        continue;
      }
      // Rows may also merely touch if the second line is less than half as high: line l at rows 10
      // to 39 takes a fragment at rows 40 to 50, since 22 is below 30. Each join enlarges l for
      // the next comparison.
      bool join = vertical ? cover_range(m->x0, m->x1, l->x0, l->x1) >= 3001
                           : cover_range(m->y0, m->y1, l->y0, l->y1) >= 3001 ||
                                 ((m->y0 == l->y1 + 1 || l->y0 == m->y1 + 1) && 2 * m->height < l->height);
      if (!join) break;
      remove_line_from_sec(m, t);
      // Splices the component chains at both ends, so that l runs from its own first component to
      // the last one of m.
      l->last->next = m->first;
      m->first->prev = l->last;
      l->last = m->last;
      grow_box(l, m);
      m = after;
    }
    // The successor is read anew, because the one saved above may have been joined into l.
    l = l->next;
  }
  // Removals and joins leave gaps in the numbering, so lines are counted again from 1.
  uint16_t number = 0;
  for (sectionline* l = t->lineHead; l; l = l->next) l->number = ++number;
  t->lines = int16_t(number);
}

bool GroupTextOverlaps(const sectionblock* o, const int16_t* r) {
  if (!(o->attr & kAttrGroup)) return false;
  for (const sectionblock* t = o->textHead; t; t = t->next)
    if (Overlap(rect_of(t), r)) return true;
  return false;
}

bool TextChildOverlaps(const sectionblock* s, const int16_t* r) {
  for (const sectionblock* t = s->textHead; t; t = t->next)
    if (Overlap(rect_of(t), r)) return true;
  return false;
}

// Another non-text child of s (not `skip` or n) overlapping n with black inside n, or a group
// whose text overlaps it.
bool OtherInterferes(const sectionblock* s, const sectionblock* n, const sectionblock* skip) {
  for (const sectionblock* o = s->nonTextHead; o; o = o->next) {
    if (o == n || o == skip || !Overlap(rect_of(o), rect_of(n))) continue;
    if (area_interfere2(rect_of(n), o) || GroupTextOverlaps(o, rect_of(n))) return true;
  }
  return false;
}

bool HoldsFilledRegion(const sectionblock* n) {
  for (const sectionblock* r = n->nonTextHead; r; r = r->next)
    if (r->kind == kKindRegion && HasChildren(r)) return true;
  return false;
}

bool RegionWhite(const sectionblock* s, const int16_t* r) {
  return s->kind == kKindRegion && Overlap(rect_of(s), r) && whitearea_interfere(r, s);
}

}  // namespace

// Each non-text child becomes the only component of a new section in s, with the same kind and
// box. It has to be taken out of c before the section adopts it.
void move_nontext_to_sec(rectblock* c, sectionblock* s) {
  for (rectblock* k = c->nonTextHead; k;) {
    rectblock* next = k->next;
    sectionblock* n = new_ntsection(s);
    n->kind = k->kind;
    copy_box(k, n);
    if (k->kind == kKindPicture && (k->flags & kPictureByProjection)) n->attr = kAttrTempPicture;
    if ((k->kind & (kKindHLine | kKindVLine)) && (k->flags & kDottedLine)) n->attr = kAttrDotted;
    remove_nontextblock(k, c);
    n->compHead = n->compTail = k;
    n->compCount = 1;
    if ((k->kind & 0xFF) & (kKindHalftone | kKindHLine | kKindVLine)) k->whiteHead = k->whiteTail = nullptr;
    k = next;
  }
}

// Many pieces with more than a third specks make a candidate, for example 31 of 90. Below the
// threshold, ten or more pieces need about four fifths specks and no contact with another section.
// A single tiny piece is dropped outright unless tall text stands beside it.
void detect_noise_text(sectionblock* s, int16_t threshold, int mode) {
  for (sectionblock* t = s->textHead; t;) {
    sectionblock* next = t->next;
    Census c = TakeCensus(t);
    bool candidate = false;
    if (threshold <= c.n && c.s > c.n / 3) {
      candidate = true;
    } else if (c.n <= 9) {
      if (c.n == 1 && t->height < VSPOINTI && t->width <= HSPOINTI && !NextToTallText(t, s)) ToDeleted(t, s);
    } else {
      candidate = !(c.s < 4 * c.n / 5 || touch_other_sec(t, t, s));
    }
    if (candidate && mode == 1 && sandwiched_by_tsec(t, s)) candidate = false;
    if (candidate && ((t->height > C_SIZE15 && t->width > MAXFONT_HRI / 2) ||
                      (t->width > C_SIZE15 && t->height > MAXFONT_VRI / 2))) {
      // Texture: specks lined up in dense rows or columns make a dotted rule, not noise.
      int total = DenseRunTotal(pub_list1, pub_list3, t->y0, t->y1, VSPOINTI + 2, 0);
      // The row total is passed on as the start value, so rows and columns add up to one figure.
      total = DenseRunTotal(pub_list2, pub_list4, t->x0, t->x1, HSPOINTI + 2, total);
      // Specks count as scattered only if fewer than 80 percent of them fall into dense runs, say
      // under 160 of 200, and the counts vary strongly along both axes.
      bool scattered = int64_t(total) * 100 < int64_t(c.s) * 80 &&
                       Variance(pub_list1, t->y0, t->y1) >= 10 * HSPOINTI * HSPOINTI &&
                       Variance(pub_list2, t->x0, t->x1) >= 10 * VSPOINTI * VSPOINTI;
      if (!scattered) {
        t->attr |= kAttrDotted;
        candidate = false;
      }
    }
    if (candidate && StaysByShape(t, s, c)) candidate = false;
    if (candidate) {
      remove_section(text_list(s), t);
      // A section that has lines is converted by sec_to_ntsec, one without lines only changes
      // lists.
      if (t->lineHead) sec_to_ntsec(t, s);
      else add_section(nontext_list(s), t);
      bundle_block_in_sec(t);
      t->kind = kKindNoise;
    }
    t = next;
  }
}

// W sums component heights over each column and H widths over each row, both clipped to the box of
// t. A horizontal section is judged by its rows, a vertical one by its columns, and an open one
// must pass both.
int16_t good_dotted_line(const sectionblock* t) {
  int16_t *W = pub_list1, *H = pub_list2;
  for (int x = t->x0; x <= t->x1; ++x) W[x] = 0;
  for (int y = t->y0; y <= t->y1; ++y) H[y] = 0;
  ForEachComponent(t, [&](rectblock* c) {
    for (int x = std::max(c->x0, t->x0); x <= std::min(c->x1, t->x1); ++x) W[x] = int16_t(W[x] + c->height);
    for (int y = std::max(c->y0, t->y0); y <= std::min(c->y1, t->y1); ++y) H[y] = int16_t(H[y] + c->width);
  });
  if (t->dir != kDirHorizontal) {
    if (ProfileFails(W, t->x0, t->width)) return 0;
    if (t->dir == kDirVertical) return 1;
  }
  return ProfileFails(H, t->y0, t->height) ? 0 : 1;
}

// Counts first and then fills, so the lists must not change between the two passes. The array has
// room for at least one entry even when no text is found.
sectionblock** get_all_text(sectionblock* s, int16_t* count) {
  int n = 0;
  CollectText(s, nullptr, &n);
  auto** a = static_cast<sectionblock**>(bm_mem_man(size_t(std::max(n, 1)) * sizeof(sectionblock*)));
  n = 0;
  CollectText(s, a, &n);
  *count = int16_t(n);
  return a;
}

// Looks at the first component only, and for a group at that of its first member. Without a
// component or its run rows the answer is 0.
int area_interfere2(const int16_t* r, const sectionblock* n) {
  const rectblock* c = n->compHead;
  if (n->attr & kAttrGroup) c = n->nonTextHead ? n->nonTextHead->compHead : nullptr;
  return c && c->rows ? area_interfere_subfunc(c, r) : 0;
}

int overlap_neighbor(const int16_t* r, const sectionblock* s) {
  for (const sectionblock* n = s->nonTextHead; n; n = n->next)
    if (Overlap(rect_of(n), r) && area_interfere(r, n)) return 1;
  return RegionWhite(s, r);
}

void split_text_nonrect(sectionblock* s) {
  int16_t n;
  sectionblock** a = get_all_text(s, &n);
  int most = 0;
  for (int i = 0; i < n; ++i) {
    // The flag selects the sections to split, and the longest of them sets the size of the line
    // buffer that the SplitOne calls share.
    a[i]->picFlag = uint8_t(overlap_neighbor(rect_of(a[i]), s));
    if (a[i]->picFlag) most = std::max(most, list_count(a[i]->lineHead));
  }
  // With at most one line per flagged section there is nothing to cut.
  if (most <= 1) return;
  auto** lines = static_cast<sectionline**>(bm_tmpmem_man(size_t(most) * sizeof(sectionline*)));
  for (int i = 0; i < n; ++i)
    if (a[i]->picFlag && a[i]->lineHead != a[i]->lineTail) SplitOne(a[i], s, lines);
  bm_free_tmpmem(lines, size_t(most) * sizeof(sectionline*));
}

void hline_rearrange(sectionblock* t) { Rearrange(t, false); }

void vline_rearrange(sectionblock* t) { Rearrange(t, true); }

// Flags text sections first, then non-text sections and group members, and only then single lines,
// because the line tests read the flags of other sections. Regions inside the non-text sections
// follow by recursion.
void detect_overlap2(sectionblock* s) {
  int16_t n;
  sectionblock** a = get_all_text(s, &n);
  for (int i = 0; i < n; ++i) {
    sectionblock* t = a[i];
    int mark = 0;
    for (const sectionblock* o = s->nonTextHead; o; o = o->next)
      if (Overlap(rect_of(o), rect_of(t)) && area_interfere2(rect_of(t), o)) ++mark;
    for (int j = 0; j < n; ++j)
      if (j != i && Overlap(rect_of(a[j]), rect_of(t))) ++mark;
    if (RegionWhite(s, rect_of(t))) ++mark;
    // Capped at 255, since a count of 256 would wrap to 0 in the byte and read as no overlap.
    t->picFlag = uint8_t(std::min(mark, 255));
  }
  // Regions are skipped by the next loop, so this is what leaves their flag at 0.
  for (sectionblock* o = s->nonTextHead; o; o = o->next) o->picFlag = 0;
  for (sectionblock* o = s->nonTextHead; o; o = o->next) {
    if (o->kind == kKindRegion) continue;
    o->picFlag = HoldsFilledRegion(o) || TextChildOverlaps(s, rect_of(o)) || OtherInterferes(s, o, nullptr) ||
                 RegionWhite(s, rect_of(o));
  }
  for (sectionblock* g = s->nonTextHead; g; g = g->next) {
    if (!(g->attr & kAttrGroup) || !g->nonTextHead) continue;
    sectionblock* m = g->nonTextHead;
    m->picFlag = (m->nonTextHead && m->nonTextHead->kind == kKindRegion && HasChildren(m->nonTextHead)) ||
                 TextChildOverlaps(g, rect_of(m));
    // A flagged group passes its overlap on to the member only if the member itself is hit; the
    // group is left out of the search, as it would find itself.
    if (g->picFlag && !m->picFlag) m->picFlag = TextChildOverlaps(s, rect_of(m)) || OtherInterferes(s, m, g);
  }
  for (int i = 0; i < n; ++i) {
    sectionblock* t = a[i];
    for (sectionline* l = t->lineHead; l; l = l->next) line_overlap_mark(l) = 0;
    for (sectionline* l = t->lineHead; l; l = l->next) {
      if (line_overlap_mark(l)) continue;
      sectionline* other = nullptr;
      for (sectionline* p = l->prev; p && !other; p = p->prev)
        if (Overlap(rect_of(p), rect_of(l))) other = p;
      // The forward search may stop at the first line starting below l, given lines ordered by
      // top; the backward one has no such limit because an earlier line can be tall.
      for (sectionline* q = l->next; q && !other && q->y0 <= l->y1; q = q->next)
        if (Overlap(rect_of(q), rect_of(l))) other = q;
      if (other) line_overlap_mark(l) = line_overlap_mark(other) = 1;
    }
    // A section without any overlap cannot have a line hit from outside, so only flagged ones are
    // examined line by line.
    if (!t->picFlag) continue;
    for (sectionline* l = t->lineHead; l; l = l->next) {
      if (line_overlap_mark(l)) continue;
      bool hit = false;
      for (int j = 0; j < n && !hit; ++j)
        hit = j != i && a[j]->picFlag && Overlap(rect_of(a[j]), rect_of(l));
      for (const sectionblock* o = s->nonTextHead; o && !hit; o = o->next)
        hit = o->picFlag && area_interfere2(rect_of(l), o);
      if (!hit && s->kind == kKindRegion) hit = whitearea_interfere(rect_of(l), s);
      if (hit) line_overlap_mark(l) = 1;
    }
  }
  for (sectionblock* o = s->nonTextHead; o; o = o->next) {
    // The regions of a group hang under its first member, not under the group node.
    sectionblock* holder = (o->attr & kAttrGroup) ? o->nonTextHead : o;
    if (!holder) continue;
    for (sectionblock* r = holder->nonTextHead; r; r = r->next)
      if (r->kind == kKindRegion) detect_overlap2(r);
  }
}
