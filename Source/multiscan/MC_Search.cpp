// The photo search.
//
//   MC_SearchOnImage
//
// Five stages, each releasing what the one before made: the prescan reduced to a linear-light
// work image at BasisResolution (ImagePreprocessing), the object mask (WhiteBlack4Book), the
// labelled components (Labeling), the components cleaned and completed (AfterLabelingProcess)
// and the photos chosen (Selection). Before any pixel is read the parameters are held to the
// image: the reduction needs a BasisResolution within the image's resolutions, and the edge
// repair and the border extension read pixels at the distances param gives, with the neighbour
// each compares or copies from, so those must lie inside the work image.
#include "MC_Search.h"

#include <algorithm>

#include "MC_AfterLabeling.h"
#include "MC_Labeling.h"
#include "MC_Preprocess.h"
#include "MC_Selection.h"
#include "MC_WhiteBlack.h"
#include "kNewPtr.h"

namespace {

bool FitsResolutions(const MC_IMAGE_INFO& image, const MC_PARAM& p) {
  return p.BasisResolution > 0 && p.BasisResolution <= image.xResolution && p.BasisResolution <= image.yResolution;
}

bool FitsWorkImage(int w, int h, const MC_PARAM& p) {
  const int side = std::min(w, h);
  const int len = p.ImagePreprocessing_len, s = p.WhiteBlack_start_edge, e = p.WhiteBlack_end_edge;
  // The walks compare pixel len with len + 1; the extension copies from one inside end_edge.
  return len >= 0 && len + 1 < side && p.ImagePreprocessing_edge < side && s >= 0 && s < side && e >= 0 &&
         e + 1 < side;
}

void Release(void* block) { kDisposePtr(static_cast<char*>(block)); }

}  // namespace

int MC_SearchOnImage(MC_IMAGE_INFO* image, void* pixels, MC_SEARCH_RESULT* result) {
  if (!image || !pixels || !result) return kMCFailure;
  if (image->bitsPerPixel != 8 && image->bitsPerPixel != 24) return kMCFailure;
  if (!FitsResolutions(*image, param)) return kMCParamOutOfRange;
  const int workWidth = image->width / (image->xResolution / param.BasisResolution);
  const int workHeight = image->height / (image->yResolution / param.BasisResolution);
  if (workWidth == 0 || workHeight == 0) return kMCFailure;
  if (!FitsWorkImage(workWidth, workHeight, param)) return kMCParamOutOfRange;

  MC_IMAGE_INFO work{};
  Pixel48* linear = ImagePreprocessing(image, pixels, &work, &param);
  if (!linear) return kMCFailure;
  Pixel8* mask = WhiteBlack4Book(&work, linear, &param);
  Release(linear);
  if (!mask) return kMCFailure;
  int count = 0;
  int* labels = Labeling(&work, mask, &count);
  Release(mask);
  if (!labels) return kMCFailure;
  if (AfterLabelingProcess(&work, labels, count, param.NoiseS) != 0) return kMCFailure;
  Selection(&work, labels, count, result, &param);
  Release(labels);
  return 0;
}
