// The 70-byte FSSpec item of the private capabilities (end-of-scan sound, the
// temporary folder): volume (16 bits), parent directory (32 bits) and a 64-byte name, packed
// and in host order, as the settings record keeps them.
#pragma once
#include <cstring>

#include "Files.h"

constexpr size_t kFSSpecItemSize = 70;

inline void PutFSSpecItem(const FSSpec& spec, unsigned char* item) {
  std::memcpy(item, &spec.vRefNum, 2);
  std::memcpy(item + 2, &spec.parID, 4);
  std::memcpy(item + 6, spec.name, 64);
}

inline void GetFSSpecItem(const unsigned char* item, FSSpec& spec) {
  std::memcpy(&spec.vRefNum, item, 2);
  std::memcpy(&spec.parID, item + 2, 4);
  std::memcpy(spec.name, item + 6, 64);
}
