/*
 * Runs the tone engine's public calls on synthetic images and checks what reaches the caller: the
 * error code, the result record, the tables and the memory behind them. Generate wraps one engine
 * call and presets its outputs with known patterns, so a test can tell what was written from what
 * was left alone. Some tests rebuild the parameter file with single bytes changed and then read
 * the engine's module state, such as its sample counters, to see which path ran. Live handle
 * counts are compared around calls, because success, refusal and a failed allocation must each
 * give the work buffers back. The last test covers the scoped guard that holds automatic tone off.
 */
#include <gtest/gtest.h>

#include "CRefCount.h"
#include "MacMemory.h"
#include "STADState.h"
#include "StDisableSTAD.h"
#include "StadTestSupport.h"
#include "SyntheticImages.h"

namespace {

// A curve may legitimately hold this word: an identity table has 0xABAB at entry 43947. Untouched
// still reports such a table as written, because one differing word is enough.
constexpr uint16_t kFill = 0xABAB;
// Room for the largest result, three tables of 65536 words. Smaller tables leave the rest of the
// space at the fill value.
constexpr size_t kTableWords = 3 * 65536;

// The caller's table buffer with a guard after the three tables.
struct STables {
  std::vector<uint16_t> words = std::vector<uint16_t>(kTableWords + 64, kFill);
  // The stride is fixed at 65536 words, so this finds the second and third table only when the
  // tables have that many entries. Shorter ones lie back to back, and the refusal test steps by
  // the entry count instead.
  uint16_t* Table(int k) { return words.data() + 65536 * k; }
  // The range is half open and counted in words, not bytes. An empty range counts as untouched.
  bool Untouched(size_t from, size_t to) const {
    return std::all_of(words.begin() + from, words.begin() + to, [](uint16_t w) { return w == kFill; });
  }
  bool GuardIntact() const { return Untouched(kTableWords, words.size()); }
};

struct SCall {
  uint32_t err;
  tagSTAD_GAMMA_INFO result;
};

// The byte 0x5A that Generate presets, read back as a 32-bit field. The 16-bit GammaCode shows it
// as 0x5A5A.
const uint32_t kResultFill = 0x5A5A5A5A;

// Makes one engine call with a full set of arguments. The result is preset after its zero
// initialisation, so a field the engine skips reads as 0x5A bytes and not as a plausible 0. An
// empty file is passed as size 0 with a null pointer.
SCall Generate(uint8_t request, const tagSTAD_IMAGE_INFO& info, const Bytes& pixels, STables& tables,
               const Bytes& file = ShippedParamFile(), const char* model = kModel) {
  SCall c{};
  std::memset(&c.result, 0x5A, sizeof c.result);
  c.err = AdaptiveGammaGenerate(&request, model, &info, pixels.data(), &c.result, tables.words.data(),
                                uint32_t(file.size()), file.empty() ? nullptr : file.data());
  return c;
}

// Expects entry i to be i * 65535 / (entries - 1), rounded to nearest by doubling and adding the
// divisor. With 256 entries, entry 1 is (131070 + 255) / 510 = 257; with 65536 entries each entry
// equals its index. The product needs 64 bits, since 2 * 65535 * 65535 overflows 32.
bool IsIdentity(const uint16_t* table, uint32_t entries = 65536) {
  for (uint32_t i = 0; i < entries; ++i)
    if (table[i] != uint16_t((2 * uint64_t(i) * 65535 + entries - 1) / (2 * uint64_t(entries - 1)))) return false;
  return true;
}

struct SImage {
  tagSTAD_IMAGE_INFO info;
  Bytes pixels;
};

// Describe comes first because its BytesPerLine is the row length the pixels are then laid out
// with.
SImage Image(Kind kind, uint16_t samples, uint16_t bits = 16, uint32_t width = 120, uint32_t height = 100) {
  SImage s{Describe(width, height, samples, bits), {}};
  s.pixels = SyntheticImage(kind, width, height).Pixels(samples, bits, 1, s.info.BytesPerLine);
  return s;
}

TEST(Engine, EachRequestGivesItsTypeTablesAndGeneratorVersion) {
  const SImage photo = Image(Kind::kPhoto, 3);
  struct Case {
    uint8_t request;
    uint16_t type;     // upper four bits
    uint16_t version;  // bits 8 to 11: 0x100 after a version 1.1 generator
  };
  const Case cases[] = {
      {0, 0x3000, 0x100}, {1, 0x1000, 0x000}, {2, 0x2000, 0x100}, {3, 0x3000, 0x000},
      {4, 0x3000, 0x100}, {8, 0x0000, 0x100}, {12, 0x0000, 0x100},
  };
  // Taken as a baseline rather than assumed to be 0, so handles held outside these calls do not
  // disturb the comparison.
  const long handles = KoraMemLiveHandles();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.request));
    STables tables;
    const SCall call = Generate(c.request, photo.info, photo.pixels, tables);
    ASSERT_EQ(call.err, 0u);
    EXPECT_EQ(call.result.GammaCode & 0xF000, c.type);
    if (c.request != 1) {
      EXPECT_EQ(call.result.GammaCode & 0x0F00, c.version);
    }
    EXPECT_EQ(call.result.GammaUnitSize, 2u);
    EXPECT_EQ(call.result.GammaTableSize, 65536u);
    EXPECT_EQ(call.result.NumberOfGammaTable, 3u);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(tables.Untouched(65536 * k, 65536 * (k + 1))) << "table " << k;
    EXPECT_TRUE(tables.GuardIntact());
    EXPECT_EQ(KoraMemLiveHandles(), handles);
  }
  // A grey image gets one table and nothing beyond it is written.
  const SImage grey = Image(Kind::kText, 1, 8);
  STables tables;
  const SCall call = Generate(0, grey.info, grey.pixels, tables);
  ASSERT_EQ(call.err, 0u);
  EXPECT_EQ(call.result.GammaCode & 0xF000, 0x1000);
  EXPECT_EQ(call.result.NumberOfGammaTable, 1u);
  EXPECT_FALSE(tables.Untouched(0, 65536));
  // The table length follows GammaInputBits, which Describe sets to 16, and not the 8-bit samples.
  // The single grey table therefore fills 65536 words, and the check starts right after it.
  EXPECT_TRUE(tables.Untouched(65536, tables.words.size()));
  // Recognition on its own must reach the same type as the full call did for this image.
  uint16_t type = 0;
  const Bytes& file = ShippedParamFile();
  EXPECT_EQ(DocumentTypeRecognize(0, kModel, &grey.info, grey.pixels.data(), &type, uint32_t(file.size()),
                                  file.data()),
            0);
  EXPECT_EQ(type & 0xF000, 0x1000);
  EXPECT_EQ(KoraMemLiveHandles(), handles);
}

