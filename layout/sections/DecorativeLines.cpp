/*
 * Tidies the text and non-text lists of one level in four separate passes that alter the records
 * in place. Sections move between the two lists as their nature becomes clear: a stroke or dotted
 * rule goes from text to non-text, and a short rule goes from non-text into a text section. Each
 * pass walks a linked list whose current member it may unlink, or a snapshot of that list. The
 * helpers in the unnamed namespace decide, and change nothing, except for those that rebuild
 * lines, turn a section into noise or settle a thin section.
 */
#include "DecorativeLines.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TextLines.h"
#include "bm.h"

namespace {

constexpr uint16_t kCompFromComponentPass = 0x40;
constexpr uint16_t kSlanted = 0x2000;
constexpr uint32_t kNoTitleChaining = 0x1000000;

bool Overlap(const void* a, const void* b) {
  return if_bs_rect_overlap(static_cast<const int16_t*>(a), static_cast<const int16_t*>(b)) != 0;
}

// The section's components back into its chain, its lines dropped and built again.
void Reline(sectionblock* t, uint8_t dir) {
  // The chain is emptied first, then refilled from the line records, so the lines must still be in
  // place for block_of_line_to_sec and are cleared only afterwards. Clearing them earlier would
  // lose the components.
  t->compHead = t->compTail = nullptr;
  t->compCount = 0;
  block_of_line_to_sec(t, t);
  t->lineHead = t->lineTail = nullptr;
  t->lines = 0;
  t->dir = dir;
  int16_t len = get_len_for_make_line(t);
  if (dir == kDirVertical) {
    get_vertical_line(t, len);
    sort_line_h(t);
  } else {
    get_horizontal_line(t, len);
    sort_line_v(t);
  }
}

// The kind is written last, so it stands whatever sec_to_ntsec and the bundling leave there. The
// caller must have read t->next beforehand, because t changes lists here.
void ToNoise(sectionblock* t, sectionblock* p) {
  remove_section(text_list(p), t);
  sec_to_ntsec(t, p);
  bundle_block_in_sec(t);
  t->kind = kKindNoise;
}

// A one-line stroke along an axis (`vertical` true: a tall thin stroke).
bool IsStroke(const sectionline* l, bool vertical) {
  // Counts the breaks between neighbouring components along the stroke. A component ending at row
  // 10 and the next starting at row 13 differ by 3, which is a break; a start at row 12 is not.
  int thick = vertical ? l->width : l->height;
  int gaps = 0, count = 0;
  bool marked = false, longPiece = false;
  const rectblock* prev = nullptr;
  // Stops at the line's own last component instead of trusting the next pointer to be null there.
  for (const rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) {
    ++count;
    if (c->flags & kCompFromComponentPass) marked = true;
    if (prev && (vertical ? c->y0 - prev->y1 : c->x0 - prev->x1) > 2) ++gaps;
    if (!c->textHead && (vertical ? c->height : c->width) > 8 * thick) longPiece = true;
    prev = c;
  }
  // A tall stroke may have one break and a wide one two; more than that speaks for separate
  // characters. One component carrying the pass flag also rules the stroke out.
  if (marked || gaps > (vertical ? 1 : 2)) return false;
  return (spm_flag & kNoTitleChaining) || thick <= (vertical ? HSPOINTI : VSPOINTI) || count == 1 || longPiece;
}

// More than half the profile's entries are thinner than half the extent across.
bool MostlyThin(const void* profile, int n, int across) {
  // Entries are first and last position pairs, both inclusive. With an extent across of 41 the
  // limit is 20, so an entry 5..23, 19 long, is thin; of 5 entries at least 3 must be thin.
  // Without a profile the answer is no.
  if (!profile) return false;
  const int16_t* e = profile_entries(const_cast<void*>(profile));
  int thin = 0;
  for (int i = 0; i < n; ++i)
    if (e[2 * i + 1] - e[2 * i] + 1 < across / 2) ++thin;
  return thin > n / 2;
}

// Decides whether the rule l belongs to the text t as an underline. When t is not horizontal, l
// must lie inside it and be short.
bool JoinsHorizontal(const sectionblock* l, const sectionblock* t, const sectionblock* p) {
  if (t->dir != kDirHorizontal) return if_bs_rect_within(rect_of(l), rect_of(t)) && l->width <= C_SIZE4;
  // With both ends matching, the row just under t must fall in the rule. If t ends at row 100, a
  // rule on rows 101..103 joins and one on 103..105 does not; the looser tests below are then not
  // tried.
  if (std::abs(l->x0 - t->x0) < HSPOINTI && std::abs(l->x1 - t->x1) < HSPOINTI)
    return l->y0 <= t->y1 + 1 && t->y1 + 1 <= l->y1;
  if (l->x0 < t->x0 - HSPOINTI || l->x1 > t->x1 + HSPOINTI || l->y1 < t->y0 || l->y0 > t->y1 + VSPOINTI) return false;
  if (l->y1 <= t->y1) return true;
  // A rule reaching below t needs support from a second text section that starts close beneath it
  // and shares columns with t.
  for (const sectionblock* u = p->textHead; u; u = u->next)
    if (u != t && u->y0 >= l->y1 && u->y0 < l->y1 + 2 * VSPOINTI && u->x0 <= t->x1 && u->x1 >= t->x0) return true;
  return false;
}

// The same decision for an upright rule. With matching ends, the column just right of t must fall
// in the rule; otherwise a rule starting left of t needs another text section close on its left
// that shares rows with t.
bool JoinsVertical(const sectionblock* l, const sectionblock* t, const sectionblock* p) {
  if (t->dir != kDirVertical) return if_bs_rect_within(rect_of(l), rect_of(t)) && l->height < C_SIZE4;
  if (std::abs(l->y0 - t->y0) < VSPOINTI && std::abs(l->y1 - t->y1) < VSPOINTI)
    return l->x0 <= t->x1 + 1 && t->x1 + 1 <= l->x1;
  if (l->y0 < t->y0 - VSPOINTI || l->y1 > t->y1 + VSPOINTI || l->x1 < t->x0 - HSPOINTI || l->x0 > t->x1) return false;
  if (l->x0 >= t->x0) return true;
  for (const sectionblock* u = p->textHead; u; u = u->next)
    if (u != t && u->x1 <= l->x0 && u->x1 > l->x0 - 2 * HSPOINTI && u->y0 <= t->y1 && u->y1 >= t->y0) return true;
  return false;
}

// The pieces of a section sorted by y0.
std::vector<rectblock*> PiecesByTop(const sectionblock* t) {
  // The order by top is what lets Weigh move forward through the pieces without stepping back, and
  // lets ThinOne test overlap between neighbours in the list alone.
  std::vector<rectblock*> v;
  for_each_section_piece(t, [&](rectblock* c, bool) { v.push_back(c); });
  std::stable_sort(v.begin(), v.end(), [](const rectblock* a, const rectblock* b) { return a->y0 < b->y0; });
  return v;
}

// The side neighbours of a thin section with nothing lying across the gap to them.
bool ClearBetween(const sectionblock* t, const sectionblock* b, sectionblock* const* all, int n) {
  // Looks at the shared rows and the columns strictly between the two. With t at columns 100..110
  // and b at 130..200 the gap is 111..129. If they touch or overlap in x the gap is empty and
  // nothing can block it.
  int y0 = std::max(t->y0, b->y0), y1 = std::min(t->y1, b->y1);
  int g0 = std::min(t->x1, b->x1) + 1, g1 = std::max(t->x0, b->x0) - 1;
  if (g0 > g1) return true;
  for (int i = 0; i < n; ++i) {
    const sectionblock* c = all[i];
    if (c == t || c == b) continue;
    if (c->x0 <= g1 && c->x1 >= g0 && c->y0 <= y1 && c->y1 >= y0) return false;
  }
  return true;
}

// Signs gathered from the neighbours on one side: `vertical` speaks for a dotted rule,
// `horizontal` for a column of characters cut from horizontal lines.
struct Evidence {
  int vertical = 0, horizontal = 0;
};

// The neighbours must come in order of y, as the cursor into the pieces is kept from one neighbour
// to the next.
Evidence Weigh(const sectionblock* t, const std::vector<const sectionblock*>& side,
               const std::vector<rectblock*>& pieces) {
  Evidence e;
  size_t cursor = 0;
  for (size_t i = 0; i < side.size(); ++i) {
    const sectionblock* b = side[i];
    if (b->kind & 0x80) {
      ++e.vertical;
      continue;
    }
    // A vertical neighbour counts when it is shorter than a third of t and another such short one
    // stands below it; the break keeps this to one sign per neighbour.
    if (b->dir == kDirVertical) {
      if (3 * b->height >= t->height) continue;
      for (size_t j = i + 1; j < side.size(); ++j)
        if (side[j]->dir == kDirVertical && side[j]->y0 > b->y1 && 3 * side[j]->height < t->height) {
          ++e.vertical;
          break;
        }
      continue;
    }
    if (b->dir != kDirHorizontal) continue;
    for (const sectionline* l = b->lineHead; l && l->next; l = l->next) {
      // The middle of the space between two text lines should meet a space between two pieces.
      // Lines ending at 40 and starting at 50 give 45: the piece before must end above row 44 and
      // the next start below row 46.
      int m = (l->y1 + l->next->y0) / 2;
      // Once the cursor stands on the piece below a space, later midpoints above that piece are
      // skipped, so one space counts once per side.
      if (cursor < pieces.size() && m < pieces[cursor]->y0) continue;
      while (cursor < pieces.size() && pieces[cursor]->y1 < m - 1) ++cursor;
      if (cursor < pieces.size() && pieces[cursor]->y0 > m + 1) ++e.horizontal;
    }
  }
  return e;
}

void ThinOne(sectionblock* t, sectionblock* p, sectionblock* const* all, int n) {
  std::vector<const sectionblock*> left, right;
  for (int i = 0; i < n; ++i) {
    const sectionblock* b = all[i];
    if (b == t || b->y0 > t->y1 || b->y1 < t->y0) continue;
    if (range_gap(t->x0, t->x1, b->x0, b->x1) > MAXFONT_HRI || !ClearBetween(t, b, all, n)) continue;
    (b->x0 <= t->x0 ? left : right).push_back(b);
  }
  std::vector<rectblock*> pieces = PiecesByTop(t);
  Evidence l = Weigh(t, left, pieces), r = Weigh(t, right, pieces);
  int v = l.vertical + r.vertical, h = l.horizontal + r.horizontal;
  // All pieces are checked before the first change, so a return here leaves t as it was. Each must
  // fill more than half the width, and none may overlap the one before by VSPOINTI rows or more.
  if (v >= 2 && v > h) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (2 * pieces[i]->width <= t->width) return;
      if (i && pieces[i]->y0 <= pieces[i - 1]->y1 - VSPOINTI) return;
    }
    remove_section(text_list(p), t);
    sec_to_ntsec(t, p);
    bundle_block_in_sec(t);
    t->textQuality = 0;
    t->rowProfile = t->columnProfile = nullptr;
    t->kind = kKindVLine;
    t->attr |= kAttrDotted;
  } else if (h >= 2 && h > v && l.horizontal && r.horizontal) {
    Reline(t, kDirHorizontal);
  }
}

}  // namespace

