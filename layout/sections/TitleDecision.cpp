/*
 * Decides whether a grown group of components stays a title, and hands back to the parent what
 * turns out not to belong. if_title runs its tests in a fixed order: stacking, a census of text
 * and unknown members, the place of the text around the unknown outline, and last a trial
 * line-making of the text alone. A test may end the decision, and on the way it may move members
 * out, change the section's kind or replace its box, so a caller has to read the section again
 * afterwards. Text that leaves is also written back into the caller's two sorted arrays.
 */
#include "TitleDecision.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "NonTextClassification.h"
#include "RecordLists.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "TextLines.h"
#include "bm.h"

namespace {

constexpr uint16_t kKindLoneMark = 16387;

bool IsText(const rectblock* m) { return m->kind == kKindText; }

std::vector<rectblock*> MembersOf(const sectionblock* s) {
  std::vector<rectblock*> v;
  for (rectblock* m = s->compHead; m; m = m->next) v.push_back(m);
  return v;
}

bool Stacked(const sectionblock* s, const std::vector<rectblock*>& members) {
  // Members are counted per column and per row of the section's box, both ends included. Clamping
  // to the box keeps a member that sticks out from indexing past the counters.
  std::vector<int> cols(size_t(s->x1 - s->x0 + 1), 0), rows(size_t(s->y1 - s->y0 + 1), 0);
  for (const rectblock* m : members) {
    for (int x = std::max(m->x0, s->x0); x <= std::min(m->x1, s->x1); ++x) ++cols[size_t(x - s->x0)];
    for (int y = std::max(m->y0, s->y0); y <= std::min(m->y1, s->y1); ++y) ++rows[size_t(y - s->y0)];
  }
  const int colMost = cols.empty() ? 0 : *std::max_element(cols.begin(), cols.end());
  const int rowMost = rows.empty() ? 0 : *std::max_element(rows.begin(), rows.end());
  if (s->dir == kDirHorizontal && colMost > 3) return true;
  if (s->dir == kDirVertical && rowMost > 4) return true;
  if (s->dir == kDirOpen && colMost > 3 && rowMost > 3) return true;
  // Second test, for many tiny text members. The first member is not counted, and an unknown one
  // after it ends the test with false. Four tiny ones among eight members are enough (2 * 4 >= 8),
  // among nine they are not.
  int small = 0;
  for (size_t i = 1; i < members.size(); ++i) {
    if (!IsText(members[i])) return false;
    if (members[i]->height <= HSPOINTI && members[i]->width <= VSPOINTI) ++small;
  }
  return small > 3 && 2 * small >= int(members.size());
}

void TakeRect(sectionblock* s, const rectblock* c) { copy_box(c, s); }

// Returns every member after the first to the parent.
void AllButFirstBack(sectionblock* s, rectblock* parent, rectblock** ys, rectblock** xs) {
  rectblock* first = s->compHead;
  for (rectblock* m = first ? first->next : nullptr; m;) {
    // give_back_member clears m->next, so the successor has to be read first.
    rectblock* next = m->next;
    give_back_member(m, s, parent, ys, xs);
    m = next;
  }
}

}  // namespace

void give_back_member(rectblock* m, sectionblock* s, rectblock* parent, rectblock** ys, rectblock** xs) {
  // The member leaves the section before its links are cleared, because it is still part of that
  // chain. For text, sortMark1 and sortMark2 must still be its indexes in the caller's arrays; a
  // null array is skipped.
  remove_block_from_sec(m, s);
  m->prev = m->next = nullptr;
  if (IsText(m)) {
    add_rectblock(1, m, parent);
    if (ys) ys[m->sortMark1] = m;
    if (xs) xs[m->sortMark2] = m;
  } else {
    add_rectblock(0, m, parent);
  }
}

int16_t ratio_of_thick_seg(const rectblock* c) {
  if (!c->rows) return 0;
  int runs = 0, thick = 0;
  for (int i = 0; i < c->height; ++i) {
    // row[0] is the number of runs; run k starts at row[2 + 2 * k] and ends at row[3 + 2 * k]. Two
    // thick runs out of five give 40. Without rows or runs the result is 0, which if_title treats
    // as a picture.
    const uint16_t* row = c->rows[i];
    for (int k = 0; k < row[0]; ++k) {
      ++runs;
      if (row[3 + 2 * k] - row[2 + 2 * k] > (3 * HSPOINTI) / 2) ++thick;
    }
  }
  return int16_t(runs ? thick * 100 / runs : 0);
}