TEST(Engine, TheCurveStepRebuildsTheWorkingHeapWithItsTypesLevel) {
  const SImage colour = Image(Kind::kPhoto, 3, 8);
  const SImage grey = Image(Kind::kPhoto, 1, 8);
  // 12000 pixels. A count of 3 * pixels, 36000, means that each channel of each pixel was added to
  // the working heap.
  const uint32_t pixels = 120 * 100;
  // A copy, so the edits below leave the shipped file as it is for other tests.
  Bytes record = ShippedSubBlock(0x10500);
  record[73] = 17;   // text's own level byte is never used
  record[143] = 1;   // through and colour-matched at version 1.0
  const Bytes gamma = ShippedSubBlock(0x10700);
  const Bytes file = FileWithGamma(gamma, record);
  STables tables;

  ASSERT_EQ(Generate(1, colour.info, colour.pixels, tables, file).err, 0u);
  EXPECT_EQ(SampleOfDensityW, 3 * pixels) << "text sums the channels";

  ASSERT_EQ(Generate(4, colour.info, colour.pixels, tables, file).err, 0u);
  EXPECT_NE(SampleOfDensityW2, 3 * pixels) << "photo remaps through the second base gamma";
  // Byte 72 sets photo's level, and 51 makes it count 36000 samples as text does. The file built
  // earlier holds the record as it was, so the new byte reaches the engine only through a newly
  // built file.
  record[72] = 51;
  ASSERT_EQ(Generate(4, colour.info, colour.pixels, tables, FileWithGamma(gamma, record)).err, 0u);
  EXPECT_EQ(SampleOfDensityW2, 3 * pixels);

  // Colour-matched at version 1.0 on a grey image: the through generator at level 51, one
  // table, and no version bits, although the through type's own level is 17.
  STables one;
  const SCall cmm = Generate(12, grey.info, grey.pixels, one, file);
  ASSERT_EQ(cmm.err, 0u);
  EXPECT_EQ(cmm.result.NumberOfGammaTable, 1u);
  EXPECT_EQ(cmm.result.GammaCode & 0x0F00, 0);
  EXPECT_EQ(SampleOfDensityW, pixels);

  // A refused image updates nothing.
  SImage refused = colour;
  refused.info.XResolution = 49;
  // The counters are module state and keep the values of the previous call. A marker value shows
  // that the refused call left them alone.
  SampleOfDensityW = SampleOfDensityW2 = 12345;
  EXPECT_EQ(Generate(4, refused.info, refused.pixels, tables, file).err, 21u);
  EXPECT_EQ(SampleOfDensityW, 12345u);
  EXPECT_EQ(SampleOfDensityW2, 12345u);
}

