// The rotated band store: a temporary file of turned strips for a memory transfer that the
// host wants turned by 90, 180 or 270 degrees. The first output row needs data from every
// scanned row, so the controller turns each strip of rows it takes from the line FIFO, stores
// it here, and once the whole image is in reads the output rows back in the order the turn
// asks for. For a half turn a strip is a group of output rows (the last strip stored holds
// the first rows); for a quarter turn a strip is a vertical slice of the output, each of its
// lines a segment of one output row. The file has no header: the strip records are its index.
#pragma once
#include "LFileStream.h"
#include "TArray.h"

// A strip, or the whole image.
struct SBandRect {
  UInt32 lines;
  UInt32 bytesPerLine;
};

class CRotateBand {
 public:
  struct SRotInf {
    UInt32 lines;
    UInt32 bytesPerLine;
    UInt32 offset;  // of the strip's first line in the file
  };

  // Opens "~LFRot.tmp" in the folder, created when missing and cut to length 0; the file
  // system's errors are thrown. Rotation is the TWAIN orientation code 1, 2 or 3; 0 (or any
  // other) stores and reads nothing. The image size is not used.
  CRotateBand(const SBandRect& imageSize, UInt32 rotation, short volume, long directory);
  // Closes and deletes the file.
  virtual ~CRotateBand();
  CRotateBand(const CRotateBand&) = delete;
  CRotateBand& operator=(const CRotateBand&) = delete;

  // Writes the strip at the end of the file and records it; an empty strip is neither
  // written nor recorded. 0 or the write's error (a short write is dskFulErr); a failed
  // strip is not recorded.
  virtual short Append(const SBandRect& strip, unsigned char* data);
  // Writes count output rows from row first on, each rowBytes apart, into dst. 0, or the
  // file system's error when a line could not be positioned or read whole (the rows are then
  // not to be used); a request beyond the stored rows is paramErr.
  virtual short Read(long first, long count, long rowBytes, unsigned char* dst);

  UInt32 GetRotation() const { return mRotation; }
  ArrayIndexT GetStripCount() const { return mStrips.GetCount(); }
  // The output rows stored: the lines of a half turn's strips, the slices' common height.
  UInt32 GetStoredRows() const;

 private:
  short ReadLine(UInt32 offset, UInt32 bytes, unsigned char* dst);
  short ReadHalfTurn(long first, long count, unsigned char* dst);
  short ReadQuarterTurn(long first, long count, long rowBytes, unsigned char* dst);

  LFileStream* mFile = nullptr;
  UInt32 mRotation = 0;
  TArray<SRotInf> mStrips;
};

extern const unsigned char kRotateBandFileName[];  // "~LFRot.tmp" as a Pascal string
