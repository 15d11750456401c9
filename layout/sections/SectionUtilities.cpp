/*
 * Measures, tests and reshapes single sections for the stage that builds the section tree. The
 * tests build on each other: test_text_size sets the big and small flags, good_textsec the poor
 * one, and the neighbour tests read the big and poor flags of other sections. Picture distances
 * and area tests go down to component pieces and their runs, reaching through a group to its
 * members. The reshaping functions move components between a section's chain, its lines, its
 * members and a component's children. Several walks end early because they expect sorted lines or
 * sections.
 */
#include "SectionUtilities.h"

#include <algorithm>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "GroupTree.h"
#include "Geometry.h"
#include "LittleGroups.h"
#include "NonTextSections.h"
#include "RecordLists.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "TextLines.h"
#include "bm.h"

namespace {

// The starting value of the minimum searches, and so their result when a picture has no piece to
// measure.
int Far() { return std::max(IMAGE_WIDTH, IMAGE_HEIGHT); }

// Calls f(component, nullptr) on every component piece of a picture section, or
// f(nullptr, member) on a member that is measured as a section (it has lines but no
// components); stops when f answers true.
template <typename F>
void ForEachPicturePiece(const sectionblock* p, F f) {
  auto member = [&](const sectionblock* m) {
    if (!m->compHead) return m->lineHead && f(nullptr, m);
    // Only the member's first component is looked at. Its own runs are used when it has them;
    // otherwise its text children and its non-text children other than regions stand in, as far as
    // they have runs.
    rectblock* c = m->compHead;
    if (c->rows) return f(c, nullptr);
    for (rectblock* k = c->nonTextHead; k; k = k->next)
      if (k->kind != kKindRegion && k->rows && f(k, nullptr)) return true;
    for (rectblock* k = c->textHead; k; k = k->next)
      if (k->rows && f(k, nullptr)) return true;
    return false;
  };
  if (p->attr & kAttrGroup) {
    for (const sectionblock* m = p->nonTextHead; m; m = m->next)
      if (member(m)) return;
  } else {
    member(p);
  }
}

// The components of one section whose black runs count, as area_interfere sees them.
bool AreaOfChain(const sectionblock* s, const int16_t* r) {
  for (const rectblock* c = s->compHead; c; c = c->next) {
    if (c->kind != kKindTable && c->nonTextHead && c->nonTextHead->kind != kKindRegion) {
      for (const rectblock* k = c->textHead; k; k = k->next)
        if (area_interfere_subfunc(k, r)) return true;
      if (area_interfere_subfunc(c->nonTextHead, r)) return true;
    } else if (area_interfere_subfunc(c, r)) {
      return true;
    }
  }
  return false;
}

// Moves every component of s's chain that `moves` names to a new text section after s in
// the parent's text list; false when none or all would move.
template <typename Moves>
sectionblock* SplitChain(sectionblock* s, sectionblock* parent, Moves moves) {
  // Both sections are measured again from their chains, so the choice must take at least one
  // component and leave at least one. solidline_between checks this before it calls.
  sectionblock* t = bm_sectionblock(1);
  t->kind = s->kind;
  for (rectblock* c = s->compHead; c;) {
    rectblock* next = c->next;
    if (moves(c)) block_from_sec_to_sec(c, s, t);
    c = next;
  }
  s->textQuality = 0;
  reconfigure_section_of_block(s);
  reconfigure_section_of_block(t);
  t->dir = s->dir;
  t->parent = parent;
  list_insert_after(text_list(parent), s, t);
  return t;
}

}  // namespace

// A lone line counts as 1 whatever its height; otherwise only lines higher than VSPOINTI count.
// Two lines also give 1 when one is at most half the other: heights 40 and 18 do, since 18 <= 20,
// while 40 and 24 stay 2.
int16_t line_of(const sectionblock* s) {
  if (s->lineHead && s->lineHead == s->lineTail) return 1;
  int n = 0;
  int h[2] = {0, 0};
  for (const sectionline* l = s->lineHead; l; l = l->next)
    if (l->height > VSPOINTI) {
      if (n < 2) h[n] = l->height;
      ++n;
    }
  if (n == 2 && (h[0] <= h[1] / 2 || h[1] <= h[0] / 2)) return 1;
  return int16_t(n);
}

