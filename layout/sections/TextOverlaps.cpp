/*
 * Separates text sections that overlap, and joins short sections to neighbours of the other
 * direction. detect_textoverlap splits an overlapping pair into one-line sections, regroups each
 * side where the joint rectangle stays clear of the other side, and returns what still holds lines
 * to the parent. A section without lines counts as used up throughout. check_text_direction works
 * independently of this.
 */
#include "TextOverlaps.h"

#include "FirstLevel.h"
#include "Geometry.h"
#include "RecordLists.h"
#include "SectionCombining.h"
#include "SectionDistances.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "TextLines.h"

namespace {

bool Overlap(const int16_t* a, const int16_t* b) { return if_bs_rect_overlap(a, b) != 0; }

bool MeetsAny(const int16_t* r, sectionblock** b, int nb) {
  for (int k = 0; k < nb; ++k)
    if (b[k]->lineHead && Overlap(r, rect_of(b[k]))) return true;
  return false;
}

}  // namespace

void group_seclist_no_overlap(sectionblock** a, int na, sectionblock** b, int nb) {
  for (int i = 0; i < na; ++i) {
    sectionblock* g = a[i];
    if (!g->lineHead) continue;
    int16_t grown[6];
    copy_rect_erect(rect_of(g), grown);
    bool joined = false;
    for (int j = i + 1; j < na; ++j) {
      sectionblock* t = a[j];
      if (!t->lineHead) continue;
      int16_t next[6];
      combine_erect(grown, rect_of(t), next);
      // Stopping here, not skipping, means a group takes in only lines that follow each other,
      // never one from beyond an obstacle.
      if (MeetsAny(next, b, nb)) break;
      // g's own rectangle is not refreshed until all its lines are in, so the growing extent is
      // kept in this copy.
      copy_rect_erect(next, grown);
      sectionline* l = t->lineHead;
      remove_line_from_sec(l, t);
      if (g->dir == kDirVertical) add_vline_to_section(g, l);
      else add_hline_to_section(g, l);
      joined = true;
    }
    if (joined) reconfigure_sec_of_line(g);
  }
}

void put_seclist_to_head(sectionblock* p, int n, sectionblock** a) {
  for (int i = 0; i < n; ++i) {
    if (a[i] && a[i]->lineHead) {
      a[i]->parent = p;
      add_section(text_list(p), a[i]);
    }
    a[i] = nullptr;
  }
}

void detect_textoverlap(sectionblock* p) {
  sectionblock* a = p->textHead;
  while (a) {
    sectionblock* b = nullptr;
    for (sectionblock* t = p->textHead; t; t = t->next) {
      if (t == a || !a->lineHead || !t->lineHead) continue;
      // Two one-line sections are left alone, as splitting by lines could not change them.
      const bool several = a->lineHead != a->lineTail || t->lineHead != t->lineTail;
      if (several && Overlap(rect_of(a), rect_of(t))) {
        b = t;
        break;
      }
    }
    if (!b) {
      a = a->next;
      continue;
    }
    // Both sections are about to leave the list, so the place to resume is the nearest earlier
    // section that stays; null means starting again at the head.
    sectionblock* before = a->prev == b ? b->prev : a->prev;
    int16_t na = 0, nb = 0;
    sectionblock** la = put_line_into_section(a, &na);
    sectionblock** lb = put_line_into_section(b, &nb);
    remove_section(text_list(p), a);
    remove_section(text_list(p), b);
    group_seclist_no_overlap(la, na, lb, nb);
    // The first side is already regrouped, so the second is tested against its larger rectangles.
    group_seclist_no_overlap(lb, nb, la, na);
    put_seclist_to_head(p, na, la);
    put_seclist_to_head(p, nb, lb);
    a = before ? before->next : p->textHead;
  }
}

void check_text_direction(sectionblock* p) {
  for (sectionblock* a = p->textHead; a; a = a->next) {
    const bool h = a->dir == kDirHorizontal && a->height < C_SIZE2;
    const bool v = a->dir == kDirVertical && a->width < C_SIZE2;
    if (!h && !v) continue;
    for (sectionblock* b = p->textHead; b; b = b->next) {
      if (b == a || b->dir != (h ? kDirVertical : kDirHorizontal)) continue;
      const bool shared = h ? (b->x0 <= a->x1 && a->x0 <= b->x1) : (b->y0 <= a->y1 && a->y0 <= b->y1);
      if (!shared || touch_other_sec(b, a, p)) continue;
      if (h ? hline_belong_vsec(a, b) : vline_belong_hsec(a, b)) {
        combine_section(a, b, p);
        // a has changed with the join, so its remaining candidates are not tested against the old
        // measurements.
        break;
      }
    }
  }
}
