/*
 * Gathers what lies in or around each picture of a parent and decides what belongs to it.
 * square_picture_test drives the work: it marks the sections within reach, extends the set along
 * text lines, has the text rated, and from the counts chooses between captions, parts and weak
 * text. The steps share marks in attr, picFlag and textQuality, which hold for one picture at a
 * time, so the place bits and picFlag are cleared before the next one. Sections move between lists
 * on the way, so membership is looked up again before a section is used.
 */
#include "PictureCaptions.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "CrossingTests.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "GroupingNodes.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "bm.h"

namespace {

// The three places share the low bits of attr and exclude one another, since Mark clears the old
// one before setting the new.
constexpr uint8_t kPlaceInside = 1, kPlaceOverlap = 2, kPlaceNear = 4, kPlaceBits = 7;
constexpr uint8_t kCollected = 0x40;
constexpr uint8_t kNoCloseText = 0x20;
constexpr uint8_t kDirNoCloseText = 0x10;
constexpr uint8_t kOverlapsBigText = 0x01;

bool IsTitle(const sectionblock* s) { return s->kind & 0x80; }
uint8_t Place(const sectionblock* s) { return s->attr & kPlaceBits; }
// True for a section inside or overlapping the picture, but not for one marked kPlaceNear.
bool Near(const sectionblock* s) { return Place(s) & (kPlaceInside | kPlaceOverlap); }
bool Overlap(const sectionblock* a, const sectionblock* b) { return if_bs_rect_overlap(rect_of(a), rect_of(b)); }

// P's rectangle grown by 3/2 of the small-point size.
void Reach(const sectionblock* p, int16_t* r) {
  r[0] = int16_t(p->x0 - 3 * HSPOINTI / 2);
  r[1] = int16_t(p->x1 + 3 * HSPOINTI / 2);
  r[2] = int16_t(p->y0 - 3 * VSPOINTI / 2);
  r[3] = int16_t(p->y1 + 3 * VSPOINTI / 2);
}

uint8_t PlaceOf(const sectionblock* s, const sectionblock* p) {
  // Asked first, because a section within the picture overlaps it as well.
  if (if_bs_rect_within(rect_of(s), rect_of(p))) return kPlaceInside;
  if (Overlap(s, p)) return kPlaceOverlap;
  return kPlaceNear;
}

void Mark(sectionblock* s, uint8_t place) {
  s->attr = uint8_t((s->attr & ~kPlaceBits) | place);
  s->picFlag = 1;
  s->textQuality |= kCollected;
}

bool InParent(const sectionblock* parent, const sectionblock* p) {
  for (const sectionblock* n = parent->nonTextHead; n; n = n->next)
    if (n == p) return true;
  return false;
}

void IntoGroupNonText(sectionblock* g, sectionblock* s) {
  add_section(nontext_list(g), s);
  s->parent = g;
  s->kind = g->kind;
  s->textQuality = 0;
  compare_erect(rect_of(s), rect_of(g));
}

// Step 3: text of the same direction continuing a close text section along its lines.
void GrowBands(sectionblock* parent, std::vector<sectionblock*>& close) {
  // Fixed before the loop, so sections added below join the set but start no bands of their own.
  const size_t collected = close.size();
  for (size_t i = 0; i < collected; ++i) {
    sectionblock* s = close[i];
    if (!(Place(s) & (kPlaceInside | kPlaceOverlap))) continue;
    bool isText = false;
    for (const sectionblock* t = parent->textHead; t && !isText; t = t->next) isText = t == s;
    if (!isText) continue;
    int16_t band[4];
    const int reach = 3 * C_SIZE / 2;
    if (s->dir == kDirVertical) {
      band[0] = s->x0, band[1] = s->x1, band[2] = int16_t(s->y0 - reach), band[3] = int16_t(s->y1 + reach);
    } else {
      band[0] = int16_t(s->x0 - reach), band[1] = int16_t(s->x1 + reach), band[2] = s->y0, band[3] = s->y1;
    }
    for (sectionblock* t = parent->textHead; t; t = t->next) {
      if ((t->textQuality & kCollected) || t->dir != s->dir || !if_bs_rect_overlap(rect_of(t), band)) continue;
      int16_t g[4];
      bool blocked = false;
      // g is laid out as x0, x1, y0, y1 while the function hands back x0, y0, x1, y1, hence the
      // crossed arguments. Where it finds no gap, nothing can block.
      if (get_gaprect_of(t, s, &g[0], &g[2], &g[1], &g[3]))
        for (const sectionblock* n = parent->nonTextHead; n && !blocked; n = n->next)
          blocked = if_bs_rect_overlap(rect_of(n), g) && cc_overlap_allsec(n, g[0], g[2], g[1], g[3]);
      if (blocked) continue;
      Mark(t, kPlaceNear);
      close.push_back(t);
    }
  }
  for (sectionblock* t = parent->textHead; t; t = t->next) t->textQuality &= uint8_t(~kCollected);
}

struct Census {
  int tall = 0, bigs = 0, weak = 0, far = 0;
};

// The counters overlap: a big section of three lines inside the picture that is not poor adds to
// both tall and bigs. Text only near the picture can add to far alone.
Census Count(const std::vector<sectionblock*>& texts) {
  Census c;
  for (const sectionblock* e : texts) {
    const uint8_t q = e->textQuality;
    const bool big = q & kQualityBig, small = q & kQualitySmall, poor = q & kQualityPoor, nb = q & kQualityNearBig;
    if (Near(e)) {
      if (big && (nb || line_of(e) > 2)) ++c.tall;
      if (!poor && (big || (small && nb))) ++c.bigs;
      if ((small && !nb) || (poor && (big || (small && nb)))) ++c.weak;
    } else if (Place(e) == kPlaceNear) {
      if (small || (big && poor)) ++c.far;
    }
  }
  return c;
}

// Step 6: one-line text just above or below the picture, within its width, becomes its
// caption; more such lines close to the first join it.
sectionblock* Captions(sectionblock* parent, sectionblock* p, const std::vector<sectionblock*>& texts) {
  sectionblock* g = nullptr;
  sectionblock* first = nullptr;
  std::vector<bool> taken(texts.size(), false);
  // Sweeps repeat because a line refused as a first caption may still be close enough to join the
  // one found after it.
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t i = 0; i < texts.size(); ++i) {
      sectionblock* e = texts[i];
      if (taken[i] || Place(e) != kPlaceNear || e->dir == kDirVertical) continue;
      if (!(e->y1 < p->y0 || e->y0 > p->y1) || e->x0 < p->x0 || e->x1 > p->x1) continue;
      if (touch_other_text(e, parent) || list_count(e->lineHead) != 1) continue;
      if (!first) {
        const bool poor = e->textQuality & kQualityPoor, big = e->textQuality & kQualityBig;
        if (e->dir != kDirHorizontal || e->width < HSFONT2 || e->height <= VSPOINTI) continue;
        // Poor text that is not big must span three quarters of the picture or eight times HSFONT:
        // at a picture 400 wide, 300 is enough.
        if (poor && !big && 4 * e->width < 3 * p->width && e->width < 8 * HSFONT) continue;
        g = get_dummy_level(parent, p);
        join_group(parent, g, e, true);
        e->attr |= kAttrCaption;
        first = e;
      } else {
        const int dx = range_gap(first->x0, first->x1, e->x0, e->x1);
        const int dy = range_gap(first->y0, first->y1, e->y0, e->y1);
        if (dx > std::min(2 * first->height, int(HSFONT2)) || dy > std::min(2 * first->height / 3, int(VSFONT))) continue;
        // The line enters the group and is then merged into the first one, which keeps the caption
        // a single section.
        join_group(parent, g, e, true);
        combine_section(first, e, g);
        compare_erect(rect_of(first), rect_of(g));
      }
      taken[i] = true;
      moved = true;
    }
  }
  return g;
}

