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

  // Big-endian numbers, as layouts hold them; a short stream throws eofErr.
  LStream& operator>>(UInt8& v) { v = UInt8(ReadBE(1)); return *this; }
  LStream& operator>>(SInt8& v) { v = SInt8(ReadBE(1)); return *this; }
  LStream& operator>>(bool& v) { v = ReadBE(1) != 0; return *this; }
  LStream& operator>>(UInt16& v) { v = UInt16(ReadBE(2)); return *this; }
  LStream& operator>>(SInt16& v) { v = SInt16(ReadBE(2)); return *this; }
  LStream& operator>>(UInt32& v) { v = UInt32(ReadBE(4)); return *this; }
  LStream& operator>>(SInt32& v) { v = SInt32(ReadBE(4)); return *this; }
  LStream& operator>>(Rect& r);
  // A length byte and its text.
  void ReadPString(Str255 out);

 private:
  UInt32 ReadBE(int bytes);
};
