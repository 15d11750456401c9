// A reader of PICT version 2 files, written from the format: the 512-byte file header, the
// size word and frame, then records on even offsets; CopyBits records (BitsRect,
// PackBitsRect, DirectBitsRect) are drawn into an RGB canvas of the frame's size.
//
//   ReadPict   the records and the canvas of a whole file; SPict::error says what was wrong
//
// The file is outside input: every field is checked before it sizes, shifts or indexes
// anything, and the canvas is allocated only for a frame the rest of the file could draw.
// A record that does not start on an even offset makes the reading fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SPictRect {
  int top = 0, left = 0, bottom = 0, right = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const SPictRect& o) const {
    return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
  }
};

struct SPictCopy {
  uint16_t opcode = 0;
  size_t offset = 0;  // in the file
  int pixelSize = 1;
  int packType = 0;
  SPictRect src, dst;
  std::vector<uint16_t> table;  // red, green, blue of each entry
};

struct SPict {
  std::string error;  // empty when the whole file was read
  uint16_t sizeWord = 0;
  SPictRect frame;
  uint32_t hRes = 0, vRes = 0;
  std::vector<SPictCopy> copies;
  std::vector<size_t> recordOffsets;
  size_t endOffset = 0;
  std::vector<uint8_t> rgb;  // frame width x height x 3
};

SPict ReadPict(const std::vector<uint8_t>& file);
