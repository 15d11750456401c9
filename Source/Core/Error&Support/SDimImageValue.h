// The two dimensions of a size.
#pragma once
#include "CImageValue.h"

struct SDimImageValue {
  CImageValue width;
  CImageValue height;
};