void test_text_size(sectionblock* s) {
  s->textQuality &= uint8_t(~(kQualityBig | kQualitySmall));
  // The line count keeps counting the line list; the real lines only decide the flags.
  int real = line_of(s);
  bool small = (real <= 1 || s->dir == kDirOpen) && s->height < MAXFONT_VRI / 2 && s->width < MAXFONT_HRI / 2;
  s->textQuality |= small ? kQualitySmall : kQualityBig;
}

void test_neighbor_around(sectionblock** a, int i, int n) {
  sectionblock* s = a[i];
  s->textQuality &= uint8_t(~kQualityNearBig);
  int gx0 = s->x0 - C_SIZE2, gx1 = s->x1 + C_SIZE2, gy0 = s->y0 - C_SIZE2, gy1 = s->y1 + C_SIZE2;
  for (int j = 0; j < n; ++j) {
    if (j == i) continue;
    const sectionblock* t = a[j];
    // The array must be ordered by top edge, as sort_y_sec leaves it, because the first section
    // starting below the reach ends the search.
    if (t->y0 > gy1) return;
    if (t->kind == kKindText && (t->textQuality & kQualityBig) && !(t->textQuality & kQualityPoor) && t->y1 >= gy0 &&
        t->x0 <= gx1 && t->x1 >= gx0) {
      s->textQuality |= kQualityNearBig;
      return;
    }
  }
}

void test_neighbor_around2(const sectionblock* parent, sectionblock* s) {
  s->textQuality &= uint8_t(~kQualityNearBig);
  int16_t g[4] = {int16_t(s->x0 - C_SIZE2), int16_t(s->x1 + C_SIZE2), int16_t(s->y0 - C_SIZE2),
                  int16_t(s->y1 + C_SIZE2)};
  for (const sectionblock* t = parent->textHead; t; t = t->next)
    if (t != s && t->kind == kKindText && (t->textQuality & kQualityBig) && !(t->textQuality & kQualityPoor) &&
        if_bs_rect_overlap(g, rect_of(t))) {
      s->textQuality |= kQualityNearBig;
      return;
    }
}

