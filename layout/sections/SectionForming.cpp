/*
 * Turns a component and its children into a tree of sections. ini_section_block wraps the
 * component in a section, has sectionblock_form build text and non-text sections from the
 * children, and then calls itself for nested regions and tables and for regions inside pictures.
 * sectionblock_form runs its passes in a fixed order: grouping by joining distances, cutting at
 * gaps and lines, finding directions, merging and cleaning. Skew and line count are globals that
 * gather over the whole recursion, so only a call with mode 1 resets them.
 */
#include "SectionForming.h"

#include <algorithm>

#include "AngleAndSplit.h"
#include "BlockPlacement.h"
#include "BlockSelection.h"
#include "BrokenSections.h"
#include "DecorativeLines.h"
#include "DocumentSkew.h"
#include "FirstLevel.h"
#include "FrameTables.h"
#include "Geometry.h"
#include "GroupingNodes.h"
#include "LittleSkew.h"
#include "MergeChecks.h"
#include "NonTextSections.h"
#include "OverlapClusters.h"
#include "PictureCaptions.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "SectionCombining.h"
#include "SectionCuts.h"
#include "SectionMembership.h"
#include "SectionUtilities.h"
#include "SmallPictures.h"
#include "SmallText.h"
#include "TitleCandidates.h"
#include "TextOverlaps.h"
#include "TitleCombining.h"
#include "bm.h"

// Mean skew in hundredths of a degree, weighted by lines; total_line holds the weight behind it
// and is reset together with it.
int32_t page_skew = kSkewUnknown;
int16_t total_line = 0;
uint16_t column_condition = 0;
uint16_t loose_gap = 0;
sectionblock *first_del = nullptr, *current_del = nullptr;