bool IsRegionPicture(const sectionblock* s) {
  const rectblock* c = s->compHead;
  return s->kind == kKindPicture && ((s->nonTextHead && s->nonTextHead->kind == kKindRegion) ||
                                     (c && c->nonTextHead && c->nonTextHead->kind == kKindRegion));
}

// Step 7: near text and marks become parts of the picture's group, made when the first
// part joins.
void Parts(sectionblock* parent, sectionblock* holder, const std::vector<sectionblock*>& close) {
  sectionblock* g = holder;
  // Makes the group only when a part really joins; until then g is the picture itself. A group
  // made by Captions is used as it stands.
  auto node = [&] {
    if (!(g->attr & kAttrGroup)) g = get_dummy_level(parent, g);
    return g;
  };
  for (sectionblock* e : close) {
    // The set was gathered before the caption step, which may have moved sections out of the text
    // list, so the list is asked again.
    bool inTextList = false;
    for (const sectionblock* t = parent->textHead; t && !inTextList; t = t->next) inTextList = t == e;
    if (inTextList) {
      if (!Near(e)) continue;
      // The joined box must not meet text or titles outside the collected set, recognised by a
      // picFlag of 0, or the group would cover what does not belong to it.
      int16_t r[6];
      combine_erect(rect_of(g), rect_of(e), r);
      bool blocked = false;
      for (const sectionblock* t = parent->textHead; t && !blocked; t = t->next)
        blocked = t != e && !t->picFlag && if_bs_rect_overlap(rect_of(t), r);
      for (const sectionblock* t = parent->nonTextHead; t && !blocked; t = t->next)
        blocked = IsTitle(t) && !t->picFlag && if_bs_rect_overlap(rect_of(t), r);
      if (blocked) continue;
      const int16_t cover = e->dir == kDirVertical ? cover_range(e->y0, e->y1, g->y0, g->y1)
                                                    : cover_range(e->x0, e->x1, g->x0, g->x1);
      if (cover < 5000) continue;
      const uint8_t q = e->textQuality;
      node();
      join_group(parent, g, e, !(q & kQualityPoor) && ((e->height > C_SIZE && e->width > C_SIZE) || (q & kQualityBig)));
      continue;
    }
    if (!InParent(parent, e) || Place(e) == kPlaceNear || (e->attr & kAttrTempPicture)) continue;
    if (g->kind == kKindPicture && e->kind == kKindHalftone) continue;
    if (g->kind == kKindHalftone && IsRegionPicture(e)) continue;
    if (IsTitle(e)) {
      if (Place(e) == kPlaceInside) {
        transfer_ntsec_to_sec(e, parent, node());
        compare_erect(rect_of(e), rect_of(g));
      }
      continue;
    }
    const bool longLine = (e->kind == kKindHLine && !(e->compHead && e->compHead->textHead) && e->width > MAXFONT_HRI) ||
                          (e->kind == kKindVLine && e->height > MAXFONT_VRI);
    if (longLine && dist_pic_pic(g, e, C_SIZE) > C_SIZE) continue;
    // A mark that overlaps text the group does not yet touch stays out, since taking it in would
    // stretch the group over that text.
    bool meets = false;
    for (const sectionblock* t = parent->textHead; t && !meets; t = t->next)
      meets = !Overlap(t, g) && Overlap(t, e);
    if (meets) continue;
    node();
    list_unlink(nontext_list(parent), e);
    IntoGroupNonText(g, e);
  }
}