// Answers 0 for a section that fails as text, 1 for one that passes and 2 when its small pieces
// pass as a dotted line. The 0 for irregular character sizes near the end leaves the poor flag
// clear; the other 0 answers set it.
int good_textsec(sectionblock* s) {
  const int cs = C_SIZE, c2 = C_SIZE2;
  s->textQuality &= uint8_t(~kQualityPoor);
  const int lineLimit = std::min(VSFONT * 5 / 6, cs) - 1;
  // Line census: tall lines, and regular ones followed by a like line close below.
  int tall = 0, regular = 0;
  if (s->dir != kDirOpen && s->lineHead) {
    const bool v = s->dir == kDirVertical;
    const int point = v ? HSPOINTI : VSPOINTI;
    for (const sectionline* l = s->lineHead; l; l = l->next) {
      int h = v ? l->width : l->height, along = v ? l->height : l->width;
      const sectionline* n = l->next;
      if (!n) {
        if (h > lineLimit) ++tall;
        break;
      }
      bool overlap = v ? (l->x0 <= n->x1 && n->x0 <= l->x1) : (l->y0 <= n->y1 && n->y0 <= l->y1);
      if (overlap) continue;
      if (h > lineLimit) {
        ++tall;
        continue;
      }
      int nh = v ? n->width : n->height;
      // Vertical lines run from right to left, so the next one lies to the left and the gap is
      // measured from its right edge.
      int step = v ? l->x0 - n->x1 : n->y0 - l->y1;
      if (h > point + 1 && along > 2 * h && step < h && 3 * nh > 2 * h && 2 * nh < 3 * h) ++regular;
    }
  }
  const bool many = tall + regular >= 3 || tall >= 2;
  // Piece census.
  const int a = std::max(cs / 2, int(VSPOINTI)), b = std::max(cs / 2, int(HSPOINTI));
  const int hs = (HSPOINTI + HSFONT05) / 2, vs = (VSPOINTI + VSFONT05) / 2;
  int n = 0, small = 0, tiny = 0;
  for_each_section_piece(s, [&](rectblock* c, bool inLine) {
    int h = c->height, w = c->width;
    ++n;
    // A piece is small by its size, by being under 3 in one direction or, inside a line, as a long
    // thin stroke. Tiny ones are under 3 both ways, so tiny can't exceed small.
    bool sm = (h <= a && w <= b) || h < 3 || w < 3 || (inLine && ((w < hs && h > c2) || (h < vs && w > c2)));
    if (!sm) return;
    ++small;
    if (h < 3 && w < 3) ++tiny;
  });
  const int half = n / 2;
  const bool dotted = (s->attr & kAttrDotted) != 0;
  auto poor = [&] {
    s->textQuality |= kQualityPoor;
    return 0;
  };
  if (!many) {
    if (n > 9 && tiny > half) return dotted ? 1 : poor();
  } else {
    bool bigBoth = s->height > c2 && s->width > c2;
    if (2 * small >= n && bigBoth && good_dotted_line(s)) return 2;
    if ((s->dir == kDirHorizontal && s->width >= MAXFONT_HRI15) || (s->dir == kDirVertical && s->height >= MAXFONT_VRI15) ||
        2 * small < n || dotted || (bigBoth && good_dotted_line(s)))
      return 1;
  }
  // With 12 pieces, 6 tiny or 8 small ones make the section poor. If the line census found too few
  // lines, 11 small ones of 20 are enough, provided the section is also under both size limits.
  if ((s->kind != kKindText && n == 1) ||
      (n > 9 && (tiny >= half || 3 * small >= 2 * n ||
                 (!many && small > 10 && small > half && s->height < MAXFONT_VRI15 && s->width < MAXFONT_HRI15))))
    return poor();
  if (n < 11) {
    if (s->kind != kKindText) return 1;
    // With 8 pieces at most 4 may be small, and with 5 pieces at most 2 tiny and 3 small. One or
    // two pieces pass these limits whatever their size, but the section must still exceed a point
    // size in one direction.
    bool counts = (n < 3 || (tiny <= half && 3 * small < 2 * n)) && (n < 6 || small <= half) &&
                  (s->height > VSPOINTI || s->width > HSPOINTI);
    if (!counts) return poor();
    const int h = s->height, w = s->width;
    // A strip of text is between half of C_SIZE and C_SIZE2 thick. With three or more pieces a
    // length over C_SIZE2 will do; fewer need one over C_SIZE4. A section that fails this can
    // still pass by having a neighbour alongside.
    bool shaped = (n >= 3 && ((cs / 2 < h && h < c2 && w > c2) || (cs / 2 < w && w < c2 && h > c2))) ||
                  (cs / 2 < h && h < c2 && w > C_SIZE4) || (cs / 2 < w && w < c2 && h > C_SIZE4);
    auto beside = [&](const sectionblock* t) {
      int16_t other;
      if (max_overlap(s->y0, s->y1, t->y0, t->y1, &other) > 5000 && range_gap(s->x0, s->x1, t->x0, t->x1) <= 3 * cs)
        return true;
      return max_overlap(s->x0, s->x1, t->x0, t->x1, &other) > 5000 && range_gap(s->y0, s->y1, t->y0, t->y1) <= 3 * cs;
    };
    for (const sectionblock* t = s->prev; t && !shaped; t = t->prev) shaped = beside(t);
    for (const sectionblock* t = s->next; t && !shaped; t = t->next) shaped = beside(t);
    return shaped ? 1 : poor();
  }
  if (s->kind != kKindText) return 1;
  // Regularity of the character size along the lines.
  const bool v = s->dir == kDirVertical;
  int64_t m = 0, sum = 0, sq = 0;
  for (const sectionline* l = s->lineHead; l; l = l->next)
    for (const rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) {
      int size = v ? c->width : c->height;
      if (size <= (v ? HSPOINTI : VSPOINTI)) continue;
      ++m;
      sum += size;
      sq += int64_t(size) * size;
    }
  if (m > 0) {
    // mean is ten times the average and var a hundred times the variance, so a spread of at least
    // half the average fails. Sizes 10 and 30 give mean 200 and var 10000, and 200 * 200 / 4 =
    // 10000 rejects them; 10 and 20 give 5625 against 2500 and pass.
    int64_t mean = 10 * sum / m, var = (10 * sq / m - 10 * sum * sum / (m * m)) * 10;
    if (mean * mean / 4 <= var) return 0;
  }
  return 1;
}

