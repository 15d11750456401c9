// A stream on the data fork of a file: the marker is the fork's position.
#pragma once
#include "LFile.h"
#include "LStream.h"

class LFileStream : public LFile, public LStream {
 public:
  explicit LFileStream(const FSSpec& spec) : LFile(spec) {}

  void SetMarker(SInt32 offset, EStreamFrom fromWhere) override;
  SInt32 GetMarker() const override;
  void SetLength(SInt32 length) override;
  SInt32 GetLength() const override;
  // Without an open fork these answer fnOpnErr and move nothing.
  ExceptionCode PutBytes(const void* buffer, SInt32& ioByteCount) override;
  ExceptionCode GetBytes(void* buffer, SInt32& ioByteCount) override;
};