// Step 8: poor small text around a picture is its mark or noise.
void WeakText(sectionblock* parent, sectionblock* g, const std::vector<sectionblock*>& close,
              const std::vector<sectionblock*>& texts) {
  for (sectionblock* e : texts) {
    if (Place(e) == kPlaceNear) continue;
    const uint8_t q = e->textQuality;
    const bool poor = q & kQualityPoor;
    if (!poor || !((q & kQualitySmall) || ((q & kQualityBig) && e->height < MAXFONT_VRI && e->width < MAXFONT_HRI)))
      continue;
    const int d = dist_pic_sec(g, e, C_SIZE15);
    // At most half the image in one direction is enough here, and it waives both distance limits
    // below.
    const bool small = g->height <= IMAGE_HEIGHT / 2 || g->width <= IMAGE_WIDTH / 2;
    if (!small && d > C_SIZE15) continue;
    // Becomes the distance from e to the nearest picture of the set, and keeps this start value
    // when there is none. An attr below 3 admits only pictures inside or overlapping that carry no
    // other attr bit.
    int m = IMAGE_HEIGHT;
    for (const sectionblock* q2 : close) {
      if (q2->kind != kKindPicture && q2->kind != kKindHalftone) continue;
      if (q2->attr >= 3) continue;
      if (range_gap(q2->x0, q2->x1, e->x0, e->x1) > m || range_gap(q2->y0, q2->y1, e->y0, e->y1) > m) continue;
      m = std::min<int>(m, dist_pic_sec(q2, e, m));
    }
    if (!small && d > m) continue;
    bool overlaps = false;
    for (const sectionblock* t : texts) overlaps = overlaps || (t != e && Overlap(t, e));
    // Text nearer to another picture still counts if that picture is at least 3/2 of the point
    // size away.
    if (overlaps || !(d <= m || m >= 3 * HSPOINTI / 2)) continue;
    bool inTextList = false;
    for (const sectionblock* t = parent->textHead; t && !inTextList; t = t->next) inTextList = t == e;
    if (!inTextList) continue;
    // Farther out the text becomes a noise section of its own under the parent; closer in it joins
    // the group.
    if (d > C_SIZE4) {
      list_unlink(text_list(parent), e);
      sec_to_ntsec(e, parent);
      bundle_block_in_sec(e);
      e->kind = kKindNoise;
      e->parent = parent;
    } else {
      join_group(parent, InParent(parent, g) ? get_dummy_level(parent, g) : g, e, false);
    }
  }
}

}  // namespace

