/*
 * Decides which pieces of a table grid's borders are present, from evidence bits and a level kept
 * in one word per piece. A piece is named by a list L, a border k of it and a place j along the
 * other list O, so the same code serves columns and rows. ebd_outfrm and mbd_onfrmchild add
 * evidence and belong before the deciding steps. ebd_onrl settles a border as a whole with the
 * help of ebd_strong, and ebd_onrl2, ebd_expand, ebd_vnearl and ebd_sdotl then revise the states,
 * using crossings with the other list.
 */
#include "BorderDecisions.h"

#include <algorithm>

#include "BlockSelection.h"
#include "BorderMeasures.h"
#include "TableMatrix.h"

namespace {

// Tag 'H' marks the list of column borders, whose positions run along x; another tag is treated as
// the row list.
bool Cols(const rl_list* l) { return l->tag == 'H'; }
int Places(const rl_list* O) { return O->count - 1; }
// Place j lies between borders j - 1 and j. Positions 0, 40 and 100 make two places, the second 60
// long.
int PlaceLength(const rl_list* O, int j) { return O->pos[size_t(j)] - O->pos[size_t(j - 1)]; }
int SpanLength(const rl_list* O, int a, int b) {
  return a > b ? 0 : O->pos[size_t(b)] - O->pos[size_t(a - 1)];
}
rl_list* Other(cpform* f, const rl_list* L) { return Cols(L) ? &f->rows : &f->cols; }

void SetState(uint16_t& w, uint16_t s) { bd_set_state(w, s); }

// An empty span, a > b, counts as present, and AbsentOver likewise counts it as absent.
bool PresentOver(cpform* f, const rl_list* L, int k, int a, int b) {
  for (int j = a; j <= b; ++j)
    if (!bd_present(bd_word(f, L, k, j))) return false;
  return true;
}
bool AbsentOver(cpform* f, const rl_list* L, int k, int a, int b) {
  for (int j = a; j <= b; ++j)
    if (!bd_absent(bd_word(f, L, k, j))) return false;
  return true;
}

// The cells of the place beside border k of L at place j: before it (side 0) or after it.
const mat_entry* Beside(cpform* f, const rl_list* L, int k, int j, int after) {
  // Border k separates line k from line k + 1, so border 0 has nothing before it and the last
  // border nothing after it.
  int across = after ? k + 1 : k;
  const int limit = Cols(L) ? f->columns : f->rowCount;
  if (across < 1 || across > limit) return nullptr;
  return Cols(L) ? &f->at(across, j) : &f->at(j, across);
}

// The cell record's range across L (columns for the column list) and along it.
void Range(const rl_list* L, const white* w, int* a0, int* a1, int* l0, int* l1) {
  *a0 = Cols(L) ? w->firstColumn : w->firstRow;
  *a1 = Cols(L) ? w->lastColumn : w->lastRow;
  *l0 = Cols(L) ? w->firstRow : w->firstColumn;
  *l1 = Cols(L) ? w->lastRow : w->lastColumn;
}

}  // namespace

int tb_pair_ex(const rectblock* c, int x0, int y0, int x1, int y1) {
  // Without run rows, only the bounding rectangle can be tested.
  if (!c->rows) return c->x1 >= x0 && c->x0 <= x1 && c->y1 >= y0 && c->y0 <= y1;
  for (int y = std::max<int>(y0, c->y0); y <= std::min<int>(y1, c->y1); ++y) {
    const uint16_t* row = c->rows[y - c->y0];
    if (!row) continue;
    // Run k covers row[2 + 2k] to row[3 + 2k], in order of x. The first run ending at or after x0
    // decides: for 20 to 30, the run 5 to 10 is passed over and 28 to 40 hits. If that run starts
    // beyond x1, later ones do too.
    for (int k = 0; k < row[0]; ++k)
      if (row[3 + 2 * k] >= x0) {
        if (row[2 + 2 * k] <= x1) return 1;
        break;
      }
  }
  return 0;
}

