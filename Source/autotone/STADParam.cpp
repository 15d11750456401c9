/*
 * Unpacks the tone engine's settings from a parameter file held in memory and publishes the second
 * base gamma tables. A sub-block is first located by product and device type, which yields offsets
 * from the file's start; its fields are then read at fixed offsets as little-endian values.
 * Besides the caller's record, loading sets engine-wide state: the algorithm flags, the
 * descriptive text and the base gamma pointers.
 */
#include "STADParam.h"

#include <cstring>

#include "LoadSecondBaseGamma.h"
#include "STADState.h"
#include "UByteOrder.h"
#include "UParamFile.h"

char ParameterTextOfSTAD[17];

namespace {

// Field offsets of the 0x10500 sub-block.
constexpr uint32_t kFormatAt = 0;
// Eight pairs of 4-byte values, 8 + 8 * 8 = 72, so they end where the update levels begin. Bytes
// between the fields that no constant covers are not read.
constexpr uint32_t kRatiosAt = 8;
constexpr uint32_t kUpdateLevelsAt = 72;
constexpr uint32_t kVer10At = 76;
constexpr uint32_t kFlagsAt = 140;
constexpr uint32_t kVer11RatioAt = 144;
constexpr uint32_t kPhotoVer11At = 160;
constexpr uint32_t kIllustrationVer11At = 272;
constexpr uint32_t kThruVer11At = 432;
constexpr uint32_t kCMMVer11At = 528;
constexpr uint32_t kTextAt = 688;
constexpr uint32_t kFormat = 3;

// Does no bounds check: the caller must have verified the sub-block's size. The offset is in
// bytes, the count in 32-bit values.
void ReadArray(const uint8_t* s, uint32_t at, uint32_t* out, int n) {
  for (int i = 0; i < n; ++i) out[i] = ConvertIntelDWORDtoDWORD(s + at + 4 * i);
}

}  // namespace

uint32_t ConvertIntelDWORDtoDWORD(const void* field) {
  return UByteOrder::GetU32LE(static_cast<const uint8_t*>(field));
}

uint16_t ConvertIntelWORDtoWORD(const void* field) {
  return UByteOrder::GetU16LE(static_cast<const uint8_t*>(field));
}

// The three outputs are written together after the search succeeds, so a failure leaves the
// caller's variables unchanged.
uint8_t SeekImageProcessingSubParameterBlock(uint32_t blockId, const char* productId, uint16_t devTypeOption,
                                             uint32_t fileSize, const void* file, uint32_t* timeStampOffset,
                                             uint32_t* subBlockSize, uint32_t* subBlockOffset) {
  if (!productId) return UParamFile::kNoImage;
  SParamSubBlock sub;
  if (uint8_t err = UParamFile::LocateSubBlock(file, fileSize, blockId, productId, true, devTypeOption, &sub))
    return err;
  *timeStampOffset = sub.stampOffset;
  *subBlockSize = sub.size;
  *subBlockOffset = sub.offset;
  return 0;
}

