/*
 * Decides the writing direction of a text section, groups its components into lines and cuts it
 * where the lines stop belonging together. angle_and_split drives this: direction first, then a
 * possible cut below a picture, then for each resulting section line making, line sorting and the
 * split walk. Split hangs the pieces under the section, and reconfigure_subsection puts them in
 * its place in the parent's text list. After a split the old section is unlinked and empty, so a
 * caller must not go on from its next pointer.
 */
#include "AngleAndSplit.h"

#include <algorithm>
#include <cstdlib>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "LineRefinement.h"
#include "RecordLists.h"
#include "SectionMembership.h"
#include "TextLines.h"
#include "WritingDirection.h"
#include "bm.h"

namespace {

constexpr uint32_t kSpecRefineLines = 0x20000;

// A starting length for the direction test, taken from the region's first component; 0 means no
// hint. The chosen measure is divided by ten with rounding, so 234 gives 23 and 235 gives 24.
int16_t RegionHint(const sectionblock* p) {
  if (!p || p->kind != kKindRegion || !p->compHead) return 0;
  const rectblock* c = p->compHead;
  int a = c->measure1, b = c->measure2;
  if (c->textCount < 1 || c->textCount > 50 || !a || !b) return 0;
  int v = size_diff_long(a, b) <= 13 ? std::max(a, b) : std::min(a, b);
  return int16_t((v + 5) / 10);
}

// The section's top and bottom in column x: from its column profile, else its rectangle.
void SectionColumn(const sectionblock* s, int x, int* top, int* bottom) {
  *top = s->y0;
  *bottom = s->y1;
  if (!s->columnProfile) return;
  // Two leading values are skipped, then each column has a top and bottom pair counted from the
  // section's left edge: column x0 + 3 reads e[6] and e[7]. x must lie within the section.
  const int16_t* e = reinterpret_cast<const int16_t*>(static_cast<const uint16_t*>(s->columnProfile) + 2);
  *top = e[2 * (x - s->x0)];
  *bottom = e[2 * (x - s->x0) + 1];
}

// Moves the components of a vertical section that lie below a picture entering it into t.
bool SplitBelowPicture(sectionblock* s, sectionblock* t, const sectionblock* q) {
  rectblock* g = q->compHead;
  if (!g) return false;
  if (g->nonTextHead && g->nonTextHead->kind != kKindRegion) g = g->nonTextHead;
  bool meet = g->x1 >= s->x0 && s->x1 >= g->x0 && g->y1 >= s->y0 && s->y1 >= g->y0;
  if (!meet || s->dir != kDirVertical) return false;
  max_vertical(g);
  const uint16_t* runs = g->columnRuns;
  int from = std::max(g->x0, s->x0), to = std::min(g->x1, s->x1);
  int16_t* threshold = pub_list1;
  bool overlapOrBelow = false, above = false;
  for (int x = from; x <= to; ++x) {
    // The pair for the picture's column x0 is at index 1, not 0, hence the + 1.
    int gt = runs[2 * (x - g->x0 + 1)], gb = runs[2 * (x - g->x0 + 1) + 1], st = 0, sb = 0;
    SectionColumn(s, x, &st, &sb);
    // The threshold is the height below which components move. For a section column from 100 to
    // 500, a picture from 300 to 600 gives 300, while one from 50 to 200 covers only the top and
    // gives its bottom, 200.
    threshold[x - s->x0] = int16_t(gt);
    if (sb < gt) {
      overlapOrBelow = true;
    } else if (gb < st) {
      above = true;
    } else if ((gt > st && gb > sb) || (gt <= st && gb >= sb)) {
      overlapOrBelow = true;
    } else if (gt < st && gb < sb) {
      threshold[x - s->x0] = int16_t(gb);
      overlapOrBelow = true;
    }
  }
  // A picture wholly above the section would leave thresholds above its components and move them.
  // Setting them to the section's bottom keeps them where they are.
  if (!overlapOrBelow && above)
    for (int x = from; x <= to; ++x) threshold[x - s->x0] = s->y1;
  for (rectblock* c = s->compHead; c;) {
    rectblock* next = c->next;
    // A component is tested in a single column, its left edge or the first shared column if it
    // starts further left, because thresholds are set only between from and to.
    if (c->x1 >= from && c->x0 <= to && c->y0 > threshold[std::max(int(c->x0), from) - s->x0])
      block_from_sec_to_sec(c, s, t);
    c = next;
  }
  return t->compHead != nullptr;
}

void PictureSplit(sectionblock* s, sectionblock* p) {
  sectionblock* t = bm_sectionblock(1);
  for (sectionblock* q = p->nonTextHead; q; q = q->next) {
    if (q->kind != kKindPicture && q->kind != kKindHalftone) continue;
    if (SplitBelowPicture(s, t, q)) break;
  }
  if (!t->compHead) return;
  // Everything moved, so there is nothing to divide: the section takes its chain back.
  if (!s->compHead) {
    s->compHead = t->compHead;
    s->compTail = t->compTail;
    s->compCount = t->compCount;
    return;
  }
  s->textQuality = 0;
  reconfigure_section_of_block(s);
  reconfigure_section_of_block(t);
  list_insert_after(text_list(p), s, t);
  t->kind = kKindText;
  t->dir = s->dir;
}

// The split walk of both writing directions; across is the axis the lines follow each other on.
void Split(sectionblock* s, sectionblock* parent, bool vertical) {
  int t = vertical ? HSPOINT10 / 5 : VSPOINT10 / 5, g = vertical ? VSFONT2 : HSFONT2;
  auto start = [&](const sectionline* l) { return vertical ? l->y0 : l->x0; };
  auto end = [&](const sectionline* l) { return vertical ? l->y1 : l->x1; };
  auto size = [&](const sectionline* l) { return vertical ? l->height : l->width; };
  auto along = [&](const sectionline* a, const sectionline* b) { return end(a) >= start(b) && end(b) >= start(a); };
  auto breaks = [&](const sectionline* l, const sectionline* p) {
    bool notAfter = vertical ? l->x1 > p->x0 + t : l->y0 < p->y1 - t;
    // Lines that do not clearly follow each other, such as two side by side, stay together only if
    // their extents overlap.
    if (notAfter) return !along(l, p);
    if (!along(l, p)) return true;
    // A start shifted by more than g breaks, except after the section's first line: if that one is
    // indented, a second line starting further out and at most twice as long may still belong to
    // it.
    if (std::abs(start(l) - start(p)) > g && (start(l) > start(p) || size(l) > 2 * size(p) || p != s->lineHead))
      return true;
    if (std::abs(end(l) - end(p)) <= g) return false;
    if (end(l) > end(p)) return true;
    // A line ending short of the previous one may close a paragraph, so it stays if it is the
    // last. Otherwise the next line decides: it breaks if that line ends elsewhere, or starts
    // beyond this one's end while lying beside it.
    const sectionline* n = l->next;
    if (!n) return false;
    if (std::abs(end(p) - end(n)) > g) return true;
    if (end(l) >= start(n)) return false;
    int16_t other = 0;
    int ov = vertical ? max_overlap(l->x0, l->x1, n->x0, n->x1, &other) : max_overlap(l->y0, l->y1, n->y0, n->y1, &other);
    return ov > 5000;
  };
  for (sectionline* l = s->lineHead ? s->lineHead->next : nullptr; l; l = l->next) {
    sectionline* p = l->prev;
    if (!breaks(l, p)) continue;
    if (!s->textHead) {
      sectionblock* first = new_section(s);
      first->lineHead = s->lineHead;
      first->lineTail = p;
      first->dir = s->dir;
    } else {
      s->textTail->lineTail = p;
    }
    sectionblock* piece = new_section(s);
    // Each new piece runs to the section's last line until the next break shortens it. The links
    // between lines are not cut here, so prev and next still reach across pieces.
    piece->lineHead = l;
    piece->lineTail = s->lineTail;
    piece->dir = s->dir;
  }
  reconfigure_subsection(s, parent);
}

// The components of a section's lines become its chain again, in line order.
void LinesToChain(sectionblock* x) {
  rectblock* tail = nullptr;
  x->compHead = nullptr;
  for (sectionline* l = x->lineHead; l; l = l->next) {
    if (tail) tail->next = l->first;
    else x->compHead = l->first;
    l->first->prev = tail;
    tail = l->last;
  }
  x->compTail = tail;
  x->compCount = int16_t(count_block(x->compHead));
  // The old lines are dropped because the direction test and line making build new ones from the
  // chain.
  x->lineHead = x->lineTail = nullptr;
  x->lines = 0;
}

}  // namespace

