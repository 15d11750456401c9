/*
 * Grades text sections by how evenly sized the components of their lines are, and takes lone large
 * boxes out of text into picture sections. Grading runs from b6_set_text_property down to
 * line_height_proper, whose report bits are turned into a section code by the one-line or the
 * several-line rule. Both box removals rely on LoneBox to find the candidate, unlink it, hand it
 * to append_sec and then have the section rebuilt, since its lines and extent may no longer fit.
 */
#include "TextProperty.h"

#include <algorithm>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "Nesting.h"
#include "RecordLists.h"
#include "SectionMembership.h"

namespace {

// One of these bits is enough to make a line bad.
constexpr int kReportBad = kLineNoSized | kLineIrregular | kLineHugeOne;

bool Along(const sectionblock* s) { return s->dir == kDirHorizontal || s->dir == kDirVertical; }
bool IsTitle(const sectionblock* s) { return (s->kind & 0x80) != 0; }

// The walk stops at last and not at null, which keeps it inside the line. c->next is read after f
// returns, so f must not unlink c.
template <typename F>
void ForLine(const sectionline* l, F f) {
  for (rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) f(c);
}

bool ThinStroke(const rectblock* c) {
  return (c->width < HSPOINTI && c->height > VSFONT) || (c->height < VSPOINTI && c->width > HSFONT);
}

// A lone box among the components from first: large along the tested axis, not a stroke,
// touching none of the others. Marks the candidates in their second mark word.
template <typename Next>
rectblock* LoneBox(rectblock* first, Next next, int mode, int sectionSize, int32_t limit) {
  // limit is a mean size times 100. In mode 1 with a section 900 wide and limit 5000, a box must
  // be wider than 600 and wider than 4 * 50 = 200. Head blocks count toward the five components
  // required but cannot be the box.
  int counted = 0, candidates = 0;
  rectblock* box = nullptr;
  for (rectblock* c = first; c; c = next(c)) c->sortMark2 = 0;
  for (rectblock* c = first; c; c = next(c)) {
    if (!(c->width > HSPOINTI || c->height > VSPOINTI)) continue;
    ++counted;
    if (is_headblock(c)) continue;
    int size = mode ? c->width : c->height;
    if (!(3 * size > 2 * sectionSize && size > 4 * (limit / 100)) || ThinStroke(c)) continue;
    bool alone = true;
    for (rectblock* o = first; o && alone; o = next(o))
      alone = o == c || !if_rect_overlap(c->x0, c->x1, c->y0, c->y1, o->x0, o->x1, o->y0, o->y1);
    if (!alone) continue;
    c->sortMark2 = int16_t(++candidates);
    box = c;
  }
  // Two candidates cancel each other: the box is taken only when it is the single one.
  return candidates == 1 && counted >= 5 ? box : nullptr;
}

}  // namespace

// Sections nested under non-text ones are reached by recursion; the root's own flags are not
// written.
void b6_set_text_property(sectionblock* root) {
  for (sectionblock* t = root->textHead; t; t = t->next) t->flags = uint16_t(check_text_proper(t, root));
  for (sectionblock* n = root->nonTextHead; n; n = n->next) b6_set_text_property(n);
}

int check_text_proper(const sectionblock* s, const sectionblock* /*parent*/) {
  if (!s->lineHead) return 0;
  // Without a writing direction there are no lines to judge, so only size decides: irregular when
  // both dimensions exceed C_SIZE4.
  if (!Along(s)) return s->width <= C_SIZE4 || s->height <= C_SIZE4 ? 0 : 4;
  if (s->lineHead != s->lineTail) return check_mline_proper(s);
  return check_1line_proper(s);
}

int check_1line_proper(const sectionblock* s) {
  int r = line_height_proper(s, s->lineHead);
  if (r & kReportBad) return 4;
  // Tested before kLineManySized because a line can carry both: 6 sized among 20 components are
  // many, yet under 48 percent.
  if (r & kLineFewSized) return 3;
  if (r & kLineManySized) return 1;
  return 2;
}

int check_mline_proper(const sectionblock* s) {
  int lines = 0, bad = 0, good = 0;
  for (const sectionline* l = s->lineHead; l; l = l->next) {
    ++lines;
    int r = line_height_proper(s, l);
    if (r & kReportBad) {
      ++bad;
      continue;
    }
    // Lines with one or two sized components are neither good nor bad, but they still count in
    // lines and so weaken both shares.
    if (r & (kLineOneSized | kLineTwoSized)) continue;
    int w = l->x1 - l->x0 + 1, h = l->y1 - l->y0 + 1;
    bool longLine = (s->dir == kDirVertical && h > 3 * w) || (s->dir == kDirHorizontal && w > 3 * h);
    if ((r & kLineManySized) || longLine) ++good;
  }
  // Two bad lines of three give 200 > 174 and code 4; two of four give 200 against 232 and pass
  // on. A single bad line condemns only a section in which no other line exists.
  if (bad == lines || (bad > 1 && bad * 100 > 58 * lines)) return 4;
  if (good == lines) return 1;
  // Three good lines of four give 300 > 260 and code 1; two of four stay at 2.
  if (good < 2 || good * 100 <= 65 * lines) return 2;
  return 1;
}

