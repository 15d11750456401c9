/*
 * Decides what becomes of text sections whose rectangles overlap each other or a picture. Clusters
 * are gathered from the parent's text list and given to a callback one at a time, which keeps them
 * as text, merges them, hands them to a picture or turns them into one. The later passes move text
 * into the grouping nodes of pictures, join overlapping pictures under one node and sort a node's
 * text members anew. Sections change lists here, so loops that go on after a move save the next
 * pointer or walk a copy.
 */
#include "OverlapClusters.h"

#include <algorithm>
#include <vector>

#include "BlockSelection.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "GroupingNodes.h"
#include "RecordLists.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TextLines.h"
#include "bm.h"

namespace {

constexpr uint16_t kKindLoneMark = 16387;
constexpr uint8_t kPictureWithoutText = 0x10;

bool Overlap(const int16_t* a, const int16_t* b) { return if_bs_rect_overlap(a, b); }
bool IsTitle(const sectionblock* s) { return s->kind & 0x80; }
bool IsPictureLike(const sectionblock* s) {
  return s->kind == kKindPicture || s->kind == kKindHalftone || s->kind == kKindNoise;
}

// Calls f(cluster, union) on each cluster of overlapping text sections of the parent.
template <typename F>
void ForEachCluster(sectionblock* parent, F f) {
  // Copied out because the callback may relink the text list while the search goes on. Sorting by
  // top edge lets both scans stop at the first section that starts below their rectangle.
  std::vector<sectionblock*> a;
  for (sectionblock* t = parent->textHead; t; t = t->next) a.push_back(t);
  std::stable_sort(a.begin(), a.end(), [](const sectionblock* x, const sectionblock* y) { return x->y0 < y->y0; });
  // Erasing a cluster shifts the indexes, so both loops end and the search starts again. Each
  // round takes out at least two sections, which bounds it.
  for (bool found = true; found;) {
    found = false;
    for (size_t i = 0; i < a.size() && !found; ++i)
      for (size_t j = i + 1; j < a.size() && !found; ++j) {
        if (a[j]->y0 > a[i]->y1) break;
        if (!Overlap(rect_of(a[i]), rect_of(a[j]))) continue;
        std::vector<size_t> taken{i, j};
        int16_t u[6];
        combine_erect(rect_of(a[i]), rect_of(a[j]), u);
        // A grown union can meet sections already passed over, so passes repeat until one takes
        // nothing. A section that meets neither of the first two but lies in a corner of their
        // union is taken too.
        for (bool grew = true; grew;) {
          grew = false;
          for (size_t k = 0; k < a.size(); ++k) {
            if (std::find(taken.begin(), taken.end(), k) != taken.end()) continue;
            if (a[k]->y0 > u[3]) break;
            if (!Overlap(rect_of(a[k]), u)) continue;
            taken.push_back(k);
            compare_rect_erect(rect_of(a[k]), u);
            grew = true;
          }
        }
        // Ascending order puts the topmost member first for the callback, and erasing from the
        // highest index down keeps the lower indexes valid.
        std::sort(taken.begin(), taken.end());
        std::vector<sectionblock*> cluster;
        for (size_t k : taken) cluster.push_back(a[k]);
        for (size_t k = taken.size(); k-- > 0;) a.erase(a.begin() + long(taken[k]));
        f(cluster, u);
        found = true;
      }
  }
}

struct PieceCensus {
  int n = 0, small = 0;
  int64_t sh = 0, sw = 0, qh = 0, qw = 0;
};

PieceCensus CountPieces(const std::vector<sectionblock*>& cluster) {
  PieceCensus c;
  for (const sectionblock* m : cluster)
    for_each_section_piece(m, [&](rectblock* k, bool) {
      ++c.n;
      if (k->height < VSPOINTI && k->width < HSPOINTI) ++c.small;
      c.sh += k->height;
      c.sw += k->width;
      c.qh += int64_t(k->height) * k->height;
      c.qw += int64_t(k->width) * k->width;
    });
  return c;
}

// The cluster becomes one noise picture on its first member.
void ToPicture(sectionblock* parent, std::vector<sectionblock*>& cluster) {
  sectionblock* first = cluster[0];
  // Components outside lines, kept aside while the lines become the chain.
  std::vector<rectblock*> loose;
  for (sectionblock* m : cluster)
    for (rectblock* k = m->compHead; k; k = k->next) loose.push_back(k);
  first->compHead = first->compTail = nullptr;
  for (size_t i = 1; i < cluster.size(); ++i) {
    sectionblock* m = cluster[i];
    // Splices m's line chain behind first's, or makes it first's chain when that has none. The
    // owner must follow, as the lines now hang on first.
    if (m->lineHead) {
      m->lineHead->prev = first->lineTail;
      if (first->lineTail) first->lineTail->next = m->lineHead;
      else first->lineHead = m->lineHead;
      first->lineTail = m->lineTail;
      for (sectionline* l = m->lineHead; l; l = l->next) l->owner = first;
    }
    m->lineHead = m->lineTail = nullptr;
    m->compHead = m->compTail = nullptr;
    compare_erect(rect_of(m), rect_of(first));
    list_unlink(text_list(parent), m);
  }
  // The former text section leaves the text list before it is turned into a non-text one. The
  // loose components are appended only afterwards, behind the chain made from the lines.
  list_unlink(text_list(parent), first);
  sec_to_ntsec(first, parent);
  for (rectblock* k : loose) {
    k->prev = first->compTail;
    k->next = nullptr;
    if (first->compTail) first->compTail->next = k;
    else first->compHead = k;
    first->compTail = k;
  }
  first->compCount = int16_t(count_block(first->compHead));
  bundle_block_in_sec(first);
  first->kind = kKindNoise;
  first->parent = parent;
  reconfigure_section_of_block(first);
}

void Merge(sectionblock* parent, std::vector<sectionblock*>& cluster) {
  for (size_t i = 1; i < cluster.size(); ++i) put_secline_into_secline(cluster[i], cluster[0], parent);
}

// Looks only at the first non-text child of a first component. A group is asked through its
// non-text members, whatever their kind; a plain section must itself be of the picture kind.
bool HoldsRegionContent(const sectionblock* s) {
  auto one = [](const sectionblock* m) {
    const rectblock* c = m->compHead;
    return c && c->nonTextHead && c->nonTextHead->kind == kKindRegion;
  };
  if (!(s->attr & kAttrGroup)) return s->kind == kKindPicture && one(s);
  for (const sectionblock* m = s->nonTextHead; m; m = m->next)
    if (one(m)) return true;
  return false;
}

}  // namespace

