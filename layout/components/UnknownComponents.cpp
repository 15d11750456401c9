// Settling the unknown non-text children of a parent.
#include "UnknownComponents.h"

#include <algorithm>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "NonTextClassification.h"
#include "RecordLists.h"
#include "SlantedLines.h"
#include "TextRecovery.h"

namespace {

// Gives each still unclassified non-text child of a parent a kind, moves it to the text list or
// leaves it unknown. check_unknown applies tests of containment, density and shape; components of
// moderate size go on to no_text_around, which sorts nearby text into the four sides of an Around
// and picks a rule by how many are filled. Those rules return 1 for not text, perhaps with a kind
// already set, and 0 where text is possible. Earlier verdicts affect later ones, because settled
// components no longer count as unknown neighbours.
constexpr uint16_t kLineDrawing = 0x20;
enum Side { kLeft, kRight, kTop, kBottom };

// The two densities the decisions read: inside the outline, and of the box.
void Measure(rectblock* u, uint8_t** image) {
  // A nonzero fillPercent is kept. Otherwise 450 black pixels in a 100 by 50 box give 9; an empty
  // box gives 0, and the cap keeps the value within uint8_t.
  block_density(image, u);
  if (!u->fillPercent) {
    int64_t area = int64_t(u->width) * u->height;
    u->fillPercent = uint8_t(area ? std::min<int64_t>(100, int64_t(u->blackCount) * 100 / area) : 0);
  }
}

void Name(rectblock* u, uint16_t kind) { u->kind = kind; }
void ByDensity(rectblock* u, uint8_t** image, int above) {
  Measure(u, image);
  Name(u, u->blackPercent > above ? kKindHalftone : kKindPicture);
}

// Both lists use the same links, so the component leaves one before joining the other. A caller
// walking the non-text list must read u->next first.
void ToText(rectblock* u, rectblock* p) {
  remove_nontextblock(u, p);
  u->kind = kKindText;
  add_rectblock(1, u, p);
}

// Outline rows holding a run at least `len` long (end - start).
int LongRows(const rectblock* u, int len) {
  int n = 0;
  for (int i = 0; i < u->height; ++i) {
    const uint16_t* row = u->rows[i];
    for (int k = 0; k < row[0]; ++k)
      if (row[3 + 2 * k] - row[2 + 2 * k] >= len) {
        ++n;
        break;
      }
  }
  return n;
}

// The ring of pixels around the box is white; a box at the page's edge has no ring to look at.
int RingWhite(uint8_t** image, const rectblock* u) {
  if (u->x0 < 1 || u->y0 < 1 || u->x1 + 1 >= IMAGE_WIDTH || u->y1 + 1 >= IMAGE_HEIGHT) return 0;
  return block_around_clean(image, u);
}

bool Within(const rectblock* o, const rectblock* u) {
  return o->x0 >= u->x0 && o->x1 <= u->x1 && o->y0 >= u->y0 && o->y1 <= u->y1;
}

int RowShare(const rectblock* a, const rectblock* b) {
  int16_t other;
  return min_overlap(a->y0, a->y1, b->y0, b->y1, &other);
}
int ColumnShare(const rectblock* a, const rectblock* b) {
  int16_t other;
  return min_overlap(a->x0, a->x1, b->x0, b->x1, &other);
}

int Largest(const side_list& s, bool heights) {
  int m = 0;
  for (int i = 0; i < s.count; ++i) m = std::max<int>(m, heights ? s.members[i]->height : s.members[i]->width);
  return m;
}

// Any black pixel in the rectangle, clipped to the page.
bool Ink(uint8_t** image, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, IMAGE_WIDTH - 1);
  y1 = std::min(y1, IMAGE_HEIGHT - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (image[y][x] & 1) return true;
  return false;
}

// The component under judgement and its surroundings. no_text_around sets the gaps and fills the
// sides before it calls a rule.
struct Around {
  rectblock* u;
  rectblock* p;
  uint8_t** image;
  int gx, gy;
  side_list side[4];

  int Free(int mode) const { return no_unknown_around(p, u, gy, gx, mode); }

