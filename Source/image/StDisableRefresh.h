// Holds an image's reprocessing off for a scope; a null image counts nothing.
#pragma once
#include "CImage.h"
#include "StDisableOpr.h"

class StDisableRefresh : public StDisableOpr {
 public:
  explicit StDisableRefresh(CImage* image) : StDisableOpr(image ? image->GetRefreshDisableCount() : nullptr) {}
};