void angle_and_split(sectionblock* s, sectionblock* parent) {
  if (!s->compHead) return;
  if (!s->compHead->next) {
    // The direction test makes the one line and decides by the component's shape; here the
    // line takes the component's sizes as well.
    int16_t none = 0;
    detect_direction2(s, &none, nullptr);
    sectionline* line = s->lineHead;
    set_rect(line, line->x0, line->y0, line->x1, line->y1);
    return;
  }
  int16_t len = 0;
  if (DOCUMENT_T == 0 || DOCUMENT_T == 1) {
    int all = 0, tiny = 0;
    for (const rectblock* c = s->compHead; c; c = c->next) {
      ++all;
      if (c->height <= VSPOINTI && c->width <= HSPOINTI) ++tiny;
    }
    s->dir = uint8_t(DOCUMENT_T);
    len = get_len_for_make_line(s);
    // More than half must be tiny: 3 of 5 leave the direction open, 2 of 4 do not. Open sections
    // skip the picture cut and take horizontal lines.
    if (tiny > all / 2) s->dir = kDirOpen;
  } else {
    len = RegionHint(parent);
    detect_direction2(s, &len, parent);
  }
  // Taken before PictureSplit, which may insert a section right after s; the loop then covers both
  // and stops here.
  sectionblock* after = s->next;
  if (s->dir != kDirOpen) PictureSplit(s, parent);
  for (sectionblock* x = s; x && x != after;) {
    // Read before the split, which clears x's links when it replaces x by its pieces.
    sectionblock* next = x->next;
    bool vertical = x->dir == kDirVertical;
    if (vertical) get_vertical_line(x, len);
    else get_horizontal_line(x, len);
    if (spm_flag & kSpecRefineLines) refine_textsection(x, len, 0);
    if (vertical) {
      sort_line_h(x);
      h_split(x, parent);
    } else {
      sort_line_v(x);
      v_split(x, parent);
    }
    x = next;
  }
}

