// PNG output through libpng: the resolution as pHYs (dots a metre), the profile as iCCP.
#pragma once
#include <png.h>

#include "ImageWriter.h"

class CPngWriter : public CImageWriter {
 public:
  ~CPngWriter() override;
  bool Begin(const SImageHeader& header) override;
  bool WriteRow(const uint8_t* row) override;
  bool Finish() override;

 private:
  png_structp mPng = nullptr;
  png_infop mInfo = nullptr;
  std::string mPngError = "libpng failed";
};