void check_decorative_line(sectionblock* p) {
  const int tv = C_SIZE <= VSFONT05 ? (C_SIZE + VSPOINTI) / 2 : VSFONT05;
  const int th = C_SIZE <= HSFONT05 ? (C_SIZE + HSPOINTI) / 2 : HSFONT05;
  const int v23 = 2 * MAXFONT_VRI / 3, h23 = 2 * MAXFONT_HRI / 3;
  for (sectionblock* t = p->textHead; t;) {
    // Read first, because ToNoise may take t out of this list.
    sectionblock* next = t->next;
    if (size_diff_long(std::max(t->width, t->height), std::min(t->width, t->height)) > 200 && t->lineHead &&
        t->lineHead != t->lineTail) {
      if (t->width < th) Reline(t, kDirVertical);
      else if (t->height < tv) Reline(t, kDirHorizontal);
    }
    // Fetched after the re-lining, which builds new line records. Sections still holding several
    // lines are left as text.
    const sectionline* l = t->lineHead;
    if (!l || l != t->lineTail) {
      t = next;
      continue;
    }
    const int w = l->width, h = l->height;
    bool stroke = false;
    if ((h > IMAGE_HEIGHT / 2 && w < VSFONT05) || (h > v23 && w < tv)) stroke = IsStroke(l, true);
    else if ((w > IMAGE_WIDTH / 2 && h < HSFONT05) || (w > h23 && h < th)) stroke = IsStroke(l, false);
    else if (t->dir == kDirVertical && h > v23)
      stroke = w > 3 * C_SIZE2 && MostlyThin(t->rowProfile, t->height, w) && DOCUMENT_T != 1;
    else if (t->dir == kDirHorizontal && w > h23 && h > 3 * C_SIZE2)
      stroke = MostlyThin(t->columnProfile, t->width, h) && DOCUMENT_T != 0;
    if (stroke) ToNoise(t, p);
    t = next;
  }
}