  // Rule G: a component that text leaves alone on every side and that holds long runs over
  // most of its rows is a picture or a halftone; it never becomes text.
  int RuleG() {
    // The answer is 1 whether or not a kind is set, so a component that fails the test stays
    // unknown.
    int h = u->height;
    if (Free(0) && Free(1) && h > MAXFONT_VRI / 2 && LongRows(u, HSFONT2) > h / 2) ByDensity(u, image, 50);
    return 1;
  }
  // Keeps a component out of text only when it is wider than 2 * HSFONT2 or taller than 2 *
  // VSFONT2 and has fewer than three touching neighbours on each axis. Two touching on the left
  // and one on the right already give 0.
  int RuleG2() const {
    int w = u->width, h = u->height;
    if ((w > HSFONT2 || h > VSFONT2) && (w > 2 * HSFONT2 || h > 2 * VSFONT2))
      return side[kLeft].touching + side[kRight].touching < 3 && side[kTop].touching + side[kBottom].touching < 3;
    return 0;
  }
  int Two(int nonText, bool dropAcross, bool dropDown) {
    side_list none = {};
    const side_list& l = dropAcross ? none : side[kLeft];
    const side_list& r = dropAcross ? none : side[kRight];
    const side_list& t = dropDown ? none : side[kTop];
    const side_list& b = dropDown ? none : side[kBottom];
    return side_two(u, p, image, nonText, gy, gx, &l, &r, &t, &b);
  }
  int Many(int n);
  int Step3(int n);
  int Step4(int n);
};

// The heights of a side's first two neighbours, added.
int SideHeight(const side_list& s) {
  int sum = 0;
  for (int i = 0; i < std::min(s.count, 2); ++i) sum += s.members[i]->height;
  return sum;
}

// Looks for text running down both sides with a clear break above or below. If that break exceeds
// the limit and the first two neighbours of each side add up to more than half the height, the
// component is not text; otherwise RuleG2 decides.
int Around::Step4(int n) {
  const side_list &L = side[kLeft], &R = side[kRight], &T = side[kTop], &B = side[kBottom];
  int w = u->width, h = u->height;
  if (h > MAXFONT_VRI && w > MAXFONT_HRI / 2) return 1;
  if (n == 3 && L.count && R.count && !T.touching && !B.touching) {
    int least = -1;
    // The limit comes from the spacing of neighbours on a side that has exactly two. A spacing of
    // 8 gives 12; without a usable spacing it is a third of the height, 20 for a height of 60.
    for (const side_list* s : {&R, &L}) {
      if (s->count != 2) continue;
      const rectblock *a = s->members[0], *b = s->members[1];
      int gap = std::max(a->y0, b->y0) - std::min(a->y1, b->y1);
      if (least < 0 || gap < least) least = gap;
    }
    int g = least < 0 ? h / 3 : 3 * least / 2;
    int d;
    // Three sides are filled, left and right among them, so exactly one of top and bottom has
    // members and the other branch can read B.members[0].
    if (T.count) {
      int bottom = T.members[0]->y1;
      for (int i = 1; i < T.count; ++i) bottom = std::max<int>(bottom, T.members[i]->y1);
      d = u->y0 - bottom;
    } else {
      int top = B.members[0]->y0;
      for (int i = 1; i < B.count; ++i) top = std::min<int>(top, B.members[i]->y0);
      d = top - u->y1;
    }
    if (d > g && 2 * SideHeight(R) > h && 2 * SideHeight(L) > h) return 1;
  }
  return RuleG2();
}

// Judges a component set apart by a white ring and falls back on Step4 or RuleG2 where the shape
// does not qualify. Halftone needs three neighbours above or below and also three on the left or
// right; with fewer it stays unknown.
int Around::Step3(int n) {
  const side_list &L = side[kLeft], &R = side[kRight], &T = side[kTop], &B = side[kBottom];
  int w = u->width, h = u->height;
  if (!RingWhite(image, u) || h <= HSFONT15 || w <= HSFONT15) return Step4(n);
  if (!(frame_test(u, 0, image) && size_square(u))) {
    if (h < VSFONT2) return Step4(n);
    if (!multi_layer_clean(image, u, HSPOINTI)) return RuleG2();
  }
  if ((T.count < 3 && B.count < 3) || (L.count < 3 && R.count < 3)) return 1;
  Name(u, kKindHalftone);
  return 1;
}

// Runs with three or four sides filled. Four or more neighbours on a side of both axes make a
// picture; when only one axis has them, the neighbours of the other axis decide by their number
// and size.
int Around::Many(int n) {
  const side_list &L = side[kLeft], &R = side[kRight], &T = side[kTop], &B = side[kBottom];
  int w = u->width, h = u->height;
  if (L.count < 4 && R.count < 4) {
    if (T.count < 4 && B.count < 4) return Step4(n);
    int m = std::max(Largest(L, true), Largest(R, true));
    if ((L.count + R.count < 4 && m < VSFONT05) || h <= 4 * m) {
      if (T.count && B.count && m <= VSPOINTI) return Two(0, true, false) ? 1 : RuleG2();
      if (T.count > 3 || B.count > 3) return Step3(n);
      return Step4(n);
    }
    Name(u, kKindPicture);
    return 1;
  }
  if (T.count > 3 || B.count > 3) {
    Name(u, kKindPicture);
    return 1;
  }
  int m = std::max(Largest(T, false), Largest(B, false));
  if ((T.count + B.count > 3 || m >= HSFONT05) && 4 * m < w) {
    Name(u, kKindPicture);
    return 1;
  }
  if (L.count && R.count && m <= HSPOINTI) return Two(0, false, true) ? 1 : RuleG2();
  return Step3(n);
}

// Keeps one neighbour per column above and below, or per row at the sides: the first in list
// order. The limit of five matches side_list::members, and Join does not check it, so this must be
// asked first.
bool RoomFor(const side_list& s, const rectblock* t, bool columns) {
  if (s.count >= 5) return false;
  for (int i = 0; i < s.count; ++i) {
    const rectblock* m = s.members[i];
    if (columns ? (m->x1 >= t->x0 && m->x0 <= t->x1) : (m->y1 >= t->y0 && m->y0 <= t->y1)) return false;
  }
  return true;
}

void Join(side_list& s, rectblock* t, bool touching) {
  s.members[s.count++] = t;
  s.touching += touching;
}

}  // namespace

