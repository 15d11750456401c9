/*
 * Carries the simple page's state to and from a flat record with fixed offsets. GetUIInfo writes
 * it in host order and SetUIInfo takes it back; a stored resource is converted first and then
 * follows the same path. The record has a single unit field, which stands for unitToRestore in
 * simple mode and for recordUnit otherwise, so both directions depend on the mode.
 */
#include "SSimPageState.h"

#include <cstring>
#include <new>

#include "CCapMgr.h"
#include "COutputSizeItem.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "SSimUiInfo.h"
#include "TWAIN/TWAIN.h"

using namespace SSimUiInfo;

namespace {
// Copying bytes lets a field sit at an offset that does not suit its type's alignment.
template <class T>
void Put(char* r, size_t at, T v) {
  std::memcpy(r + at, &v, sizeof v);
}
template <class T>
T Get(const char* r, size_t at) {
  T v;
  std::memcpy(&v, r + at, sizeof v);
  return v;
}
}  // namespace

SSimCapValues SSimCapValues::Read() {
  // A -1 from the registry turns into 0xFFFFFFFF here.
  const auto cap = [](UInt32 id) { return UInt32(CCapMgr::GetCapValue(id, -1)); };
  return {cap(kCapDescreen), cap(kCapUnsharpMask), cap(kCapColorMode), cap(ICAP_LIGHTPATH), cap(kCapUnits)};
}

bool SSimPageState::GetUIInfo(char** handle, const SSimWindowFacts& window) const {
  if (!handle) return false;
  if (GetHandleSize(handle) < Size(kSize)) {
    SetHandleSize(handle, Size(kSize));
    if (MemError() != noErr || GetHandleSize(handle) < Size(kSize)) return false;
  }
  // Taken only after the resize, which may move the block.
  char* r = *handle;
  std::memset(r, 0, kSize);
  Put<UInt32>(r, kVersionAt, kVersion);
  if (window.simpleMode) {
    Put<UInt16>(r, kDescreenAt, descreenToRestore);
    Put<UInt16>(r, kUnsharpMaskAt, unsharpMaskToRestore);
    Put<UInt32>(r, kColorModeAt, colorModeAtEntry);
    Put<UInt32>(r, kLightPathAt, lightPathAtStart);
  } else {
    // All ones mark the overridden settings as not held. SetUIInfo narrows the 16-bit ones to
    // 0xFF.
    Put<UInt16>(r, kDescreenAt, 0xFFFF);
    Put<UInt16>(r, kUnsharpMaskAt, 0xFFFF);
    Put<UInt32>(r, kColorModeAt, 0xFFFFFFFF);
    Put<UInt32>(r, kLightPathAt, 0xFFFFFFFF);
  }
  Put<UInt32>(r, kImageSourceAt, imageSourceID);
  Put<UInt32>(r, kPurposeAt, purposeID);
  Put<UInt32>(r, kPurposeAt + 4, purposeOtherID);
  Put<UInt32>(r, kOutputSizeAt, outputSizeID);
  Put<UInt32>(r, kOutputSizeAt + 4, outputSizeOtherID);
  Put<UInt32>(r, kUnitAt, window.simpleMode ? unitToRestore : recordUnit);

  // Stays a default rectangle in simple mode when crop mode is unavailable or the crop was
  // forgotten.
  TRect<double> crop;
  if (!window.simpleMode)
    crop = savedCrop;
  else if (window.cropModeAvailable && !cropForgotten)
    crop = window.viewCrop;
  Put<double>(r, kCropAt, crop.top);
  Put<double>(r, kCropAt + 8, crop.left);
  Put<double>(r, kCropAt + 16, crop.bottom);
  Put<double>(r, kCropAt + 24, crop.right);

  // Without a selected item the saved mode is kept: -1 is written as 0xFFFF and reads back as -1.
  const UInt16 swap = window.selectedOutputSize ? UInt16(window.selectedOutputSize->GetSwapMode() ? 1 : 0)
                                                : UInt16(savedSwapMode);
  Put<UInt16>(r, kSwapModeAt, swap);
  return true;
}

void SSimPageState::SetUIInfo(const char* record, bool simpleMode, const SSimCapValues& caps) {
  // Comes from the capabilities in either case; the record's own light path is not read.
  lightPathAtStart = caps.lightPath;
  if (!record || Get<UInt32>(record, kVersionAt) != kVersion) {
    descreenToRestore = UInt8(caps.descreen);
    unsharpMaskToRestore = UInt8(caps.unsharpMask);
    colorModeAtEntry = caps.colorMode;
    unitToRestore = caps.unit & 0xFF;
    recordUnit = caps.unit & 0xFF;
    imageSourceID = kDefaultImageSource;
    purposeID = purposeOtherID = kDefaultPurpose;
    outputSizeID = outputSizeOtherID = kDefaultOutputSize;
    savedSwapMode = -1;
    savedCrop = TRect<double>();
    return;
  }
  descreenToRestore = UInt8(Get<UInt16>(record, kDescreenAt));
  unsharpMaskToRestore = UInt8(Get<UInt16>(record, kUnsharpMaskAt));
  colorModeAtEntry = Get<UInt32>(record, kColorModeAt);
  const UInt32 unit = Get<UInt32>(record, kUnitAt) & 0xFF;
  // With 2 in the record and 0 in the capability, simple mode restores 2 and keeps 0 as
  // recordUnit; the other mode swaps them.
  unitToRestore = simpleMode ? unit : caps.unit;
  recordUnit = simpleMode ? caps.unit : unit;
  imageSourceID = Get<UInt32>(record, kImageSourceAt);
  purposeID = Get<UInt32>(record, kPurposeAt);
  purposeOtherID = Get<UInt32>(record, kPurposeAt + 4);
  outputSizeID = Get<UInt32>(record, kOutputSizeAt);
  outputSizeOtherID = Get<UInt32>(record, kOutputSizeAt + 4);
  savedSwapMode = SInt16(Get<UInt16>(record, kSwapModeAt));
  savedCrop.top = Get<double>(record, kCropAt);
  savedCrop.left = Get<double>(record, kCropAt + 8);
  savedCrop.bottom = Get<double>(record, kCropAt + 16);
  savedCrop.right = Get<double>(record, kCropAt + 24);
}

void SSimPageState::SetUIInfoFromResource(Handle stored, bool simpleMode, const SSimCapValues& caps) {
  // A purged resource leaves a handle whose master pointer is null, hence the second test.
  if (!stored || !*stored || GetHandleSize(stored) < Size(kSize)) {
    SetUIInfo(nullptr, simpleMode, caps);
    return;
  }
  // The conversion works on a copy, so the resource in memory stays big-endian. It has to precede
  // SetUIInfo, whose version test expects host order.
  char record[kSize];
  std::memcpy(record, *stored, kSize);
  SetUIInfoSwapBigToHost(record);
  SetUIInfo(record, simpleMode, caps);
}
