/*
 * Builds the component tree of a page and the page-wide values that go with it. The scan traces
 * shapes into text children of a new root and takes isolated pixels off the image; the children
 * are then counted, possibly trimmed, nested, and split into text and non-text before tables are
 * handled. The steps share the root, the image, the table of long runs and many globals, so their
 * order matters. The root and the scratch lists outlive the call, while the run table and the
 * collector are released at its end.
 */
#include "FirstLevel.h"

#include <algorithm>

#include "BlockSelection.h"
#include "BlockTable.h"
#include "CellContents.h"
#include "ComponentMeasures.h"
#include "ContourTracing.h"
#include "Geometry.h"
#include "Nesting.h"
#include "NonTextSearch.h"
#include "RecordLists.h"
#include "RecordSorts.h"
#include "TextDiscrimination.h"
#include "WhiteSearch.h"
#include "bm.h"

rectblock* root_rectblock = nullptr;
int16_t *pub_list1, *pub_list2, *pub_list3, *pub_list4;
uint16_t LIST_SIZE;
uint16_t text_length, text_width, total_text;
uint16_t C_SIZE, C_SIZE15, C_SIZE2, C_SIZE3, C_SIZE4;
single_pixel *first_single, *current_single;
int16_t block_inside;

// The passes of later stages, in the order the stage runs them.
void direction_test(rectblock*, int) {}
void pick_circular_pattern(uint8_t**, int, int, int) {}

namespace {

constexpr uint32_t kSpecFrameCells = 0x1000;
constexpr uint32_t kSpecKeepLargest = 0x8000;
constexpr uint32_t kSpecNoRuledTables = 0x400000;
constexpr int kTrimAbove = 5000, kTrimKeep = 1000, kMostOnPage = 15000;

// Appends at the tail. An empty list is recognised by current_single being null, so both list
// pointers have to be reset together.
void AddSingle(int x, int y) {
  auto* s = static_cast<single_pixel*>(bm_mem_man(sizeof(single_pixel)));
  *s = single_pixel{uint16_t(x), uint16_t(y), nullptr};
  if (current_single) current_single->next = s;
  else first_single = s;
  current_single = s;
}

// Isolated pixels are erased and listed; they belong to no component.
void Lone(uint8_t** image, int x, int y, rectblock*) {
  image[y][x] = 0;
  AddSingle(x, y);
}

void Scan(rectblock* root, uint8_t** image, int width, int height, uint16_t** longRuns, outline_entry* collector) {
  trace_shapes(image, width, height, root, longRuns, collector, Lone);
  // Numbers start at 1 and follow list order; KeepLargest relies on them to restore that order.
  uint16_t seq = 0;
  for (rectblock* c = root->textHead; c; c = c->next) c->seq = ++seq;
}

// Keeps the largest children, in their creation order, numbered afresh.
void KeepLargest(rectblock* root, int n) {
  auto** all = static_cast<rectblock**>(bm_tmpmem_man(size_t(n) * sizeof(rectblock*)));
  int k = 0;
  for (rectblock* c = root->textHead; c; c = c->next) {
    int32_t area = int32_t(c->width) * c->height;
    // The key falls as the area grows, so an ascending sort puts large pieces first: 100 by 50
    // gives 27767, 10 by 10 gives 32667, and areas above 32767 share key 0.
    c->measure2 = uint16_t(area > 32767 ? 0 : 32767 - area);
    all[k++] = c;
  }
  hpsort_wordoffset(reinterpret_cast<void**>(all), n, offsetof(rectblock, measure2));
  // Only the kept front part is sorted again, this time by sequence number, to bring back creation
  // order.
  hpsort_wordoffset(reinterpret_cast<void**>(all), kTrimKeep, offsetof(rectblock, seq));
  list_relink(all, kTrimKeep, root->textHead, root->textTail);
  for (int i = 0; i < kTrimKeep; ++i) {
    all[i]->seq = uint16_t(i + 1);
    all[i]->measure2 = 0;
  }
  root->textCount = kTrimKeep;
  bm_free_tmpmem(all, size_t(n) * sizeof(rectblock*));
}

void CharacterSize() {
  int s = 0;
  if (text_length && text_width)
    s = size_diff_long(text_length, text_width) <= 13 ? std::max(text_length, text_width)
                                                       : std::min(text_length, text_width);
  // Rounds to a tenth of the measured size, 237 giving 24. With fewer than 100 texts a point size
  // is added on top; in both cases half of VSFONT is the minimum.
  int c = (s + 5) / 10;
  C_SIZE = uint16_t(total_text > 99 ? std::max(c, VSFONT / 2) : std::max(VSFONT / 2, c + HSPOINTI));
  C_SIZE15 = uint16_t(3 * C_SIZE / 2);
  C_SIZE2 = uint16_t(2 * C_SIZE);
  C_SIZE4 = uint16_t(4 * C_SIZE);
  // The mean of the double and fourfold sizes, so it must come after both: for 24, (48 + 96) / 2 =
  // 72.
  C_SIZE3 = uint16_t((C_SIZE2 + C_SIZE4) >> 1);
}

void MeasureFrameCells(rectblock* root, uint8_t** image, uint16_t** longRuns, outline_entry* collector) {
  for (rectblock* t = root->nonTextHead; t; t = t->next) {
    if (t->kind != kKindTable) continue;
    for (rectblock* child = t->nonTextHead; child; child = child->next)
      for (rectblock* f = child->nonTextHead; f; f = f->next) {
        // Frame tables without rows, or with a black percentage already set, are passed over, so
        // nothing is measured twice.
        if (f->kind != kKindFrameTable || !f->rows || f->blackPercent) continue;
        density_of_object(f, longRuns, image, nullptr, nullptr, nullptr, nullptr, nullptr, collector);
        f->flags |= kCompDensityMeasured;
        if (!f->whiteHead || f->fillPercent > 89) continue;
        for (white* w = f->whiteHead; w; w = w->next)
          if (w->rows && w->width > HSFONT2 && w->height > VSFONT2) block_in_white(f, image, w, longRuns, collector);
      }
  }
}

}  // namespace

