/*
 * Opens a bundle's resource map and publishes its number and bundle in two statics, which
 * GetBundleRes hands to callers that hold no object. The latest opening that succeeds replaces the
 * pair.
 */
#include "StBundleRes.h"

CFBundleRef StBundleRes::sBundleRef = nullptr;
ResFileRefNum StBundleRes::sResRefNum = -1;

StBundleRes::StBundleRes(CFStringRef bundleIdentifier) {
  mBundle = CFBundleGetBundleWithIdentifier(bundleIdentifier);
  if (!mBundle) return;
  mRefNum = CFBundleOpenBundleResourceMap(mBundle);
  if (mRefNum == -1) return;
  sBundleRef = mBundle;
  sResRefNum = mRefNum;
}

StBundleRes::~StBundleRes() {
  if (!mBundle || mRefNum == -1) return;
  CFBundleCloseBundleResourceMap(mBundle, mRefNum);
  // An object that ends after a newer one has published leaves the newer pair alone.
  if (sBundleRef == mBundle && sResRefNum == mRefNum) {
    sBundleRef = nullptr;
    sResRefNum = -1;
  }
}

ResFileRefNum StBundleRes::GetBundleRes(CFBundleRef* bundle) {
  if (bundle) *bundle = sBundleRef;
  return sResRefNum;
}
