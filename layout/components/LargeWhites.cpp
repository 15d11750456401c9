/*
 * Splits white areas that hang together only through narrow openings. For each white of a
 * component, the column and the row most nearly closed by ink are sought; the better one is drawn
 * into the image as ink, and the white is traced again into separate pieces. These take its place
 * in the component's list and may be split once more. The image and the white list are thus both
 * changed, and the whites are renumbered if anything was divided.
 */
#include "LargeWhites.h"

#include <algorithm>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "RecordLists.h"

namespace {

constexpr uint32_t kSpecLoose = 0x40;

bool Ink(uint8_t** image, int x, int y) { return image[y][x] & 1; }

// Another white overlapping w, not lined up with it on both sides of either axis.
bool Crossed(const rectblock* c, const white* w) {
  for (const white* o = c->whiteHead; o; o = o->next) {
    // Whites flagged as too small do not count as crossing, so the flags must be set on the whole
    // list before the first division.
    if (o == w || (o->flags & kWhiteTooSmall)) continue;
    if (!(o->x0 <= w->x1 && w->x0 <= o->x1 && o->y0 <= w->y1 && w->y0 <= o->y1)) continue;
    bool sidesX = std::abs(o->x0 - w->x0) <= HSPOINTI && std::abs(o->x1 - w->x1) <= HSPOINTI;
    bool sidesY = std::abs(o->y0 - w->y0) <= HSPOINTI && std::abs(o->y1 - w->y1) <= HSPOINTI;
    if (!sidesX && !sidesY) return true;
  }
  return false;
}

template <typename F>
void ForRuns(const white* w, F f) {
  for (int i = 0; i < w->height; ++i) {
    const uint16_t* row = w->rows[i];
    for (int k = 0; k < row[0]; ++k) f(w->y0 + i, int(row[2 + 2 * k]), int(row[3 + 2 * k]));
  }
}

}  // namespace

// There are three outcomes: too small sets the flag and gives 0, a side under half a font size
// gives 0 without the flag, and the rest give 1. An unflagged thin white still counts in Crossed.
int check_wsize(white* w) {
  if ((w->width < 2 * HSFONT && w->height < VSFONT) || (w->width < HSFONT && w->height < 2 * VSFONT)) {
    w->flags |= kWhiteTooSmall;
    return 0;
  }
  return w->height >= VSFONT / 2 && w->width >= HSFONT / 2;
}

