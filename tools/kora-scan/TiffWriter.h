// TIFF output through libtiff, uncompressed or Deflate: the resolution in dots an inch and
// the profile as the ICC profile tag.
#pragma once
#include <tiffio.h>

#include <vector>

#include "ImageWriter.h"

class CTiffWriter : public CImageWriter {
 public:
  explicit CTiffWriter(bool deflate) : mDeflate(deflate) {}
  ~CTiffWriter() override;
  bool Begin(const SImageHeader& header) override;
  bool WriteRow(const uint8_t* row) override;
  bool Finish() override;

 private:
  bool mDeflate;
  TIFF* mTiff = nullptr;
  uint32_t mY = 0;
  std::vector<uint8_t> mRow;  // libtiff may change the row it encodes
};