void get_close_text(sectionblock* parent, const sectionblock* p, int16_t* count, sectionblock** a) {
  int16_t r[4];
  Reach(p, r);
  for (sectionblock* t = parent->textHead; t; t = t->next) {
    // Text out of reach loses the marks an earlier picture may have left. Text within reach is
    // appended at *count, so the caller sets the count beforehand and provides the room.
    if (!if_bs_rect_overlap(rect_of(t), r)) {
      t->picFlag = 0;
      t->textQuality &= uint8_t(~kCollected);
      continue;
    }
    Mark(t, PlaceOf(t, p));
    a[(*count)++] = t;
  }
}

void get_close_ntext(sectionblock* parent, const sectionblock* p, int16_t* count, sectionblock** a) {
  int16_t r[4];
  Reach(p, r);
  for (sectionblock* n = parent->nonTextHead; n; n = n->next) {
    // Besides p itself, groups and tables, a section that encloses p is passed over, since it
    // cannot be a part of p.
    if (n == p || (n->attr & kAttrGroup) || (n->textQuality & 0x10) || (n->kind & (kKindTable | kKindFrameTable)) ||
        if_bs_rect_within(rect_of(p), rect_of(n)) || !if_bs_rect_overlap(rect_of(n), r) ||
        left_to_groups(n, kSpecGroups | kSpecGroupsByCaller))
      continue;
    Mark(n, PlaceOf(n, p));
    a[(*count)++] = n;
  }
}

int get_gaprect_of(const sectionblock* a, const sectionblock* b, int16_t* x0, int16_t* y0, int16_t* x1, int16_t* y1) {
  // A gap exists only if the two share rows or columns, but not both; otherwise 0 is returned and
  // the outputs stay unwritten. With one section ending at row 20 and the other starting at row
  // 24, the gap is rows 21 to 23 over their common columns. A start at row 21 leaves no row
  // between, so the answer is 0.
  const bool ys = a->y0 <= b->y1 && b->y0 <= a->y1;
  const bool xs = a->x0 <= b->x1 && b->x0 <= a->x1;
  if (!ys) {
    if (!xs) return 0;
    const sectionblock* up = a->y0 < b->y0 ? a : b;
    const sectionblock* down = up == a ? b : a;
    if (down->y0 - up->y1 < 2) return 0;
    *y0 = int16_t(up->y1 + 1), *y1 = int16_t(down->y0 - 1);
    *x0 = std::max(a->x0, b->x0), *x1 = std::min(a->x1, b->x1);
    return 1;
  }
  if (xs) return 0;
  const sectionblock* left = a->x0 < b->x0 ? a : b;
  const sectionblock* right = left == a ? b : a;
  if (right->x0 - left->x1 < 2) return 0;
  *x0 = int16_t(left->x1 + 1), *x1 = int16_t(right->x0 - 1);
  *y0 = std::max(a->y0, b->y0), *y1 = std::min(a->y1, b->y1);
  return 1;
}

