// The block selection's threshold files and the binarisation file: three short text files in
// the driver folder, one decimal value a line, each line ended by a carriage return.
//
//   GetStrToValue         the next value of a file's text
//   GetFileThreshold      the threshold record: threshold file 1, then the user's file 2
//   GetBinalizeData       the nine values of the binarisation file
//   Create_GammaThreshold the thresholds raised through the gamma the scan was made with
#pragma once
#include <cstdint>

// Items of the string list of the multiple-document files.
constexpr short kMultiFileNamesList = 16200;
constexpr short kThresholdFileItem = 3;      // threshold file 1, shipped
constexpr short kUserThresholdFileItem = 4;  // threshold file 2, the user's own
constexpr short kBinarizeFileItem = 5;
constexpr short kMultiCropFileItem = 6;

// The block selection's threshold record: byte 3 the binarisation threshold, byte 7 the one
// after a positive card-or-photo test, byte 10 that test's own threshold.
struct STHRESHOLD_DATA {
  uint8_t bytes[12];
};
static_assert(sizeof(STHRESHOLD_DATA) == 12, "the threshold record is twelve bytes");

// The binarisation values; sizes and margins are pixels at 75 dpi.
struct SBinalizeThrData {
  int32_t edgeThreshold;
  int32_t gammaEdgeThreshold;  // when the thresholds were raised through the gamma
  int32_t saturationThreshold;
  int32_t luminanceThreshold;
  int32_t minComponentSize;
  int32_t topMargin;
  int32_t leftMargin;
  int32_t bottomMargin;
  int32_t rightMargin;
};
static_assert(sizeof(SBinalizeThrData) == 9 * sizeof(int32_t), "the binarisation record is nine values");

// The value of the text from the cursor to the next carriage return, which becomes a NUL; the
// cursor moves past it, or to null at the end of the text. A missing value (no cursor, no
// text) or -1 throws -43; a number beyond 32 bits is clamped.
int32_t GetStrToValue(char*& cursor);
// 0 or an error code: -43 when a value is missing, the file's error when it cannot be read.
// The bytes read before a failure stay.
short GetFileThreshold(STHRESHOLD_DATA& record);
short GetBinalizeData(SBinalizeThrData& data);
// Raises bytes 2 to 10 of the record through the gamma on a 0 to 255 scale.
void Create_GammaThreshold(STHRESHOLD_DATA& record, double gamma);
