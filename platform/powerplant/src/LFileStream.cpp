/*
 * Maps the stream operations onto File Manager calls for the open data fork. The system keeps the
 * position, so reads and writes share one mark. With the fork closed, moves and length changes
 * throw fnOpnErr, the queries answer 0, and transfers return fnOpnErr with a count of 0.
 */
#include "LFileStream.h"

void LFileStream::SetMarker(SInt32 offset, EStreamFrom fromWhere) {
  if (mDataForkRefNum == -1) Throw_(fnOpnErr);
  const UInt16 mode = fromWhere == streamFrom_End      ? fsFromLEOF
                      : fromWhere == streamFrom_Marker ? fsFromMark
                                                       : fsFromStart;
  ThrowIfOSErr_(SetFPos(mDataForkRefNum, SInt16(mode), offset));
}

SInt32 LFileStream::GetMarker() const {
  SInt32 pos = 0;
  if (mDataForkRefNum != -1) GetFPos(mDataForkRefNum, &pos);
  return pos;
}

void LFileStream::SetLength(SInt32 length) {
  if (mDataForkRefNum == -1) Throw_(fnOpnErr);
  ThrowIfOSErr_(SetEOF(mDataForkRefNum, length));
}

SInt32 LFileStream::GetLength() const {
  SInt32 length = 0;
  if (mDataForkRefNum != -1) GetEOF(mDataForkRefNum, &length);
  return length;
}

ExceptionCode LFileStream::PutBytes(const void* buffer, SInt32& ioByteCount) {
  if (mDataForkRefNum == -1) {
    ioByteCount = 0;
    return fnOpnErr;
  }
  // FSWrite replaces the count with the number of bytes written, so a partial write shows there.
  return FSWrite(mDataForkRefNum, &ioByteCount, buffer);
}

ExceptionCode LFileStream::GetBytes(void* buffer, SInt32& ioByteCount) {
  if (mDataForkRefNum == -1) {
    ioByteCount = 0;
    return fnOpnErr;
  }
  // At the end of the file FSRead returns eofErr, and the count tells how many bytes did arrive.
  return FSRead(mDataForkRefNum, &ioByteCount, buffer);
}