// Tests the strips on both sides of a line at d, from lo to d and from d to hi, over the stretch a
// to b. For 'V', d is an x and the stretch is in rows, otherwise the reverse. A negative lo or hi
// leaves that side out.
int ov_pair(int tag, const rectblock* c, int a, int b, int lo, int d, int hi) {
  if (tag == 'V') {
    if (lo >= 0 && tb_pair_ex(c, lo, a, d, b)) return 1;
    if (hi >= 0 && tb_pair_ex(c, d, a, hi, b)) return 1;
    return 0;
  }
  if (lo >= 0 && tb_pair_ex(c, a, lo, b, d)) return 1;
  if (hi >= 0 && tb_pair_ex(c, a, d, b, hi)) return 1;
  return 0;
}

// Tells whether anything lies along one side of grid cell (c, r): side 1 is left, 2 top, 4 right
// and 8 bottom. A cell record covering the grid cell answers 1 at once unless its edgeFlags are
// 15; otherwise the table's own runs are tested in a strip.
int tb_ex_frm(int side, cpform* f, int c, int r) {
  for (rectblock* x = mat_chain_head(f->at(c, r).cell); x; x = x->next) {
    const white* w = x->whiteHead;
    if (w->firstColumn <= c && c <= w->lastColumn && w->firstRow <= r && r <= w->lastRow) {
      if (w->edgeFlags != 15) return 1;
      break;
    }
  }
  const int X0 = f->cols.pos[size_t(c - 1)], X1 = f->cols.pos[size_t(c)];
  const int Y0 = f->rows.pos[size_t(r - 1)], Y1 = f->rows.pos[size_t(r)];
  const int w = X1 - X0, h = Y1 - Y0;
  int x0 = X0, x1 = X1, y0 = Y0, y1 = Y1;
  if (side == 2 || side == 8) {
    // The strip's ends are trimmed so that runs at the corners stay out, but only if the cell is
    // long enough to leave something between.
    if (w > 2 * HSPOINTI) x0 += HSPOINTI, x1 -= HSPOINTI;
    // The strip is at most half the cell deep: with a height of 30 and a minGap of 8 it reaches 8
    // rows inward, with a height of 10 only 5.
    const int d = std::min(h / 2, int(f->rows.minGap));
    if (side == 2) y1 = Y0 + d;
    else y0 = Y1 - d;
  } else {
    if (h > 2 * VSPOINTI) y0 += VSPOINTI, y1 -= VSPOINTI;
    const int d = std::min(w / 2, int(f->cols.minGap));
    if (side == 1) x1 = X0 + d;
    else x0 = X1 - d;
  }
  return tb_pair_ex(f->table, x0, y0, x1, y1);
}

// Searches row or column i inward from one end of the table, the far end if end is 1, for the
// first cell with something at its outer side. That side's border becomes the frame and the
// borders passed on the way are marked as outside.
void ebd_outfrm(cpform* f, const rl_list* list, int i, int end) {
  const bool rows = !Cols(list);
  const int n = rows ? f->rowCount : f->columns;
  auto word = [&](int border) -> uint16_t& { return rows ? f->at(i, border).rowBorder : f->at(border, i).colBorder; };
  auto frame = [&](int border) {
    uint16_t& w = word(border);
    // The obscured mark is taken off because ebd_strong and ebd_onrl would otherwise make the
    // frame piece absent.
    w = uint16_t((w | kBdFrame) & ~kBdObscured);
  };
  auto test = [&](int side, int place) { return rows ? tb_ex_frm(side, f, i, place) : tb_ex_frm(side, f, place, i); };
  if (end == 1) {
    const int side = rows ? 8 : 4;
    if (test(side, n)) return frame(n);
    int r = n - 1;
    while (r >= 1 && !test(side, r)) --r;
    // If no cell along the line shows anything, the words are left as they were.
    if (r < 1) return;
    // With five places and the first hit at place 3, borders 4 and 5 become outside and border 3
    // the frame.
    for (int b = r + 1; b <= n; ++b) word(b) |= kBdOutside;
    frame(r);
  } else {
    const int side = rows ? 2 : 1;
    if (test(side, 1)) return frame(0);
    int r = 2;
    while (r <= n && !test(side, r)) ++r;
    if (r > n) return;
    for (int b = 0; b <= r - 2; ++b) word(b) |= kBdOutside;
    frame(r - 1);
  }
}

