// Reading the result buffer of a printed page and the record type each described block asks for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "QBX4b.h"

inline unsigned U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

inline uint16_t TypeOfBlock(const std::string& kind) {
  if (kind == "title") return kBSTypeTitle;
  if (kind == "caption") return kBSTypeCaption;
  if (kind == "table") return kBSTypeTable;
  if (kind == "picture") return kBSTypePicture;
  if (kind == "rule") return kBSTypeHLine;
  if (kind == "mark") return kBSTypeOther;
  if (kind == "region") return kBSTypeRegion;
  return kBSTypeText;
}
