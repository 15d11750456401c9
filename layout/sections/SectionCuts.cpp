/*
 * Cuts a text section in two by moving part of its component chain into a new section. The cuts
 * differ only in the test that names the components to move; SplitBy does the moving, turns down
 * one-sided cuts and re-measures both parts. For a gap, if_full_cut has to be asked first, because
 * split_section_by_line cuts without testing. For a ruling, split_by_solidline both tests and
 * cuts.
 */
#include "SectionCuts.h"

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionMembership.h"
#include "bm.h"

namespace {

// The entry of a profile at a position, or the section's own extent without a profile.
void ProfileAt(void* profile, int base, int at, int16_t lo, int16_t hi, int16_t* a, int16_t* b) {
  if (!profile) {
    *a = lo;
    *b = hi;
    return;
  }
  // Entries are {low, high} pairs counted from the section's first row or column, and `at` must
  // lie inside the section. With base 100, position 103 reads entries 6 and 7.
  const int16_t* e = profile_entries(profile) + 2 * (at - base);
  *a = e[0];
  *b = e[1];
}

// The components that `moves` names go to a new section; the rest stay.
template <typename Moves>
int SplitBy(sectionblock* t, sectionblock* parent, Moves moves) {
  sectionblock* n = bm_sectionblock(1);
  for (rectblock* c = t->compHead; c;) {
    rectblock* next = c->next;
    if (moves(c)) block_from_sec_to_sec(c, t, n);
    c = next;
  }
  // Every component was moved, so t takes the whole chain back and n never reaches the parent's
  // list.
  if (!t->compHead) {
    t->compHead = n->compHead;
    t->compTail = n->compTail;
    t->compCount = n->compCount;
    return 0;
  }
  if (!n->compHead) return 0;
  t->textQuality = 0;
  reconfigure_section_of_block(n);
  reconfigure_section_of_block(t);
  add_section(text_list(parent), n);
  n->kind = kKindText;
  n->dir = kDirHorizontal;
  return 1;
}

// Start of the first run and end of the last run of a line's row.
void RowEnds(const rectblock* l, int y, int* start, int* end) {
  const uint16_t* row = l->rows[y - l->y0];
  // An empty row falls back to the line's full width. Otherwise runs begin at row[2]: with three
  // runs the last end is row[7].
  if (!row[0]) {
    *start = l->x0;
    *end = l->x1;
    return;
  }
  *start = row[2];
  *end = row[2 * row[0] + 1];
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int SplitAtSlantedVertical(rectblock* l, sectionblock* t, sectionblock* parent) {
  int16_t r0, r1;
  if (!interact_field(l->y0, l->y1, t->y0, t->y1, &r0, &r1)) return 0;
  bool inside = false;
  for (int r = r0; r <= r1 && !inside; ++r) {
    int16_t left, right;
    ProfileAt(t->rowProfile, t->y0, r, t->x0, t->x1, &left, &right);
    int start, end;
    RowEnds(l, r, &start, &end);
    inside = left <= start && right >= end;
  }
  if (!inside) return 0;
  return SplitBy(t, parent, [&](const rectblock* c) {
    // Picks the row where the component is compared with the slant: its top row, or its bottom row
    // when it straddles the line's first row. For a line on rows 100 to 200, a component on 90 to
    // 110 is judged at row 110, and one on 205 to 220 at row 200 after clamping.
    int row = c->y1 < l->y0 ? l->y0 : c->y0 < l->y0 ? c->y1 : c->y0;
    int start, end;
    RowEnds(l, Clamp(row, l->y0, l->y1), &start, &end);
    return c->x0 > start;
  });
}

int SplitAtSlantedHorizontal(rectblock* l, sectionblock* t, sectionblock* parent) {
  int16_t k0, k1;
  if (!interact_field(l->x0, l->x1, t->x0, t->x1, &k0, &k1)) return 0;
  // Must run before the lambdas are called: they read the column table, whose pair for column x0
  // sits at index 2, not 0.
  max_vertical(l);
  auto top = [&](int x) { return int(l->columnRuns[2 * (x - l->x0 + 1)]); };
  auto bottom = [&](int x) { return int(l->columnRuns[2 * (x - l->x0 + 1) + 1]); };
  bool inside = false;
  for (int k = k0; k <= k1 && !inside; ++k) {
    int16_t upper, lower;
    ProfileAt(t->columnProfile, t->x0, k, t->y0, t->y1, &upper, &lower);
    inside = upper <= top(k) && lower >= bottom(k);
  }
  if (!inside) return 0;
  return SplitBy(t, parent, [&](const rectblock* c) {
    int col = c->x1 < l->x0 ? l->x0 : c->x0 < l->x0 ? c->x1 : c->x0;
    return c->y0 > top(Clamp(col, l->x0, l->x1));
  });
}

}  // namespace

int split_section_vert(int x, sectionblock* t, sectionblock* parent) {
  // Only the left edge counts, so a component crossing x stays in t: at x = 50, one on 40 to 70
  // stays and one on 51 to 70 moves.
  return SplitBy(t, parent, [x](const rectblock* c) { return c->x0 > x; });
}

int split_section_hori(int y, sectionblock* t, sectionblock* parent) {
  return SplitBy(t, parent, [y](const rectblock* c) { return c->y0 > y; });
}

int split_section_by_line(const linegap* gap, sectionblock* t, sectionblock* parent) {
  return gap->type == 1 ? split_section_vert(gap->x0, t, parent) : split_section_hori(gap->y0, t, parent);
}

int if_full_cut(const linegap* gap, const sectionblock* t) {
  bool before = false, after = false;
  if (gap->type == 1) {
    if (gap->x0 < t->x0 || gap->x1 > t->x1) return 0;
    int16_t top, bottom, unused;
    ProfileAt(t->columnProfile, t->x0, gap->x0, t->y0, t->y1, &top, &unused);
    ProfileAt(t->columnProfile, t->x0, gap->x1, t->y0, t->y1, &unused, &bottom);
    if (top < gap->y0 || bottom > gap->y1) return 0;
    for (const rectblock* c = t->compHead; c; c = c->next) {
      // Only components within one pixel of the gap count. For a gap on 100 to 110, one on 80 to
      // 105 sets both flags and so refuses the cut; one ending at 99 sets only `before`.
      if (c->x1 < gap->x0 - 1 || c->x0 > gap->x1 + 1) continue;
      if (c->x1 > gap->x0) {
        after = true;
        if (c->x0 < gap->x1) before = true;
      } else {
        before = true;
      }
    }
  } else {
    if (gap->y0 < t->y0 || gap->y1 > t->y1) return 0;
    int16_t left, right;
    ProfileAt(t->rowProfile, t->y0, gap->y0, t->x0, t->x1, &left, &right);
    if (left < gap->x0 || right > gap->x1) return 0;
    for (const rectblock* c = t->compHead; c; c = c->next) {
      if (c->y1 < gap->y0 - 1 || c->y0 > gap->y1 + 1) continue;
      if (c->y1 > gap->y0) {
        after = true;
        if (c->y0 < gap->y1) before = true;
      } else {
        before = true;
      }
    }
  }
  return before && after ? 0 : 1;
}

int split_by_solidline(rectblock* l, sectionblock* t, sectionblock* parent) {
  switch (l->kind) {
    case kKindHLine: {
      if (l->y0 < t->y0 || l->y1 > t->y1) return 0;
      int16_t c = cover_range(t->x0, t->x1, l->x0, l->x1);
      if (c < 5000) return 0;
      // The cut along the line fails when all components start on one side of it. Only then are
      // the line's ends tried, left before right, HSPOINTI clear of them.
      if (split_section_hori(l->y0, t, parent)) return 1;
      if (c > 9999) return 0;
      if (l->x0 > t->x0 && split_section_vert(l->x0 - HSPOINTI, t, parent)) return 1;
      if (l->x1 >= t->x1) return 0;
      return split_section_vert(l->x1 + HSPOINTI, t, parent);
    }
    case kKindVLine: {
      if (l->x0 < t->x0 || l->x1 > t->x1) return 0;
      int16_t c = cover_range(t->y0, t->y1, l->y0, l->y1);
      if (c < 5000) return 0;
      if (split_section_vert(l->x0, t, parent)) return 1;
      if (c > 9999) return 0;
      if (l->y0 > t->y0 && split_section_hori(l->y0 - VSPOINTI, t, parent)) return 1;
      if (l->y1 >= t->y1) return 0;
      return split_section_hori(l->y1 + VSPOINTI, t, parent);
    }
    case kKindSlantedVLine:
      return SplitAtSlantedVertical(l, t, parent);
    case kKindSlantedHLine:
      return SplitAtSlantedHorizontal(l, t, parent);
    default:
      return 0;
  }
}