TEST(Engine, ARefusedImageGetsIdentityCurvesOnlyWhereTheirSizesWereAccepted) {
  const SImage photo = Image(Kind::kPhoto, 3);
  const long handles = KoraMemLiveHandles();
  struct Case {
    const char* what;
    // The request is passed along with the description because one case changes only the request.
    void (*edit)(tagSTAD_IMAGE_INFO&, uint8_t&);
    uint32_t code;
    uint32_t entries;  // 0: no tables
    uint32_t tables;
  };
  // Where a case edits two fields, one gets the image refused and the other is the table size in
  // question. Eight input bits still give three tables of 256 entries, while 17 give none. With 12
  // output bits the identity curve still runs up to 65535.
  const Case cases[] = {
      {"resolution", [](tagSTAD_IMAGE_INFO& i, uint8_t&) { i.XResolution = 49; }, 21, 65536, 3},
      {"request 5", [](tagSTAD_IMAGE_INFO&, uint8_t& r) { r = 5; }, 30, 65536, 3},
      {"12 output bits", [](tagSTAD_IMAGE_INFO& i, uint8_t&) { i.YResolution = 9601, i.GammaOutputBits = 12; }, 22,
       65536, 3},
      {"8 input bits", [](tagSTAD_IMAGE_INFO& i, uint8_t&) { i.AreaLeft = 500, i.GammaInputBits = 8; }, 24, 256, 3},
      {"samples", [](tagSTAD_IMAGE_INFO& i, uint8_t&) { i.SamplesPerPixel = 2; }, 16, 0, 0},
      {"unchecked input bits", [](tagSTAD_IMAGE_INFO& i, uint8_t&) { i.ImageWidth = 30, i.GammaInputBits = 17; },
       18, 0, 0},
      {"unchecked output bits", [](tagSTAD_IMAGE_INFO& i, uint8_t&) { i.ColorOrder = 0, i.GammaOutputBits = 0; },
       31, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tagSTAD_IMAGE_INFO info = photo.info;
    uint8_t request = 0;
    c.edit(info, request);
    STables tables;
    const SCall call = Generate(request, info, photo.pixels, tables);
    EXPECT_EQ(call.err, c.code);
    EXPECT_EQ(call.result.GammaCode, 0xF000);
    EXPECT_EQ(call.result.GammaTableSize, c.entries);
    EXPECT_EQ(call.result.NumberOfGammaTable, c.tables);
    if (c.entries) {
      EXPECT_EQ(call.result.GammaUnitSize, 2u);
      for (uint32_t k = 0; k < c.tables; ++k) EXPECT_TRUE(IsIdentity(tables.Table(0) + c.entries * k, c.entries));
      // The tables are packed, so with 256 entries everything from word 768 on must still hold the
      // fill.
      EXPECT_TRUE(tables.Untouched(3 * c.entries, tables.words.size()));
    } else {
      EXPECT_TRUE(tables.Untouched(0, tables.words.size()));
    }
    EXPECT_EQ(KoraMemLiveHandles(), handles);
  }
  // 8 input bits and 16 output bits: entry 1 is 257 and entry 255 full range.
  tagSTAD_IMAGE_INFO info = photo.info;
  info.AreaLeft = 500, info.GammaInputBits = 8;
  STables tables;
  Generate(0, info, photo.pixels, tables);
  EXPECT_EQ(tables.words[1], 257);
  EXPECT_EQ(tables.words[255], 65535);
  uint16_t type = 0;
  const Bytes& file = ShippedParamFile();
  const uint8_t five = 5;
  EXPECT_EQ(DocumentTypeRecognize(five, kModel, &photo.info, photo.pixels.data(), &type, uint32_t(file.size()),
                                  file.data()),
            30);
  // A refusal does write the type, as 0xF000, unlike the parameter file failures in the next test,
  // which leave the caller's value standing.
  EXPECT_EQ(type, 0xF000);
}

TEST(Engine, ParameterFileFailuresAndOutOfMemoryWriteNothing) {
  const SImage photo = Image(Kind::kPhoto, 3);
  const long handles = KoraMemLiveHandles();
  Bytes version = ShippedParamFile();
  // Overwrites the 32-bit field at byte 8 of the copy; the rest of the file stays valid, so only
  // the version can be the cause of the error.
  ParamFileBuilder::Put32(version, 8, 0x00020000);
  struct Case {
    const char* what;
    Bytes file;
    const char* model;
    uint32_t code;
  };
  const Case cases[] = {
      {"no file", Bytes(), kModel, 208},
      {"version", version, kModel, 209},
      {"other model", ShippedParamFile(), "RT-52100K       ", 214},
      {"no engine block", BuildParamFile({{0x10700, 0x1080, ShippedSubBlock(0x10700)}}), kModel, 211},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    STables tables;
    const SCall call = Generate(0, photo.info, photo.pixels, tables, c.file, c.model);
    EXPECT_EQ(call.err, c.code);
    EXPECT_EQ(call.result.GammaCode, 0x5A5A);
    EXPECT_EQ(call.result.NumberOfGammaTable, kResultFill);
    EXPECT_TRUE(tables.Untouched(0, tables.words.size()));
    uint16_t type = 0x1234;
    EXPECT_EQ(DocumentTypeRecognize(0, c.model, &photo.info, photo.pixels.data(), &type, uint32_t(c.file.size()),
                                    c.file.empty() ? nullptr : c.file.data()),
              c.code);
    EXPECT_EQ(type, 0x1234);
  }
  // Every one of the twenty work buffers failing in turn.
  for (long k = 0; k < 20; ++k) {
    SCOPED_TRACE(k);
    STables tables;
    // Lets k allocations succeed and fails the next one, so k = 0 fails the first. The buffers
    // obtained before the failure must be released again, which the handle count checks.
    KoraMemSetFailAfter(k);
    const SCall call = Generate(0, photo.info, photo.pixels, tables);
    // -1 turns the failures off again, before anything else allocates.
    KoraMemSetFailAfter(-1);
    EXPECT_EQ(call.err, 224u);
    EXPECT_EQ(call.result.GammaCode, 0x5A5A);
    EXPECT_TRUE(tables.Untouched(0, tables.words.size()));
    EXPECT_EQ(KoraMemLiveHandles(), handles);
  }
  STables tables;
  // With twenty allocations allowed the call succeeds, while nineteen were too few. Together they
  // fix the number of work buffers, so adding one to the engine means changing this test.
  KoraMemSetFailAfter(20);
  EXPECT_EQ(Generate(0, photo.info, photo.pixels, tables).err, 0u);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(KoraMemLiveHandles(), handles);
  // The parameter file is missing here too, yet the null arguments are reported with 240 and not
  // the missing file with 208.
  EXPECT_EQ(AdaptiveGammaGenerate(nullptr, kModel, &photo.info, photo.pixels.data(), nullptr, tables.words.data(), 0,
                                  nullptr),
            240u);
}

TEST(Engine, WithoutTheWantedSecondBaseGammaTheCurvesAreStillMade) {
  const SImage photo = Image(Kind::kPhoto, 3);
  const std::vector<uint16_t> ramp = Ramp(65536, [](uint32_t i) { return i; });
  const Bytes noBlue = FileWithGamma(GammaSubBlock({{'R', 2, ramp}, {'G', 2, ramp}}));
  STables tables;
  const SCall call = Generate(4, photo.info, photo.pixels, tables, noBlue);
  // A nonzero code does not mean that there are no curves: 80 comes with a photo result and three
  // written tables. Callers have to look at GammaCode as well.
  EXPECT_EQ(call.err, 80u);
  EXPECT_EQ(call.result.GammaCode & 0xFF00, 0x3100);
  EXPECT_FALSE(tables.Untouched(2 * 65536, 3 * 65536));
  // The input error comes first.
  tagSTAD_IMAGE_INFO info = photo.info;
  info.XResolution = 49;
  EXPECT_EQ(Generate(4, info, photo.pixels, tables, noBlue).err, 21u);

  // An option that the engine's parameters know but the image description does not: the
  // second base gamma cannot even be asked for, and the curves are the identity.
  Bytes file = BuildParamFile({{0x10500, 0x1234, ShippedSubBlock(0x10500)}});
  // Starts again from the valid description, as the resolution of 49 set above would be refused
  // first.
  info = photo.info;
  info.DevTypeOption = 0x1234;
  // Fresh buffers, because the earlier ones already hold curves from the first call.
  STables identity;
  const SCall odd = Generate(4, info, photo.pixels, identity, file);
  EXPECT_EQ(odd.err, 34u);
  EXPECT_EQ(odd.result.GammaCode, 0xF000);
  EXPECT_EQ(BaseGammaSize, 0u);
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(IsIdentity(identity.Table(k))) << k;
}

// The guard needs only GetSTADDisableCount from the image type, so no real image or base class is
// involved.
struct SFakeImage {
  CRefCount count;
  CRefCount* GetSTADDisableCount() { return &count; }
};

// The guards nest through a count and not a flag: when the inner one ends, the count goes from 2
// to 1 and tone stays off until the outer one ends too. A null image must be accepted at both ends
// of the guard's life.
TEST(Engine, StDisableSTADHoldsTheImagesAutomaticToneOff) {
  SFakeImage image;
  {
    StDisableSTAD outer(&image);
    {
      StDisableSTAD inner(&image);
      EXPECT_EQ(image.count.Get(), 2);
    }
    EXPECT_EQ(image.count.Get(), 1);
  }
  EXPECT_EQ(image.count.Get(), 0);
  SFakeImage* none = nullptr;
  StDisableSTAD nothing(none);
}

}  // namespace
