// What the main window's multiple-crop scan hands over with 'MlCp': the crops in pixels of the
// preview's resolution, and whether they are plain rectangles to copy rather than photos to
// straighten. The array lives for the command only.
#pragma once
#include "MacTypes.h"
#include "TArray.h"

struct SPoly;

struct SMultiCropParam {
  UInt32 dpi;
  TArray<SPoly>* crops;
  UInt8 skipAdjust;
};
