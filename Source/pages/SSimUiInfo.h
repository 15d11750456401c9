// The simple-mode record, 'uInf' id 1 of the settings file: 76 bytes, big-endian on disk. The
// page fills it in host order and turns it to big-endian before it is stored; a record read
// back is turned to host order before the page takes it.
#pragma once
#include <cstddef>

#include "MacTypes.h"

namespace SSimUiInfo {
constexpr size_t kSize = 76;
constexpr UInt32 kVersion = 5;

// Offsets of the fields.
constexpr size_t kVersionAt = 0;
constexpr size_t kDescreenAt = 4;       // u16
constexpr size_t kUnsharpMaskAt = 6;    // u16
constexpr size_t kColorModeAt = 8;      // u32
constexpr size_t kLightPathAt = 12;     // u32
constexpr size_t kImageSourceAt = 16;   // u32
constexpr size_t kPurposeAt = 20;       // u32 in use, u32 for the other light path
constexpr size_t kOutputSizeAt = 28;    // u32 in use, u32 for the other light path
constexpr size_t kUnitAt = 36;          // u32
constexpr size_t kCropAt = 40;          // f64 top, left, bottom, right
constexpr size_t kSwapModeAt = 72;      // u16
}  // namespace SSimUiInfo

void GetUIInfoSwapHostToBig(char** handle);
void SetUIInfoSwapBigToHost(char* record);
// Each 32-bit half byte-swapped, the halves left in their order.
unsigned long long UInt64_SwapBigToHost(unsigned long long value);
unsigned long long UInt64_SwapHostToBig(unsigned long long value);
