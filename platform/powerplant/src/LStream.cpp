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