// A cluster becomes a picture only if neither its column and row profiles nor the size and quality
// of a member speak for text. Each return leaves the cluster in the text list.
void handle_overlap_textblock(sectionblock* p) {
  ForEachCluster(p, [&](std::vector<sectionblock*>& cluster, const int16_t* u) {
    const PieceCensus c = CountPieces(cluster);
    const int w = u[1] - u[0] + 1, h = u[3] - u[2] + 1;
    std::vector<uint8_t> cols(size_t(w), 0), rows(size_t(h), 0);
    for (const sectionblock* m : cluster)
      for (const sectionline* l = m->lineHead; l; l = l->next)
        for (const rectblock* k = l->first; k; k = k == l->last ? nullptr : k->next) {
          for (int x = std::max(k->x0, u[0]); x <= std::min(k->x1, u[1]); ++x) cols[size_t(x - u[0])] = 1;
          for (int y = std::max(k->y0, u[2]); y <= std::min(k->y1, u[3]); ++y) rows[size_t(y - u[2])] = 1;
        }
    const int shortRun = (C_SIZE15 + C_SIZE2) / 2;
    auto shortRuns = [&](const std::vector<uint8_t>& v) {
      int runs = 0, len = 0;
      // The extra step at i == size closes a run that reaches the edge. The profile 1 1 0 1 gives
      // runs of 2 and 1, the second one counted at i = 4.
      for (size_t i = 0; i <= v.size(); ++i) {
        if (i < v.size() && v[i]) {
          ++len;
          continue;
        }
        if (len > 0 && len <= shortRun) ++runs;
        len = 0;
      }
      return runs;
    };
    if (shortRuns(cols) >= 2 || shortRuns(rows) >= 2) return;
    for (sectionblock* m : cluster) {
      // One member over both font limits keeps the whole cluster as text. A member over one limit
      // does so only if it runs in that direction and passes good_textsec.
      const bool wide = m->width > MAXFONT_HRI, high = m->height > MAXFONT_VRI;
      if ((wide && high) || (wide && m->dir == kDirHorizontal && good_textsec(m)) ||
          (!wide && high && m->dir == kDirVertical && good_textsec(m)))
        return;
    }
    // Eleven pieces need at least six small ones, as 11 / 2 is 5. Failing that, an overlapping
    // picture, halftone or noise section that passes area_interfere is enough.
    bool picture = c.n > 10 && c.small > c.n / 2;
    for (const sectionblock* n = p->nonTextHead; n && !picture; n = n->next)
      picture = IsPictureLike(n) && Overlap(rect_of(n), u) && area_interfere(u, n);
    if (picture) ToPicture(p, cluster);
  });
}