// The search stops at the first piece within the limit, so a result at or below it says near
// enough and need not be the smallest distance.
int16_t dist_pic_sec(const sectionblock* p, const sectionblock* s, int limit) {
  int d = Far();
  ForEachPicturePiece(p, [&](rectblock* c, const sectionblock* t) {
    d = std::min<int>(d, c ? dist_ntblk_sec(s, c, limit) : dist_tsec_tsec(t, s));
    return d <= limit;
  });
  return int16_t(d);
}

int16_t dist_blk_picsec(const sectionblock* p, rectblock* b, int limit) {
  int d = Far();
  ForEachPicturePiece(p, [&](rectblock* c, const sectionblock* t) {
    d = std::min<int>(d, c ? dist_ntblk_ntblk(b, c, limit) : dist_ntblk_sec(t, b, limit));
    return d <= limit;
  });
  return int16_t(d);
}

int16_t dist_pic_pic(const sectionblock* p1, const sectionblock* p2, int limit) {
  int d = Far();
  ForEachPicturePiece(p1, [&](rectblock* c, const sectionblock* t) {
    if (c) d = std::min<int>(d, dist_blk_picsec(p2, c, limit));
    else if (t->columnProfile) d = std::min<int>(d, dist_pic_sec(p2, t, limit));
    // A member measured as a section is compared through its outline, so one without a column
    // profile is passed over and does not lower d.
    return d <= limit;
  });
  return int16_t(d);
}

int area_interfere_subfunc(const rectblock* c, const int16_t* r) {
  if (!c->rows) {
    for (const rectblock* k = c->textHead; k; k = k->next)
      if (area_interfere_subfunc(k, r)) return 1;
    return 0;
  }
  int y0 = std::max<int>(c->y0, r[2]), y1 = std::min<int>(c->y1, r[3]);
  for (int y = y0; y <= y1; ++y) {
    // Word 0 of a row is its number of runs, and the runs start at word 2 as pairs of left and
    // right. With r spanning 50..80, a run 40..60 meets it because 40 <= 80 and 60 >= 50.
    const uint16_t* row = c->rows[y - c->y0];
    for (int k = 0; k < row[0]; ++k)
      if (row[2 + 2 * k] <= r[1] && row[3 + 2 * k] >= r[0]) return 1;
  }
  return 0;
}

int area_interfere(const int16_t* r, const sectionblock* s) {
  if (!(s->attr & kAttrGroup)) return AreaOfChain(s, r);
  for (const sectionblock* m = s->nonTextHead; m; m = m->next)
    if (AreaOfChain(m, r)) return 1;
  return 0;
}

int whitearea_interfere_subfunc(const white* w, const int16_t* r) {
  if (!w->rows) return 0;
  int y0 = std::max<int>(w->y0, r[2]), y1 = std::min<int>(w->y1, r[3]);
  for (int y = y0; y <= y1; ++y) {
    const uint16_t* row = w->rows[y - w->y0];
    for (int k = 0; k < row[0]; ++k) {
      int a = row[2 + 2 * k], b = row[3 + 2 * k];
      // A white run covering the full width of r is accepted; one that starts or ends inside it
      // interferes. With r at 50..80, a run 40..90 passes and a run 40..60 does not.
      if (a <= r[1] && b >= r[0] && !(a <= r[0] && b >= r[1])) return 1;
    }
  }
  return 0;
}

int whitearea_interfere(const int16_t* r, const sectionblock* s) {
  // A region of a ruled frame table is judged by its rectangle alone: r interferes when it does
  // not overlap it.
  if (s->kind == kKindRegion && s->parent && s->parent->kind == kKindFrameTable && s->parent->attr == kAttrRuled)
    return !if_bs_rect_overlap(r, rect_of(s));
  const rectblock* c = s->compHead;
  if (!c) return 0;
  for (const white* w = c->whiteHead; w; w = w->next) {
    if (w->subAreas && w->subCount) {
      for (int k = 0; k < w->subCount; ++k)
        if (whitearea_interfere_subfunc(&w->subAreas[k], r)) return 1;
    } else if (whitearea_interfere_subfunc(w, r)) {
      return 1;
    }
  }
  return 0;
}

void sort_y_sec(sectionblock** a, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (a[j]->y0 < a[i]->y0) {
        sectionblock* t = a[i];
        a[i] = a[j];
        a[j] = t;
      }
}

