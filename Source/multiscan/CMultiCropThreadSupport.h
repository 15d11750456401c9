// What the multi-crop thread's two files share: the sample layout of its images and the codes
// its callers know.
#pragma once
#include <cstdint>

#include "EColorMode.h"
#include "MC_Search.h"
#include "MacMemory.h"
#include "MacTypes.h"

namespace multicrop {

constexpr short kFileNotFound = fnfErr;

inline uint32_t SamplesPerPixel(uint32_t mode) { return IsColorMode(EColorMode(mode)) ? 3 : 1; }
inline uint32_t BytesPerSample(uint32_t mode) { return Is16bitMode(EColorMode(mode)) ? 2 : 1; }
inline uint32_t BytesPerPixel(uint32_t mode) { return SamplesPerPixel(mode) * BytesPerSample(mode); }

// The codes of the detection and the parameter file as the callers know them.
inline short AsDriverError(int code) {
  if (code == kMCFailure) return memFullErr;
  if (code == 1 || code == kMCParamOutOfRange) return kFileNotFound;
  return short(code);
}

inline short MemoryError() {
  const OSErr err = MemError();
  return err ? err : memFullErr;
}

}  // namespace multicrop