void transfer_overlap_text_to_pic(sectionblock* p) {
  ForEachCluster(p, [&](std::vector<sectionblock*>& cluster, const int16_t*) {
    overlap_text_to_pic(p, cluster.data(), int(cluster.size()));
  });
}

// The first outcome that fits is taken: a large cluster with few small pieces is rebuilt as one
// text section, a larger picture around it takes its members, certain marks or lines lead to a
// merge, and many specks or uneven pieces make a picture. A cluster that fits none is left alone.
// At least one member is required.
void overlap_text_to_pic(sectionblock* p, sectionblock** members, int count) {
  std::vector<sectionblock*> cluster(members, members + count);
  int16_t u[6];
  std::copy(rect_of(cluster[0]), rect_of(cluster[0]) + 6, u);
  for (const sectionblock* m : cluster) compare_rect_erect(rect_of(m), u);
  const PieceCensus c = CountPieces(cluster);
  const bool large = u[4] >= 2 * MAXFONT_HRI && u[5] >= 2 * MAXFONT_VRI;
  if (large && 2 * c.small < c.n) {
    sectionblock* first = cluster[0];
    first->compHead = first->compTail = nullptr;
    first->compCount = 0;
    for (sectionblock* m : cluster) {
      block_of_line_to_sec(m, first);
      if (m == first) continue;
      for (rectblock* k = m->compHead; k;) {
        rectblock* next = k->next;
        block_into_section(k, first);
        k = next;
      }
      compare_erect(rect_of(m), rect_of(first));
      list_unlink(text_list(p), m);
    }
    // The old lines belong to the separate sections, while their pieces now hang on first's
    // component list. New lines are built from that, with the direction open again.
    first->lineHead = first->lineTail = nullptr;
    first->lines = 0;
    first->textQuality = 0;
    reconfigure_section_of_block(first);
    rebuild_section_lines(first, kDirOpen);
    return;
  }
  // Only noted during the scan, since a later non-text section may still take the cluster or force
  // the merge at once.
  bool smallInside = false, lineInside = false;
  for (sectionblock* n = p->nonTextHead; n; n = n->next) {
    if (IsPictureLike(n) && Overlap(rect_of(n), u)) {
      // The picture must exceed the union in both directions. Members under both limits and thin
      // ones join its group, while larger ones stay text, except under a region parent, where each
      // member joins.
      if (n->width > u[4] && n->height > u[5] && area_interfere(u, n)) {
        const int lh = std::max(int(MAXFONT_HRI), 5 * int(C_SIZE15)), lv = std::max(int(MAXFONT_VRI), 5 * int(C_SIZE15));
        sectionblock* g = get_dummy_level(p, n);
        for (sectionblock* m : cluster)
          if ((m->height < lv && m->width < lh) || m->height < MAXFONT_VRI / 2 || m->width < MAXFONT_HRI / 2 ||
              p->kind == kKindRegion)
            join_group(p, g, m, false);
        return;
      }
      if (n->width < C_SIZE4 && n->height < C_SIZE4 && !(n->compHead && n->compHead->textHead)) smallInside = true;
    } else if ((n->kind & (kKindHLine | kKindVLine)) && n->compHead && n->compHead->textHead) {
      const int16_t grown[4] = {int16_t(u[0] - 2), int16_t(u[1] + 2), int16_t(u[2] - 2), int16_t(u[3] + 2)};
      if (if_bs_rect_within(rect_of(n), grown)) lineInside = true;
    }
    if ((n->kind & 0x4000) && Overlap(rect_of(n), u) && n->width < u[4] && n->height < u[5]) {
      Merge(p, cluster);
      return;
    }
  }
  if (lineInside) {
    Merge(p, cluster);
    return;
  }
  if (!large) {
    if (c.small >= 3 && c.small > c.n / 2) {
      ToPicture(p, cluster);
      return;
    }
    if (c.n >= 11) {
      const int64_t n = c.n;
      const int64_t vh = 10 * c.qh / n - 10 * c.sh * c.sh / (n * n);
      const int64_t vw = 10 * c.qw / n - 10 * c.sw * c.sw / (n * n);
      // Gives ten times half the squared mean, the scale of vh and vw. With a mean of 20, m is 100
      // and the limit 2000, which stands for a variance of 200. The smaller of the two spreads
      // must reach its limit, so pieces that vary in one direction only make no picture.
      auto limit = [&](int64_t sum) {
        const int64_t m = 10 * sum / (2 * n);
        return 2 * ((m * m) / 10);
      };
      // Equal spreads make no picture.
      if ((vh < vw && vh >= limit(c.sh)) || (vh > vw && vw >= limit(c.sw))) {
        ToPicture(p, cluster);
        return;
      }
    }
  }
  if (smallInside) Merge(p, cluster);
}

