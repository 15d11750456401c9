// Netpbm output: P4 for line art (set bits black), P5 for grey, P6 for RGB, 16-bit samples
// big-endian as the format has them. The format carries no resolution and no profile.
#pragma once
#include <vector>

#include "ImageWriter.h"

class CPnmWriter : public CImageWriter {
 public:
  bool Begin(const SImageHeader& header) override;
  bool WriteRow(const uint8_t* row) override;
  bool Finish() override;

 private:
  std::vector<uint8_t> mRow;
};