// A 200 by 40 component is wide since 200 > 160, and needs more than 20 rows holding a run that
// measures at least 100; its height must also exceed VSFONT. Tall bars need runs of HSFONT2
// instead.
int if_nontext(const rectblock* u) {
  int w = u->width, h = u->height, need;
  if (h > 4 * w && w > HSFONT) need = HSFONT2;
  else if (w > 4 * h && h > VSFONT) need = w / 2;
  else return 0;
  return u->rows && LongRows(u, need) > h / 2;
}

// The search reaches one and a half gaps out, 15 pixels for a gap of 10. Unknown components inside
// the box do not block, nor do settled ones. Scanning stops at the first text child starting too
// low, which relies on the text list being ordered by y0.
int no_unknown_around(rectblock* p, const rectblock* u, int dv, int dh, int mode) {
  if (mode != 1) {
    int bx0 = u->x0 - 3 * dh / 2, bx1 = u->x1 + 3 * dh / 2;
    for (const rectblock* o = p->nonTextHead; o; o = o->next)
      if (o != u && o->kind == kKindUnclassified && o->x1 >= bx0 && o->x0 <= bx1 && o->y1 >= u->y0 &&
          o->y0 <= u->y1 && !Within(o, u) && RowShare(u, o) > 5000)
        return 0;
    for (const rectblock* t = p->textHead; t && t->y0 <= u->y1; t = t->next)
      if (t->x1 >= bx0 && t->x0 <= bx1 && RowShare(u, t) > 5000 && (t->x1 <= u->x0 || t->x0 >= u->x1)) return 0;
  }
  if (mode != 0) {
    int by0 = u->y0 - 3 * dv / 2, by1 = u->y1 + 3 * dv / 2;
    for (const rectblock* o = p->nonTextHead; o; o = o->next)
      if (o != u && o->kind == kKindUnclassified && o->y1 >= by0 && o->y0 <= by1 && o->x1 >= u->x0 &&
          o->x0 <= u->x1 && !Within(o, u) && ColumnShare(u, o) > 5000)
        return 0;
    for (const rectblock* t = p->textHead; t && t->y0 <= by1; t = t->next)
      if (t->y1 >= by0 && ColumnShare(u, t) > 5000 && (t->y1 <= u->y0 || t->y0 >= u->y1)) return 0;
  }
  return 1;
}

