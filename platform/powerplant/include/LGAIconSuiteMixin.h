// What grey-appearance controls with an icon keep: the icon suite (owned), its resource id
// (0: none), the transform it is plotted with and its size selector.
#pragma once
#include "IconSuites.h"
#include "PP_Types.h"

class LGAIconSuiteMixin {
 public:
  virtual ~LGAIconSuiteMixin() { DisposeIconSuiteHandle(); }
  IconSuiteRef GetIconSuiteH() const { return mIconSuiteH; }
  ResIDT GetIconResourceID() const { return mIconSuiteID; }
  void SetIconResourceID(ResIDT id) {
    if (id == mIconSuiteID) return;
    mIconSuiteID = id;
    LoadIconSuiteHandle();
  }
  IconTransformType GetIconTransform() const { return mTransform; }
  void SetIconTransform(IconTransformType transform) { mTransform = transform; }
  SInt16 GetIconSizeSelector() const { return mSizeSelector; }
  // The suite of the resource id, none for id 0 or when there is no such icon.
  void LoadIconSuiteHandle() {
    DisposeIconSuiteHandle();
    if (mIconSuiteID != 0) GetIconSuite(&mIconSuiteH, mIconSuiteID, kSelectorAllAvailableData);
  }

 protected:
  void DisposeIconSuiteHandle() {
    if (mIconSuiteH) DisposeIconSuite(mIconSuiteH, true);
    mIconSuiteH = nullptr;
  }
  IconSuiteRef mIconSuiteH = nullptr;
  ResIDT mIconSuiteID = 0;
  IconTransformType mTransform = kTransformNone;
  SInt16 mSizeSelector = 16;
};