namespace {

constexpr uint32_t kSpecNoTitleChaining = 0x1000000;
constexpr uint16_t kCompGroupedPicture = 0x80;
constexpr uint16_t kCompDotted = 64;
constexpr uint16_t kLineNotStraight = 0x100;

bool IsTitle(const sectionblock* s) { return s->kind & 0x80; }

// Beyond +-limit (hundredths of a degree) or unknown, compared as the unsigned sum does.
bool SkewBeyond(int32_t skew, int limit) { return uint32_t(skew + limit) > uint32_t(2 * limit); }

// Drops the null entries of the arrays and numbers the children afresh.
int Compact(rectblock** ys, rectblock** xs, int n) {
  // The new count comes from ys alone, so both arrays must hold equally many nulls.
  int m = int(std::remove(ys, ys + n, nullptr) - ys);
  std::remove(xs, xs + n, nullptr);
  for (int i = 0; i < m; ++i) {
    ys[i]->sortMark1 = int16_t(i);
    xs[i]->sortMark2 = int16_t(i);
  }
  return m;
}

void ClampGaps(int16_t* lineGap, int16_t* charGap) {
  const int c = C_SIZE;
  // charGap is settled first because its lower bound depends on the lineGap not yet clamped. With
  // c = 21 the bound is 10, or 11 when lineGap is above 42.
  if (column_condition == 1) *charGap = int16_t(loose_gap);
  else if (*charGap > 3 * c) *charGap = int16_t(3 * c);
  else if (*charGap < c / 2) *charGap = int16_t(*lineGap > 2 * c ? (c + 1) / 2 : c / 2);
  if (*lineGap > 3 * c) *lineGap = int16_t(3 * c);
  else if (*lineGap < c / 2) *lineGap = int16_t(c / 2);
  if (column_condition != 1 && *charGap > 2 * c) {
    *lineGap = int16_t(*lineGap + VSPOINTI);
    *charGap = int16_t(*charGap - HSPOINTI);
  }
}

// Cuts every text section at the parent's gaps that run clean through it.
void FullCuts(sectionblock* s, rectblock* c) {
  // A cut starts the gaps over, since the smaller t may now be parted by a gap that failed before.
  // The part cut off goes to the end of the list and gets its own turn. Each cut leaves two
  // non-empty parts, so the loop ends.
  for (sectionblock* t = s->textHead; t; t = t->next)
    for (auto* g = static_cast<linegap*>(c->gapHead); g;)
      g = if_full_cut(g, t) && split_section_by_line(g, t, s) ? static_cast<linegap*>(c->gapHead) : g->next;
}

// A dotted line beside a character of the section: a leader of its text.
bool LeaderOf(const rectblock* l, const sectionblock* t) {
  if (!(l->kind & kKindHLine) || !(l->flags & kCompDotted)) return false;
  if (l->x0 < t->x0 || l->x1 > t->x1 || l->y0 < t->y0 || l->y1 > t->y1) return false;
  for (const rectblock* k = t->compHead; k; k = k->next) {
    if (l->y0 > k->y1 || l->y1 + VSPOINTI < k->y0) continue;
    // Zero when the dots overlap the character sideways; a character ending at 200 and dots
    // starting at 206 give 6.
    int d = l->x0 >= k->x1 ? l->x0 - k->x1 : l->x1 > k->x0 ? 0 : k->x0 - l->x1;
    if (d <= C_SIZE15) return true;
  }
  return false;
}

void SolidLines(sectionblock* s, rectblock* c) {
  for (rectblock* l = c->nonTextHead; l;) {
    rectblock* next = l->next;
    if (((l->kind & kKindHLine) && !(l->kind & kLineNotStraight)) || (l->kind & kKindVLine)) {
      for (sectionblock* t = s->textHead; t;) {
        if (!if_bs_rect_overlap(rect_of(l), rect_of(t))) {
          t = t->next;
          continue;
        }
        // Checked before any cut, or the dots could split the text they belong to. Once absorbed,
        // the line is no longer a child of c, so no further section is tried.
        if (LeaderOf(l, t)) {
          remove_nontextblock(l, c);
          back_block_into_section(l, t);
          reconfigure_section_of_block(t);
          break;
        }
        // After a cut the same, smaller section is tried again; the loop moves on only when this
        // line cuts nothing more.
        if (!split_by_solidline(l, t, s)) t = t->next;
      }
    }
    l = next;
  }
}

void LinesAndDirection(sectionblock* s) {
  for (sectionblock* t = s->textHead; t;) {
    // angle_and_split may put several sections in t's place, so the neighbours are noted first and
    // the pieces found again between them.
    sectionblock* before = t->prev;
    sectionblock* after = t->next;
    angle_and_split(t, s);
    sectionblock* f = before ? before->next : s->textHead;
    if (f && f->dir != kDirOpen && f->next != after)
      for (sectionblock* q = f; q && q != after; q = q->next) {
        if (q->dir == kDirHorizontal) {
          if (solidline_between(kKindVLine, q, s)) q = q->next;
        } else if (q->dir == kDirVertical) {
          if (solidline_between(kKindHLine, q, s)) q = q->next;
        }
        if (!q) break;
      }
    t = after;
  }
}

// Adds a measurement to the page's skew, weighted by lines, over the values before it.
void Weigh(int32_t skew, int lines, int32_t oldSkew, int oldLines) {
  // With 100 lines at 20 and 50 new ones at 80 the result is (4000 + 2000) / 150 = 40. With no
  // lines before, the unknown skew is multiplied by 0 and drops out.
  page_skew = (skew * lines + oldSkew * oldLines) / (oldLines + lines);
  total_line = int16_t(oldLines + lines);
}

// Forms the regions under a picture's component K into N.
void FormPictureRegions(sectionblock* n, rectblock* k, int16_t* flag) {
  if (!k || !k->nonTextHead || k->nonTextHead->kind != kKindRegion) return;
  // For a grouped picture DOCUMENT_T stays 0 through the whole recursion below it and must be put
  // back, or sections formed later would see the changed setting.
  const uint16_t saved = DOCUMENT_T;
  if (k->flags & kCompGroupedPicture) DOCUMENT_T = 0;
  ini_section_block(n, k, flag, 0);
  DOCUMENT_T = saved;
}

// A picture whose single region holds only pictures and halftones that lie over it loses them.
void DropPictureOnlyRegion(sectionblock* n) {
  if (!n->nonTextHead || n->nonTextHead->kind != kKindRegion) return;
  sectionblock* r = nullptr;
  int holders = 0;
  for (sectionblock* g = n->nonTextHead; g; g = g->next)
    if (g->nonTextHead && !g->textHead) {
      ++holders;
      r = g;
    }
  if (holders != 1) return;
  int16_t u[4] = {n->x1, n->x0, n->y1, n->y0};
  for (sectionblock* g = r->nonTextHead; g; g = g->next) {
    if (g->kind != kKindHalftone && !(g->kind & kKindPicture)) return;
    compare_rect(rect_of(g), u);
  }
  if (if_bs_rect_overlap(u, rect_of(r))) r->nonTextHead = r->nonTextTail = nullptr;
}

}  // namespace

