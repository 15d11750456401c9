// The trackers' focus.
#include "CMultiRectTracker.h"
#include "CRectTracker.h"
#include "UITestSupport.h"

namespace {

// A lone CRectTracker refuses the focus even after SetFocus(true), whereas of two
// CMultiRectTrackers the one given it takes it; sTrackers lists both while they live and is empty
// afterwards.
TEST(Trackers, OnlyOneOfSeveralFramesTakesTheFocus) {
  CRectTracker single(nullptr);
  single.SetFocus(true);
  EXPECT_FALSE(single.IsFocus());
  EXPECT_TRUE(single.GetRemovalCropMode());
  EXPECT_FALSE(single.IsSelected());
  {
    CMultiRectTracker a(nullptr), b(nullptr);
    a.SetFocus(true);
    EXPECT_TRUE(a.IsFocus());
    EXPECT_FALSE(b.IsFocus());
    EXPECT_EQ(CMultiRectTracker::sTrackers.GetCount(), 2);
  }
  EXPECT_EQ(CMultiRectTracker::sTrackers.GetCount(), 0);
}

}  // namespace
