/*
 * Checks that StDisableOpr raises a counter for the length of its scope, that scopes nest, and
 * that a null counter is accepted.
 */
#include <gtest/gtest.h>

#include "CRefCount.h"
#include "StDisableOpr.h"

namespace {

TEST(ScopedCounters, NestedScopesCountAndAClearedCounterNeverGoesNegative) {
  CRefCount c;
  EXPECT_EQ(c.Get(), 0);
  {
    StDisableOpr outer(&c);
    {
      StDisableOpr inner(&c);
      EXPECT_EQ(c.Get(), 2);
    }
    EXPECT_EQ(c.Get(), 1);  // still off until the outer scope ends
  }
  EXPECT_EQ(c.Get(), 0);
  {
    StDisableOpr a(&c);
    StDisableOpr b(&c);
    c.Clear();
  }
  EXPECT_EQ(c.Get(), 0);
  { StDisableOpr none(nullptr); }
  // Counting restarts at 1, so the releases after Clear left no debt.
  EXPECT_EQ(c.AddRef(), 1);
  EXPECT_EQ(c.Release(), 0);
}

}  // namespace
