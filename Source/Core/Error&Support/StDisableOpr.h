// Scopes that switch an operation off while they live, by raising its counter.
#pragma once
#include "CRefCount.h"

// Raises a counter (null allowed) for its lifetime. A counter cleared while scopes were open
// never goes below 0 when they end.
class StDisableOpr {
 public:
  explicit StDisableOpr(CRefCount* counter) : mCounter(counter) {
    if (mCounter) mCounter->AddRef();
  }
  ~StDisableOpr() {
    if (mCounter && mCounter->Release() < 1) mCounter->Clear();
  }
  StDisableOpr(const StDisableOpr&) = delete;
  StDisableOpr& operator=(const StDisableOpr&) = delete;

 private:
  CRefCount* mCounter;
};
