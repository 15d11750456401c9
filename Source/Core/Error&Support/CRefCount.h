// A counter raised for the lifetime of a scope: the operation it guards runs only while it is
// 0, and nested scopes simply count. Holders of shared data use the count directly: the
// AddRef that returns 1 makes the shared thing, the Release that returns 0 frees it.
#pragma once
#include <cstdint>

class CRefCount {
 public:
  CRefCount() = default;
  void Clear() { mCount = 0; }
  int32_t AddRef() { return ++mCount; }
  int32_t Release() { return --mCount; }
  int32_t Get() const { return mCount; }

 private:
  int32_t mCount = 0;
};
