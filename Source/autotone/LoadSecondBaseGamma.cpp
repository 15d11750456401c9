/*
 * Checks a request for one or three tone tables, copies the matching tables from a parameter file
 * into consecutive places of the caller's buffer, and writes identity tables instead when that
 * read fails. The check stores the output sizes in file-level variables from which both the reader
 * and the fallback work, so neither may run before a check has passed. Since those variables are
 * shared, calls must not overlap. A read error is still returned after the fallback, together with
 * the sizes of the identity tables.
 */
#include "LoadSecondBaseGamma.h"

#include "STADParam.h"
#include "STADToneMap.h"
#include "STADTypes.h"
#include "UByteOrder.h"
#include "UParamFile.h"

namespace {

constexpr uint8_t kNullArgument = 240;
constexpr uint16_t kSingleTable = 15;  // the colour order of a one-table request
constexpr uint32_t kDirectoryAt = 16;
// Within an entry the colour is the byte at 0, the unit size is at 4, the entry count at 8 and the
// table's offset at 12, counted from the start of the sub-block.
constexpr uint32_t kEntrySize = 16;

// The loader's output description, apart from the engine's.
uint16_t GenerateGammaTargetDevice;
uint16_t GenerateGammaColorOrder;
uint32_t GenerateGammaUnitSize;
uint32_t GenerateGammaUnitRange;
uint32_t GenerateGammaTableSize;
uint32_t GenerateNumberOfGammaTable;

// Colours of the three table places by colour order 1..6.
const char kPlaceColours[6][3] = {
    {'R', 'G', 'B'}, {'R', 'B', 'G'}, {'G', 'R', 'B'}, {'G', 'B', 'R'}, {'B', 'R', 'G'}, {'B', 'G', 'R'},
};

}  // namespace

uint8_t LoadSecondBaseGammaParamCheck(const char* /*productId*/, const tagL2BG_GAMMA_REQUEST* request) {
  if (!STADIsDevTypeOption(request->DevTypeOption)) return kSTADErrDevType;
  GenerateGammaTargetDevice = request->DevTypeOption;
  if (request->SamplesPerPixel == 1) {
    GenerateGammaColorOrder = kSingleTable;
  } else if (request->SamplesPerPixel == 3) {
    if (request->ColorOrder < 1 || request->ColorOrder > 6) return kSTADErrSamples;
    GenerateGammaColorOrder = request->ColorOrder;
  } else {
    return kSTADErrColorOrder;
  }
  if (!STADIsGammaBits(request->GammaInputBits)) return kSTADErrInputBits;
  if (!STADIsGammaBits(request->GammaOutputBits)) return kSTADErrOutputBits;
  GenerateGammaUnitSize = request->GammaOutputBits == 8 ? 1 : 2;
  GenerateGammaUnitRange = request->GammaOutputBits == 8 ? 255 : 65535;
  // 12 input bits give 4096 entries; with 16-bit output each table then takes 8192 bytes.
  GenerateGammaTableSize = uint32_t(1) << request->GammaInputBits;
  GenerateNumberOfGammaTable = request->SamplesPerPixel;
  return 0;
}

uint8_t SeekSecondBaseGammaOnBlock(uint8_t colour, uint32_t entries, uint32_t unitSize, uint32_t fileSize,
                                   const void* file, uint32_t* bytes, void* destination, uint32_t subBlockOffset,
                                   uint32_t subBlockSize) {
  *bytes = entries * unitSize;
  // The offset is compared first so that the subtraction after it cannot wrap below zero.
  if (!file || subBlockOffset > fileSize || subBlockSize > fileSize - subBlockOffset) return UParamFile::kBadRange;
  if (subBlockSize < kDirectoryAt) return UParamFile::kBadRange;
  const uint8_t* s = static_cast<const uint8_t*>(file) + subBlockOffset;
  uint32_t count = UByteOrder::GetU32LE(s + 12);
  // The limit also bounds the offsets in the loop: the last entry searched starts at 16 + 16 * 29
  // = 480.
  if (count > kSecondBaseGammaSearched) count = kSecondBaseGammaSearched;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t at = kDirectoryAt + kEntrySize * k;
    if (at + kEntrySize > subBlockSize) break;  // the rest of the directory is not in the sub-block
    const uint8_t* e = s + at;
    // The first entry that matches in all three fields decides: if its table does not fit, the
    // search ends with an error and later entries are not tried.
    if (e[0] != colour || UByteOrder::GetU32LE(e + 4) != unitSize || UByteOrder::GetU32LE(e + 8) != entries)
      continue;
    // Offset plus length can exceed 32 bits, hence the wider sum. 256 byte entries at offset 496
    // end at 752, so a sub-block of 752 bytes just holds them.
    uint64_t tableAt = UByteOrder::GetU32LE(e + 12);
    if (tableAt + uint64_t(entries) * unitSize > subBlockSize) return UParamFile::kBadRange;
    const uint8_t* t = s + tableAt;
    if (unitSize == 1) {
      uint8_t* d = static_cast<uint8_t*>(destination);
      for (uint32_t i = 0; i < entries; ++i) d[i] = t[i];
    } else {
      uint16_t* d = static_cast<uint16_t*>(destination);
      for (uint32_t i = 0; i < entries; ++i) d[i] = UByteOrder::GetU16LE(t + 2 * i);
    }
    return 0;
  }
  return kSTADErrNoBaseGammaTable;
}