rectblock* block_circumulate(uint8_t** rows, int width, int height, bool nonText) {
  const uint16_t documentType = DOCUMENT_T;
  // Type 3 is handled as 2 during the analysis; the saved value decides further down whether the
  // type ends as 0.
  if (DOCUMENT_T == 3) DOCUMENT_T = 2;
  total_text = 0;

  rectblock* root = bm_block_rect(1);
  root->x0 = 0;
  root->x1 = int16_t(width - 1);
  root->y0 = 0;
  root->y1 = int16_t(height - 1);
  root->width = uint16_t(width);
  root->height = uint16_t(height);
  root_rectblock = root;
  block_inside = -1;
  first_single = current_single = nullptr;
  text_length = text_width = 0;

  // Two words per long run, with width / PAIRT rounded to the nearest whole number, plus a leading
  // count word. Width 1000 with a PAIRT of 16 gives 63 pairs and 127 words.
  size_t capacity = 2 * size_t((10 * width / PAIRT + 5) / 10) + 1;
  long_pair_capacity = int(capacity) - 1;
  uint16_t** longRuns = bm_row_table(size_t(height), capacity);
  for (int y = 0; y < height; ++y) longRuns[y][0] = 0;
  size_t collectorBytes = size_t(height) * sizeof(outline_entry);
  auto* collector = static_cast<outline_entry*>(bm_ztmpmem_man(collectorBytes));

  // Two spare entries, rounded up to an even size: 1001 gives 1004. The four lists are slices of
  // one allocation that starts at pub_list1.
  LIST_SIZE = uint16_t((std::max(width, height) + 2 + 1) & ~1);
  pub_list1 = bm_svector(4 * size_t(LIST_SIZE), 0);
  pub_list2 = pub_list1 + LIST_SIZE;
  pub_list3 = pub_list2 + LIST_SIZE;
  pub_list4 = pub_list3 + LIST_SIZE;

  Scan(root, rows, width, height, longRuns, collector);
  int n = count_block(root->textHead);
  // With the trimming flag a crowded page is cut down to 1000 pieces and goes on; without it, more
  // than 15000 is an error.
  if ((spm_flag & kSpecKeepLargest) && n > kTrimAbove) KeepLargest(root, n);
  else if (n > kMostOnPage) nrerror(kErrTooManyComponents);

  make_blk_table(root);
  rearrange_rectblock(root);
  text_discriminate(root, rows);
  if (nonText) {
    firstlevelnontextsearch(root, rows, longRuns, collector);
    convert_pic_to_hpic(root);
  }
  CharacterSize();
  if (documentType == 3) {
    direction_test(root, total_text);
    if (DOCUMENT_T == 2) DOCUMENT_T = 0;
  }
  if (spm_flag & kSpecFrameCells) MeasureFrameCells(root, rows, longRuns, collector);
  table_manipulation(root, rows);
  if (spm_flag & kSpecFrameCells) pick_circular_pattern(rows, width, height, HSCALE_RATIO);
  if (!(spm_flag & (kSpecNoRuledTables | kSpecFrameCells))) b5_table_preformat(root, rows);

  // The byte count must match the one used for the allocation.
  bm_free_tmpmem(collector, collectorBytes);
  bm_free_row_table(longRuns, size_t(height), capacity);
  return root;
}