void v_split(sectionblock* s, sectionblock* parent) { Split(s, parent, false); }
void h_split(sectionblock* s, sectionblock* parent) { Split(s, parent, true); }

void reconfigure_subsection(sectionblock* s, sectionblock* parent) {
  sectionblock* first = s->textHead;
  if (!first) return;
  sectionblock* last = s->textTail;
  int16_t length = 0;
  for (sectionblock* x = first; x; x = x == last ? nullptr : x->next) {
    reconfigure_sec_of_line(x);
    // A piece of a single component has its direction set by shape: unless the document type fixes
    // it, it keeps the section's direction only if long enough and over three times as long as
    // thick, else it is open.
    if (x->lineHead == x->lineTail && x->lineHead->first == x->lineHead->last) {
      if (DOCUMENT_T == 0) x->dir = kDirHorizontal;
      else if (DOCUMENT_T == 1) x->dir = kDirVertical;
      else if (s->dir == kDirHorizontal)
        x->dir = x->width > MAXFONT_HRI / 2 && x->width > 3 * x->height ? kDirHorizontal : kDirOpen;
      else if (s->dir == kDirVertical)
        x->dir = x->height > MAXFONT_VRI / 2 && x->height > 3 * x->width ? kDirVertical : kDirOpen;
      else x->dir = kDirOpen;
      continue;
    }
    // For example, a piece 300 wide and 20 high in a section 250 high qualifies, if 20 is below
    // C_SIZE2.
    bool flat = x->dir == kDirVertical && x->width > 10 * x->height && x->height < C_SIZE2 && 10 * x->height < s->height;
    if (!flat) continue;
    // A vertical piece lying flat is most likely a line of horizontal text: decided again.
    LinesToChain(x);
    detect_direction2(x, &length, nullptr);
    if (x->dir == kDirVertical) get_vertical_line(x, length);
    else get_horizontal_line(x, length);
  }
  // The pieces take over the section's number and neighbours. Its own links are cleared last,
  // since they are still read here.
  first->seq = s->seq;
  first->prev = s->prev;
  last->next = s->next;
  if (s->prev) s->prev->next = first;
  else parent->textHead = first;
  if (s->next) s->next->prev = last;
  else parent->textTail = last;
  s->textHead = s->textTail = nullptr;
  s->lineHead = s->lineTail = nullptr;
  s->prev = s->next = nullptr;
}
