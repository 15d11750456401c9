// Holds a bundle's resource map open for the life of the object.
#pragma once
#include "CoreFoundation/CoreFoundation.h"

class StBundleRes {
 public:
  explicit StBundleRes(CFStringRef bundleIdentifier);
  ~StBundleRes();
  StBundleRes(const StBundleRes&) = delete;
  StBundleRes& operator=(const StBundleRes&) = delete;

  // The map's reference number (-1 when none is open) and, when asked, the bundle.
  static ResFileRefNum GetBundleRes(CFBundleRef* bundle = nullptr);

 private:
  CFBundleRef mBundle = nullptr;
  ResFileRefNum mRefNum = -1;
  static CFBundleRef sBundleRef;
  static ResFileRefNum sResRefNum;
};
