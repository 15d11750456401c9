/*
 * Runs one page analysis from argument checks to the finished layout tree. BlockSelection
 * validates and catches failures, while Analyse sets up the arena and the page-wide globals and
 * then calls the stages in a fixed order. The stages share those globals, so two analyses cannot
 * run at the same time. The tree lives in the arena and is gone after FreeBlockInfo.
 */
#include "BlockSelection.h"

#include "AxisConversion.h"
#include "FrameTables.h"
#include "GroupingNodes.h"
#include "ImageDirection.h"
#include "ImageReduction.h"
#include "PendingStages.h"
#include "SectionForming.h"
#include "ReadingOrder.h"
#include "TextProperty.h"
#include "TreeCleanups.h"
#include "bm.h"

uint32_t spm_flag = 0;
ScanImage scimg;
TargetRect trect;
ReducedImage reduce_image;
int16_t *h1_table, *h2_table, *v1_table, *v2_table;
rectblock* firstblock;
sectionblock* firstsectionblock;

uint16_t SCAN_DPI, MAXFONT, HSCALE_RATIO, VSCALE_RATIO, DOCUMENT_T, COLUMN_STYLE;
uint16_t MAXFONT_HRI, MAXFONT_VRI, MAXFONT_HRI15, MAXFONT_VRI15;
uint16_t HSPOINT10, VSPOINT10, HSPOINTI, VSPOINTI, HSFONT10, VSFONT10;
uint16_t HSFONT, VSFONT, HSFONT05, VSFONT05, HSFONT2, VSFONT2, HSFONT15, VSFONT15;
uint16_t HSFONT064, VSFONT064, PAIRT, IMAGE_WIDTH, IMAGE_HEIGHT;

namespace {

constexpr int kMaxReducedSide = 5400;

// Derives the size thresholds in reduced pixels with truncating division; horizontal and vertical
// values match because both ratios are r. For 300 dpi and r 4, HSFONT is 300 / 24 = 12 and
// HSFONT05 is 6. HSPOINT10 keeps a decimal digit, as tenths rounded to nearest: 30000 / 96 = 312,
// plus 5, over 10 gives 31, so HSPOINTI is 3.
void SetMetrics(int dpi, int r) {
  auto u = [](int v) { return uint16_t(v); };
  SCAN_DPI = MAXFONT = u(dpi);
  HSCALE_RATIO = VSCALE_RATIO = u(r);
  MAXFONT_HRI = MAXFONT_VRI = u(dpi / r);
  MAXFONT_HRI15 = MAXFONT_VRI15 = u(3 * (dpi / r) / 2);
  HSPOINT10 = VSPOINT10 = u((dpi * 100 / (24 * r) + 5) / 10);
  HSPOINTI = VSPOINTI = u(HSPOINT10 / 10);
  HSFONT10 = VSFONT10 = u((dpi * 100 / (6 * r) + 5) / 10);
  HSFONT = VSFONT = u(dpi / (6 * r));
  HSFONT05 = VSFONT05 = u(dpi / (12 * r));
  HSFONT2 = VSFONT2 = u(dpi / (3 * r));
  HSFONT15 = VSFONT15 = u(dpi / (4 * r));
  HSFONT064 = VSFONT064 = u(dpi * 64 / (600 * r));
  PAIRT = u(dpi / (2 * r));
}

sectionblock* RootSection() {
  firstsectionblock = bm_sectionblock(1);
  return firstsectionblock;
}

sectionblock* Analyse(const BSImage* image, const BSRect* rect, int documentType, int columnStyle, int flowFlag,
                      void* workArea, size_t workSize, int32_t* error) {
  scimg = ScanImage{image->baseAddr, image->rowBytes, 0, image->height, image->resolution};
  // Comes before the first bm_ allocation, since the tables, components and sections below are
  // taken from this arena.
  bm_init(workArea, workSize);
  // The caller's corners are inclusive, so a rectangle 0..99 is 100 wide.
  trect = TargetRect{rect->x0, rect->y0, rect->x1 - rect->x0 + 1, rect->y1 - rect->y0 + 1};
  COLUMN_STYLE = uint16_t(columnStyle);
  DOCUMENT_T = uint16_t(documentType > 3 ? 2 : documentType);
  int r = reduction_factor(image->resolution, trect.width, trect.height);
  // nrerror leaves by exception, which keeps a zero r from reaching the divisions in SetMetrics.
  if (!r) nrerror(kErrResolution);
  SetMetrics(image->resolution, r);

  build_reduced_image(r);
  // Reads the origin and size that build_reduced_image has just set, so the two calls cannot be
  // swapped.
  table_for_axis(r, r);
  IMAGE_WIDTH = reduce_image.width;
  IMAGE_HEIGHT = reduce_image.height;

  firstblock = block_circumulate(reduce_image.rows, reduce_image.width, reduce_image.height);
  if (spm_flag & kSpecGroups) apply_bin_groups(firstblock);
  bm_free_rimg();
  // The pixels are given up once the components exist; the origin and sizes in reduce_image stay
  // valid.
  reduce_image.rows = nullptr;
  // This early return, like the one for kSpecSectionsOnly, hands back a tree still in reduced
  // coordinates.
  if (spm_flag & kSpecComponentsOnly) {
    sectionblock* root = RootSection();
    root->compHead = root->compTail = firstblock;
    return root;
  }

  sectionblock* root = RootSection();
  int16_t skewed = 0;
  ini_section_block(root, firstblock, &skewed, 1);
  if (spm_flag & kSpecSplitCellText) ftable_break_txcel(root);
  b6_set_text_property(root);
  if (spm_flag & kSpecGroups) assign_bgroups(root);
  if (spm_flag & kSpecSectionsOnly) return root;

  // From here on the tree is in full-resolution pixels, which the reading order and the clean-ups
  // work with.
  all_axis_conversion(root);
  *error = ocrRorder(&scimg, &trect, root, DOCUMENT_T, flowFlag);
  // Finding nothing still returns the tree with *error set, so a caller cannot tell success from a
  // non-null result alone. Other errors drop the arena and return null.
  if (*error == kErrNothingFound) return root;
  if (*error) {
    bm_free_allmem();
    return nullptr;
  }
  if (rearrange_ignored_text(root) == 1) clean_dummy_node(root, 1);
  check_nt_of_pic(root);
  clean_pnoise_dummynode(root);
  reorder_tree(root);
  kumi_test(&scimg, root, DOCUMENT_T);
  finalize_xframe_objects(root);
  check_tree(root);
  return root;
}

}  // namespace

