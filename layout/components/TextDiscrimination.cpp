/*
 * Splits a parent's text children into text and non-text in two passes. text_discriminate first
 * moves out the plainly oversized children while it gathers sums and histograms of the rest, and
 * turns these into size limits. Decide then applies the limits and if_text to each child left,
 * moving the failures and counting the others in a Tally. The parent's two means are rewritten
 * from that second count, so they describe accepted text and not the first guess. pub_list1 and
 * pub_list2 are shared scratch, cleared on entry.
 */
#include "TextDiscrimination.h"

#include <algorithm>

#include "BlockSelection.h"
#include "ComponentMeasures.h"
#include "FirstLevel.h"
#include "Geometry.h"
#include "Nesting.h"
#include "NonTextClassification.h"
#include "RecordLists.h"
#include "bm.h"

namespace {

bool Measured(const rectblock* c) { return c->height > HSPOINTI && c->width > VSPOINTI; }

// The first size h whose lower count is at most half and whose count up to h at least half.
int Median(const int16_t* histogram, int top, int half) {
  // With counts 1 at size 8, 1 at 10 and 3 at 12, half is 2: upTo is 1 at 8 and 2 at 10, so 10 is
  // returned.
  int below = 0;
  for (int h = 0; h <= top; ++h) {
    int upTo = below + histogram[h];
    if (below <= half && upTo >= half) return h;
    below = upTo;
  }
  return 0;
}

int OutlineRuns(const rectblock* e) {
  int n = 0;
  for (int i = 0; i < e->height; ++i) n += e->rows[i][0];
  return n;
}

// A head block that is not text takes its copy into its non-text list.
rectblock* CopyToNonText(rectblock* c) {
  for (rectblock* r = c->textHead; r; r = r->next)
    if ((r->flags & kCompRoleMask) == kCompCopy) {
      // Return at once: the transfer relinks r, so the walk could not go on from it.
      transfer_block(1, 0, r, c, c);
      return r;
    }
  return headblock_copy(c);
}

// texts counts every accepted component, the sums only the measured ones; texts without measured
// is a case of its own when the means are written.
struct Tally {
  int texts = 0, measured = 0;
  int64_t heights = 0, widths = 0;
};

void Decide(rectblock* c, rectblock* p, uint8_t** image, int meanH, int meanW, int hl, int wl, int bh, int bw,
            Tally* t) {
  c->kind = kKindUnclassified;
  // The size veto comes first, so if_text never runs on a component over the limits; DOCUMENT_T
  // picks which dimension has the single-sided limit.
  bool text = !((DOCUMENT_T == 0 && c->height > bh) || (DOCUMENT_T == 1 && c->width > bw) ||
                (c->height > hl && c->width > wl)) &&
              if_text(c, meanH, meanW, image);
  if (text) {
    c->kind = kKindText;
    ++t->texts;
    if (Measured(c)) {
      t->heights += c->height;
      t->widths += c->width;
      ++t->measured;
    }
    return;
  }
  transfer_block(1, 0, c, p, p);
  // A line kind set by if_text survives the move; only a text kind is dropped.
  if (c->kind == kKindText) c->kind = kKindUnclassified;
  if (!is_headblock(c)) return;
  rectblock* copy = CopyToNonText(c);
  // The loop ends because each turn takes the head off c's text list; a mark that is itself a head
  // block is handled by the recursion.
  if (copy && (copy->kind & (kKindHLine | kKindVLine))) {
    // Marks inside a line's rectangle are not part of the line: they are text candidates.
    while (rectblock* inner = c->textHead) {
      transfer_block(1, 1, inner, c, p);
      Decide(inner, p, image, meanH, meanW, hl, wl, bh, bw, t);
    }
  }
  one_nontext_contained(c, p);
}

}  // namespace

int if_text(rectblock* c, int meanHeight, int meanWidth, uint8_t** image) {
  // A head block is judged through its copy, so a line kind is written there, which is where
  // Decide looks for it.
  rectblock* e = is_headblock(c) ? headblock_copy(c) : c;
  if (!e) e = c;
  int H = e->height, W = e->width;
  int m = std::min(meanHeight, meanWidth) + 5;
  int font = (VSFONT10 + 5) / 10, hfont = (HSFONT10 + 5) / 10;
  if (H <= font && W <= hfont) return 1;
  if (H < VSFONT15 && W < HSPOINTI) return 1;
  if (H < VSPOINTI && W < HSFONT15) return 1;
  if (H < W) {
    // The means are tenths, so this is about one and a half times the smaller mean in pixels: mean
    // 200 gives m = 205 and 205 * 3 / 20 = 30.
    int L = std::max(font, m * 3 / 20);
    if (W > std::max(10 * std::min<int>(H, VSFONT), int(MAXFONT_HRI))) {
      if (2 * H <= VSPOINTI + VSFONT05) {
        e->kind = kKindHLine;
        return 0;
      }
      if (H > L && max_vertical(e) > L) return 0;
      e->kind = uint16_t(if_hsolid(image, e));
      if (e->kind != kKindUnclassified) return 0;
      int R = OutlineRuns(e);
      // Box area per run: many runs per row mean separate strokes, hence text. With e as wide as
      // c, the second limit alone demands at least 1.25 runs per row, so a bar with one run per
      // row cannot pass.
      if (int64_t(W) * H * 100 / R <= std::min(30 * HSFONT10, 80 * int(c->width))) return 1;
      block_density(image, e);
      return e->blackPercent <= 95;
    }
    if (H < VSPOINTI && W > 5 * HSFONT) return 0;
    if (H <= L) return 1;
    return max_vertical(e) <= L;
  }
  int L = std::max(hfont, m * 3 / 20);
  if (H > std::max(10 * std::min<int>(W, HSFONT), int(MAXFONT_VRI))) {
    if (2 * W <= HSPOINTI + HSFONT05) {
      e->kind = kKindVLine;
      return 0;
    }
    if (W > L && max_horizontal(e) > L) return 0;
    e->kind = uint16_t(if_vsolid(image, e));
    if (e->kind != kKindUnclassified) return 0;
    // Upright shapes need 1.1 runs per row on average: 330 runs for a height of 300.
    if (10 * OutlineRuns(e) >= 11 * H) return 1;
    block_density(image, e);
    return e->blackPercent <= 94;
  }
  if (W < VSPOINTI && H > 5 * VSFONT) return 0;
  if (W <= L) return 1;
  return max_horizontal(e) <= L;
}