void ini_section_block(sectionblock* s, rectblock* c, int16_t* flag, int mode) {
  // Nested calls pass 0 and so keep adding to the same skew.
  if (mode == 1) {
    total_line = 0;
    page_skew = kSkewUnknown;
  }
  s->compHead = s->compTail = c;
  s->compCount = 1;
  copy_box(c, s);
  if (c->textHead || c->nonTextHead) {
    if (c->kind & kKindTable) v4_t2f_conversion(s, c);
    sectionblock_form(s, c);
    // The children belong to sections now.
    c->textHead = c->textTail = nullptr;
    c->nonTextHead = c->nonTextTail = nullptr;
  }
  for (sectionblock* n = s->nonTextHead; n; n = n->next) {
    if (s->kind == kKindTable && n->kind == kKindRegion) continue;
    if (n->kind != kKindPicture && n->kind != kKindHalftone) {
      if (n->kind == kKindRegion && s->kind == kKindFrameTable) n->parent = s;
      if ((n->kind & (kKindRegion | kKindFrameTable | kKindTable)) && n->compHead)
        ini_section_block(n, n->compHead, flag, 0);
    } else if (n->attr & kAttrGroup) {
      // A group holds its pictures one level down, so regions are sought under each member.
      for (sectionblock* g = n->nonTextHead; g; g = g->next) FormPictureRegions(g, g->compHead, flag);
    } else {
      FormPictureRegions(n, n->compHead, flag);
      DropPictureOnlyRegion(n);
    }
  }
  *flag = page_skew != kSkewUnknown && SkewBeyond(page_skew, 150) ? 1 : 0;
  // Stored after the nested sections are done, so their lines are included. A negative skew wraps
  // into 16 bits: -30 is kept as 65506.
  if (s->kind != kKindTable) s->flags = uint16_t(page_skew);
  if (mode == 1) {
    check_nt_of_hpic(s);
    clean_dummy_node(s, 0);
    check_nt_of_pic(s);
    detect_overlap2(s);
  }
}