// Settles a piece whose evidence is clear in itself and returns which rule made it present: 1 for
// frame or cell side, 2 for a dot match, 6 for cover with a line. 0 means absent, still open, or
// decided earlier, so it must not be read as "absent".
int ebd_strong(uint16_t& w) {
  if (bd_state(w) >= kBdAbsent) return 0;
  const int level = bd_level(w);
  // These two marks outweigh the other evidence, so they are tested before it.
  if (w & (kBdObscured | kBdCrossed)) {
    SetState(w, kBdAbsent);
    return 0;
  }
  if ((w & kBdFrame) && ((w & kBdCover95) || (w & kBdCover69) || level > 1)) return SetState(w, kBdPresent), 1;
  if ((w & kBdCellSide) && ((w & kBdCover69) || level >= 1)) return SetState(w, kBdPresent), 1;
  if ((w & kBdDotMatch) && (level >= 2 || ((w & kBdLine) && (level == 1 || !(w & kBdShort)))))
    return SetState(w, kBdPresent), 2;
  if ((w & kBdCover69) && (w & kBdLine) && level >= 2) return SetState(w, kBdPresent), 6;
  return 0;
}

// Works in two passes. The first counts the cells that begin beside border k and how many of them
// have strong evidence there; the second settles each open piece by its own bits and then lets the
// verdict v on the whole border raise or withdraw pieces.
void ebd_onrl(cpform* f, rl_list* L, rl_list* O, int k) {
  const int places = Places(O), last = L->count - 1;
  int n = 0, m = 0, q = 0;
  long S = 0;
  for (int j = 1; j <= places; ++j) {
    uint16_t& w = bd_word(f, L, k, j);
    const int s = ebd_strong(w);
    rectblock* found = nullptr;
    bool counted = false;
    auto look = [&](int after) -> rectblock* {
      const mat_entry* e = Beside(f, L, k, j, after);
      if (!e) return nullptr;
      for (rectblock* x = mat_chain_head(e->cell); x; x = x->next) {
        int a0, a1, l0, l1;
        Range(L, x->whiteHead, &a0, &a1, &l0, &l1);
        // A cell spanning several places is counted only at its first one.
        if (l0 != j) continue;
        // The cell must reach the border. It may also extend past it, which exact() tells apart.
        if (!after && a1 >= k) return x;
        if (after && a0 <= k + 1) return x;
      }
      return nullptr;
    };
    auto exact = [&](rectblock* x, int after) {
      int a0, a1, l0, l1;
      Range(L, x->whiteHead, &a0, &a1, &l0, &l1);
      return after ? a0 == k + 1 : a1 == k;
    };
    if (k > 0)
      if (rectblock* x = look(0)) {
        found = x;
        counted = exact(x, 0) && s > 0;
      }
    if (!counted && k < last)
      if (rectblock* y = look(1)) {
        if (exact(y, 1) && s > 0) found = y, counted = true;
        else if (!found) found = y;
      }
    if (!found) continue;
    // A dot match or a covered line counts even if no cell edge lies exactly on the border.
    if (!counted) counted = s == 2 || s == 6;
    ++m;
    if (!counted) continue;
    ++n;
    int a0, a1, l0, l1;
    Range(L, found->whiteHead, &a0, &a1, &l0, &l1);
    // S sums the lengths of the counted cells along the border, and is compared below with the
    // unit when there are few of them.
    S += O->pos[size_t(std::min(l1, places))] - O->pos[size_t(l0 - 1)] + 1;
    if (w & kBdShort) ++q;
  }
  const int ratio = m ? n * 100 / m : 0;
  // Negative v speaks against the border, positive v for it. One counted cell of ten gives ratio
  // 10 and v = -1; twelve of fourteen give 85 and v = 1.
  int v = 0;
  if (n < 2 && ratio < 20) v = -1;
  if (L->mode & kModeVerdict) {
    if (n > 10 && ratio >= 81) v = 1;
  } else if (v != -1) {
    if (n == 1) {
      if (S < O->unit) v = -1;
    } else if ((n == 2 || n == 3) && n - q <= 1 && ratio <= 39) {
      if (S < long(n) * O->unit) v = -1;
    }
    if (v != -1) {
      if (n - q > 0 || ratio > 29) {
        if (n > 10 && ratio >= 81) v = 1;
      } else if ((n == 1 && places >= 2) || ((n == 0 || n == 2) && places >= 8)) {
        v = -2;
      }
    }
  }
  // On the table's outer borders a single counted cell replaces whatever verdict was reached
  // above.
  if ((k == 0 || k == last) && n >= 1) v = 2;

  for (int j = 1; j <= places; ++j) {
    uint16_t& w = bd_word(f, L, k, j);
    const int level = bd_level(w);
    if (bd_state(w) < kBdAbsent) {
      // The first matching rule decides, so the order matters: obscured or crossed comes before a
      // dot match, and that before cell side and frame.
      bool present;
      if (w & (kBdObscured | kBdCrossed)) present = false;
      else if (w & kBdDotMatch) present = true;
      else if (w & kBdCellSide) present = (w & kBdFrame) || (w & kBdCover69) || level >= 1;
      else if ((w & kBdFrame) && (level >= 2 || (level == 1 && (w & kBdCover95)))) present = true;
      else if ((w & kBdOutside) && !((w & kBdLine) && level >= ((L->mode & kModeLineRule) ? 3 : 2))) present = false;
      else if (!(w & kBdCover95) && level < 3 - ((w & kBdLine) ? 1 : 0)) present = false;
      else
        present = (w & kBdLine) && ((L->mode & kModeVerdict) || !(w & kBdOffSkew) || (w & (kBdCellSide | kBdFrame)) ||
                                    level == 3);
      SetState(w, present ? kBdPresent : kBdAbsent);
    }
    if (v == 1 || v == 2) {
      // A favourable verdict raises only pieces with some evidence of their own, and never
      // obscured or crossed ones.
      if (bd_absent(w) && !(w & (kBdObscured | kBdCrossed))) {
        if ((w & kBdFrame) && level >= 1 && (w & (kBdShort | kBdLine))) SetState(w, kBdPresent);
        else if (v == 1 && j != 1 && (w & kBdLine) && level >= 1) SetState(w, kBdPresent);
        else if (v == 2 && (w & kBdCellSide)) SetState(w, kBdPresent);
      }
    } else if (v < 0 && bd_present(w)) {
      // Against an unfavourable verdict, frame pieces stay and others need a dot match or a line
      // with enough level.
      bool stay = (w & kBdFrame) || ((w & kBdDotMatch) && ((L->mode & kModeDotSeparator) || level >= 1));
      if (!stay && (L->mode & kModeVerdict)) stay = (w & kBdLine) && level > 1;
      // v = -2 is stricter than -1: a short line then goes even at level 3.
      if (!stay && !(L->mode & kModeVerdict)) stay = (w & kBdLine) && level == 3 && (v == -1 || !(w & kBdShort));
      if (!stay) SetState(w, kBdAbsent);
    }
  }
}

