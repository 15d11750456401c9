// Zero-filled memory blocks kept locked in handles.
#pragma once

char* kNewPtr(long size);
void kDisposePtr(char* block);

// A zero-filled block freed at the end of its scope; null when it could not be had.
class StKNewPtr {
 public:
  explicit StKNewPtr(long size) : mBlock(reinterpret_cast<unsigned char*>(kNewPtr(size))) {}
  ~StKNewPtr() { kDisposePtr(reinterpret_cast<char*>(mBlock)); }
  StKNewPtr(const StKNewPtr&) = delete;
  StKNewPtr& operator=(const StKNewPtr&) = delete;
  unsigned char* Get() const { return mBlock; }

 private:
  unsigned char* mBlock;
};
