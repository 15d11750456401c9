/*
 * Writes a text header and then raw rows, each adjusted in mRow because the caller's row is const.
 */
#include "PnmWriter.h"

#include <cstring>

bool CPnmWriter::Begin(const SImageHeader& h) {
  mHeader = h;
  if (!mFile) return Fail("not open");
  const bool bits = h.bitsPerSample == 1;
  const char* magic = bits ? "P4" : h.channels == 3 ? "P6" : "P5";
  // P4 has no maximum-value line; a 16-bit grey 640 by 480 image starts "P5", "640 480", "65535".
  if (bits)
    std::fprintf(mFile, "%s\n%u %u\n", magic, h.width, h.height);
  else
    std::fprintf(mFile, "%s\n%u %u\n%u\n", magic, h.width, h.height, h.bitsPerSample == 16 ? 65535u : 255u);
  mRow.resize(h.RowBytes());
  return std::ferror(mFile) ? Fail("the header") : true;
}

bool CPnmWriter::WriteRow(const uint8_t* row) {
  if (!mFile) return Fail("not open");
  const size_t n = mRow.size();
  std::memcpy(mRow.data(), row, n);
  // Shifting the value gives big-endian bytes on any machine: 0x1234 becomes 12 34.
  if (mHeader.bitsPerSample == 16) {
    for (size_t i = 0; i + 1 < n; i += 2) {
      uint16_t v;
      std::memcpy(&v, row + i, 2);
      mRow[i] = uint8_t(v >> 8);
      mRow[i + 1] = uint8_t(v);
    }
  }
  // P4's set bits are black.
  if (mHeader.bitsPerSample == 1 && !mHeader.zeroIsWhite)
    for (uint8_t& b : mRow) b = uint8_t(~b);
  if (std::fwrite(mRow.data(), 1, n, mFile) != n) return Fail("a row");
  return true;
}

bool CPnmWriter::Finish() { return Close(); }
