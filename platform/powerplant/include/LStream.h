// The class library's byte stream: a marker, a length and block transfers. PutBytes and
// GetBytes answer an error code and the bytes moved; WriteBlock and ReadBlock throw the error
// (eofErr, or writErr, when fewer bytes than asked moved).
#pragma once
#include "UException.h"

enum EStreamFrom { streamFrom_Start = 1, streamFrom_End = 2, streamFrom_Marker = 3 };

constexpr OSErr writErr = -20;

class LStream {
 public:
  LStream() = default;
  virtual ~LStream() = default;
  LStream(const LStream&) = delete;
  LStream& operator=(const LStream&) = delete;

  virtual void SetMarker(SInt32 offset, EStreamFrom fromWhere) = 0;
  virtual SInt32 GetMarker() const = 0;
  virtual void SetLength(SInt32 length) = 0;
  virtual SInt32 GetLength() const = 0;
  bool AtEnd() const { return GetMarker() >= GetLength(); }

  virtual ExceptionCode PutBytes(const void* buffer, SInt32& ioByteCount) = 0;
  virtual ExceptionCode GetBytes(void* buffer, SInt32& ioByteCount) = 0;
  void WriteBlock(const void* buffer, SInt32 byteCount);
  void ReadBlock(void* buffer, SInt32 byteCount);
};