// The section with the rightmost right edge comes first, which is the reading order of vertical
// lines.
void sort_x_sec(sectionblock** a, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (a[j]->x1 > a[i]->x1) std::swap(a[i], a[j]);
}

// Each line becomes a section of its own and s is left without lines. The new sections name their
// parent but are not put in its lists; that is up to the caller. Without lines the result is null
// and the count 0.
sectionblock** put_line_into_section(sectionblock* s, int16_t* count) {
  int n = list_count(s->lineHead);
  *count = int16_t(n);
  if (!n) return nullptr;
  sectionblock* block = bm_sectionblock(size_t(n));
  auto** a = static_cast<sectionblock**>(bm_mem_man(size_t(n) * sizeof(sectionblock*)));
  for (int i = 0; i < n; ++i) {
    sectionline* l = s->lineHead;
    remove_line_from_sec(l, s);
    sectionblock* t = &block[i];
    t->lineHead = t->lineTail = l;
    l->owner = t;
    t->lines = 1;
    reconfigure_sec_of_line(t);
    t->dir = s->dir;
    t->parent = s->parent;
    a[i] = t;
  }
  if (s->dir == kDirVertical) sort_x_sec(a, n);
  else sort_y_sec(a, n);
  return a;
}

void transfer_ntsec_to_sec(sectionblock* s, sectionblock* from, sectionblock* to) {
  // No line search is made: the whole chain becomes one line with the section's rectangle.
  auto* l = static_cast<sectionline*>(bm_zmem_man(sizeof(sectionline)));
  l->first = s->compHead;
  l->last = s->compTail;
  copy_box(s, l);
  l->owner = s;
  s->lineHead = s->lineTail = l;
  s->lines = 1;
  s->compHead = s->compTail = nullptr;  // the count stays: the line holds the components
  remove_section(nontext_list(from), s);
  add_section(text_list(to), s);
  s->parent = to;
}

sectionblock* get_dummy_level(sectionblock* parent, sectionblock* s) {
  if (s->attr & kAttrGroup) return s;
  sectionblock* node = bm_sectionblock(1);
  // The node is placed by s's predecessor, so this must come while s is still linked. The node
  // then stands where s stood.
  list_insert_after(nontext_list(parent), s->prev, node);
  list_unlink(nontext_list(parent), s);
  add_section(nontext_list(node), s);
  compare_erect(rect_of(s), rect_of(node));
  node->kind = s->kind;
  node->attr = uint8_t(kAttrGroup | (s->attr & kAttrTempPicture));
  node->parent = parent;
  s->parent = node;
  return node;
}

void collect_blk_from_sec(sectionblock* s) {
  if (!(s->attr & kAttrGroup)) return;
  auto take = [&](rectblock* first, rectblock* last) {
    if (!first) return;
    first->prev = s->compTail;
    if (s->compTail) s->compTail->next = first;
    else s->compHead = first;
    last->next = nullptr;
    s->compTail = last;
  };
  // The members give their components up, so every chain keeps one owner and its count.
  auto lines = [&](sectionblock* m) {
    for (sectionline* l = m->lineHead; l; l = l->next) {
      take(l->first, l->last);
      l->first = l->last = nullptr;
    }
  };
  // A member gives up its chain or, if that is empty, the components of its lines. The lines
  // themselves stay, emptied.
  for (sectionblock* m = s->nonTextHead; m; m = m->next) {
    if (m->compHead) {
      take(m->compHead, m->compTail);
      m->compHead = m->compTail = nullptr;
      m->compCount = 0;
    } else {
      lines(m);
    }
  }
  for (sectionblock* t = s->textHead; t; t = t->next) lines(t);
  s->compCount = int16_t(count_block(s->compHead));
}