uint8_t LoadParameterOfSTAD(const char* productId, const tagSTAD_IMAGE_INFO* info, tagIPPforSTAD* record,
                            uint32_t* timeStamp, uint32_t fileSize, const void* file) {
  uint32_t stampAt = 0, size = 0, offset = 0;
  if (uint8_t err = SeekImageProcessingSubParameterBlock(kSTADParamBlock, productId, info->DevTypeOption, fileSize,
                                                         file, &stampAt, &size, &offset))
    return err;
  // The record has a fixed length; a shorter sub-block would be read past its end.
  if (size < kSTADParamSubBlockSize) return UParamFile::kBadSubBlock;
  const uint8_t* f = static_cast<const uint8_t*>(file);
  const uint8_t* s = f + offset;
  // Read only after the size test, which guarantees that the field lies inside the sub-block.
  if (ConvertIntelDWORDtoDWORD(s + kFormatAt) != kFormat) return UParamFile::kBadSubBlock;

  for (int k = 0; k < 8; ++k) {
    // Pair k = 1 has its numerator at byte 16 and its denominator at byte 20. The casts to signed
    // let either be negative: 0xFFFFFFFF reads as -1.
    int32_t num = int32_t(ConvertIntelDWORDtoDWORD(s + kRatiosAt + 8 * k));
    int32_t den = int32_t(ConvertIntelDWORDtoDWORD(s + kRatiosAt + 8 * k + 4));
    if (den == 0) return UParamFile::kBadSubBlock;
    record->RatioParam[k] = float(num) / float(den);
  }
  std::memcpy(record->UpdateLevel, s + kUpdateLevelsAt, 4);
  record->UpdateLevelCMM = kFixedUpdateLevel;
  ReadArray(s, kVer10At, record->Ver10Param, 15);
  std::memcpy(record->AlgorithmFlag, s + kFlagsAt, 4);
  record->AlgorithmFlagCMM = s[kFlagsAt + 3];
  // The flags are copied to the engine's globals here, before the last denominator is tested, so
  // the record counts as complete only when 0 is returned.
  GammaAlgorithmPhoto = record->AlgorithmFlag[0];
  GammaAlgorithmText = record->AlgorithmFlag[1];
  GammaAlgorithmOther = record->AlgorithmFlag[2];
  GammaAlgorithmThru = record->AlgorithmFlag[3];
  GammaAlgorithmCMM = record->AlgorithmFlagCMM;

  int32_t num = int32_t(ConvertIntelDWORDtoDWORD(s + kVer11RatioAt));
  int32_t den = int32_t(ConvertIntelDWORDtoDWORD(s + kVer11RatioAt + 4));
  if (den == 0) return UParamFile::kBadSubBlock;
  record->Ver11Ratio = double(num) / double(den);
  ReadArray(s, kPhotoVer11At, record->PhotoVer11Param, 28);
  ReadArray(s, kIllustrationVer11At, record->IllustrationVer11Param, 28);
  ReadArray(s, kThruVer11At, record->ThruVer11Param, 22);
  ReadArray(s, kCMMVer11At, record->CMMVer11Param, 22);

  // The stamp's offset counts from the start of the file, hence f and not s.
  if (timeStamp) *timeStamp = ConvertIntelDWORDtoDWORD(f + stampAt);
  // The file's 16 bytes need not end in a zero, so one is added in the 17th.
  std::memcpy(ParameterTextOfSTAD, s + kTextAt, 16);
  ParameterTextOfSTAD[16] = 0;
  return 0;
}

uint8_t LoadSecondBaseGammaForSTAD(const char* productId, const tagSTAD_IMAGE_INFO* info, uint32_t fileSize,
                                   const void* file) {
  // Zeroed first, so that a refused request leaves the size at 0.
  BaseGammaSize = 0;
  uint8_t* buffer = pBaseGammaBuffer;
  tagL2BG_GAMMA_REQUEST request = {info->DevTypeOption, info->SamplesPerPixel, info->ColorOrder, 16, 16};
  uint32_t description[3] = {0, 0, 0};
  uint32_t bytes = 0;
  // The code is not acted on at once, because a failed load can still deliver usable identity
  // tables. The description and byte count decide instead: they start at zero and pass only when
  // filled in for one 65536-entry table per sample.
  uint8_t err = LoadSecondBaseGamma(productId, &request, description, &bytes, buffer, fileSize, file);

  uint32_t samples = info->SamplesPerPixel;
  if (description[0] != 2 || description[1] != 0x10000 || description[2] != samples ||
      bytes != samples * kBaseGammaTableBytes)
    return kSTADErrNoBaseGamma;
  BaseGammaSize = bytes;
  uint16_t* tables = reinterpret_cast<uint16_t*>(buffer);
  pBaseGammaR = tables;
  // Colour has three tables in a row, 0x10000 entries apart. Grey has one, and all four pointers
  // share it.
  pBaseGammaG = samples == 3 ? tables + 0x10000 : tables;
  pBaseGammaB = samples == 3 ? tables + 0x20000 : tables;
  pBaseGammaM = tables;
  // May be nonzero although the tables were published, which tells the caller that identity tables
  // are in use.
  return err;
}
