// The record of the controller's scan-parameter hooks (a preview's and a scan's): the request
// the controller built, which an attachment may change, and the two scan resolutions it asks
// for (both 0: the scanner object chooses).
#pragma once
#include "MacTypes.h"

struct SScanParam;

struct SMultiScanParam {
  SScanParam* param;
  UInt32 xResolution;
  UInt32 yResolution;
};
