// The picture reader takes outside files: pictures QuickDraw recorded read back whole, and
// every truncation of them and every damaged field is a reported error (never a crash, an
// undefined shift or an allocation the file does not justify).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Carbon.h"
#include "FixMath.h"
#include "PictReader.h"
#include "RecordedPicture.h"

namespace {

enum Kind { kGrey, kRgb, kLineArt };

std::vector<uint8_t> Picture(Kind kind) {
  std::vector<uint8_t> file = RecordedPicture(kind == kRgb ? 32 : kind == kGrey ? 8 : 1);
  EXPECT_FALSE(file.empty());
  return file;
}

void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  ASSERT_LT(at + 1, f.size());
  f[at] = uint8_t(v >> 8);
  f[at + 1] = uint8_t(v);
}

uint16_t Get16(const std::vector<uint8_t>& f, size_t at) { return uint16_t(f[at] << 8 | f[at + 1]); }

TEST(PictReader, PicturesOfTheWriterReadWhole) {
  for (Kind kind : {kGrey, kRgb, kLineArt}) {
    const SPict p = ReadPict(Picture(kind));
    EXPECT_EQ(p.error, "") << kind;
    EXPECT_EQ(p.frame, (SPictRect{0, 0, 8, 16})) << kind;
    ASSERT_FALSE(p.copies.empty()) << kind;
    EXPECT_EQ(p.copies[0].opcode, kind == kRgb ? 0x009A : kind == kGrey ? 0x0098 : 0x0090) << kind;
  }
}

TEST(PictReader, EveryTruncationIsAnError) {
  for (Kind kind : {kGrey, kRgb, kLineArt}) {
    const std::vector<uint8_t> whole = Picture(kind);
    for (size_t n = 0; n + 1 < whole.size(); ++n) {
      const std::vector<uint8_t> part(whole.begin(), whole.begin() + ptrdiff_t(n));
      EXPECT_NE(ReadPict(part).error, "") << kind << " cut at " << n;
    }
  }
}

TEST(PictReader, DamagedFieldsAreErrors) {
  // Offsets of the fields from the copy record's opcode: an indexed copy's pixel map starts
  // after the row word and bounds, a direct copy's after the base address as well.
  constexpr size_t kFrame = 514, kIndexedMap = 12, kDirectMap = 16;
  constexpr size_t kPackType = 2, kPixelSize = 18, kCmpCount = 20, kTableSize = 42;
  struct Case {
    const char* what;
    Kind kind;
    size_t at;      // from the copy record, or absolute for the frame
    bool inCopy;
    uint16_t value;
    const char* error;
    size_t at2 = 0;  // a second field, when one alone cannot show it
    uint16_t value2 = 0;
  } cases[] = {
      {"frame of 32767 x 32767", kGrey, kFrame + 4, false, 32767, "more than the file can draw", kFrame + 6, 32767},
      {"frame bottom above its top", kGrey, kFrame + 4, false, 0xFFF0, "empty frame"},
      {"indexed pixel size 3", kGrey, kIndexedMap + kPixelSize, true, 3, "pixel size 3"},
      {"indexed pixel size 0", kGrey, kIndexedMap + kPixelSize, true, 0, "pixel size 0"},
      {"indexed pixel size 64", kGrey, kIndexedMap + kPixelSize, true, 64, "pixel size 64"},
      {"indexed pixel size -1", kGrey, kIndexedMap + kPixelSize, true, 0xFFFF, "pixel size -1"},
      {"indexed pixel size 32", kGrey, kIndexedMap + kPixelSize, true, 32, "indexed pixels of 32 bits"},
      {"colour table of 32768 entries", kGrey, kIndexedMap + kTableSize, true, 0x7FFF, "truncated"},
      {"rows of 2 bytes for 16 pixels", kGrey, 2, true, 2, "too short"},
      {"bounds 32767 wide", kGrey, 2 + 2 + 6, true, 32767, "too short"},
      {"bounds right of nothing", kGrey, 2 + 2 + 6, true, 0xFFF0, "empty bounds"},
      {"direct pixel size 16", kRgb, kDirectMap + kPixelSize, true, 16, "16 bits are not read here"},
      {"direct pixel size 8", kRgb, kDirectMap + kPixelSize, true, 8, "8 bits are not read here"},
      {"direct pixel size 5", kRgb, kDirectMap + kPixelSize, true, 5, "pixel size 5"},
      {"no components", kRgb, kDirectMap + kCmpCount, true, 0, "0 components"},
      {"32767 components", kRgb, kDirectMap + kCmpCount, true, 0x7FFF, "32767 components"},
      {"direct rows without a pixel map", kRgb, 6, true, 0x4040, "without a pixel map"},
      {"source right of its bounds", kRgb, 2 + 4 + 2 + 8 + 36 + 6, true, 17, "outside its bounds"},
      {"destination of another size", kRgb, 2 + 4 + 2 + 8 + 36 + 8 + 6, true, 40, "scaled"},
      {"destination moved off the frame", kRgb, 2 + 4 + 2 + 8 + 36 + 8 + 2, true, 8, "drawn outside the frame",
       2 + 4 + 2 + 8 + 36 + 8 + 6, 24},
      {"planes of a pixel packed wrongly", kRgb, kDirectMap + kPackType, true, 0, "bad pixel data"},
      {"first row's count past the end", kRgb, 2 + 4 + 2 + 8 + 36 + 16 + 2, true, 0xFFFF, "bad pixel data"},
      {"line-art rows 1 byte for 16 pixels", kLineArt, 2, true, 1, "too short"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> f = Picture(c.kind);
    const SPict good = ReadPict(f);
    ASSERT_EQ(good.error, "");
    const size_t at = c.inCopy ? good.copies[0].offset + c.at : c.at;
    // A row word keeps its flags unless the case gives some (bit 14 alone clears them).
    const uint16_t flags = c.inCopy && (c.at == 2 || c.at == 6) && c.value < 0x4000 ? Get16(f, at) & 0xC000 : 0;
    Put16(f, at, uint16_t(c.value | flags));
    if (c.at2) Put16(f, (c.inCopy ? good.copies[0].offset : 0) + c.at2, c.value2);
    const SPict p = ReadPict(f);
    EXPECT_NE(p.error.find(c.error), std::string::npos) << c.what << ": " << p.error;
  }
}

TEST(PictReader, UnknownRecordsAndBadClipsAreErrors) {
  const std::vector<uint8_t> whole = Picture(kGrey);
  const SPict good = ReadPict(whole);
  bool sawClip = false;
  for (size_t at : good.recordOffsets) {
    std::vector<uint8_t> f = whole;
    if (Get16(f, at) == 0x0001) {
      sawClip = true;
      Put16(f, at + 2, 4);
      EXPECT_EQ(ReadPict(f).error, "bad clip");
      f = whole;
    }
    if (Get16(f, at) == 0x00FF) continue;
    Put16(f, at, 0x7777);
    EXPECT_EQ(ReadPict(f).error, "unknown opcode 30583") << at;
  }
  EXPECT_TRUE(sawClip);
}

}  // namespace
