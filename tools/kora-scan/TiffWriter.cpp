/*
 * Writes a TIFF through libtiff on a duplicate of the descriptor behind mFile, so two owners each
 * close their own. Begin sets the tags that describe the rows, WriteRow appends scanlines counted
 * by mY, and Finish closes libtiff's side before the base class's file.
 */
#include "TiffWriter.h"

#include <unistd.h>

#include <cstring>

CTiffWriter::~CTiffWriter() {
  // Still set only when Finish did not get as far as closing it.
  if (mTiff) TIFFClose(mTiff);
}

bool CTiffWriter::Begin(const SImageHeader& h) {
  mHeader = h;
  if (!mFile) return Fail("not open");
  // The writer's reason says what went wrong, not libtiff's own lines on stderr.
  TIFFSetErrorHandler(nullptr);
  // Both handlers are global to the process, so other uses of libtiff fall silent too.
  TIFFSetWarningHandler(nullptr);
  // libtiff closes what it opened: it gets a descriptor of its own.
  const int fd = dup(fileno(mFile));
  mTiff = fd >= 0 ? TIFFFdOpen(fd, mPath.c_str(), "w") : nullptr;
  if (!mTiff) {
    // When TIFFFdOpen fails the duplicate is still ours to close.
    if (fd >= 0) close(fd);
    return Fail("libtiff cannot open it");
  }
  // Line art keeps its bits as they come; the tag tells the reader which value is white.
  const uint16_t photometric = h.channels == 3 ? PHOTOMETRIC_RGB
                               : h.bitsPerSample == 1 && h.zeroIsWhite ? PHOTOMETRIC_MINISWHITE
                                                                       : PHOTOMETRIC_MINISBLACK;
  // The chain stops at the first refusal. The strip size comes last because libtiff derives it
  // from the width, depth and samples already set.
  bool ok = TIFFSetField(mTiff, TIFFTAG_IMAGEWIDTH, h.width) && TIFFSetField(mTiff, TIFFTAG_IMAGELENGTH, h.height) &&
            TIFFSetField(mTiff, TIFFTAG_BITSPERSAMPLE, uint16_t(h.bitsPerSample)) &&
            TIFFSetField(mTiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(h.channels)) &&
            TIFFSetField(mTiff, TIFFTAG_PHOTOMETRIC, photometric) &&
            TIFFSetField(mTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(mTiff, TIFFTAG_COMPRESSION, mDeflate ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_NONE) &&
            TIFFSetField(mTiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(mTiff, 0));
  if (ok && h.xDpi > 0 && h.yDpi > 0)
    ok = TIFFSetField(mTiff, TIFFTAG_XRESOLUTION, float(h.xDpi)) &&
         TIFFSetField(mTiff, TIFFTAG_YRESOLUTION, float(h.yDpi)) &&
         TIFFSetField(mTiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  if (ok && !h.profile.empty())
    ok = TIFFSetField(mTiff, TIFFTAG_ICCPROFILE, uint32_t(h.profile.size()), h.profile.data());
  if (!ok) return Fail("libtiff refused the header");
  mRow.resize(h.RowBytes());
  return true;
}

bool CTiffWriter::WriteRow(const uint8_t* row) {
  if (!mTiff) return Fail("no header");
  std::memcpy(mRow.data(), row, mRow.size());
  if (TIFFWriteScanline(mTiff, mRow.data(), mY++, 0) != 1) return Fail("libtiff failed on a row");
  return true;
}

bool CTiffWriter::Finish() {
  if (!mTiff) return Fail("no header");
  // TIFFClose returns nothing, so a late write error can only be seen by flushing first.
  const bool flushed = TIFFFlush(mTiff) == 1;
  TIFFClose(mTiff);
  mTiff = nullptr;
  if (!flushed) return Fail("libtiff could not finish the file");
  return Close();
}