void sectionblock_form(sectionblock* s, rectblock* c) {
  // 1. Set-up: a small region cell is one column.
  column_condition = 0;
  loose_gap = 0;
  const uint16_t savedColumns = COLUMN_STYLE;
  // The style is put back at the end. The early return for frame tables needs no restoring, as
  // only a kKindRegion section changes it.
  if (s->kind == kKindRegion && s->height < IMAGE_HEIGHT / 4 && s->width < IMAGE_WIDTH / 2) COLUMN_STYLE = 1;
  first_del = current_del = nullptr;

  // 2. A frame table gets its non-text sections and its cell indexing only.
  if (s->kind == kKindFrameTable) {
    move_nontext_to_sec(c, s);
    if (s->attr == kAttrRuled) v4_indexing_xframe(s);
    return;
  }

  // 3. The children by x and in list order; unknown ones may become titles and marks.
  int n = 0;
  rectblock** xs = hpsort_x_blocklist(c->textHead, &n);
  // n shrinks when entries are taken out, but the arrays must be freed with the size they were
  // allocated with.
  const int taken = n;
  rectblock** ys = nullptr;
  if (n > 0) {
    ys = static_cast<rectblock**>(bm_tmpmem_man(size_t(n) * sizeof(rectblock*)));
    int i = 0;
    for (rectblock* k = c->textHead; k && i < n; k = k->next) ys[i++] = k;
    // Each child carries its place in both orders, so its entry in either array can be found from
    // the child itself.
    for (i = 0; i < n; ++i) {
      ys[i]->sortMark1 = int16_t(i);
      xs[i]->sortMark2 = int16_t(i);
    }
  }
  title_scan(c, s, ys, xs, n);
  if (n > 0) n = Compact(ys, xs, n);

  // 4 and 5. The joining distances.
  int16_t lineGap = 0, charGap = 0;
  if (n >= 1) gap_finding(ys, xs, n, c->height, c->width, &lineGap, &charGap);
  if (n > 0 && one_column_type(ys, n, c)) {
    column_condition = 1;
    // A quarter of the width, at most 4 * C_SIZE2: with C_SIZE2 at 30, width 400 gives 100 and
    // width 600 gives 120.
    loose_gap = uint16_t(std::min(c->width / 4, 4 * int(C_SIZE2)));
  }
  ClampGaps(&lineGap, &charGap);

  // 6. Placement.
  uint16_t seq = s->textTail ? uint16_t(s->textTail->seq + 1) : 1;
  uint16_t remembered = 0;
  // Each round opens one section and must take at least one child out of c, or the loop would not
  // end.
  while (c->textHead) {
    remembered = c->textCount;
    sectionblock* t = new_section(s);
    t->seq = seq++;
    put_block_into_section(c, t, ys, n, lineGap, charGap);
    t->kind = kKindText;
  }
  if (s->kind == kKindRegion) c->textCount = remembered;
  if (ys) bm_free_tmpmem(ys, size_t(taken) * sizeof(rectblock*));
  if (xs) bm_free_tmpmem(xs, size_t(taken) * sizeof(rectblock*));

  // 7 and 8. Cuts at the parent's gaps and solid lines.
  FullCuts(s, c);
  SolidLines(s, c);

  // 9 to 12.
  move_nontext_to_sec(c, s);
  detect_noise_text(s, 50, 0);
  LinesAndDirection(s);
  check_decorative_line(s);

  // 13. Skew, first measurement.
  int16_t lines1 = 0;
  const int32_t skew1 = s->textHead ? doc_skew(s, &lines1) : kSkewUnknown;
  // The totals from before this section are kept, so that the second measurement can replace the
  // first instead of adding to it.
  const int32_t oldSkew = page_skew;
  const int oldLines = total_line;
  if (skew1 != kSkewUnknown && lines1 > 19) Weigh(skew1, lines1, oldSkew, oldLines);

  // 14. Merging.
  combine_text_title(s, 0);
  square_picture_test(s);
  handle_overlap_textblock(s);
  combine_littleskew(s);
  combine_littleline(s);
  combine_same_text(s, HSFONT15, VSFONT15);
  if (s->textHead) combine_textsection(s, c, 0);
  combine_nontextsection(s, 0);
  transform_title_to_text(s);

  // 15 and 16.
  charGap = int16_t(HSFONT15);
  lineGap = int16_t(VSFONT15);
  if (!(spm_flag & kSpecNoTitleChaining)) title_chaining(s);

  // 17. Titles join the text list, which is put in y0 order.
  transform_tpic_to_pic(s);
  final_combine(s, 2 * charGap, 2 * lineGap);
  for (sectionblock* k = s->nonTextHead; k;) {
    // Read before the transfer, which moves k out of this list.
    sectionblock* next = k->next;
    if (IsTitle(k)) transfer_ntsec_to_sec(k, s, s);
    k = next;
  }
  sort_tntsec_of(text_list(s));

  // 18. Cleaning.
  detect_noise_text(s, 15, 1);
  check_thin_textline(s);
  handle_small_text(s, 0);
  detect_textoverlap(s);
  split_secline_by_line(s);
  transfer_overlap_text_to_pic(s);
  handle_smallpic_overlap(s);
  check_text_direction(s);
  combine_broken_sec(s);
  combine_littleline(s);
  check_pic_from_unknown(s);

  // 19 to 23.
  if (!(spm_flag & kSpecNoTitleChaining)) title_absorption(s);
  // Repeats until a pass reports 0 in its low 16 bits, since one merge can make another possible.
  while (final_combine(s, C_SIZE2, C_SIZE2) & 0xFFFF) {
  }
  detect_noise_text(s, 30, 1);
  final_piccombine(s);
  text_split_by_smallpic(s);
  detect_text_in_dummy(s);
  if (s->textHead) text_into_pictures(s);
  split_text_nonrect(s);
  for (sectionblock* t = s->textHead; t; t = t->next) {
    if (t->dir == kDirVertical) vline_rearrange(t);
    else if (t->dir == kDirHorizontal) hline_rearrange(t);
    else t->lines = int16_t(list_count(t->lineHead));
  }
  single_pixel_to_text(s);
  smalliso_to_text(s);

  // 24. Skew, second measurement, in place of the first one's share.
  if (SkewBeyond(skew1, 149) && lines1 > 19 && s->textHead) {
    int16_t lines2 = 0;
    const int32_t skew2 = doc_skew(s, &lines2);
    // The second value counts only within 1.49 degrees, but needs no minimum of 20 lines. If the
    // first was 200 over 30 lines and this one is 10 over 40, only the 40 lines at 10 are added to
    // the earlier totals.
    if (!SkewBeyond(skew2, 149) && lines2 != 0) Weigh(skew2, lines2, oldSkew, oldLines);
  }
  COLUMN_STYLE = savedColumns;
}