// Closes gaps in a border that is already mostly present. It reads the states ebd_onrl has set and
// only ever adds pieces.
void ebd_onrl2(cpform* f, rl_list* L, rl_list* O, int k) {
  const int places = Places(O);
  long P = 0;
  int present = 0, cells = 0;
  const int across = std::max(k, 1);
  for (int j = 1; j <= places; ++j) {
    if (bd_present(bd_word(f, L, k, j))) P += PlaceLength(O, j), ++present;
    const mat_entry& e = Cols(L) ? f->at(across, j) : f->at(j, across);
    for (rectblock* x = mat_chain_head(e.cell); x; x = x->next) {
      int a0, a1, l0, l1;
      Range(L, x->whiteHead, &a0, &a1, &l0, &l1);
      if (l0 == j) {
        ++cells;
        break;
      }
    }
  }
  const int span = O->pos[size_t(places)] - O->pos[0];
  if (span <= 0) return;
  const long ratio = P * 100 / span;
  // A full border has nothing to close. At 80 percent, twelve present pieces are enough to go on,
  // while six are not, because fewer than ten need 85.
  if (ratio < 75 || ratio > 99 || (present < 10 && ratio < 85)) return;
  bool leading = true;
  for (int j = 1; j <= places; ++j) {
    uint16_t& w = bd_word(f, L, k, j);
    if (bd_present(w)) {
      leading = false;
      continue;
    }
    if (w & (kBdOutside | kBdObscured | kBdCrossed)) continue;
    // The first open piece ahead of any present one stays open if its neighbour already has a
    // state or a border crosses at its far end. Later gaps do not get this exception.
    if (leading && j != places) {
      leading = false;
      const bool nextMeasured = bd_state(bd_word(f, L, k, j + 1)) != 0;
      if (nextMeasured || chk_cross(f, L, k, j)) continue;
    }
    const int level = bd_level(w);
    // With eight or more cells along the border a short piece needs only level 1; with fewer it
    // needs level 2 or a line.
    if ((w & kBdShort) && (cells >= 8 ? level >= 1 : (level >= 2 || (w & kBdLine)))) SetState(w, kBdPresent);
  }
}

