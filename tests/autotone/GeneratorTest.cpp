#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "STADParam.h"
#include "STADPhotoCurves.h"
#include "STADState.h"
#include "STADThruCurves.h"
#include "StadTestSupport.h"
#include "ToneTables.h"

namespace {

const SToneTableShape kWords = {2, 65535, 65536};
const SToneTableShape kBytes = {1, 255, 256};

void SetOutput(const SToneTableShape& s, uint32_t tables = 1) {
  GenerateGammaUnitSize = s.unitSize;
  GenerateGammaUnitRange = s.unitRange;
  GenerateGammaTableSize = s.tableSize;
  GenerateNumberOfGammaTable = tables;
}

void LoadShippedParameters() {
  const Bytes& f = ShippedParamFile();
  const tagSTAD_IMAGE_INFO info = Describe(50, 50, 3, 16);
  uint32_t stamp = 0;
  ASSERT_EQ(LoadParameterOfSTAD(kModel, &info, &IPPforSTAD, &stamp, uint32_t(f.size()), f.data()), 0);
}

void SetBases(const std::vector<uint16_t>& r, const std::vector<uint16_t>& g, const std::vector<uint16_t>& b) {
  pBaseGammaR = const_cast<uint16_t*>(r.data());
  pBaseGammaG = const_cast<uint16_t*>(g.data());
  pBaseGammaB = const_cast<uint16_t*>(b.data());
}

// A photograph's working heap: a broad hump over 9000..52000 on a thin floor.
std::vector<uint32_t> PhotoHeap16() {
  std::vector<uint32_t> h(65536, 0);
  for (uint32_t i = 9000; i <= 52000; ++i) h[i] = 1 + uint32_t(6 * std::exp(-std::pow((i - 28000.0) / 11000, 2)));
  return h;
}

uint32_t Total(const std::vector<uint32_t>& h) {
  uint32_t n = 0;
  for (uint32_t c : h) n += c;
  return n;
}

TEST(PhotoShapes, DirectAndThroughTheBaseTable) {
  SetOutput(kWords);
  GuardedTable t(kWords);
  AdaptiveGammaPhotoCalulateType1(1.6, 235, 16, t.Data());
  for (uint32_t i : {0u, 2000u, 4096u}) EXPECT_EQ(t[i], 0u) << i;
  EXPECT_GT(t[4352], 0u);
  EXPECT_LT(t[60159], 65535u);
  for (uint32_t i : {60160u, 65535u}) EXPECT_EQ(t[i], 65535u) << i;
  EXPECT_TRUE(t.Rising());

  // Through the base table the span between two of its outputs is stretched to the full range;
  // an empty span counts as 1, so every entry is 0 or full range.
  const std::vector<uint16_t> base = PowerBase(1 / 1.8);
  AdaptiveGammaPhotoCalulateType2(1.0, 40000, 20000, base.data(), t.Data());
  for (uint32_t i = 0; i < 65536; i += 97) {
    const double v = std::min(1.0, std::max(0.0, (base[i] - 20000.0) / 20000));
    ASSERT_EQ(t[i], uint32_t(v * 65535)) << i;
  }
  AdaptiveGammaPhotoCalulateType2(2.2, 30000, 30000, base.data(), t.Data());
  for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(t[i], base[i] > 30000 ? 65535u : 0u) << i;
}

TEST(ThroughCurves, Version10IsTheFullRangeLineOrTheStretchedBaseGamma) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  const std::vector<uint16_t> identity = IdentityBase();
  SetBases(identity, identity, identity);
  for (uint8_t level : {0, 51}) {
    SetOutput(kWords);
    GuardedTable t(kWords);
    EXPECT_EQ(AdaptiveGammaThru_ver10(nullptr, 0, level, nullptr, nullptr, t.Data(), t.Data(), t.Data()), 128);
    EXPECT_EQ(t[0], 0u);
    EXPECT_EQ(t[32640], 32767u);
    EXPECT_EQ(t[65279], 65533u);
    EXPECT_EQ(t[65280], 65535u);
    SetOutput(kBytes);
    GuardedTable b(kBytes);
    AdaptiveGammaThru_ver10(nullptr, 0, level, nullptr, nullptr, b.Data(), b.Data(), b.Data());
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(b[i], i);
  }
  // Level 17 through identity base tables: full range at the highlight 255 x 256 + 127.
  SetOutput(kWords);
  GuardedTable t(kWords);
  EXPECT_EQ(AdaptiveGammaThru_ver10(nullptr, 0, 17, nullptr, nullptr, t.Data(), t.Data(), t.Data()), 128);
  for (uint32_t i = 0; i < 65536; ++i)
    ASSERT_EQ(t[i], i >= 65407 ? 65535u : uint32_t(double(i) / 65407 * 65535)) << i;

  // Three colours share one zero point (the lowest output at level 0) and one full-range point
  // (the highest at the highlight), so the base tables' balance stays.
  std::vector<uint16_t> r = identity, g(65536), b(65536);
  for (uint32_t i = 0; i < 65536; ++i) {
    g[i] = uint16_t(std::min<uint32_t>(65535, 300 + i));
    b[i] = uint16_t(1000 + i * 0.95);
  }
  SetBases(r, g, b);
  SetOutput(kWords, 3);
  GuardedTable rgb(kWords, 3);
  AdaptiveGammaThru_ver10(nullptr, 0, 34, nullptr, nullptr, rgb.Table(0), rgb.Table(1), rgb.Table(2));
  const double zero = 0, full = g[65407];
  for (uint32_t i = 0; i < 65536; i += 251)
    for (uint32_t k = 0; k < 3; ++k) {
      const uint16_t* base = k == 0 ? r.data() : k == 1 ? g.data() : b.data();
      const double v = std::min(1.0, (base[i] - zero) / (full - zero));
      ASSERT_EQ(rgb.At(k, i), uint32_t(v * 65535)) << k << " " << i;
    }
  EXPECT_TRUE(rgb.GuardsIntact());
}

