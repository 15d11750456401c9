/*
 * Builds the three item tables through small row helpers. Paper rows take width and height from
 * the supported-size lists by code, while pixel rows carry their own numbers.
 */
#include "SimItemDescTables.h"

#include "ItemTables.h"

namespace {
const unsigned char kNoName[] = "";

SSimItemDesc Row(UInt32 id, SInt32 nameIndex, UDataType first, UInt32 extra) {
  return SSimItemDesc(id, nameIndex, kNoName, first, UInt32(0), UInt32(0), extra);
}

SSimItemDesc SizeRow(UInt32 id, SInt32 nameIndex, double width, double height, UInt32 unit) {
  return SSimItemDesc(id, nameIndex, kNoName, width, height, unit, 0);
}

// The paper of a supported-size code in the regional or the standard pair of lists, whose
// rows run in parallel; a code the list lacks has no size.
SDim32 Paper(UInt32 code, bool regional) {
  // Codes and papers must come from the same pair, since the index found in one is used in the
  // other. The flag matters: code 16 is looked up in both pairs below.
  const UInt32* codes = regional ? sSupportedSizeTableJap : sSupportedSizeTable;
  const UInt32 count = regional ? sSupportedSizeTableJapCount : sSupportedSizeTableCount;
  const SDim32* papers = regional ? sPaperSizeTableJap : sPaperSizeTable;
  for (UInt32 i = 0; i < count; ++i)
    if (codes[i] == code) return papers[i];
  return SDim32{0, 0};
}

SSimItemDesc PaperSize(UInt32 id, SInt32 nameIndex, UInt32 code, bool regional) {
  const SDim32 paper = Paper(code, regional);
  return SizeRow(id, nameIndex, double(paper.width), double(paper.height), 1);
}

constexpr UInt32 kPixels = 5;
}  // namespace

// The low digits of the last column are the sum of purpose ids' low digits: 3 is 1 and 2, 7 adds
// 4.
const SSimItemDesc sImageSourceItemDesc[kImageSourceItemDescCount] = {
    Row(0x11000001, 1, UInt32(0x501), 0xA3000003), Row(0x11000002, 2, UInt32(0x701), 0xA3000003),
    Row(0x11000004, 3, UInt32(0x004), 0xA3000007), Row(0x11000008, 4, UInt32(0x502), 0xA3000007),
    Row(0x16000010, 5, UInt32(0x501), 0xA3000003), Row(0x1A000020, 6, UInt32(0x501), 0xA3000003),
};

// The last column's low digits combine those of size ids in the same way: 0x1F01 is 0x0001 plus
// the five pixel rows, 0x69 is 0x01, 0x08, 0x20 and 0x40. Changing a size id breaks that match.
const SSimItemDesc sPurposeItemDesc[kPurposeItemDescCount] = {
    Row(0xA3000001, 2, UInt32(150), 0x4B001F01), Row(0xA0000002, 0, UInt32(0), 0),
    Row(0xA1000002, 4, UInt32(300), 0x4B000037), Row(0xA2000002, 4, UInt32(300), 0x4B000069),
    Row(0x23000004, 5, UInt32(300), 0x4B000001),
};

const SSimItemDesc sOutputSizeItemDesc[kOutputSizeItemDescCount] = {
    SizeRow(0x4B000001, 1, 0, 0, 0),
    PaperSize(0x41000002, 2, 5, true),
    PaperSize(0x41000004, 3, 22, true),
    PaperSize(0x42000008, 4, 16, false),
    PaperSize(0x41000010, 5, 16, true),
    PaperSize(0x43000020, 6, 1, false),
    PaperSize(0x42000040, 7, 3, false),
    SizeRow(0x43000100, 9, 640, 480, kPixels),
    SizeRow(0x43000200, 10, 800, 600, kPixels),
    SizeRow(0x43000400, 11, 1024, 768, kPixels),
    SizeRow(0x43000800, 12, 1600, 1200, kPixels),
    SizeRow(0x43001000, 13, 2048, 1536, kPixels),
};
