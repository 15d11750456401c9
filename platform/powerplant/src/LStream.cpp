/*
 * Turns failed or short block transfers into exceptions and builds the big-endian and string reads
 * on them.
 */
#include "LStream.h"

void LStream::WriteBlock(const void* buffer, SInt32 byteCount) {
  SInt32 count = byteCount;
  ThrowIfOSStatus_(OSStatus(PutBytes(buffer, count)));
  if (count != byteCount) Throw_(writErr);
}

void LStream::ReadBlock(void* buffer, SInt32 byteCount) {
  SInt32 count = byteCount;
  ThrowIfOSStatus_(OSStatus(GetBytes(buffer, count)));
  if (count != byteCount) Throw_(eofErr);
}

UInt32 LStream::ReadBE(int bytes) {
  // Takes at most 4 bytes: 0x12, 0x34 gives 0x1234.
  UInt8 b[4] = {};
  ReadBlock(b, bytes);
  UInt32 v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[i];
  return v;
}

LStream& LStream::operator>>(Rect& r) {
  return *this >> r.top >> r.left >> r.bottom >> r.right;
}

void LStream::ReadPString(Str255 out) {
  UInt8 n = 0;
  *this >> n;
  // If the read throws, the string is left empty.
  out[0] = 0;
  ReadBlock(out + 1, n);
  out[0] = n;
}
