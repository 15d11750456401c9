// A fuzz input read from the front: numbers little-endian, zero once the bytes run out.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
  uint8_t U8() { return mAt < mSize ? mData[mAt++] : 0; }
  uint16_t U16() {
    const uint16_t low = U8();
    return uint16_t(low | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | uint32_t(U16()) << 16;
  }
  // Copies what is left, up to SIZE bytes; the rest of OUT stays as it was.
  size_t Fill(uint8_t* out, size_t size) {
    const size_t n = std::min(size, mSize - mAt);
    if (n) std::memcpy(out, mData + mAt, n);
    mAt += n;
    return n;
  }
  std::string Rest() {
    std::string s(reinterpret_cast<const char*>(mData + mAt), mSize - mAt);
    mAt = mSize;
    return s;
  }
  size_t Left() const { return mSize - mAt; }

 private:
  const uint8_t* mData;
  size_t mSize;
  size_t mAt = 0;
};