uint8_t LoadSecondBaseGammaReadBuffer(const char* productId, uint32_t* bytes, void* buffer, uint32_t* timeStamp,
                                      uint32_t fileSize, const void* file) {
  uint32_t stampAt = 0, size = 0, offset = 0;
  if (uint8_t err = SeekImageProcessingSubParameterBlock(kSecondBaseGammaBlock, productId, GenerateGammaTargetDevice,
                                                         fileSize, file, &stampAt, &size, &offset))
    return err;
  // A one-table request looks for 'M'; colour order 3 looks for G, R and B, in that order of
  // places.
  char colours[3] = {'M', 'M', 'M'};
  if (GenerateGammaColorOrder != kSingleTable)
    for (int k = 0; k < 3; ++k) colours[k] = kPlaceColours[GenerateGammaColorOrder - 1][k];

  *bytes = 0;
  const uint32_t placeBytes = GenerateGammaUnitSize * GenerateGammaTableSize;
  for (uint32_t k = 0; k < GenerateNumberOfGammaTable; ++k) {
    uint32_t tableBytes = 0;
    // If this place fails, the earlier ones are already filled and *bytes counts only those.
    uint8_t* place = static_cast<uint8_t*>(buffer) + k * placeBytes;
    if (uint8_t err = SeekSecondBaseGammaOnBlock(uint8_t(colours[k]), GenerateGammaTableSize, GenerateGammaUnitSize,
                                                 fileSize, file, &tableBytes, place, offset, size))
      return err;
    *bytes += tableBytes;
  }
  // Reached only when all tables were read, so a failed read leaves the caller's stamp unchanged.
  if (timeStamp) *timeStamp = UByteOrder::GetU32LE(static_cast<const uint8_t*>(file) + stampAt);
  return 0;
}

// Rewrites every place, also those a failed read had already filled, so read and identity tables
// are not mixed.
void MakeThroughToneMap(uint32_t* bytes, void* buffer) {
  const uint32_t placeBytes = GenerateGammaUnitSize * GenerateGammaTableSize;
  for (uint32_t k = 0; k < GenerateNumberOfGammaTable; ++k)
    WriteIdentityTable(GenerateGammaUnitSize, GenerateGammaUnitRange, GenerateGammaTableSize,
                       static_cast<uint8_t*>(buffer) + k * placeBytes);
  *bytes = GenerateNumberOfGammaTable * placeBytes;
}

uint8_t LoadSecondBaseGamma(const char* productId, const tagL2BG_GAMMA_REQUEST* request, uint32_t description[3],
                            uint32_t* bytes, void* buffer, uint32_t fileSize, const void* file) {
  if (!request || !description || !bytes || !buffer) return kNullArgument;
  if (uint8_t err = LoadSecondBaseGammaParamCheck(productId, request)) {
    // A refused request has no usable sizes, so the buffer is left untouched.
    description[0] = description[1] = description[2] = 0;
    *bytes = 0;
    return err;
  }
  uint32_t stamp = 0;
  uint8_t err = LoadSecondBaseGammaReadBuffer(productId, bytes, buffer, &stamp, fileSize, file);
  if (err) MakeThroughToneMap(bytes, buffer);
  description[0] = GenerateGammaUnitSize;
  description[1] = GenerateGammaTableSize;
  description[2] = GenerateNumberOfGammaTable;
  return err;
}