void break_block_from_sec(sectionblock* s) {
  rectblock* c = s->compHead;
  if (!c || (!c->textHead && !c->nonTextHead)) return;
  // c's place in the chain goes to its text children, then its non-region non-text children.
  rectblock* after = c->next;
  s->compHead = nullptr;
  rectblock* tail = nullptr;
  auto put = [&](rectblock* k) {
    k->prev = tail;
    k->next = nullptr;
    if (tail) tail->next = k;
    else s->compHead = k;
    tail = k;
  };
  for (rectblock* k = c->textHead; k;) {
    rectblock* next = k->next;
    put(k);
    k = next;
  }
  rectblock* regionsHead = nullptr;
  rectblock* regionsTail = nullptr;
  for (rectblock* k = c->nonTextHead; k;) {
    rectblock* next = k->next;
    if (k->kind == kKindRegion) list_append(blocklist{regionsHead, regionsTail}, k);
    else put(k);
    k = next;
  }
  c->textHead = c->textTail = nullptr;
  c->textCount = 0;
  c->nonTextHead = regionsHead;
  c->nonTextTail = regionsTail;
  // With a component after c the old compTail still holds; without one the tail moves to the last
  // child put in.
  if (after) {
    after->prev = tail;
    if (tail) tail->next = after;
    else s->compHead = after;
  } else {
    s->compTail = tail;
  }
  if (!s->compHead) s->compTail = nullptr;
  s->compCount = int16_t(count_block(s->compHead));
}

void bundle_block_in_sec(sectionblock* s) {
  rectblock* c = bm_block_rect(1);
  c->textHead = s->compHead;
  c->textTail = s->compTail;
  c->textCount = uint16_t(count_block(s->compHead));
  copy_box(s, c);
  reconfigure_block(c);
  s->compHead = s->compTail = c;
  c->prev = c->next = nullptr;
  s->compCount = 1;
}

// A section starting exactly on the bottom row of s already counts as below it.
int all_sec_higher(const sectionblock* s, const sectionblock* parent) {
  for (const sectionblock* t = parent->textHead; t; t = t->next)
    if (t != s && t->y0 >= s->y1) return 0;
  return 1;
}

// Answers 1 when r sits at the upper left with the text beside it: no line may lie wholly above r,
// and those level with it must start right of its left edge and overlap it little. Lines must be
// ordered by top edge, since the first one below r ends the walk.
int left_upper_corner(const int16_t* r, const sectionblock* s) {
  if (s->dir != kDirHorizontal) return 0;
  for (const sectionline* l = s->lineHead; l; l = l->next) {
    if (l->y0 > r[3]) break;
    int16_t other;
    if (l->y1 < r[2] || l->x0 <= r[0] || max_overlap(l->x0, l->x1, r[0], r[1], &other) > 2999) return 0;
  }
  return 1;
}

// The same test turned for vertical text, whose lines must be ordered from the right: a line
// wholly to the right of r, or one level with or above its top, fails it.
int right_upper_corner(const int16_t* r, const sectionblock* s) {
  if (s->dir != kDirVertical) return 0;
  for (const sectionline* l = s->lineHead; l; l = l->next) {
    if (l->x1 < r[0]) break;
    int16_t other;
    if (l->x0 > r[1] || l->y0 <= r[2] || max_overlap(l->y0, l->y1, r[2], r[3], &other) > 2999) return 0;
  }
  return 1;
}

int solidline_between(int k, sectionblock* s, sectionblock* p) {
  const bool across = k == kKindHLine;  // a horizontal line across vertical text: cut by rows
  for (sectionblock* n = p->nonTextHead; n; n = n->next) {
    if (!(n->kind & k)) continue;
    int m;
    if (across) {
      // The rule must lie within the rows of s and reach across it, falling short by no more than
      // HSPOINTI at either end.
      if (n->y0 < s->y0 || n->y1 > s->y1 || n->x0 > s->x0 + HSPOINTI || n->x1 < s->x1 - HSPOINTI) continue;
      m = (n->y0 + n->y1) / 2;
    } else {
      if (n->x0 < s->x0 || n->x1 > s->x1 || n->y0 > s->y0 + VSPOINTI || n->y1 < s->y1 - VSPOINTI) continue;
      m = (n->x0 + n->x1) / 2;
    }
    // A component goes by its top or left edge. For a rule on rows 100..104 the middle is 102, so
    // one starting at 103 moves to the new section and one starting at 90 stays.
    auto beyond = [&](const rectblock* c) { return (across ? c->y0 : c->x0) > m; };
    bool below = false, above = false;
    for (const sectionline* l = s->lineHead; l; l = l->next)
      for (const rectblock* c = l->first; c; c = c == l->last ? nullptr : c->next) (beyond(c) ? below : above) = true;
    // A line with all the text on one side of it cuts nothing.
    if (!below || !above) continue;
    // SplitChain works on the chain, so the components must leave the lines first; both halves get
    // new lines afterwards.
    sec_to_ntsec2(s);
    sectionblock* t = SplitChain(s, p, beyond);
    for (sectionblock* x : {s, t}) {
      int16_t len = get_len_for_make_line(x);
      if (across) {
        get_vertical_line(x, len);
        sort_line_h(x);
      } else {
        get_horizontal_line(x, len);
        sort_line_v(x);
      }
    }
    return 1;
  }
  return 0;
}

