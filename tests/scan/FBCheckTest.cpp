// The document-area check's model parameters, the strip's geometry and the decision on the
// zone means.
#include <gtest/gtest.h>

#include <vector>

#include "FBCheck.h"

namespace {

const char kThisModel[] = "RT-51300K       ";

TEST(FBCheck, ModelNamesGiveTheirTypesAndAnyOtherNameTheLastRow) {
  struct Case {
    const char* name;
    EDevType type;
  } cases[] = {
      {"RT-51900K       ", kDevType0}, {"RT-52000K       ", kDevType1}, {kThisModel, kDevType2},
      {"RT-52100K       ", kDevType3}, {"RT-52500K       ", kDevType9}, {"RT-51300K", kDevTypeOther},
      {"rt-51300k       ", kDevTypeOther}, {"", kDevTypeOther}, {nullptr, kDevTypeOther},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDevType(c.name), c.type) << (c.name ? c.name : "null");

  // An unknown model checks like this one: grey, 10 cm in, 2 x 4 cm, borders 2.5 and 3.5 cm.
  double l = 0, t = 0, w = 0, h = 0, b1 = 0, b2 = 0;
  unsigned short mode = 0;
  unsigned char low = 0, high = 0, dark = 0;
  GetCheckScanArea(&l, &t, &w, &h, kDevTypeOther);
  GetCheckScanColorMode(&mode, kDevTypeOther);
  GetCheckBorderLine(&b1, &b2, kDevTypeOther);
  GetCheckThreshold(&low, &high, &dark, kDevTypeOther);
  EXPECT_EQ(std::vector<double>({l, t, w, h, b1, b2}), std::vector<double>({10, 0, 2, 4, 2.5, 3.5}));
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(std::vector<int>({low, high, dark}), std::vector<int>({12, 42, 24}));
  GetCheckThreshold(&low, &high, &dark, kDevType6);
  EXPECT_EQ(std::vector<int>({low, high, dark}), std::vector<int>({70, 170, 20}));
  GetCheckScanColorMode(&mode, kDevType3);
  EXPECT_EQ(mode, 3);
}

TEST(FBCheck, TheStripAt75DpiAndAtTheBasicResolution) {
  const unsigned long in[4] = {75, 1200, 10200, 14040};
  SFBCheckArea a = {};
  ASSERT_EQ(FBCheckCalcScanArea("unknown", in, &a), 0);
  EXPECT_EQ(a.colorMode, 1);
  EXPECT_EQ(std::vector<double>({a.left, a.top, a.width, a.height}), std::vector<double>({100, 0, 20, 40}));
  EXPECT_EQ(std::vector<uint32_t>({a.scanResolution, a.scanLeft, a.scanTop, a.scanWidth, a.scanHeight}),
            std::vector<uint32_t>({75, 295, 0, 59, 118}));
  // 16 times the 75-dpi pixels, not the centimetres at 1200 dpi (4724 from the left).
  EXPECT_EQ(std::vector<uint32_t>({a.basicResolution, a.basicLeft, a.basicTop, a.basicWidth, a.basicHeight}),
            std::vector<uint32_t>({1200, 4720, 0, 944, 1888}));

  // The model whose third resolution stands for 3200/48 dpi: an inch is 66 of its pixels.
  EXPECT_EQ(CmToPixel_(66, 2.54, kDevType5), 66u);
  EXPECT_EQ(CmToPixel_(0, 2.54, kDevType5), 66u);
  EXPECT_EQ(CmToPixel_(66, 2.54, kDevType2), 66u);
  EXPECT_EQ(CmToPixel_(300, -1, kDevType2), 0u) << "negatives become 0";
  EXPECT_EQ(ConvertRes_(48, 66, 3200, kDevType5), 2304u);
  EXPECT_EQ(ConvertRes_(2304, 3200, 66, kDevType5), 48u);
  EXPECT_EQ(ConvertRes_(48, 66, 3200, kDevType2), 2327u);
  EXPECT_EQ(ConvertRes_(7, 300, 300, kDevType2), 7u);
}

TEST(FBCheck, TheDecisionOnTheZoneMeans) {
  // Three zones of four rows each, one value a zone.
  struct Case {
    int m1, m2, m3;
    short present;
  } cases[] = {
      {10, 30, 10, 1},
      {10, 14, 10, 0},  // not more than 5 above the dark zones
      {10, 16, 10, 1},
      {10, 12, 0, 0},   // the band must lie above its low threshold
      {10, 42, 10, 0},  // and below its high one
      {10, 41, 10, 1},
      {24, 30, 10, 0},  // the outer zones below the dark threshold
      {10, 30, 24, 0},
      {10, 30, 23, 1},
      {20, 25, 10, 0},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> rows;
    for (int v : {c.m1, c.m2, c.m3}) rows.insert(rows.end(), 4 * 8, static_cast<unsigned char>(v));
    SFBCheckFuncParam p = {};
    p.width = 5;  // the last three bytes of a row are not looked at
    p.rowBytes = 8;
    p.height = 12;
    p.bandLow = 12;
    p.bandHigh = 42;
    p.dark = 24;
    p.zone1From = 0, p.zone1To = 4, p.zone2From = 4, p.zone2To = 8, p.zone3From = 8, p.zone3To = 12;
    for (size_t y = 0; y < 12; ++y)
      for (size_t x = 5; x < 8; ++x) rows[y * 8 + x] = 255;
    EXPECT_EQ(FBcheckFunc(rows.data(), &p), c.present) << c.m1 << " " << c.m2 << " " << c.m3;
  }
}

// A strip of the given height at 75 dpi: the zone rows 6-66, 79-96 and 109-116 at their
// values, every row outside them white, so that a zone taking one row too many loses.
std::vector<unsigned char> Strip(uint32_t width, uint32_t height, int dark, int band) {
  std::vector<unsigned char> rows(size_t(width) * height, 255);
  auto fill = [&](uint32_t from, uint32_t to, int v) {
    for (uint32_t y = from; y <= to && y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) rows[size_t(y) * width + x] = static_cast<unsigned char>(v);
  };
  fill(6, 66, dark);
  fill(79, 96, band);
  fill(109, 116, dark);
  return rows;
}

TEST(FBCheck, TheStripsZonesLieBetweenTheBorderLines) {
  // One white row more in a dark zone lifts its mean to 24; in the band, above 42.
  std::vector<unsigned char> rows = Strip(59, 118, 21, 38);
  SFBCheckImage image = {59, 59, 118, 75, 1, rows.data()};
  unsigned short answer = 9;
  EXPECT_EQ(FBCheckExecute(kThisModel, &image, &answer), 0);
  EXPECT_EQ(answer, 1);

  rows = Strip(59, 118, 21, 255);
  image.rows = rows.data();
  EXPECT_EQ(FBCheckExecute(kThisModel, &image, &answer), 0);
  EXPECT_EQ(answer, 0);

  // A colour strip for a grey model is not checked.
  image.colorMode = 3;
  answer = 9;
  EXPECT_EQ(FBCheckExecute(kThisModel, &image, &answer), 1);
  EXPECT_EQ(answer, 2);
}

TEST(FBCheck, AStripWithoutRowsForAZoneIsAFailure) {
  struct Case {
    const char* what;
    uint32_t height, resolution;
  } cases[] = {
      {"the first zone reaches past a short strip", 60, 75},
      {"the last zone is empty", 110, 75},
      {"the first border lies within six rows of the top", 40, 10},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> rows = Strip(59, c.height, 10, 30);
    const SFBCheckImage image = {59, 59, c.height, c.resolution, 1, rows.data()};
    unsigned short answer = 9;
    EXPECT_EQ(FBCheckExecute(kThisModel, &image, &answer), paramErr) << c.what;
    EXPECT_EQ(answer, 2) << c.what;
  }
  SFBCheckFuncParam p = {};
  p.width = p.rowBytes = 1;
  p.height = 3;
  p.zone1From = 0, p.zone1To = 1, p.zone2From = 1, p.zone2To = 1, p.zone3From = 2, p.zone3To = 3;
  const unsigned char rows[3] = {0, 30, 0};
  EXPECT_EQ(FBcheckFunc(rows, &p), 0);
}

TEST(FBCheck, TheParameterRecordOfTheColourModel) {
  SFBcheckParam p = {};
  GetFBcheckParam(&p, 7, 150, kDevType3);
  EXPECT_EQ(std::vector<uint32_t>({p.length1, p.length2, p.length3, p.length4, p.length5, p.length6}),
            std::vector<uint32_t>({104, 48, 26, 20, 242, 10}));
  EXPECT_EQ(p.level1, 190);
  EXPECT_EQ(p.level2, 65);
  EXPECT_EQ(p.argument, 7);
  EXPECT_DOUBLE_EQ(p.ratio, 0.954);
  SFBcheckParam other = {};
  GetFBcheckParam(&other, 7, 150, kDevType2);
  EXPECT_EQ(other.length1, 0u) << "only the colour model has one";
}

}  // namespace