uint32_t BSSetSpecMode(uint32_t bits) {
  spm_flag = bits;
  return spm_flag;
}

void FreeBlockInfo() { bm_free_allmem(); }

// Halves dpi / 75 until it reaches 1: 300 gives 4, two halvings and factor 4; 200 gives 2 and
// factor 2; 149 gives factor 1. Size may then raise it: at 100 dpi a height of 11000 fails at 1
// and at 2 (5500), and ends at 4.
int reduction_factor(int dpi, int width, int height) {
  int n = 0;
  for (int q = dpi / 75; q > 1; q /= 2) ++n;
  int r = n >= 2 ? 4 : n == 1 ? 2 : 1;
  while (height / r > kMaxReducedSide || width / r > kMaxReducedSide) {
    if (r == 4) return 0;
    r *= 2;
  }
  return r;
}

// Corners are inclusive, so x1 and y1 must be below the image size. Both rejections return before
// bm_init and leave the arena untouched.
sectionblock* BlockSelection(const BSImage* image, const BSRect* rect, int documentType, int columnStyle,
                             int flowFlag, void* workArea, size_t workSize, int32_t* error) {
  if (rect->x0 < 0 || rect->y0 < 0 || rect->x1 >= image->width || rect->y1 >= image->height ||
      rect->x0 > rect->x1 || rect->y0 > rect->y1 || image->bitsPerPixel != 1) {
    *error = kErrBadImage;
    return nullptr;
  }
  if (image->resolution < 75 || image->resolution > 600) {
    *error = kErrResolution;
    return nullptr;
  }
  *error = 0;
  try {
    return Analyse(image, rect, documentType, columnStyle, flowFlag, workArea, workSize, error);
  } catch (const AnalysisExit& e) {
    bm_free_allmem();
    *error = e.code;
    return nullptr;
  }
}

// Sets or clears the group bits for this one call. The old flags also come back after an analysis
// failure, because BlockSelection turns AnalysisExit into a null return.
sectionblock* BlockSelectionWithBGroup(const BSImage* image, const BSRect* rect, int documentType,
                                       int columnStyle, int flowFlag, void* workArea, size_t workSize,
                                       int32_t* error, void* groupTree) {
  uint32_t saved = spm_flag;
  if (groupTree) {
    spm_flag |= kSpecGroups | kSpecGroupsByCaller;
    bgroup_init(groupTree, int16_t(rect->x0), int16_t(rect->y0), int16_t(rect->x1), int16_t(rect->y1));
  } else {
    spm_flag &= ~(kSpecGroups | kSpecGroupsByCaller);
  }
  sectionblock* root = BlockSelection(image, rect, documentType, columnStyle, flowFlag, workArea, workSize, error);
  spm_flag = saved;
  return root;
}
