// A fake of the crop services the image calls: it records what it is given and answers what a
// test scripts.
#pragma once
#include <vector>

#include "CBlockSelection.h"
#include "CMultiCropThread.h"

struct SFakeCropServices {
  // scripted
  short searchResult = 0;
  unsigned long photosFound = 0;
  std::vector<SPoly> polygons;  // the search's answer when given: the overall area, then each photo
  short selectionResult = 0;
  std::vector<Rect> blocks;
  STHRESHOLD_DATA threshold{};
  unsigned char cardPhoto = 0;
  // recorded
  int searches = 0;
  SMCImageInfo searchInput{};
  unsigned long borderFlags = 0xFFFF;
  SBlockSelectionParam selection{};
  int gammaRaises = 0;
  double gamma = 0;
  int cardPhotoTests = 0;
  unsigned char cardPhotoThreshold = 0;
};

extern SFakeCropServices gFakeCrop;