int thin_enough(rectblock* u) {
  if (!u->rows) return 0;
  int n = 0;
  for (int i = 0; i < u->height; ++i) {
    const uint16_t* row = u->rows[i];
    if (row[0] && row[3 + 2 * (row[0] - 1)] - row[2] < HSPOINTI) ++n;
  }
  if (n > MAXFONT_HRI) return kKindHLine;
  max_vertical(u);
  const uint16_t* t = u->columnRuns;
  for (int x = 0; x < u->width; ++x) {
    int top = t[2 * (x + 1)], bottom = t[2 * (x + 1) + 1];
    if (top != 0xFFFF && bottom - top < VSPOINTI) ++n;
  }
  return n > MAXFONT_VRI ? kKindVLine : kKindUnclassified;
}

// Judges text on two sides: 1 keeps the component out of text, 0 makes the rules here ask RuleG2.
// The first block serves sides that are not opposite, the second an opposite pair.
int side_two(rectblock* u, rectblock* p, uint8_t** image, int, int gy, int gx, const side_list* left,
             const side_list* right, const side_list* top, const side_list* bottom) {
  const side_list &L = *left, &R = *right, &T = *top, &B = *bottom;
  int w = u->width, h = u->height;
  auto free = [&](int mode) { return no_unknown_around(p, u, gy, gx, mode); };
  if (!(L.count && R.count) && !(T.count && B.count)) {
    int mh = std::max(Largest(L, true), Largest(R, true));
    int mw = std::max(Largest(T, false), Largest(B, false));
    int rx = 0x7FFF, lx = -0x7FFF, by = 0x7FFF;
    for (int i = 0; i < R.count; ++i) rx = std::min<int>(rx, R.members[i]->x0);
    for (int i = 0; i < L.count; ++i) lx = std::max<int>(lx, L.members[i]->x1);
    for (int i = 0; i < B.count; ++i) by = std::min<int>(by, B.members[i]->y0);
    bool touching = L.touching || R.touching || T.touching || B.touching;
    // A component no more than twice the size of its neighbours, untouched and with free space
    // around, may be a character. Since an empty axis gives a largest size of 0, neighbours on
    // both axes are needed.
    if (h <= 2 * mh && w <= 2 * mw && !touching && free(2)) return 0;
    bool belowClear = !B.touching || by > u->y1 - VSPOINTI;
    if ((R.count > 3 || (R.count && 4 * mh <= h)) && B.count && (!R.touching || rx > u->x1 - HSPOINTI) && belowClear)
      return 1;
    if ((L.count > 3 || (L.count && 4 * mh <= h)) && B.count && (!L.touching || lx < u->x0 + HSPOINTI) && belowClear)
      return 1;
    if (std::max({L.count, R.count, T.count, B.count}) > 2 && RingWhite(image, u) && frame_test(u, 0, image) &&
        size_square(u)) {
      Name(u, kKindHalftone);
      return 1;
    }
    if (L.count < 2 && R.count < 2 && !L.touching && !R.touching && !free(0)) return 1;
    if (T.count < 2 && B.count < 2 && !T.touching && !B.touching && !free(1)) return 1;
    int dy = MAXFONT_VRI / 32, dx = MAXFONT_HRI / 32;
    if (T.count && Ink(image, u->x0, u->y0 - dy, u->x1, u->y0 - 1)) return 0;
    if (B.count && Ink(image, u->x0, u->y1 + 1, u->x1, u->y1 + dy)) return 0;
    if (L.count && Ink(image, u->x0 - dx, u->y0, u->x0 - 1, u->y1)) return 0;
    if (R.count && Ink(image, u->x1 + 1, u->y0, u->x1 + dx, u->y1)) return 0;
    return 1;
  }
  bool down = T.count && B.count && !(L.count && R.count);
  const side_list &a = down ? T : L, &b = down ? B : R;
  // A single neighbour on either side gives 1. Counts of 2 and 3 give 0, while 3 and 3 or 2 and 4
  // go on to the checks below.
  if (a.count == 1 || b.count == 1) return 1;
  if (!((a.count >= 3 && b.count >= 3) || a.count >= 4 || b.count >= 4)) return 0;
  if (!free(down ? 0 : 1)) return 1;
  if (a.count == 3 && b.count == 3) {
    int m = std::max(Largest(a, down), Largest(b, down));
    if (2 * m > (down ? h : w)) return 1;
  }
  Measure(u, image);
  Name(u, u->blackPercent < 50 ? kKindPicture : kKindHalftone);
  return 1;
}