// Works in two walks: the first counts and sums the sized components, the second compares each
// with the mean. Sizes are taken across the writing direction, and titles get larger limits.
int line_height_proper(const sectionblock* s, const sectionline* line) {
  bool horizontal = s->dir == kDirHorizontal;
  int small = horizontal ? VSPOINTI : HSPOINTI;
  int big = 2 * (horizontal ? VSFONT15 : HSFONT15);
  if (IsTitle(s)) {
    small *= 2;
    big = 2 * (horizontal ? VSFONT2 : HSFONT2);
  }
  int extent = horizontal ? line->y1 - line->y0 + 1 : line->x1 - line->x0 + 1;
  auto sizeOf = [&](const rectblock* c) { return horizontal ? int(c->height) : int(c->width); };
  int n = 0, k = 0, sum = 0;
  const rectblock* sized[2] = {nullptr, nullptr};
  ForLine(line, [&](const rectblock* c) {
    ++n;
    if (sizeOf(c) <= small) return;
    if (k < 2) sized[k] = c;
    ++k;
    sum += sizeOf(c);
  });
  if (n == 0) return 0;
  if (k == 0) return kLineNoSized;
  // n includes the specks: 5 sized of 11 give 500 < 528 and are few, 5 of 10 are not.
  int r = k * 100 < 48 * n ? kLineFewSized : 0;
  if (k == 1) {
    r |= kLineOneSized;
    const rectblock* one = sized[0];
    if (Along(s) && sizeOf(one) > big) r |= kLineHugeOne;
    // Beside a lone sized component each other one must pass as its dot, or the line is irregular.
    bool marks = true;
    ForLine(line, [&](const rectblock* c) {
      if (marks && c != one && !is_accom_dot(c, one, s->dir)) marks = false;
    });
    return marks ? r : r | kLineIrregular;
  }
  if (k == 2) {
    // Heights 24 and 20 give 120 and pass; 30 and 20 give 150 and are irregular.
    int ratio = sized[0]->height * 100 / sized[1]->height;
    return r | (ratio >= 80 && ratio <= 130 ? kLineTwoSized : kLineTwoSized | kLineIrregular);
  }
  if (k >= 5) r |= kLineManySized;
  // With a mean of 30, sizes under 12 (or under small, if larger) and over 45 are stray. Of ten
  // sized components three may stray; a fourth makes the line irregular.
  int mean = sum / k, low = std::max(small, 2 * mean / 5), stray = 0;
  bool huge = false;
  ForLine(line, [&](const rectblock* c) {
    int size = sizeOf(c);
    if (size <= small) return;
    if (size < low || 2 * size > 3 * mean) ++stray;
    if (size > big) huge = true;
  });
  if (huge) r |= kLineIrregular;
  if (mean < extent / 3 || stray * 100 > 30 * k) r |= kLineIrregular;
  return r;
}

// Only the position along the writing direction is tested, with more room after the character than
// before it; the first condition keeps dashes out.
int is_accom_dot(const rectblock* mark, const rectblock* character, int dir) {
  if (dir == kDirHorizontal)
    return mark->width < 2 * mark->height && mark->x0 > character->x0 - HSPOINTI &&
           mark->x1 < character->x1 + HSFONT;
  return mark->height < 2 * mark->width && mark->y0 > character->y0 - VSPOINTI &&
         mark->y1 < character->y1 + VSFONT;
}

// c must already be out of its old list, because its links are cleared here. The parent's box
// grows to take it in.
sectionblock* append_sec(rectblock* c, sectionblock* parent) {
  c->maxVertical = 0;
  c->widestRow = 0;
  c->prev = c->next = nullptr;
  sectionblock* pic = new_ntsection(parent);
  pic->kind = kKindPicture;
  pic->dir = kDirOpen;
  pic->compHead = pic->compTail = c;
  pic->compCount = 1;
  copy_box(c, pic);
  grow_box(parent, c);
  return pic;
}

int rm_bbox_from_bulk_textsec(int mode, sectionblock* s, int32_t widthLimit, int32_t heightLimit,
                              sectionblock* target) {
  rectblock* box = LoneBox(s->compHead, [](rectblock* c) { return c->next; }, mode, mode ? s->width : s->height,
                           mode ? widthLimit : heightLimit);
  if (!box) return 0;
  // Unlink before append_sec, which overwrites the links of box.
  remove_block_from_sec(box, s);
  append_sec(box, target);
  reconfigure_section_of_block(s);
  return 1;
}

int is_bbox(const rectblock* c, const sectionline* line, const sectionblock* s) {
  (void)line;
  return !is_headblock(c) && !ThinStroke(c) && 3 * c->width > 2 * s->width;
}

sectionblock* pick_ntsec_from_line(sectionline* line, sectionblock* s, sectionblock* parent) {
  int n = 0;
  int64_t sumW = 0;
  ForLine(line, [&](const rectblock* c) {
    ++n;
    sumW += c->width;
  });
  if (n < 5) return nullptr;
  rectblock* last = line->last;
  // The box counts in its own mean: widths 20, 20, 20, 20 and 600 give a mean of 136, and 600 > 4
  // * 136 = 544 passes.
  rectblock* box = LoneBox(line->first, [last](rectblock* c) { return c == last ? nullptr : c->next; }, 1, s->width,
                           int32_t(100 * sumW / n));
  if (!box || !is_bbox(box, line, s)) return nullptr;
  remove_block_from_line(box, line);
  return append_sec(box, parent);
}

int rm_bbox_from_textsec(sectionblock* parent) {
  int moved = 0;
  for (sectionblock* s = parent->textHead; s; s = s->next) {
    if (s->dir != kDirHorizontal || s->width <= C_SIZE2) continue;
    int before = moved;
    for (sectionline* l = s->lineHead; l; l = l->next)
      if (pick_ntsec_from_line(l, s, parent)) ++moved;
    // Rebuilt once after all lines, so every line is tested against the same section width.
    if (moved != before) reconfigure_sec_of_line(s);
  }
  return moved;
}
