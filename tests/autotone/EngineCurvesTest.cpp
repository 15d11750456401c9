#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "AdaptiveGamma.h"
#include "MacMemory.h"
#include "STADParam.h"
#include "STADState.h"
#include "StadTestSupport.h"
#include "SyntheticImages.h"
#include "ToneTables.h"

namespace {

// Fields of the engine's parameter record.
constexpr size_t kLevelPhoto = 72, kLevelIllustration = 74, kLevelThrough = 75;
constexpr size_t kFlagPhoto = 140, kFlagIllustration = 142, kFlagThrough = 143;
constexpr size_t kVer11RatioNumerator = 144;

Bytes Record(uint8_t level, uint8_t flag) {
  Bytes r = ShippedSubBlock(0x10500);
  r[kLevelPhoto] = r[kLevelIllustration] = r[kLevelThrough] = level;
  r[kFlagPhoto] = r[kFlagIllustration] = r[kFlagThrough] = flag;
  return r;
}

// Second base gamma tables that differ by colour, in the places given.
Bytes ColourGammas(bool swapRedAndBlue = false) {
  std::vector<uint16_t> r = PowerBase(1 / 1.8), g = IdentityBase(), b = PowerBase(1 / 2.2);
  if (swapRedAndBlue) std::swap(r, b);
  return GammaSubBlock({{'R', 2, r}, {'G', 2, g}, {'B', 2, b}, {'M', 2, PowerBase(1 / 1.8)}});
}

struct SImage {
  tagSTAD_IMAGE_INFO info;
  Bytes pixels;
};

SImage Image(Kind kind, uint16_t samples, uint16_t bits, uint32_t width = 120, uint32_t height = 100) {
  SImage s{Describe(width, height, samples, bits), {}};
  s.pixels = SyntheticImage(kind, width, height).Pixels(samples, bits, 1, s.info.BytesPerLine);
  return s;
}

SToneTableShape ShapeOf(const tagSTAD_IMAGE_INFO& info) {
  const bool bytes = info.GammaOutputBits == 8;
  return {bytes ? 1u : 2u, bytes ? 255u : 65535u, 1u << info.GammaInputBits};
}

struct SCall {
  uint32_t err;
  tagSTAD_GAMMA_INFO result;
};

SCall Generate(uint8_t request, const SImage& image, GuardedTable& tables, const Bytes& file) {
  SCall c{};
  std::memset(&c.result, 0x5A, sizeof c.result);
  c.err = AdaptiveGammaGenerate(&request, kModel, &image.info, image.pixels.data(), &c.result, tables.Data(),
                                uint32_t(file.size()), file.data());
  return c;
}

// Whether a request at a version and update level draws through each colour's base table.
bool FollowsColours(uint8_t request, uint8_t flag, uint8_t level) {
  if (level != 34) return false;
  if (request == 2 || request == 3 || request == 4) return true;
  return request == 8 && flag == 1;
}

// The version a request runs at: 0 for text, else 10 or 11.
int VersionOf(uint8_t request, uint8_t flag) {
  if (request == 1) return 0;
  if (request == 3) return 10;
  if (request == 4) return 11;
  return flag == 1 ? 10 : 11;
}

TEST(EngineCurves, EachRequestAndVersionFillsTheTablesInUse) {
  const long handles = KoraMemLiveHandles();
  for (uint16_t samples : {1, 3}) {
    const SImage image = Image(Kind::kPhoto, samples, 16);
    for (uint8_t flag : {1, 2})
      for (uint8_t level : {34, 51}) {
        const Bytes file = FileWithGamma(ColourGammas(), Record(level, flag));
        const Bytes swapped = FileWithGamma(ColourGammas(true), Record(level, flag));
        for (uint8_t request : {1, 2, 3, 4, 8, 12}) {
          SCOPED_TRACE(testing::Message() << samples << " samples, version flag " << int(flag) << ", level "
                                          << int(level) << ", request " << int(request));
          GuardedTable t(ShapeOf(image.info), 3);
          const SCall call = Generate(request, image, t, file);
          ASSERT_EQ(call.err, 0u);
          ASSERT_EQ(call.result.NumberOfGammaTable, samples);
          EXPECT_TRUE(t.GuardsIntact());

          const uint16_t code = call.result.GammaCode;
          switch (VersionOf(request, flag)) {
            case 0: EXPECT_EQ(code & 0xFE00, 0x1000); break;
            case 10: EXPECT_EQ(code & 0x0F00, 0x0000); break;
            default: EXPECT_EQ(code & 0x0F00, 0x0100); break;
          }
          if (request == 8 || request == 12) {
            EXPECT_EQ(code & 0xFFF7, flag == 1 ? 0x0080 : 0x0180);
          }

          if (samples == 1) {
            EXPECT_TRUE(t.Written(0));
            EXPECT_TRUE(t.Rising(0));
            EXPECT_FALSE(t.Written(1));
            EXPECT_FALSE(t.Written(2));
            continue;
          }
          for (uint32_t k = 0; k < 3; ++k) EXPECT_TRUE(t.Rising(k)) << k;
          // One curve three times, unless each colour follows its own base table; then the
          // tables differ by those alone, and swapping two base tables swaps their curves.
          const bool colours = FollowsColours(request, flag, level);
          EXPECT_EQ(t.SameTable(0, 1), !colours);
          EXPECT_EQ(t.SameTable(0, 2), !colours);
          if (!colours) continue;
          GuardedTable s(ShapeOf(image.info), 3);
          ASSERT_EQ(Generate(request, image, s, swapped).err, 0u);
          for (uint32_t i = 0; i < 65536; ++i) {
            ASSERT_EQ(s.At(0, i), t.At(2, i)) << i;
            ASSERT_EQ(s.At(1, i), t.At(1, i)) << i;
            ASSERT_EQ(s.At(2, i), t.At(0, i)) << i;
          }
        }
      }
  }
  EXPECT_EQ(KoraMemLiveHandles(), handles);
}

// The generator's result goes into the low bits of the document-type code: nine bits for
// text, the low byte for version 1.0 (bits 8 to 11 cleared), the low byte and bit 8 for 1.1.
TEST(EngineCurves, TheGeneratorsResultIsMergedIntoTheCode) {
  StWorkBuffers buffers;
  ASSERT_TRUE(buffers.Ok());
  const Bytes& f = ShippedParamFile();
  tagSTAD_IMAGE_INFO info = Describe(50, 50, 1, 8);
  uint32_t stamp = 0;
  ASSERT_EQ(LoadParameterOfSTAD(kModel, &info, &IPPforSTAD, &stamp, uint32_t(f.size()), f.data()), 0);
  IPPforSTAD.UpdateLevel[0] = IPPforSTAD.UpdateLevel[2] = IPPforSTAD.UpdateLevel[3] = 51;
  // One level of a grey image: every analysis has a known result.
  std::fill(HeapDensityM, HeapDensityM + 256, 0);
  std::fill(HeapDensityM2, HeapDensityM2 + 65536, 0);
  HeapDensityM[100] = 2500;
  HeapDensityM2[100 * 256] = 2500;
  const std::vector<uint16_t> identity = IdentityBase();
  pBaseGammaR = pBaseGammaG = pBaseGammaB = pBaseGammaM = const_cast<uint16_t*>(identity.data());

  struct Case {
    uint16_t code;
    uint8_t flag;
    uint16_t merged;
  };
  const Case cases[] = {
      {0x1000, 1, 0x1008}, {0x1001, 2, 0x1008},  // text: 0x1008
      {0x3001, 1, 0x3048}, {0x3F00, 1, 0x3048},  // photo 1.0: 0x3048
      {0x3001, 2, 0x3188}, {0x3000, 2, 0x3188},  // photo 1.1: 0x3088
      {0x2000, 1, 0x2018}, {0x2000, 2, 0x2188},  // illustration 1.0 (exposure mode 1): 0x3018
      {0x0080, 1, 0x0080}, {0x0080, 2, 0x0188},  // through 1.0: 128
      {0x00C0, 1, 0x0080}, {0x00C0, 2, 0x0188},  // colour-matched at 1.0 is the through curve
      {0xF000, 2, 0xF000}, {0x0040, 1, 0x0040},  // identity: the code stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " flag " << int(c.flag));
    GammaAlgorithmPhoto = GammaAlgorithmOther = GammaAlgorithmThru = GammaAlgorithmCMM = c.flag;
    tagSTAD_GAMMA_INFO result{};
    result.GammaCode = c.code;
    GuardedTable t(ShapeOf(info));
    EXPECT_EQ(AdaptiveImageOptimize_Gamma(c.code, 1, kModel, &info, &result, t.Data()), 0);
    EXPECT_EQ(result.GammaCode, c.merged);
    EXPECT_TRUE(t.Written());
  }
}

// Every input and output depth the check accepts, grey and colour, every generator in both
// forms: the tables fill the caller's buffer and nothing beyond it, and byte tables of more
// than 256 entries rise over their whole length.
TEST(EngineCurves, NoTableWriteLeavesTheCallersBuffer) {
  struct Run {
    uint8_t request, flag;
  };
  const Run runs[] = {{1, 1}, {3, 1}, {4, 1}, {2, 1}, {2, 2}, {8, 1}, {8, 2}, {12, 1}, {12, 2}};
  Bytes files[2][2];
  for (uint8_t flag : {1, 2})
    for (uint8_t level : {34, 51}) files[flag - 1][level == 51] = FileWithGamma(ColourGammas(), Record(level, flag));
  for (uint16_t samples : {1, 3}) {
    SImage image = Image(Kind::kPhoto, samples, 8, 60, 50);
    for (uint16_t in : {8, 12, 14, 16})
      for (uint16_t out : {8, 12, 14, 16}) {
        image.info.GammaInputBits = in;
        image.info.GammaOutputBits = out;
        const SToneTableShape shape = ShapeOf(image.info);
        for (const Run& run : runs)
          for (int form = 0; form < 2; ++form) {
            SCOPED_TRACE(testing::Message() << samples << " samples, " << in << " -> " << out << " bits, request "
                                            << int(run.request) << ", flag " << int(run.flag) << ", form " << form);
            GuardedTable t(shape, samples);
            const SCall call = Generate(run.request, image, t, files[run.flag - 1][form]);
            ASSERT_EQ(call.err, 0u);
            ASSERT_EQ(call.result.GammaTableSize, shape.tableSize);
            ASSERT_EQ(call.result.GammaUnitSize, shape.unitSize);
            ASSERT_TRUE(t.GuardsIntact());
            for (uint32_t k = 0; k < samples; ++k) {
              ASSERT_TRUE(t.Rising(k)) << k;
              ASSERT_EQ(t.At(k, shape.tableSize - 1), shape.unitRange) << k;
              uint32_t values = 1;
              for (uint32_t i = 1; i < shape.tableSize; ++i) values += t.At(k, i) != t.At(k, i - 1);
              ASSERT_GE(values, 64u) << k;
            }
          }
      }
  }
}

TEST(EngineCurves, AZeroVersion11RatioIsRefusedOnlyWhereAVersion11GeneratorRuns) {
  const long handles = KoraMemLiveHandles();
  const SImage image = Image(Kind::kPhoto, 3, 16);
  for (uint8_t flag : {1, 2}) {
    Bytes record = Record(51, flag);
    ParamFileBuilder::Put32(record, kVer11RatioNumerator, 0);
    const Bytes file = FileWithGamma(ShippedSubBlock(0x10700), record);
    for (uint8_t request : {0, 1, 2, 3, 4, 8, 12}) {
      SCOPED_TRACE(testing::Message() << "flag " << int(flag) << ", request " << int(request));
      // Recognition of the photograph gives a photo, which goes to the photo generator.
      const bool ver11 = request == 4 || (flag != 1 && request != 1 && request != 3);
      GuardedTable t(ShapeOf(image.info), 3);
      const SCall call = Generate(request, image, t, file);
      if (ver11) {
        EXPECT_EQ(call.err, 216u);
        EXPECT_EQ(call.result.GammaCode, 0x5A5A);
        EXPECT_EQ(call.result.NumberOfGammaTable, 0x5A5A5A5Au);
        EXPECT_FALSE(t.Written(0));
      } else {
        EXPECT_EQ(call.err, 0u);
        EXPECT_TRUE(t.Written(0));
      }
      EXPECT_EQ(KoraMemLiveHandles(), handles);
    }
    // The document type alone needs no curves.
    uint16_t type = 0;
    EXPECT_EQ(DocumentTypeRecognize(0, kModel, &image.info, image.pixels.data(), &type, uint32_t(file.size()),
                                    file.data()),
              0);
    EXPECT_EQ(type & 0xF000, 0x3000);
  }
}

// Prescans of each kind through the shipped parameter file: every request gives rising curves
// that take the prescan's own range to the output's (0.1 % and 99.9 % of the samples close to
// 0 and full range), a photograph's midtones inside the range, a text page's paper white and
// its ink dark. The curves come from the samples of all three channels together.
TEST(EngineCurves, TheShippedParametersFitCurvesToAPrescan) {
  const Bytes& file = ShippedParamFile();
  struct Case {
    Kind kind;
    uint8_t request;
    uint16_t type;
  };
  const Case cases[] = {
      {Kind::kPhoto, 0, 0x3000},        {Kind::kPhoto, 4, 0x3000}, {Kind::kPhoto, 2, 0x2000},
      {Kind::kPhoto, 8, 0x0000},        {Kind::kPhoto, 12, 0x0000}, {Kind::kIllustration, 0, 0x2000},
      {Kind::kIllustration, 8, 0x0000}, {Kind::kText, 0, 0x1000},   {Kind::kText, 1, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << ", request " << int(c.request));
    const SImage image = Image(c.kind, 3, 16, 240, 180);
    GuardedTable t(ShapeOf(image.info), 3);
    const SCall call = Generate(c.request, image, t, file);
    ASSERT_EQ(call.err, 0u);
    EXPECT_EQ(call.result.GammaCode & 0xF000, c.type);
    std::vector<uint16_t> v;
    for (size_t i = 0; 2 * i < image.pixels.size(); ++i)
      v.push_back(uint16_t(image.pixels[2 * i] | image.pixels[2 * i + 1] << 8));
    std::sort(v.begin(), v.end());
    auto level = [&](double q) { return v[size_t(q * (v.size() - 1))]; };
    for (uint32_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_TRUE(t.Rising(k));
      auto out = [&](double q) { return t.At(k, level(q)) / 65535.0; };
      EXPECT_LE(out(0.001), 0.03);
      EXPECT_GE(out(0.999), 0.97);
      if (c.kind == Kind::kPhoto) {
        EXPECT_GT(out(0.25), 0.1);  // no midtones crushed or blown out
        EXPECT_GT(out(0.5), 0.3);
        EXPECT_LT(out(0.5), 0.85);
        EXPECT_LT(out(0.75), 0.97);
        EXPECT_GT(out(0.95) - out(0.05), 0.5);
      }
      if (c.kind == Kind::kText) {
        EXPECT_GE(out(0.5), 0.99);
        EXPECT_LE(out(0.01), 0.05);
      }
    }
  }
}

}  // namespace
