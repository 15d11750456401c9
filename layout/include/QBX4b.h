// The page layout analysis library as its callers see it: the three entries, the image and
// rectangle descriptors, and where the fields of the result buffer lie. The result buffer is
// little-endian and is read field by field at these offsets, never by casting structures.
#pragma once
#include <cstddef>
#include <cstdint>

#define QBX4B_EXPORT __attribute__((visibility("default")))

// A one-bit page: rows top to bottom, the leftmost pixel in a byte's most significant bit, a
// set bit black. The row address is a native pointer; the other five words are 32-bit.
struct BSImage {
  const uint8_t* baseAddr;
  int32_t rowBytes;
  int32_t width;
  int32_t height;
  int32_t resolution;  // dots per inch
  int32_t bitsPerPixel;
};
static_assert(offsetof(BSImage, rowBytes) == sizeof(void*), "BSImage row bytes follow the address");
static_assert(offsetof(BSImage, bitsPerPixel) == sizeof(void*) + 16, "BSImage words in order");

// Inclusive pixel coordinates of the image.
struct BSRect {
  int32_t x0, y0, x1, y1;
};
static_assert(sizeof(BSRect) == 16, "BSRect is four 32-bit words");

// Offsets of the result buffer's header.
enum : size_t {
  kBSHeaderBytes = 16,
  kBSHeaderTotalBytes = 0,  // u32
  kBSHeaderCount = 4,       // u16
  kBSHeaderWidth = 6,       // u16
  kBSHeaderHeight = 8,      // u16
  kBSHeaderResolution = 10, // u16
  kBSHeaderMark = 12,       // u8, 3
};

// Offsets within one 48-byte record; records follow the header one after another.
enum : size_t {
  kBSEntryBytes = 48,
  kBSEntryId = 0,         // u16
  kBSEntryX = 2,          // u16
  kBSEntryY = 4,          // u16
  kBSEntryWidth = 6,      // u16
  kBSEntryHeight = 8,     // u16
  kBSEntryType = 10,      // u16
  kBSEntryOrder = 12,     // u16
  kBSEntryGroup = 14,     // u16
  kBSEntryTableData = 24, // u32, table records only
  kBSEntryPart = 32,      // 16 bytes that depend on the type
};

// Record types.
enum : uint16_t {
  kBSTypeText = 1,
  kBSTypeTitle = 2,
  kBSTypeCaption = 3,
  kBSTypeHalftone = 4,
  kBSTypePicture = 5,
  kBSTypeHLine = 6,
  kBSTypeVLine = 7,
  kBSTypeSlantedLine = 8,
  kBSTypeTable = 13,
  kBSTypeRegion = 14,
  kBSTypeGroup = 15,
  kBSTypeOther = 99,
};

// Parameter ids of QBX4b_setParameter.
enum : int32_t {
  kBSParamReset = 0,
  kBSParamDocumentType = 257,
  kBSParamColumnStyle = 258,
  kBSParamMode = 259,
  kBSParamMustBeTwo = 260,
  kBSParamWorkUnits = 513,
  kBSParamOption = 515,
  kBSParamVariants = 1025,
};

// Result codes of both analysis entries.
enum : int32_t {
  kBSOk = 0,
  kBSBadImage = 1,
  kBSBufferTooSmall = 2,
  kBSBadParameters = 3,
  kBSNoWorkMemory = 4,
  kBSAnalysisFailed = 5,
};

extern "C" {
QBX4B_EXPORT void QBX4b_setParameter(int32_t id, int32_t value);
QBX4B_EXPORT int32_t QBX4b_doBlockSelection(const BSImage* image, const BSRect* rect, void* outBuffer,
                                            int32_t outSize, int32_t unused);
QBX4B_EXPORT int32_t QBX4b_doBlockSelection_ExtMem(const BSImage* image, const BSRect* rect, void* outBuffer,
                                                   int32_t outSize, int32_t unused, void* workBuffer,
                                                   int32_t workUnits);
}
