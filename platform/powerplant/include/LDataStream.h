// A stream over bytes in memory (a copy of them), as layouts hand their objects' data to the
// classes' stream constructors.
#pragma once
#include <vector>

#include "LStream.h"

class LDataStream : public LStream {
 public:
  LDataStream(const void* data, SInt32 length);
  void SetMarker(SInt32 offset, EStreamFrom fromWhere) override;
  SInt32 GetMarker() const override { return mMarker; }
  void SetLength(SInt32 length) override;
  SInt32 GetLength() const override { return SInt32(mBytes.size()); }
  ExceptionCode PutBytes(const void* buffer, SInt32& ioByteCount) override;
  ExceptionCode GetBytes(void* buffer, SInt32& ioByteCount) override;

 private:
  std::vector<UInt8> mBytes;
  SInt32 mMarker = 0;
};
