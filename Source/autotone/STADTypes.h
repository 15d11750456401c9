// The records, codes and request types that the automatic tone engine exchanges with its
// callers. The two records pass between the image model and the engine in memory, so their
// layouts are fixed.
#pragma once
#include <cstddef>
#include <cstdint>

// The image to judge, filled by the caller.
struct tagSTAD_IMAGE_INFO {
  uint16_t DevTypeOption;    // 0, 0x1000, 0x1080, 0x2000, 0x3000, 0x3100 or 0x3200
  uint16_t SamplesPerPixel;  // 1 grey, 3 RGB
  uint16_t BitsPerSample;    // 8 or 16
  uint16_t SampleByteOrder;  // of 16-bit samples: 1 low byte first, 2 high byte first
  uint16_t ColorOrder;       // 1..6: the colours of the three sample places
  uint32_t ImageWidth;
  uint32_t BytesPerLine;  // the pixels plus 0 to 3 bytes
  uint32_t ImageLength;
  uint32_t XResolution;
  uint32_t YResolution;
  uint32_t AreaLeft;
  uint32_t AreaTop;
  uint32_t AreaWidth;
  uint32_t AreaLength;
  uint16_t GammaInputBits;   // tables of 2^bits entries: 8, 12, 14 or 16
  uint16_t GammaOutputBits;  // 8: byte entries, else 16-bit entries
};
static_assert(offsetof(tagSTAD_IMAGE_INFO, ColorOrder) == 8, "image description layout");
static_assert(offsetof(tagSTAD_IMAGE_INFO, ImageWidth) == 12, "image description layout");
static_assert(offsetof(tagSTAD_IMAGE_INFO, AreaLength) == 44, "image description layout");
static_assert(offsetof(tagSTAD_IMAGE_INFO, GammaInputBits) == 48, "image description layout");
static_assert(sizeof(tagSTAD_IMAGE_INFO) == 52, "image description layout");

// What the engine made.
struct tagSTAD_GAMMA_INFO {
  uint16_t GammaCode;  // the document type with the curve generator's result in its low bits
  uint32_t GammaUnitSize;
  uint32_t GammaTableSize;
  uint32_t NumberOfGammaTable;
};
static_assert(offsetof(tagSTAD_GAMMA_INFO, GammaUnitSize) == 4, "result record layout");
static_assert(offsetof(tagSTAD_GAMMA_INFO, NumberOfGammaTable) == 12, "result record layout");
static_assert(sizeof(tagSTAD_GAMMA_INFO) == 16, "result record layout");

// The values the engine and the second base gamma loader accept.
inline bool STADIsDevTypeOption(uint16_t v) {
  return v == 0 || v == 0x1000 || v == 0x1080 || v == 0x2000 || v == 0x3000 || v == 0x3100 || v == 0x3200;
}
inline bool STADIsGammaBits(uint16_t v) { return v == 8 || v == 12 || v == 14 || v == 16; }

// Document types; the filters look only at the upper four bits.
typedef uint16_t EDocumentType;
constexpr EDocumentType kDocText = 0x1000;
constexpr EDocumentType kDocPureText = 0x1001;
constexpr EDocumentType kDocIllustration = 0x2000;
constexpr EDocumentType kDocPhoto = 0x3000;
constexpr EDocumentType kDocPurePhoto = 0x3001;
constexpr EDocumentType kDocThrough = 0x0080;
constexpr EDocumentType kDocColorMatched = 0x00C0;
constexpr EDocumentType kDocUndetermined = 0xF000;

// Request types.
constexpr uint8_t kRequestRecognize = 0;
constexpr uint8_t kRequestText = 1;
constexpr uint8_t kRequestIllustration = 2;
constexpr uint8_t kRequestPhotoVer10 = 3;
constexpr uint8_t kRequestPhotoVer11 = 4;
constexpr uint8_t kRequestThrough = 8;
constexpr uint8_t kRequestColorMatched = 12;

// Result codes of the engine, 0 for success.
constexpr uint8_t kSTADErrSamples = 16;
constexpr uint8_t kSTADErrBits = 17;
constexpr uint8_t kSTADErrWidth = 18;
constexpr uint8_t kSTADErrPadding = 19;
constexpr uint8_t kSTADErrLength = 20;
constexpr uint8_t kSTADErrXResolution = 21;
constexpr uint8_t kSTADErrYResolution = 22;
constexpr uint8_t kSTADErrAreaLeft = 24;
constexpr uint8_t kSTADErrAreaTop = 25;
constexpr uint8_t kSTADErrAreaWidth = 26;
constexpr uint8_t kSTADErrAreaLength = 27;
constexpr uint8_t kSTADErrInputBits = 28;
constexpr uint8_t kSTADErrOutputBits = 29;
constexpr uint8_t kSTADErrRequest = 30;
constexpr uint8_t kSTADErrColorOrder = 31;
constexpr uint8_t kSTADErrAreaSize = 32;
constexpr uint8_t kSTADErrAreaOutside = 33;
constexpr uint8_t kSTADErrDevType = 34;
constexpr uint8_t kSTADErrByteOrder = 35;
constexpr uint8_t kSTADErrNoBaseGammaTable = 80;
constexpr uint8_t kSTADErrNoBaseGamma = 81;
constexpr uint8_t kSTADErrNoMemory = 224;