void split_secline_by_line(sectionblock* p) {
  for (sectionblock* l = p->nonTextHead; l; l = l->next) {
    const bool horizontal = l->kind == kKindHLine;
    if (!horizontal && l->kind != kKindVLine) continue;
    for (sectionblock* t = p->textHead; t; t = t->next) {
      if (t->dir != (horizontal ? kDirHorizontal : kDirVertical) || !t->lineHead || t->lineHead == t->lineTail ||
          !Overlap(rect_of(t), rect_of(l)))
        continue;
      // The rule must lie inside the text by the margin on both sides; one near an edge is left
      // for combine_littleline.
      if (horizontal ? (t->y0 > l->y0 - VSPOINTI || t->y1 < l->y1 + VSPOINTI)
                     : (t->x0 > l->x0 - HSPOINTI || t->x1 < l->x1 + HSPOINTI))
        continue;
      auto moves = [&](const sectionline* k) { return horizontal ? k->y0 > l->y0 - VSPOINTI : k->x0 > l->x0 - HSPOINTI; };
      // At least one line has to stay, or t would be emptied into the new section.
      bool stays = false;
      for (const sectionline* k = t->lineHead; k && !stays; k = k->next) stays = !moves(k);
      if (!stays) continue;
      sectionblock* n = bm_sectionblock(1);
      n->kind = kKindText;
      for (sectionline* k = t->lineHead; k;) {
        sectionline* after = k->next;
        if (moves(k)) {
          remove_line_from_sec(k, t);
          if (horizontal) add_hline_to_section(n, k);
          else add_vline_to_section(n, k);
        }
        k = after;
      }
      if (!n->lineHead) continue;
      t->textQuality = 0;
      reconfigure_sec_of_line(t);
      reconfigure_sec_of_line(n);
      n->dir = horizontal ? kDirHorizontal : kDirVertical;
      n->parent = p;
      list_insert_after(text_list(p), t, n);
      // Steps over the new section so that it is not tested against the same rule; later rules see
      // both parts and may cut them again.
      t = n;
    }
  }
}