// Tells whether border j of the other list has a present piece touching border k of L, on either
// side of it. A j outside the list gives 0.
int chk_cross(cpform* f, const rl_list* L, int k, int j) {
  const rl_list* O = Other(f, L);
  const int last = L->count - 1;
  if (j < 0 || j > O->count - 1) return 0;
  if (k > 0 && bd_present(bd_word(f, O, j, k))) return 1;
  if (k < last && bd_present(bd_word(f, O, j, k + 1))) return 1;
  return 0;
}

// Returns the first crossing in the given direction. If the range reaches the table's edge without
// one, that edge (0 or the last border) is returned instead, so callers ask chk_cross again to
// know whether it is a true crossing.
int ebd_find_c(cpform* f, const rl_list* O, int first, int last, const rl_list* L, int k, int direction) {
  const int places = Places(O);
  if (direction == 1) {
    for (int j = std::max(first, 0); j <= std::min(last, places); ++j)
      if (chk_cross(f, L, k, j)) return j;
    return last >= places ? places : -1;
  }
  for (int j = std::min(first, places); j >= std::max(last, 0); --j)
    if (chk_cross(f, L, k, j)) return j;
  return last <= 0 ? 0 : -1;
}

// Unlike ebd_find_c this returns a place, starting from 1, and gives -1 at the table's edge too.
int ebd_find_a(cpform* f, const rl_list* O, int first, int last, const rl_list* L, int k, uint16_t state,
               int direction) {
  if (direction == 1) {
    for (int j = std::max(first, 1); j <= std::min(last, Places(O)); ++j)
      if (bd_state(bd_word(f, L, k, j)) == state) return j;
    return -1;
  }
  for (int j = std::min(first, Places(O)); j >= std::max(last, 1); --j)
    if (bd_state(bd_word(f, L, k, j)) == state) return j;
  return -1;
}