void square_picture_test(sectionblock* parent) {
  sort_tntsec_of(text_list(parent));
  for (sectionblock* n = parent->nonTextHead; n; n = n->next)
    for (const sectionblock* t = parent->textHead; t; t = t->next)
      if ((t->height >= MAXFONT_VRI || t->width >= MAXFONT_HRI) && Overlap(n, t)) {
        n->textQuality |= kOverlapsBigText;
        break;
      }
  // Listed beforehand, as grouping changes the non-text list. A picture taken into another's group
  // meanwhile is skipped by the InParent test below.
  std::vector<sectionblock*> pictures;
  for (sectionblock* n = parent->nonTextHead; n; n = n->next)
    if ((n->kind == kKindPicture || n->kind == kKindHalftone) && !left_to_groups(n, kSpecGroupsByCaller))
      pictures.push_back(n);
  // One slot for each section of both lists, as each can be collected once per picture, and one
  // more so that the size is never zero.
  const int room = list_count(parent->textHead) + list_count(parent->nonTextHead) + 1;
  auto** a = static_cast<sectionblock**>(bm_tmpmem_man(size_t(room) * sizeof(sectionblock*)));
  for (sectionblock* p : pictures) {
    if (!InParent(parent, p)) continue;
    int16_t n = 0;
    get_close_ntext(parent, p, &n, a);
    get_close_text(parent, p, &n, a);
    // Moved to a vector because GrowBands appends to the set.
    std::vector<sectionblock*> close(a, a + n);
    GrowBands(parent, close);
    // Only a picture with nothing within reach is marked: text just outside may be its caption.
    if (close.empty()) {
      p->textQuality |= kNoCloseText;
      p->dir |= kDirNoCloseText;
    } else {
      std::stable_sort(close.begin(), close.end(), [](const sectionblock* x, const sectionblock* y) { return x->y0 < y->y0; });
      std::vector<sectionblock*> texts;
      for (sectionblock* s : close) {
        bool inText = false;
        for (const sectionblock* t = parent->textHead; t && !inText; t = t->next) inText = t == s;
        if (!inText) continue;
        // The result is not used here; Count reads textQuality, so the ratings of all the texts
        // and of their neighbours come before it.
        good_textsec(s);
        test_text_size(s);
        texts.push_back(s);
      }
      for (size_t i = 0; i < close.size(); ++i) test_neighbor_around(close.data(), int(i), int(close.size()));
      const Census c = Count(texts);
      // Captions are sought only when no sizeable good text lies in or over the picture. Up to
      // three such sections, none counted as tall, still let the parts join; from four on, or with
      // a tall one, only weak text is dealt with.
      sectionblock* g = c.bigs == 0 ? Captions(parent, p, texts) : nullptr;
      if (c.tall == 0 && c.bigs < 4) {
        Parts(parent, g ? g : p, close);
      } else if (c.weak || c.far) {
        WeakText(parent, g ? g : p, close, texts);
      }
    }
    // The place bits and picFlag belong to this picture alone; left standing, they would make the
    // next one take these sections for its own.
    for (sectionblock* s : close) {
      s->attr &= uint8_t(~kPlaceBits);
      s->picFlag = 0;
    }
  }
  bm_free_tmpmem(a, size_t(room) * sizeof(sectionblock*));
}