int16_t split_secline_by_pic(sectionblock* x, sectionblock* t, sectionblock* p) {
  if (t->dir == kDirHorizontal && t->lineHead && t->lineHead != t->lineTail) {
    // Saved before lines are taken out, since reconfiguring t changes its box and the touch test
    // below needs the old one, less a row at each end.
    const int16_t old[4] = {t->x0, t->x1, int16_t(t->y0 + 1), int16_t(t->y1 - 1)};
    sectionblock* n = nullptr;
    auto take = [&](sectionline* l) {
      if (!n) n = bm_sectionblock(1);
      remove_line_from_sec(l, t);
      l->owner = n;
      add_hline_to_section(n, l);
    };
    const sectionline* second = t->lineHead->next;
    const sectionline* secondLast = t->lineTail->prev;
    // With lines at rows 10 to 20, 30 to 40 and 50 to 60 and a picture starting at row 45, the
    // first two lines move to the new section and t keeps the last. The other branch mirrors this
    // for a picture that ends above the second line.
    if (x->y0 > secondLast->y1) {
      for (sectionline* l = t->lineHead; l && l != t->lineTail;) {
        sectionline* next = l->next;
        if (l->y1 < x->y0) take(l);
        l = next;
      }
    } else if (x->y1 < second->y0) {
      for (sectionline* l = t->lineHead->next; l;) {
        sectionline* next = l->next;
        if (l->y0 > x->y1) take(l);
        l = next;
      }
    }
    if (n && t->lineHead) {
      t->textQuality = 0;
      reconfigure_sec_of_line(t);
      n->kind = kKindText;
      n->dir = kDirHorizontal;
      n->parent = p;
      reconfigure_sec_of_line(n);
      list_insert_after(text_list(p), t, n);
      const bool touches = if_touch_picimage(x, old);
      // What is left of t is still too large, or too far away, to belong to the picture. The two
      // parts are then joined again, unless the picture touches the old box.
      if ((t->height > MAXFONT_VRI15 && t->width > MAXFONT_HRI15) || dist_pic_sec(x, t, 1) > 1) {
        if (!touches) combine_section(t, n, p);
        return 1;
      }
      return 0;
    }
  }
  if (t->height > MAXFONT_VRI15 && t->width > MAXFONT_HRI15) return 1;
  if (t->dir == kDirHorizontal) {
    // Text longer than the picture along its own direction stays text, and so does text covered
    // too little: a cover of 6000 is enough for one line but not for two.
    if (t->width > x->width) return 1;
    if (t->kind == kKindText) t->lines = line_of(t);
    const int16_t c = cover_range(t->x0, t->x1, x->x0, x->x1);
    if (t->lines < 2 ? c <= 4999 : c <= 7999) return 1;
  } else if (t->dir == kDirVertical) {
    if (t->height > x->height) return 1;
    if (t->kind == kKindText) t->lines = line_of(t);
    const int16_t c = cover_range(t->y0, t->y1, x->y0, x->y1);
    if (t->lines < 2 ? c <= 4999 : c <= 7999) return 1;
  }
  return dist_pic_sec(x, t, 1) < 2 ? 0 : 1;
}

