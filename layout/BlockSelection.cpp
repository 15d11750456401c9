#include "BlockSelection.h"

#include "bm.h"

uint32_t spm_flag = 0;

uint32_t BSSetSpecMode(uint32_t bits) {
  spm_flag = bits;
  return spm_flag;
}

void FreeBlockInfo() { bm_free_allmem(); }

// SEAM: the reduction and the stages come with the pipeline driver; until then every page
// that passes the checks is a root section over the target rectangle with nothing found.
sectionblock* BlockSelection(const BSImage* image, const BSRect* rect, int /*documentType*/, int /*columnStyle*/,
                             int /*flowFlag*/, void* workArea, size_t workSize, int32_t* error) {
  if (rect->x0 < 0 || rect->y0 < 0 || rect->x1 >= image->width || rect->y1 >= image->height ||
      rect->x0 > rect->x1 || rect->y0 > rect->y1 || image->bitsPerPixel != 1) {
    *error = kErrBadImage;
    return nullptr;
  }
  if (image->resolution < 75 || image->resolution > 600) {
    *error = kErrResolution;
    return nullptr;
  }
  try {
    bm_init(workArea, workSize);
    sectionblock* root = bm_sectionblock(1);
    root->x0 = int16_t(rect->x0);
    root->x1 = int16_t(rect->x1);
    root->y0 = int16_t(rect->y0);
    root->y1 = int16_t(rect->y1);
    root->width = int16_t(rect->x1 - rect->x0 + 1);
    root->height = int16_t(rect->y1 - rect->y0 + 1);
    *error = kErrNothingFound;
    return root;
  } catch (const AnalysisExit& e) {
    bm_free_allmem();
    *error = e.code;
    return nullptr;
  }
}
