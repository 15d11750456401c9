// The reading order of the layout tree.
//
//   ocrRorder   orders and numbers the sections of the tree; 11204 when the page holds no
//               layout element
#pragma once
#include <cstdint>

#include "BlockSelection.h"

int32_t ocrRorder(ScanImage* image, const TargetRect* rect, sectionblock* root, int documentType, int flowFlag);