// Returns the number of cuts made in w and its pieces, 0 if none. W and H are the extent of all
// the component's whites and stay the same through the recursion, which ends after depth 2.
int xydiv_white(rectblock* c, int W, int H, white* w, uint8_t** image, outline_entry* collector, int depth) {
  if (depth > 2 || (w->flags & kWhiteTooSmall) || !check_wsize(w)) return 0;
  int mx, my, htol, wtol, factor = 0;
  bool limited = false;
  if (Crossed(c, w)) {
    mx = HSFONT05;
    my = VSFONT05;
    // A white spanning over four fifths of the extent may have a wider opening: with H 1000,
    // height 900 allows 135 open rows, height 800 only 80.
    htol = 5 * w->height > 4 * H ? 3 * w->height / 20 : w->height / 10;
    wtol = 5 * w->width > 4 * W ? 3 * w->width / 20 : w->width / 10;
  } else {
    if (!(2 * w->width > W && 2 * w->height > H)) return 0;
    limited = true;
    // The share matters at depth 2, as the test above already demands over half. With W and H
    // 1000, a 550 by 550 piece passes at depth 1 but stops at depth 2.
    factor = depth == 1 ? 4 : 6;
    const bool loose = spm_flag & kSpecLoose;
    mx = loose ? HSFONT05 : HSFONT;
    my = loose ? VSFONT05 : VSFONT;
    htol = w->height / 10;
    wtol = w->width / 10;
  }
  if (limited && w->width <= factor * W / 10 && w->height <= factor * H / 10) return 0;

  constexpr int kNone = 1 << 30;
  int bestX = -1, gapX = kNone, most = -1;
  for (int x = w->x0 + mx + 1; x <= w->x1 - mx - 1; ++x) {
    int n = 0;
    // Ink in the column to the left also closes a row, so a slightly slanted edge still counts.
    // The margin keeps x - 1 inside the box.
    for (int y = w->y0; y <= w->y1; ++y) n += Ink(image, x, y) || Ink(image, x - 1, y);
    if (n > most) {
      most = n;
      bestX = x;
    }
  }
  // What remains is the opening: 185 inked rows of 200 leave 15, within a tolerance of 20.
  if (bestX >= 0 && w->height - most <= htol) gapX = w->height - most;
  int bestY = -1, gapY = kNone;
  most = -1;
  for (int y = w->y0 + my + 1; y <= w->y1 - my - 1; ++y) {
    int n = 0;
    for (int x = w->x0; x <= w->x1; ++x) n += Ink(image, x, y) || Ink(image, x, y - 1) || Ink(image, x, y + 1);
    if (n > most) {
      most = n;
      bestY = y;
    }
  }
  if (bestY >= 0 && w->width - most <= wtol) gapY = w->width - most;
  if (gapX == kNone && gapY == kNone) return 0;

  // A side without a usable cut holds kNone and loses; on a tie the column wins.
  const bool vertical = gapX <= gapY;
  ForRuns(w, [&](int y, int xs, int xe) {
    for (int x = xs; x <= xe; ++x) {
      // Marks of the earlier trace go back to 0, or the area would not be traced again; ink stays.
      uint8_t& p = image[y][x];
      if (!(p & 1)) p = 0;
    }
    if (vertical && bestX >= xs && bestX <= xe) image[y][bestX] = 1;
    if (!vertical && y == bestY)
      for (int x = xs; x <= xe; ++x) image[y][x] = 1;
  });
  rectblock holder{};
  // Like the page scan: an area traced already is passed from its left end to its right end.
  ForRuns(w, [&](int y, int xs, int xe) {
    for (int x = xs; x <= xe; ++x) {
      if (image[y][x] == 0) search_zero_b3(image, x, y, &holder, nullptr, collector);
      if (image[y][x] != kMarkWhiteLeftEnd) continue;
      while (x < xe && image[y][x + 1] != kMarkWhiteRightEnd) ++x;
      ++x;
    }
  });
  reclist<white> whites{c->whiteHead, c->whiteTail};
  if (!holder.whiteHead) {
    list_unlink(whites, w);
    return 0;
  }
  // The position is taken before unlinking, so the pieces can go in where w stood, in tracing
  // order.
  white* before = w->prev;
  list_unlink(whites, w);
  int made = 0;
  for (white* n = holder.whiteHead; n; ++made) {
    white* next = n->next;
    list_insert_after(whites, before, n);
    before = n;
    n = next;
  }
  // The new whites, in list order, divided one level further; each may be replaced in place.
  white* n = before;
  for (int k = 1; k < made; ++k) n = n->prev;
  int result = 1;
  for (int k = 0; k < made; ++k) {
    // Taken first, because the call may unlink n and put its own pieces there.
    white* next = n->next;
    result += xydiv_white(c, W, H, n, image, collector, depth + 1);
    n = next;
  }
  return result;
}

void divide_large_whites(rectblock* c, uint8_t** image, outline_entry* collector) {
  if (!c->whiteHead) return;
  int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
  for (const white* w = c->whiteHead; w; w = w->next) {
    x0 = std::min<int>(x0, w->x0);
    x1 = std::max<int>(x1, w->x1);
    y0 = std::min<int>(y0, w->y0);
    y1 = std::max<int>(y1, w->y1);
  }
  const int W = x1 - x0 + 1, H = y1 - y0 + 1;
  if (W < 2 * HSFONT || H < 2 * VSFONT || (W < MAXFONT_VRI && H < MAXFONT_HRI)) return;
  for (white* w = c->whiteHead; w; w = w->next) check_wsize(w);
  bool divided = false;
  for (white* w = c->whiteHead; w;) {
    white* next = w->next;
    // The call stands before the || so that an earlier success does not skip it.
    divided = xydiv_white(c, W, H, w, image, collector, 1) > 0 || divided;
    w = next;
  }
  uint16_t n = 0;
  for (white* w = c->whiteHead; w; w = w->next) {
    w->flags &= uint16_t(~kWhiteTooSmall);
    // Numbers run from 1 in list order, and innerGroups below must match their count.
    if (divided) w->number = ++n;
  }
  if (divided) c->innerGroups = int16_t(n);
}
