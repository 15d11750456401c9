// One of several crop frames on a preview; one of them has the focus. Every living one is in
// the list of trackers.
#pragma once
#include "CRectTracker.h"
#include "TArray.h"

class CMultiRectTracker : public CRectTracker {
 public:
  explicit CMultiRectTracker(CImageView* view);
  ~CMultiRectTracker() override;

  Boolean IsFocus() const override { return mFocus != 0; }
  void SetFocus(bool focus) override { mFocus = focus; }

  static TArray<CMultiRectTracker*> sTrackers;

 protected:
  Boolean mFocus = false;
};