void check_thin_textline(sectionblock* p) {
  int n = list_count(p->textHead);
  if (!n) return;
  auto** all = static_cast<sectionblock**>(bm_tmpmem_man(size_t(n) * sizeof(sectionblock*)));
  int i = 0;
  // ThinOne may unlink a section from the list, but this snapshot keeps it, so later sections
  // still find it as a neighbour.
  for (sectionblock* t = p->textHead; t; t = t->next) all[i++] = t;
  sort_y_sec(all, n);
  for (i = 0; i < n; ++i) {
    sectionblock* t = all[i];
    if (t->kind != kKindText || line_of(t) >= 2 || t->width >= C_SIZE2 || t->height <= 16 * t->width) continue;
    ThinOne(t, p, all, n);
  }
  bm_free_tmpmem(all, size_t(n) * sizeof(sectionblock*));
}

void combine_littleline(sectionblock* p) {
  for (sectionblock* l = p->nonTextHead; l;) {
    sectionblock* next = l->next;
    const bool h = (l->kind & kKindHLine) != 0, v = (l->kind & kKindVLine) != 0;
    if (!h && !v) {
      l = next;
      continue;
    }
    // A slanted rule qualifies only when thin; an unslanted one qualifies at any thickness.
    bool little = (h && (!(l->kind & kSlanted) || l->height <= VSFONT05)) ||
                  (v && (!(l->kind & kSlanted) || l->width <= HSFONT05));
    if (!little) {
      if (l->compHead && l->compHead->textHead)
        for (const sectionblock* z = p->nonTextHead; z; z = z->next)
          if (z != l && z->kind == kKindNoise && if_bs_rect_within(rect_of(l), rect_of(z))) {
            l->kind = kKindNoise;
            break;
          }
      l = next;
      continue;
    }
    for (sectionblock* t = p->textHead; t; t = t->next) {
      if (!(h ? JoinsHorizontal(l, t, p) : JoinsVertical(l, t, p))) continue;
      // A dotted rule stays bundled and its first component is marked as merged; a solid one is
      // broken up before it is handed over. The first text section that accepts the rule gets it.
      if (l->attr & kAttrDotted) {
        if (l->compHead) l->compHead->flags |= kCompMerged;
      } else {
        break_block_from_sec(l);
      }
      put_sec_into_secline(l, t, p);
      break;
    }
    l = next;
  }
}
