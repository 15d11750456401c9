/*
 * Keeps a stream in a byte vector, with mMarker as the one position shared by reading and writing.
 * Writes past the end enlarge the vector, reads stop at the end, and both advance the marker.
 * Moving the marker or shortening the data pins it between 0 and the length.
 */
#include "LDataStream.h"

#include <algorithm>
#include <cstring>

LDataStream::LDataStream(const void* data, SInt32 length) {
  if (data && length > 0) mBytes.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + length);
}

void LDataStream::SetMarker(SInt32 offset, EStreamFrom fromWhere) {
  // The offset is signed and counts from the chosen base: with length 10, -4 from the end gives 6,
  // while -20 gives -10 and is pinned to 0.
  SInt32 at = fromWhere == streamFrom_Start ? offset : fromWhere == streamFrom_End ? GetLength() + offset : mMarker + offset;
  mMarker = std::clamp<SInt32>(at, 0, GetLength());
}

void LDataStream::SetLength(SInt32 length) {
  mBytes.resize(size_t(std::max<SInt32>(length, 0)));
  mMarker = std::min(mMarker, GetLength());
}

ExceptionCode LDataStream::PutBytes(const void* buffer, SInt32& ioByteCount) {
  if (ioByteCount < 0) return paramErr;
  if (mMarker + ioByteCount > GetLength()) mBytes.resize(size_t(mMarker + ioByteCount));
  if (ioByteCount) std::memcpy(mBytes.data() + mMarker, buffer, size_t(ioByteCount));
  mMarker += ioByteCount;
  return noErr;
}

ExceptionCode LDataStream::GetBytes(void* buffer, SInt32& ioByteCount) {
  if (ioByteCount < 0) return paramErr;
  const SInt32 asked = ioByteCount;
  // A short read still delivers what is left: asking for 8 with 3 remaining copies 3, sets the
  // count to 3 and returns eofErr.
  ioByteCount = std::min(asked, GetLength() - mMarker);
  if (ioByteCount) std::memcpy(buffer, mBytes.data() + mMarker, size_t(ioByteCount));
  mMarker += ioByteCount;
  return ioByteCount < asked ? ExceptionCode(eofErr) : ExceptionCode(noErr);
}