// Weighs a present run a0 to a1 against the gap g0 to g1 next to it. A nonzero result names the
// rule by which the gap was filled; 0 means that the run was removed or that nothing changed.
int ebd_fill_or_rm(cpform* f, rl_list* O, int a0, int a1, int g0, int g1, rl_list* L, int k, int flag) {
  if (g0 > g1 || a0 > a1) return 0;
  const int places = Places(O);
  const int t = O->minGap * ((L->mode & kModeNearBorder) ? 2 : 1), u = O->unit;
  const int R = SpanLength(O, a0, a1), G = SpanLength(O, g0, g1);
  const bool edgeBorder = k == 0 || k == L->count - 1;
  // F is the length of the gap backed by frame evidence, W the length backed by a line.
  int F = 0, W = 0;
  for (int j = g0; j <= g1; ++j) {
    const uint16_t w = bd_word(f, L, k, j);
    if ((w & kBdFrame) || (edgeBorder && bd_level(w) >= 2)) F += PlaceLength(O, j);
    if (w & kBdLine) W += PlaceLength(O, j);
  }
  int kind = 0;
  // The first rule that fits wins. With t = 10, a gap of 15 next to a run of 50 is too wide for
  // rule 1 but fits rule 2, as 15 <= 20 and 50 >= 45.
  if (G <= t && G <= R) kind = 1;
  else if (G <= 2 * t && R >= 3 * G) kind = 2;
  else if (flag && G - W < 2 * u) kind = 3;
  else if (R >= 2 * u && R > G && G == F) kind = 4;
  else if (G == W && 3 * t >= G && R > 2 * G) kind = 5;
  if (kind) {
    // A gap reaching the table's edge is not filled if the outer border there is wholly absent,
    // since the line would then run to an open side.
    if (g0 == 1 && AbsentOver(f, O, 0, 1, Places(L))) kind = 0;
    if (kind && g1 == places && AbsentOver(f, O, places, 1, Places(L))) kind = 0;
  }
  if (kind) {
    for (int j = g0; j <= g1; ++j) SetState(bd_word(f, L, k, j), kBdPresent);
    return kind;
  }
  auto remove = [&]() {
    for (int j = a0; j <= a1; ++j) SetState(bd_word(f, L, k, j), kBdAbsent);
    return 0;
  };
  if (R < u && R < G) return remove();
  // If less than half a unit of the gap lacks frame evidence, the run stays although the gap is
  // not filled.
  if (G - F < u / 2) return 0;
  const int s0 = std::min(a0, g0), s1 = std::max(a1, g1);
  // Checks that the borders enclosing run and gap are both present on one side of k. If the
  // neighbouring border is present over the same span, they close a box without this run, which is
  // then removed.
  auto crossedToward = [&](int across) {
    return bd_present(bd_word(f, O, s0 - 1, across)) && bd_present(bd_word(f, O, s1, across));
  };
  if (k > 0 && crossedToward(k) && PresentOver(f, L, k - 1, s0, s1)) return remove();
  if (k < L->count - 1 && crossedToward(k + 1) && PresentOver(f, L, k + 1, s0, s1)) return remove();
  if ((L->mode & kModeNearBorder) && G > 2 * u && F >= 1) {
    const int pk = L->pos[size_t(k)];
    // A parallel border no more than minGap + 1 away that is present over the run makes the run a
    // double, so it goes.
    if (k > 0 && pk - L->pos[size_t(k - 1)] <= L->minGap + 1) {
      if (PresentOver(f, L, k - 1, a0, a1)) return remove();
    } else if (k < L->count - 1 && L->pos[size_t(k + 1)] - pk <= L->minGap + 1 && PresentOver(f, L, k + 1, a0, a1)) {
      return remove();
    }
  }
  return 0;
}