int sandwiched_by_tsec(const sectionblock* s, const sectionblock* r) {
  int16_t other;
  if (s->dir == kDirHorizontal) {
    // Going up from r, each section considered must reach the top found so far; a gap ends the
    // search with 0. The first with enough overlap must be matched by one starting less than
    // C_SIZE below s. The early exits rely on a list running from top to bottom.
    int top = r->y0;
    for (const sectionblock* u = s->prev; u; u = u->prev) {
      if (u->dir != kDirHorizontal || u->y1 <= s->y0 - C_SIZE || u->x0 > s->x1 || u->x1 < s->x0) continue;
      if (u->y1 < top) return 0;
      top = u->y0;
      if (max_overlap(s->x0, s->x1, u->x0, u->x1, &other) < 5000) continue;
      for (const sectionblock* v = s->next; v; v = v->next) {
        if (v->dir != kDirHorizontal) continue;
        if (v->y0 >= s->y1 + C_SIZE) return 0;
        if (v->x0 <= s->x1 && v->x1 >= s->x0 && max_overlap(s->x0, s->x1, v->x0, v->x1, &other) >= 5000) return 1;
      }
      return 0;
    }
    return 0;
  }
  if (s->dir != kDirVertical) return 0;
  bool left = false, right = false;
  auto look = [&](const sectionblock* u) {
    if (u->dir != kDirVertical || range_gap(s->x0, s->x1, u->x0, u->x1) >= C_SIZE) return;
    if (max_overlap(s->y0, s->y1, u->y0, u->y1, &other) < 5000) return;
    (u->x0 < s->x0 ? left : right) = true;
  };
  for (const sectionblock* u = s->prev; u; u = u->prev) look(u);
  for (const sectionblock* u = s->next; u && u->y0 < s->y1; u = u->next) look(u);
  return left && right;
}

int noise_dominate(const sectionblock* s, int16_t* count, const sectionblock* p, int mode) {
  const int h0 = std::max(C_SIZE / 2, int(VSPOINTI)), w0 = std::max(C_SIZE / 2, int(HSPOINTI));
  int n = 0, small = 0;
  for_each_section_piece(s, [&](rectblock* c, bool) {
    ++n;
    if (c->height <= h0 && c->width <= w0) ++small;
  });
  *count = int16_t(n);
  if (n == 0) return 0;
  // At least half must be small, rounded up: 2 of 4, or 3 of 5.
  if (n > 2) return small >= (n + 1) / 2;
  // Of one or two pieces, only a single large one, or one small beside one large, goes on to the
  // picture tests.
  if ((n == 1 && small == 1) || (n == 2 && small != 1)) return 0;
  if (!p || mode != 0) return 0;
  if (p->kind == kKindNoise) return 1;
  if (p->kind != kKindHalftone) return 0;
  if (s->kind == kKindTitle2 || s->kind == 16387) return 1;
  if (s->kind != kKindText) return 0;
  const int near = C_SIZE15 / 2;
  if (dist_pic_sec(p, s, near) > near) return 0;
  // Neither side may reach twice the other: 30 by 50 passes this shape test, 30 by 60 does not.
  if (s->dir == kDirOpen && s->height < C_SIZE15 && s->width < C_SIZE15 && s->height < 2 * s->width &&
      s->width < 2 * s->height)
    return 1;
  return s->height <= C_SIZE15 / 3 || s->width <= C_SIZE15 / 3;
}

int left_to_groups(const sectionblock* s, uint32_t variants) {
  const rectblock* c = s->compHead;
  if (!c) return 0;
  // A variant counts only when the caller asks for it and spm_flag has it on too. The component
  // flags are read from the first component alone.
  const uint32_t on = variants & spm_flag;
  return ((on & kSpecGroups) && (c->flags & kCompGroupPicture)) || ((on & kSpecGroupsByCaller) && (c->flags & kCompAlongBorder));
}