int no_text_around(rectblock* u, rectblock* p, uint8_t** image) {
  int nt = if_nontext(u);
  int w = u->width, h = u->height;
  Around a = {};
  a.u = u;
  a.p = p;
  a.image = image;
  int th = p->measure1 ? p->measure1 : text_length, tw = p->measure2 ? p->measure2 : text_width;
  if (!th || !tw) {
    a.gx = HSFONT;
    a.gy = VSFONT;
  } else if (size_diff_long(th, tw) < 14) {
    a.gx = a.gy = std::min<int>(VSFONT15, std::max(th, tw) / 5);
  } else if (th < tw) {
    a.gx = std::max<int>(th / 10, HSFONT);
    a.gy = (2 * VSFONT10 + 10) / 30;
  } else {
    a.gy = tw / 10;
    a.gx = (2 * HSFONT10 + 10) / 30;
  }
  int gx = a.gx, gy = a.gy;
  for (rectblock* t = p->textHead; t && t->y0 <= u->y1 + gy; t = t->next) {
    if (t == u || t->x1 < u->x0 - gx || t->x0 > u->x1 + gx || t->y1 < u->y0 - gy) continue;
    int16_t other;
    int oy = max_overlap(u->y0, u->y1, t->y0, t->y1, &other);
    int ox = max_overlap(u->x0, u->x1, t->x0, t->x1, &other);
    if ((oy == 10000 && ox == 10000) || (!oy && !ox)) continue;
    side_list* s = a.side;
    // The axis with the larger overlap picks the side, and a tie goes to left or right. Text
    // overlapping on neither axis was skipped above.
    if (ox && (!oy || oy < ox)) {
      if (t->y0 > u->y0 && RoomFor(s[kBottom], t, true)) Join(s[kBottom], t, t->y0 <= u->y1);
      else if (t->y1 < u->y1 && RoomFor(s[kTop], t, true)) Join(s[kTop], t, t->y1 >= u->y0);
    } else if (t->x0 > u->x0 && RoomFor(s[kRight], t, false)) {
      Join(s[kRight], t, t->x0 <= u->x1);
    } else if (t->x1 < u->x1 && RoomFor(s[kLeft], t, false)) {
      Join(s[kLeft], t, t->x1 >= u->x0);
    }
  }
  int n = 0, only = -1;
  for (int i = 0; i < 4; ++i)
    if (a.side[i].count) {
      ++n;
      only = i;
    }
  if (n == 0) {
    if (!nt) return a.RuleG();
    int mode = w > h ? 0 : h > w ? 1 : 2;
    if (a.Free(mode) && h >= VSFONT2 && w >= HSFONT2) ByDensity(u, image, 50);
    return 1;
  }
  if (n == 1) {
    const side_list& s = a.side[only];
    bool across = only == kLeft || only == kRight;
    if (nt) {
      // A wide bar is judged by text above it or to its right; text only below leaves it be.
      bool tall = h > w, wide = w > h;
      if ((tall && across) || (wide && (only == kTop || only == kRight)))
        if (a.Free(tall ? 1 : 0)) ByDensity(u, image, 50);
      return 1;
    }
    // Four or more neighbours on the one side call for a check of the other axis; if that is free
    // and the ring is white, the component is a picture. Two or three on the left alone can still
    // lead to text through RuleG2.
    int z = 0;
    if (across && s.count > 3) z = a.Free(1);
    else if (!across && s.count > 3) z = a.Free(0);
    else if (only == kLeft && s.count >= 2) {
      z = a.Free(2);
      if (z) return a.RuleG2();
    }
    if (s.count == 1 && (across ? RowShare(u, s.members[0]) : ColumnShare(u, s.members[0])) > 6000) return 1;
    if (z && RingWhite(image, u)) {
      Name(u, kKindPicture);
      return 1;
    }
    return a.RuleG();
  }
  if (n == 2) return a.Two(nt, false, false) ? 1 : a.RuleG2();
  return a.Many(n);
}

