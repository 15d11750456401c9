// The search's fourth stage: components closed, joined, cleaned and completed at the corners.
#pragma once
#include "MC_Image.h"

// 0, or 224 when out of memory; the label image is then released.
int AfterLabelingProcess(MC_IMAGE_INFO* work, int* labels, int& count, int minArea);