// Takes the present runs of border k one after another and tries to extend each to the nearest
// crossing or present piece, first backward and then forward, through ebd_fill_or_rm.
void ebd_expand(cpform* f, rl_list* L, rl_list* O, int k) {
  const int n = Places(O);
  int j = 1;
  bool filledUpTo = false;
  while (j <= n) {
    const int a = ebd_find_a(f, O, j, n, L, k, kBdPresent, 1);
    if (a < 0) return;
    int nextAbsent = ebd_find_a(f, O, a + 1, n, L, k, kBdAbsent, 1);
    const int b = nextAbsent < 0 ? n : nextAbsent - 1;
    int flag = 0;
    bool startRan = false, crossBefore = true, innerStart = true, innerEnd = true, filled = false;
    // The look backward is skipped for a run that starts at the edge or at a crossing, and after a
    // round that filled its gap forward.
    if (a >= 2 && !filledUpTo && !chk_cross(f, L, k, a - 1)) {
      startRan = true;
      int c1 = ebd_find_c(f, O, a, b, L, k, 1);
      if (c1 < 0 || !chk_cross(f, L, k, c1)) innerStart = false;
      if (c1 < 0) c1 = b;
      int c0 = ebd_find_c(f, O, a - 1, 0, L, k, 0);
      crossBefore = c0 >= 0 && chk_cross(f, L, k, c0);
      if (c0 < 0) c0 = 0;
      const int e = ebd_find_a(f, O, a - 1, c0 + 1, L, k, kBdPresent, 0);
      // Place e ends at border e, so c0 = e makes the gap begin at place e + 1. The flag records
      // that the gap ends at another present piece, which allows rule 3.
      if (e > c0) c0 = e, flag = 1;
      if (ebd_fill_or_rm(f, O, a, c1, c0 + 1, a - 1, L, k, flag)) filled = true;
    }
    filledUpTo = false;
    if (b == n || chk_cross(f, L, k, b)) {
      j = b + 1;
      continue;
    }
    int d0 = ebd_find_c(f, O, b - 1, a - 1, L, k, 0);
    if (d0 < a || !chk_cross(f, L, k, d0)) innerEnd = false;
    int d1 = ebd_find_c(f, O, b + 1, n, L, k, 1);
    if (d1 < 0) d1 = n;
    const int e = ebd_find_a(f, O, b + 1, d1, L, k, kBdPresent, 1);
    if (e >= 0) d1 = e - 1, flag = 1;
    // Only the part of the run after its last inner crossing is weighed against the gap.
    const int from = d0 >= a ? d0 + 1 : a;
    if (ebd_fill_or_rm(f, O, from, b, b + 1, d1, L, k, flag)) {
      filled = true;
      filledUpTo = true;
      j = d1 + 1;
    } else {
      j = b + 1;
    }
    // A run with no crossing before it or within it, and no gap filled on either side, hangs in
    // the air and is removed.
    if (startRan && !crossBefore && !innerStart && !innerEnd && !filled)
      for (int p = a; p <= b; ++p) SetState(bd_word(f, L, k, p), kBdAbsent);
  }
}

// Finds the next stretch of present pieces with frame but no cell side evidence and stores its
// ends. The result is its length, or 0 if it runs from crossing to crossing before the last place.
// When there is no stretch the result is also 0, but start and end stay untouched.
int get_ofrline(cpform* f, const rl_list* L, int* start, int* end, int k) {
  const rl_list* O = Other(f, L);
  const int n = Places(O);
  auto frameLine = [&](int j) {
    const uint16_t w = bd_word(f, L, k, j);
    return bd_present(w) && (w & kBdFrame) && !(w & kBdCellSide);
  };
  int a = std::max(*start, 1);
  while (a <= n && !frameLine(a)) ++a;
  if (a > n) return 0;
  int b = a;
  while (b + 1 <= n && frameLine(b + 1)) ++b;
  *start = a;
  *end = b;
  const int len = SpanLength(O, a, b);
  if (a >= 2 && chk_cross(f, L, k, a - 1)) {
    if (b == n) return len;
    return chk_cross(f, L, k, b) ? 0 : len;
  }
  return len;
}