void check_unknown(rectblock* p, uint8_t** image) {
  // A text size of 40 gives 135 / 20 = 6, and so 18 for big. Sizes below 2 give 0 and are replaced
  // by HSFONT.
  int s = (std::min(text_length, text_width) * 3 + 15) / 20;
  if (!s) s = HSFONT;
  int big = 3 * s;
  for (rectblock* u = p->nonTextHead; u;) {
    // Read ahead, because ToText moves u into another list.
    rectblock* next = u->next;
    if (u->kind != kKindUnclassified) {
      u = next;
      continue;
    }
    int w = u->width, h = u->height;
    bool picture = false;
    // Code 3 makes a picture, 2 text, and 1 a picture if the longer side exceeds big; 0 does the
    // same only under a table. Overlap with a settled picture, tested next, overrides 2.
    int r = block_contained(u, p, -32767, image);
    if (r == 3) picture = true;
    if (!picture && (w > HSFONT2 || h > VSFONT2))
      for (const rectblock* o = p->nonTextHead; o && !picture; o = o->next) {
        if (o == u || (o->kind != kKindPicture && o->kind != kKindHalftone)) continue;
        if (o->x1 < u->x0 || o->x0 > u->x1 || o->y1 < u->y0 || o->y0 > u->y1) continue;
        const rectblock* ink = o->rows && !(o->flags & kCompHeadBlock) ? o : o->nonTextHead;
        picture = ink && ink->rows && cc_overlap_inside(ink, u->x0, u->y0, u->x1, u->y1);
      }
    if (!picture && r == 2) {
      ToText(u, p);
      u = next;
      continue;
    }
    if (!picture && (((p->kind & kKindTable) && r == 0) || r == 1) && std::max(w, h) > big) picture = true;
    if (picture) {
      Measure(u, image);
      if (u->blackPercent > 80 && u->fillPercent > 9) {
        Name(u, kKindHalftone);
      } else {
        Name(u, kKindPicture);
        if (u->fillPercent <= 9) if_JSOLID(u);
      }
      u = next;
      continue;
    }
    if ((h < 2 * MAXFONT_VRI && w >= 2 * MAXFONT_HRI) || h >= 2 * MAXFONT_VRI) {
      if (if_nontext(u)) {
        Measure(u, image);
        if (u->blackPercent > 80) {
          Name(u, kKindHalftone);
          u = next;
          continue;
        }
      }
    }
    if ((h > MAXFONT_VRI / 3 || w > MAXFONT_HRI / 3) && std::max(w, h) > 2 * std::min(w, h)) {
      Measure(u, image);
      if (u->fillPercent <= 9) {
        if_JSOLID(u);
        if (u->flags & kLineDrawing) {
          Name(u, kKindPicture);
          u = next;
          continue;
        }
      }
    }
    if (h <= 2 * MAXFONT_VRI && !(w > 2 * MAXFONT_HRI && h > MAXFONT_VRI / 2)) {
      // On a nonzero answer the kind stays as no_text_around left it, which may still be
      // unclassified.
      if (!no_text_around(u, p, image)) {
        if ((spm_flag & 0x200000) && thin_enough(u) != kKindUnclassified) Name(u, kKindPicture);
        else ToText(u, p);
      }
      u = next;
      continue;
    }
    // A larger component with text or an unknown past its ends stays unknown; the rest are settled
    // by density.
    if (h > w && !no_unknown_around(p, u, VSFONT064, HSFONT064, 1)) {
      u = next;
      continue;
    }
    if (w > h && !no_unknown_around(p, u, VSFONT064, HSFONT064, 0)) {
      u = next;
      continue;
    }
    ByDensity(u, image, 80);
    u = next;
  }
}