void text_into_pictures(sectionblock* s) {
  // A picture that took in text may now reach sections already passed, so sweeps go on until one
  // moves nothing.
  for (bool moved = true; moved;) {
    moved = false;
    for (sectionblock* t = s->textHead; t;) {
      sectionblock* x = t->next;
      const int16_t e[4] = {int16_t(t->x0 - HSPOINTI), int16_t(t->x1 + HSPOINTI), int16_t(t->y0 - VSPOINTI),
                            int16_t(t->y1 + VSPOINTI)};
      for (sectionblock* pic = s->nonTextHead; pic; pic = pic->next) {
        if (!(pic->kind & (kKindPicture | kKindHalftone)) || !Overlap(rect_of(pic), e)) continue;
        int move = -1;  // -1 undecided, 0 next picture, 1 move
        // A title joins a picture smaller both ways at distance 0, or one of greater area close by
        // if it touches no other section. Failing both it is not refused, but goes on to the
        // general tests.
        if (IsTitle(t)) {
          if (pic->height < t->height && pic->width < t->width) {
            if (dist_pic_sec(pic, t, 0) == 0) move = 1;
          } else if (int32_t(pic->width) * pic->height > int32_t(t->width) * t->height) {
            if (!touch_other_sec(pic, t, s) && dist_pic_sec(pic, t, HSPOINTI) <= HSPOINTI) move = 1;
          }
        }
        if (move < 0 && pic->height < IMAGE_HEIGHT / 2 && pic->width < IMAGE_WIDTH / 2 &&
            (pic->height > t->height || pic->width > t->width)) {
          if (!good_textsec(t)) {
            move = 1;
          } else {
            const int16_t r = split_secline_by_pic(pic, t, s);
            // A cut puts a new section right behind t, and the successor read earlier would skip
            // it in this sweep.
            x = t->next;
            move = r ? 0 : 1;
          }
        }
        if (move < 0) {
          // Beyond the point size a picture is passed over, except by small text nearer than
          // C_SIZE2, which goes on to the last test.
          const int d = dist_pic_sec(pic, t, HSPOINTI);
          if (d > HSPOINTI) {
            const bool smallT = (t->height <= C_SIZE4 && t->width < MAXFONT_HRI15) ||
                                (t->width <= C_SIZE4 && t->height < MAXFONT_VRI15) ||
                                (t->width <= MAXFONT_HRI / 2 && t->height <= MAXFONT_VRI / 2);
            if (d >= C_SIZE2 || !smallT) move = 0;
          }
        }
        if (move < 0) move = (t->height < VSPOINTI || HSPOINTI > t->width || !good_textsec(t)) ? 1 : 0;
        if (move == 0) continue;
        sectionblock* g = get_dummy_level(s, pic);
        // The last argument is set only for plain text of two or more lines that is not marked
        // poor.
        join_group(s, g, t, t->kind == kKindText && line_of(t) > 1 && !(t->textQuality & kQualityPoor));
        moved = true;
        break;
      }
      t = x;
    }
  }
}

// The order matters: overlapping pictures are joined first, then leftover noise specks are
// dropped, and only then do lines holding text look for a picture, so that they attach to the
// joined nodes.
void final_piccombine(sectionblock* p) {
  std::vector<sectionblock*> a;
  for (sectionblock* n = p->nonTextHead; n; n = n->next) {
    if (n->kind == kKindPicture && (n->textQuality & kPictureWithoutText)) n->kind = kKindLoneMark;
    if ((n->kind == kKindPicture || n->kind == kKindNoise || (n->kind & kKindHalftone)) &&
        !left_to_groups(n, kSpecGroups | kSpecGroupsByCaller))
      a.push_back(n);
  }
  auto temp = [](const sectionblock* s) { return s->kind == kKindPicture && (s->attr & kAttrTempPicture); };
  for (size_t i = 0; i < a.size(); ++i) {
    // After a swap a[i] is the one absorbed and set to null, so it is tested at each step. The
    // node then sits at a[j] and gets its own turn as i later.
    for (size_t j = i + 1; j < a.size() && a[i]; ++j) {
      sectionblock* A = a[i];
      sectionblock* B = a[j];
      if (!B || !Overlap(rect_of(A), rect_of(B)) || (temp(A) && temp(B))) continue;
      int16_t u[6];
      combine_erect(rect_of(A), rect_of(B), u);
      // Overlapping rectangles are enough while no text meets their union. Otherwise the pictures
      // must also lie closer than the point size, as the joined box would cover that text.
      bool text = false;
      for (const sectionblock* t = p->textHead; t && !text; t = t->next) text = Overlap(rect_of(t), u);
      if (text && dist_pic_pic(A, B, HSPOINTI - 1) >= HSPOINTI) continue;
      // Region content decides first and forces the picture kind. After that halftone outranks the
      // other kinds and picture outranks noise: with A noise and B a picture, B is kept and gives
      // the kind.
      size_t keep = i, join = j;
      uint16_t kind = A->kind;
      if (HoldsRegionContent(A)) {
        kind = kKindPicture;
      } else if (HoldsRegionContent(B)) {
        std::swap(keep, join);
        kind = kKindPicture;
      } else if ((B->kind == kKindHalftone && A->kind != kKindHalftone) ||
                 (B->kind == kKindPicture && A->kind == kKindNoise)) {
        std::swap(keep, join);
        kind = B->kind;
      }
      sectionblock* k = get_dummy_level(p, a[keep]);
      k->kind = kind;
      a[keep] = k;
      sectionblock* jn = a[join];
      list_unlink(nontext_list(p), jn);
      // An absorbed group hands over its members one by one instead of being nested in the other
      // node; its own record just leaves the list.
      if (jn->attr & kAttrGroup) {
        for (sectionblock* m = jn->nonTextHead; m;) {
          sectionblock* next = m->next;
          m->kind = kind;
          add_section(nontext_list(k), m);
          m->parent = k;
          m = next;
        }
        for (sectionblock* m = jn->textHead; m;) {
          sectionblock* next = m->next;
          add_section(text_list(k), m);
          m->parent = k;
          m = next;
        }
      } else {
        jn->kind = kind;
        add_section(nontext_list(k), jn);
        jn->parent = k;
      }
      for (sectionblock* m = k->nonTextHead; m; m = m->next) m->kind = kind;
      compare_erect(rect_of(jn), rect_of(k));
      a[join] = nullptr;
    }
  }
  for (sectionblock* n = p->nonTextHead; n;) {
    sectionblock* next = n->next;
    if (n->kind == kKindNoise && n->width <= C_SIZE && n->height <= C_SIZE) list_unlink(nontext_list(p), n);
    n = next;
  }
  for (sectionblock* l = p->nonTextHead; l;) {
    sectionblock* next = l->next;
    rectblock* c = l->compHead;
    if ((l->kind & (kKindHLine | kKindVLine)) && c && c->textHead && !c->nonTextHead)
      for (sectionblock* q = p->nonTextHead; q; q = q->next) {
        if (q == l || !IsPictureLike(q) || temp(q) || !Overlap(rect_of(q), rect_of(l)) ||
            dist_blk_picsec(q, c, HSPOINTI) > HSPOINTI)
          continue;
        sectionblock* g = get_dummy_level(p, q);
        list_unlink(nontext_list(p), l);
        add_section(nontext_list(g), l);
        l->parent = g;
        l->kind = g->kind;
        compare_erect(rect_of(l), rect_of(g));
        break;
      }
    l = next;
  }
}