void text_discriminate(rectblock* p, uint8_t** image) {
  std::fill(pub_list1, pub_list1 + p->width + 1, int16_t(0));
  std::fill(pub_list2, pub_list2 + p->height + 1, int16_t(0));
  int big = MAXFONT_VRI * 110 / 20;
  Tally first;
  for (rectblock* c = p->textHead; c;) {
    // Saved first because transfer_block relinks c into the other list.
    rectblock* next = c->next;
    if ((c->height > MAXFONT_VRI && c->width > MAXFONT_HRI) || c->height > big) {
      c->kind = kKindUnclassified;
      if (is_headblock(c)) CopyToNonText(c);
      transfer_block(1, 0, c, p, p);
    } else {
      ++first.texts;
      if (Measured(c)) {
        first.heights += c->height;
        first.widths += c->width;
        ++pub_list1[c->width];
        ++pub_list2[c->height];
        ++first.measured;
      }
    }
    c = next;
  }
  int N = first.measured;
  int meanH = N ? int(first.heights * 10 / N) : 0, meanW = N ? int(first.widths * 10 / N) : 0;
  p->measure1 = uint16_t(meanH);
  p->measure2 = uint16_t(meanW);
  int s = 0;
  if (first.texts && N) {
    s = meanH <= meanW ? Median(pub_list2, p->height, N / 2) : Median(pub_list1, p->width, N / 2);
    // When the two means are close, the scale is raised to at least the larger mean, brought from
    // tenths to pixels.
    if (size_diff_long(meanH, meanW) <= 13) s = std::max(s, std::max(meanH, meanW) / 10);
  }
  // Zeroing the scale makes the limits below fall back to the font sizes.
  if ((spm_flag & 0x60) && s > 4 * std::max(VSFONT, HSFONT) && meanH > 0 && meanW > 0 &&
      size_diff_long(meanH, meanW) > 13)
    meanH = meanW = s = 0;
  int t15 = s * 3 / 2;
  // One and a half times the scale, rounded, but not below the font size: s = 21 gives (315 + 5) /
  // 10 = 32.
  int wl = t15 * 10 <= HSFONT10 ? (HSFONT10 + 5) / 10 : (15 * s + 5) / 10;
  int hl = t15 * 10 <= VSFONT10 ? (VSFONT10 + 5) / 10 : (15 * s + 5) / 10;
  int bh = std::max(hl * 3 / 2, int(VSFONT15)), bw = std::max(wl * 3 / 2, int(HSFONT15));

  // The children left are decided from a copy of the list: a line's head block gives its
  // marks back into it, and they are decided at once.
  int n = count_block(p->textHead);
  Tally second;
  if (n) {
    auto** all = static_cast<rectblock**>(bm_tmpmem_man(size_t(n) * sizeof(rectblock*)));
    int k = 0;
    for (rectblock* c = p->textHead; c; c = c->next) all[k++] = c;
    for (int i = 0; i < n; ++i) Decide(all[i], p, image, meanH, meanW, hl, wl, bh, bw, &second);
    bm_free_tmpmem(all, size_t(n) * sizeof(rectblock*));
  }
  if (second.measured) {
    p->measure1 = uint16_t(second.heights * 10 / second.measured);
    p->measure2 = uint16_t(second.widths * 10 / second.measured);
  } else if (second.texts) {
    // Text was found but nothing measurable; text_recover reads a zero measure1 as having no
    // scale.
    p->measure1 = uint16_t(2 * VSPOINTI / 3);
    p->measure2 = uint16_t(2 * HSPOINTI / 3);
  } else {
    p->measure1 = p->measure2 = 0;
  }
  // Strictly more, so on a tie the earlier parent keeps the page scale.
  if (second.measured > total_text) {
    text_length = p->measure1;
    text_width = p->measure2;
    total_text = uint16_t(second.measured);
  }
}