TEST(ThroughCurves, Version11StretchesTheAnalysedRangeWithGammaOne) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  LoadShippedParameters();
  const std::vector<uint32_t> heap = PhotoHeap16();
  const uint32_t n = Total(heap);
  const std::vector<uint16_t> identity = IdentityBase(), power = PowerBase(0.5);
  SetOutput(kWords);

  // Level 17 draws the power fill of gamma 1, any other level the line; both get the same
  // knees, and neither reads the base tables.
  GuardedTable line(kWords), power17(kWords), other(kWords);
  SetBases(identity, identity, identity);
  const uint16_t code = AdaptiveGammaThru_ver11(heap.data(), n, 0, nullptr, nullptr, line.Data(), nullptr, nullptr);
  EXPECT_EQ(code & 0xFFF7, 0x3080);
  AdaptiveGammaThru_ver11(heap.data(), n, 17, nullptr, nullptr, power17.Data(), nullptr, nullptr);
  SetBases(power, power, power);
  AdaptiveGammaThru_ver11(heap.data(), n, 17, nullptr, nullptr, other.Data(), nullptr, nullptr);
  EXPECT_TRUE(power17.Equals(other));
  for (const GuardedTable* t : {&line, &power17}) {
    EXPECT_TRUE(t->Rising());
    EXPECT_EQ((*t)[0], 0u);
    EXPECT_EQ((*t)[65535], 65535u);
  }
  for (uint32_t i = 0; i < 65536; ++i) ASSERT_NEAR(double(line[i]), power17[i], 1) << i;
  // The curve stretches the occupied range: its ends come close to 0 and full range.
  EXPECT_LT(line[9300], 3000u);
  EXPECT_GT(line[51700], 62500u);
  EXPECT_GT(line[28000], 20000u);
  EXPECT_LT(line[28000], 45000u);

  // The colour-matched curve is the through curve with its own parameter set, here the same.
  GuardedTable cmm(kWords);
  EXPECT_EQ(AdaptiveGammaCMM_ver11(heap.data(), n, nullptr, nullptr, cmm.Data(), nullptr, nullptr), code);
  EXPECT_TRUE(cmm.Equals(line));
  IPPforSTAD.CMMVer11Param[0] = 2000;  // a larger highlight max volume pulls full range lower
  AdaptiveGammaCMM_ver11(heap.data(), n, nullptr, nullptr, cmm.Data(), nullptr, nullptr);
  EXPECT_FALSE(cmm.Equals(line));
}

TEST(PhotoCurves, GeneratorsDrawEachTableInUseByTheirVersionAndForm) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  LoadShippedParameters();
  const std::vector<uint32_t> heap16 = PhotoHeap16();
  std::vector<uint32_t> heap8(256, 0);
  for (uint32_t i = 0; i < 65536; ++i) heap8[i >> 8] += heap16[i];
  const std::vector<uint16_t> r = PowerBase(1 / 1.8), g = IdentityBase(), b = PowerBase(1 / 2.2);
  SetBases(r, g, b);
  using Generator = uint16_t (*)(const uint32_t*, uint32_t, uint8_t, const tagSTAD_IMAGE_INFO*,
                                 const tagSTAD_GAMMA_INFO*, void*, void*, void*);
  const struct {
    const char* what;
    Generator generate;
    bool ver11;
  } generators[] = {
      {"photo 1.0", AdaptiveGammaPhoto_ver10, false},
      {"photo 1.1", AdaptiveGammaPhoto_ver11, true},
      {"illustration 1.0", AdaptiveGammaIllustration_ver10, false},
      {"illustration 1.1", AdaptiveGammaIllustration_ver11, true},
  };
  for (const auto& gen : generators)
    for (uint8_t level : {0x11, 0x22, 0x33}) {
      SCOPED_TRACE(testing::Message() << gen.what << ", level " << int(level));
      const std::vector<uint32_t>& heap = gen.ver11 ? heap16 : heap8;
      SetOutput(kWords, 3);
      GuardedTable t(kWords, 3);
      const uint16_t code = gen.generate(heap.data(), Total(heap), level, nullptr, nullptr, t.Table(0), t.Table(1),
                                         t.Table(2));
      if (gen.ver11) {
        EXPECT_EQ(code & 0xFFF7, 0x3080);
      } else if (gen.generate == AdaptiveGammaIllustration_ver10) {
        EXPECT_EQ(code & 0xFFF7, 0x3010);
      }
      for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(t.Rising(k)) << k;
        EXPECT_EQ(t.At(k, 0), 0u) << k;
        EXPECT_EQ(t.At(k, 65535), 65535u) << k;
      }
      // The direct form draws one curve three times; through the base gamma they follow their
      // colours' tables.
      const bool direct = level == 0x33;
      EXPECT_EQ(t.SameTable(0, 1), direct);
      EXPECT_EQ(t.SameTable(0, 2), direct);
      EXPECT_TRUE(t.GuardsIntact());

      // One table: the first only, the same curve as the red one.
      SetOutput(kWords, 1);
      GuardedTable one(kWords, 3);
      gen.generate(heap.data(), Total(heap), level, nullptr, nullptr, one.Table(0), one.Table(0), one.Table(0));
      if (!gen.ver11 && !direct) continue;  // version 1.0 shares the span of the colours in use
      EXPECT_TRUE(one.Written(0));
      EXPECT_FALSE(one.Written(1));
      EXPECT_FALSE(one.Written(2));
      for (uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(one.At(0, i), t.At(0, i)) << i;
    }
}

}  // namespace