int16_t if_title(sectionblock* s, rectblock* parent, sectionblock* parentSection, rectblock** ys, rectblock** xs) {
  rectblock* c = s->compHead;
  if (!c) return 0;
  // A snapshot, because later steps unlink members while walking through them.
  std::vector<rectblock*> members = MembersOf(s);
  const bool horizontal = s->dir == kDirHorizontal, vertical = s->dir == kDirVertical;

  // 1 and 2. Members stacked over one another go back.
  if (Stacked(s, members)) {
    int unknown = 0;
    for (const rectblock* m : members) unknown += !IsText(m);
    // The size is taken before the members go back, so that c is compared with the whole group.
    const int sw = s->width, sh = s->height;
    AllButFirstBack(s, parent, ys, xs);
    // With exactly one unknown member, a first member filling over half the section across its
    // lines is taken as an object. If it is small both ways it may still be a title; otherwise a
    // thick share up to 60 makes a picture and more a halftone.
    if (unknown == 1 && ((vertical && c->x1 - c->x0 > sw / 2) || (horizontal && c->y1 - c->y0 > sh / 2) || s->dir == kDirOpen)) {
      if (c->width < C_SIZE3 && c->height < C_SIZE3) return 1;
      s->kind = ratio_of_thick_seg(c) < 61 ? kKindPicture : kKindHalftone;
      return 0;
    }
    TakeRect(s, c);
    s->kind = kKindLoneMark;
    s->dir = kDirOpen;
    return 0;
  }

  // 3. Census.
  sectionblock* u = bm_sectionblock(1);
  int nU = 0, nT = 0, nB = 0, mT = 0;
  int16_t box[4] = {0, 0, 0, 0};
  for (rectblock* m : members) {
    if (!IsText(m)) {
      if (nU++ == 0) initial_sectionblock(m, u);
      else reset_sectionblock(m, u);
      continue;
    }
    ++nT;
    mT = std::max<int>(mT, horizontal ? m->height : m->width);
    // u grows as unknown members turn up, so this test sees only those earlier in the chain. Text
    // lying over them still counts in nT and mT but stays out of box.
    if (nU > 0 && if_bs_rect_overlap(rect_of(m), rect_of(u))) continue;
    if (nB++ == 0) {
      box[0] = m->x0;
      box[1] = m->x1;
      box[2] = m->y0;
      box[3] = m->y1;
    } else {
      compare_rect(rect_of(m), box);
    }
  }
  if (nU == 0) initial_sectionblock(c, u);

  // 4. Two members over one another: the unknown one is a halftone.
  if (members.size() == 2) {
    int16_t other;
    rectblock* second = members[1];
    if (max_overlap(c->x0, c->x1, second->x0, second->x1, &other) > 5000 &&
        max_overlap(c->y0, c->y1, second->y0, second->y1, &other) > 5000) {
      give_back_member(second, s, parent, ys, xs);
      s->kind = kKindHalftone;
      return 0;
    }
  }
  if (nT == 0) return 1;
  if (nT > 99) {
    if (s->compCount == 1) {
      s->kind = kKindPicture;
      s->textQuality = 0x10;
    }
    return 0;
  }
  if (s->dir == kDirOpen) return 1;

  const int boxExtent = nB < 1 ? 0 : horizontal ? box[1] - box[0] : box[3] - box[2];
  // Returns 1 to keep the title, or 0 after turning the section into a halftone and giving back
  // all but the first member. An unknown member passes when it is big, satisfies frame_test and
  // size_square, and lies more than 1 away from the others along the line. If one fails, only a
  // single unknown member that is large against the text can still become a halftone.
  auto largeObject = [&]() -> int16_t {
    if (nU >= nT) return 1;
    bool allPass = true;
    for (rectblock* m : members) {
      if (IsText(m)) continue;
      bool ok = m->height >= VSFONT2 && m->width >= HSFONT2 && m->rows && frame_test(m, 0, nullptr) && size_square(m);
      for (rectblock* o : members)
        if (ok && o != m)
          ok = vertical ? range_gap(o->y0, o->y1, m->y0, m->y1) > 1 : range_gap(o->x0, o->x1, m->x0, m->x1) > 1;
      if (!ok) {
        allPass = false;
        break;
      }
    }
    if (!allPass) {
      if (nU != 1) return 1;
      if (horizontal && u->height <= 4 * mT && (nB < 1 || boxExtent > C_SIZE || u->width <= MAXFONT_HRI15 / 2)) return 1;
      if (vertical && u->width <= 4 * mT && (nB < 1 || boxExtent > C_SIZE || u->height < MAXFONT_VRI15 / 2)) return 1;
    }
    for (rectblock* m = c->next; m;) {
      rectblock* next = m->next;
      give_back_member(m, s, parent, ys, xs);
      m = next;
    }
    s->kind = kKindHalftone;
    return 0;
  };

  // 6. Side test against the outline of the unknown members.
  bool endsInside = false, startsInside = false;
  for (rectblock* m : members) {
    if (!IsText(m) || (m->height <= VSPOINTI && m->width <= HSPOINTI)) continue;
    const int16_t* rows = u->rowProfile ? profile_entries(u->rowProfile) : nullptr;
    const int16_t* cols = u->columnProfile ? profile_entries(u->columnProfile) : nullptr;
    if (horizontal && m->y0 <= u->y1 && u->y0 <= m->y1) {
      // The row profile holds a left and a right entry for each row of u. Text starting at y 12
      // against u starting at 10 gives r = 2, so entries 4 and 5; without a profile the box edges
      // serve.
      const int r = std::max(m->y0, u->y0) - u->y0;
      const int left = rows ? rows[2 * r] : u->x0, right = rows ? rows[2 * r + 1] : u->x1;
      endsInside |= m->x1 <= right;
      startsInside |= m->x0 >= left;
    } else if (vertical && m->x0 <= u->x1 && u->x0 <= m->x1) {
      const int k = std::max(m->x0, u->x0) - u->x0;
      const int top = cols ? cols[2 * k] : u->y0, bottom = cols ? cols[2 * k + 1] : u->y1;
      endsInside |= m->y1 <= bottom;
      startsInside |= m->y0 >= top;
    }
  }
  // Text on both sides sets both flags, and no text alongside sets neither. Only text on a single
  // side makes them differ and goes on to the text test.
  if (endsInside == startsInside) {
    if ((horizontal ? u->height : u->width) >= 2 * mT) return largeObject();
    if (nU != 1 || nB < 1 || boxExtent > C_SIZE) return 1;
    if (horizontal ? u->width <= MAXFONT_HRI15 / 2 : u->height <= MAXFONT_VRI15 / 2) return 1;
    return largeObject();
  }

  // 7. Text test: the text members as a section of their own.
  sectionblock* t = new_section(parentSection);
  t->dir = s->dir;
  int moved = 0;
  for (rectblock* m : members) {
    if (!IsText(m)) continue;
    remove_block_from_sec(m, s);
    if (moved++ == 0) copy_box(m, t);
    else grow_box(t, m);
    block_into_section(m, t);
  }
  if (horizontal) {
    get_horizontal_line(t, get_len_for_make_line(t));
    sort_line_v(t);
  } else {
    get_vertical_line(t, get_len_for_make_line(t));
    sort_line_h(t);
  }
  const int lines = list_count(t->lineHead);
  const sectionline* l = t->lineHead;
  // The text stays in the section when it forms one line at least half as thick as u, is short
  // along its line, forms no line, or forms fewer than four lines of one member each. Three lines
  // from three members stay; three from seven go back unless another case holds.
  const bool own = (lines == 1 && (horizontal ? 2 * l->height >= u->height : 2 * l->width >= u->width)) ||
                   (horizontal ? t->width < C_SIZE2 : t->height < C_SIZE2) || lines == 0 || (lines < 4 && lines == moved);
  // The members themselves, line by line: the arrays hold a merged member, not its pieces.
  sectionblock* scratch = bm_sectionblock(1);
  for (sectionline* l = t->lineHead; l; l = l->next)
    for (rectblock* m = l->first; m;) {
      rectblock* next = m == l->last ? nullptr : m->next;
      block_into_section(m, scratch);
      m = next;
    }
  for (rectblock* m = t->compHead; m;) {  // any left outside the lines
    rectblock* next = m->next;
    block_into_section(m, scratch);
    m = next;
  }
  // The members now hang in scratch, so t is emptied before it leaves the text list; otherwise it
  // would still point at them.
  t->lineHead = t->lineTail = nullptr;
  t->compHead = t->compTail = nullptr;
  remove_section(text_list(parentSection), t);
  int16_t result = 1;
  if (own) {
    for (rectblock* m = scratch->compHead; m;) {
      rectblock* next = m->next;
      block_into_section(m, s);
      m = next;
    }
  } else {
    for (rectblock* m = scratch->compHead; m;) {
      rectblock* next = m->next;
      m->prev = m->next = nullptr;
      m->kind = kKindText;
      add_rectblock(1, m, parent);
      if (ys) ys[m->sortMark1] = m;
      if (xs) xs[m->sortMark2] = m;
      m = next;
    }
    const int gap = horizontal ? range_gap(t->x0, t->x1, c->x0, c->x1) : range_gap(t->y0, t->y1, c->y0, c->y1);
    // With the text gone, a lone component that stands clear of it and passes the frame and square
    // tests is a halftone. Otherwise what remains is still a title candidate.
    if (s->compCount <= 1 && gap > 1 && c->rows && frame_test(c, 0, nullptr) && size_square(c)) {
      s->kind = kKindHalftone;
      result = 0;
    }
  }
  return result;
}