void detect_text_in_dummy(sectionblock* p) {
  for (sectionblock* g = p->nonTextHead; g; g = g->next) {
    if (!(g->attr & kAttrGroup) || !g->textHead) continue;
    std::vector<sectionblock*> texts;
    for (sectionblock* t = g->textHead; t; t = t->next) texts.push_back(t);
    g->textHead = g->textTail = nullptr;
    int16_t box[6] = {0, 0, 0, 0, 0, 0};
    for (const sectionblock* m = g->nonTextHead; m; m = m->next) compare_erect(rect_of(m), box);
    // Cuts the node's box back to its non-text members, so that each text counts only once it is
    // added below. If they give no height, the old box stays.
    if (box[5]) std::copy(box, box + 6, rect_of(g));
    for (sectionblock* t : texts) {
      const int d = dist_pic_sec(g, t, 1);
      compare_erect(rect_of(t), rect_of(g));
      bool text;
      // Small text at the picture becomes part of it even when other text stands close by, as that
      // is asked only in the other branch.
      if (d < 2 && t->height < MAXFONT_VRI && t->width < MAXFONT_HRI) {
        text = false;
      } else {
        bool near = false;
        for (const sectionblock* o : texts) {
          int16_t dx, dy;
          near = near || (o != t && dist_sec_sec(t, o, &dx, &dy) <= VSFONT05);
        }
        int big = 0;
        if (t->lineHead && t->lineHead == t->lineTail)
          for (const rectblock* k = t->lineHead->first; k; k = k == t->lineHead->last ? nullptr : k->next)
            big += k->height > VSPOINTI && k->width > HSPOINTI;
        const bool caption = (t->attr & kAttrCaption) && t->dir == kDirHorizontal && t->height > VSFONT064 / 2 &&
                             t->width > 5 * HSFONT && t->width > 8 * t->height && big > 5;
        text = near || caption ||
               !(t->height < VSFONT05 || t->width < HSFONT05 || (t->height <= C_SIZE2 && t->width <= C_SIZE2));
      }
      if (text) {
        add_section(text_list(g), t);
      } else {
        t->textQuality = 0;
        t->kind = g->kind;
        add_section(nontext_list(g), t);
      }
      t->parent = g;
    }
  }
}