// Removes a frame stretch that runs beside cell side pieces on the neighbouring border. Borders k
// and k + 1 are each tried as the frame, so k + 1 must exist.
void ebd_vnearl(cpform* f, rl_list* L, rl_list* O, int k) {
  for (int pass = 0; pass < 2; ++pass) {
    const int here = pass ? k + 1 : k, there = pass ? k : k + 1;
    bool removed = false;
    for (int s = 1, e = 0; s <= Places(O); s = e + 1) {
      int a = s;
      if (!get_ofrline(f, L, &a, &e, here)) {
        // If nothing was found, e is still s - 1 and below a, which ends the scan. A stretch
        // refused for its crossings has e >= a and is stepped over.
        if (a > Places(O) || e < a) break;
        continue;
      }
      bool sides = true;
      for (int j = a; j <= e && sides; ++j) {
        const uint16_t w = bd_word(f, L, there, j);
        sides = bd_present(w) && (w & kBdCellSide) && !(w & kBdFrame);
      }
      if (!sides) continue;
      for (int j = a; j <= e; ++j) SetState(bd_word(f, L, here, j), kBdAbsent);
      removed = true;
    }
    // The second pass runs only if the first removed nothing, so one call thins just one of the
    // two borders.
    if (removed) return;
  }
}

// Brings back absent dotted pieces that join two crossings over at most one unit. With a unit of
// 30, places of 12 and 14 between crossings make 26 and become present.
void ebd_sdotl(cpform* f, rl_list* L, rl_list* O, int k) {
  const int n = Places(O);
  auto dotted = [&](int j) {
    const uint16_t w = bd_word(f, L, k, j);
    return bd_absent(w) && (w & kBdLine) && (w & kBdDotted) && !(w & kBdDotMatch);
  };
  for (int a = 1; a <= n; ++a) {
    if (!dotted(a) || !chk_cross(f, L, k, a - 1)) continue;
    int b = a;
    while (!chk_cross(f, L, k, b) && b + 1 <= n && dotted(b + 1)) ++b;
    if (chk_cross(f, L, k, b) && SpanLength(O, a, b) <= O->unit)
      for (int j = a; j <= b; ++j) SetState(bd_word(f, L, k, j), kBdPresent);
    a = b;
  }
}

// Marks the grid borders that would cut through a table nested in this cell, which ebd_strong and
// ebd_onrl then treat as absent.
void mbd_onfrmchild(cpform* f, rectblock* cell) {
  const white* w = cell->whiteHead;
  const bool ranged = w && w->firstColumn != 0;
  for (rectblock* x = cell->nonTextHead; x; x = x->next) {
    if (x->kind != kKindFrameTable && x->kind != kKindTable) continue;
    int bounds[2][2];
    for (int d = 0; d < 2; ++d) {
      const rl_list* l = d ? &f->rows : &f->cols;
      const int t = ranged ? l->minGap : 0;
      const int lo = d ? x->y0 : x->x0, hi = d ? x->y1 : x->x1;
      // The search is widened by minGap on both sides for a cell with a grid range; if no border
      // lies that far out, the table's outermost one is taken.
      int b0 = rl_last_at_or_before(l, lo - t);
      int b1 = rl_first_at_or_after(l, hi + t);
      if (b0 < 0) b0 = 0;
      if (b1 < 0) b1 = l->count - 1;
      if (ranged) {
        const int f0 = (d ? w->firstRow : w->firstColumn) - 1, f1 = d ? w->lastRow : w->lastColumn;
        // The nested table cannot reach past its cell, so its bounds are held to the cell's own
        // borders.
        b0 = std::clamp(b0, f0, f1);
        b1 = std::clamp(b1, f0, f1);
      }
      bounds[d][0] = b0;
      bounds[d][1] = b1;
    }
    const int c0 = bounds[0][0], c1 = bounds[0][1], r0 = bounds[1][0], r1 = bounds[1][1];
    // Only borders strictly inside the bounds are marked. With columns bounded by 1 and 4 and rows
    // by 2 and 4, this marks row border 3 in columns 2 to 4, and the next loop marks column
    // borders 2 and 3 in rows 3 and 4.
    for (int r = r0 + 1; r < r1; ++r)
      for (int c = c0 + 1; c <= c1; ++c) f->at(c, r).rowBorder |= kBdCrossed;
    for (int c = c0 + 1; c < c1; ++c)
      for (int r = r0 + 1; r <= r1; ++r) f->at(c, r).colBorder |= kBdCrossed;
  }
}
