// Holds the automatic tone of an image off for a scope: while the image's count is above 0,
// the image computes no automatic tone curves and reports success. A null image counts
// nothing. The image hands out its counter through GetSTADDisableCount().
#pragma once
#include "StDisableOpr.h"

class StDisableSTAD : public StDisableOpr {
 public:
  template <class Image>
  explicit StDisableSTAD(Image* image) : StDisableOpr(image ? image->GetSTADDisableCount() : nullptr) {}
};
