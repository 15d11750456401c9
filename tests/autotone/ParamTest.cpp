/*
 * Tests the reading of a parameter file: the search for a block and product entry, the tuning
 * record that fills IPPforSTAD and the GammaAlgorithm globals, and the second base gamma tables.
 * Files are built in memory, then damaged at one place, and the returned code tells which step
 * refused them. The gamma tests call the loader directly and also through
 * LoadSecondBaseGammaForSTAD, which works on the global pBaseGammaBuffer. That pointer is aimed at
 * a local buffer and cleared again before the buffer goes away.
 */
#include <gtest/gtest.h>

#include <functional>

#include "LoadSecondBaseGamma.h"
#include "STADParam.h"
#include "STADState.h"
#include "StadTestSupport.h"

namespace {

// Loads into the global IPPforSTAD, so values read afterwards come from the latest call. An empty
// file is passed as a null pointer with size 0, which is how the "no file" case reaches the
// loader.
uint8_t Load(const Bytes& file, uint16_t option = 0x1080, const char* model = kModel) {
  tagSTAD_IMAGE_INFO info = Describe(100, 100, 3, 16);
  info.DevTypeOption = option;
  uint32_t stamp = 0;
  return LoadParameterOfSTAD(model, &info, &IPPforSTAD, &stamp, uint32_t(file.size()),
                             file.empty() ? nullptr : file.data());
}

TEST(ParamBlock, TheShippedRecordHoldsOurTuningForBothOptions) {
  for (uint16_t option : {0x1080, 0x1000}) {
    SCOPED_TRACE(option);
    const Bytes& file = ShippedParamFile();
    tagSTAD_IMAGE_INFO info = Describe(100, 100, 3, 16);
    info.DevTypeOption = option;
    uint32_t stamp = 0;
    // The checks below read globals that an earlier test may have filled, so a failed load has to
    // end the test here.
    ASSERT_EQ(LoadParameterOfSTAD(kModel, &info, &IPPforSTAD, &stamp, uint32_t(file.size()), file.data()), 0);
    EXPECT_EQ(stamp, kStamp);
    const float thresholds[6] = {5.5f, 0.0f, -0.22f, -1.6f, -2.2f, -3.6f};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(IPPforSTAD.RatioParam[k], thresholds[k]) << k;
    EXPECT_EQ(std::vector<uint8_t>(IPPforSTAD.UpdateLevel, IPPforSTAD.UpdateLevel + 4),
              (std::vector<uint8_t>{17, 51, 17, 17}));
    EXPECT_EQ(IPPforSTAD.UpdateLevelCMM, 51);
    EXPECT_EQ(GammaAlgorithmPhoto, 2);
    EXPECT_EQ(GammaAlgorithmText, 1);
    EXPECT_EQ(GammaAlgorithmCMM, 2);
    EXPECT_DOUBLE_EQ(IPPforSTAD.Ver11Ratio, 1e-4);
    EXPECT_EQ(IPPforSTAD.PhotoVer11Param[14], 30000u);
    EXPECT_EQ(IPPforSTAD.CMMVer11Param[21], 1000u);
    EXPECT_STREQ(ParameterTextOfSTAD, "Kora 60 standard");
    for (uint16_t samples : {1, 3}) {
      // 0x60000 bytes hold three tables of 65536 two-byte entries, 0x20000 each, which is the
      // largest request made here.
      Bytes buffer(0x60000);
      pBaseGammaBuffer = buffer.data();
      info.SamplesPerPixel = samples;
      EXPECT_EQ(LoadSecondBaseGammaForSTAD(kModel, &info, uint32_t(file.size()), file.data()), 0) << samples;
      EXPECT_EQ(BaseGammaSize, samples * 0x20000u);
      EXPECT_EQ(pBaseGammaM[0], 0);
      EXPECT_EQ(pBaseGammaM[65535], 65535);
      EXPECT_EQ(pBaseGammaM[32768], 44590);  // 65535 x (32768 / 65535)^(1/1.8), rounded
      // The buffer dies at the end of this pass, so the global must not keep pointing at it.
      pBaseGammaBuffer = nullptr;
    }
  }
}

TEST(ParamBlock, TheSearchAndTheRecordRefuseWhatDoesNotFit) {
  const Bytes record = ShippedSubBlock(0x10500);
  ASSERT_EQ(record.size(), 704u);
  ParamFileBuilder b;
  // Building the file also fills b with the positions of its parts. The edits below use those
  // positions, which hold for this file and for copies of the same layout.
  const Bytes good = BuildParamFile({{0x10500, 0x1080, record}}, &b);
  const uint32_t size = uint32_t(good.size());
  const size_t sub = b.SubBlock(0);
  struct Case {
    const char* what;
    std::function<Bytes()> file;
    uint8_t code;
  };
  // Returns a function that damages a new copy of the good file, so cases do not affect each
  // other. The edit is captured by value because the parameter is gone by the time the function
  // runs; good is captured by reference and outlives the cases.
  auto edited = [&](std::function<void(Bytes&)> edit) {
    return [&good, edit] {
      Bytes f = good;
      edit(f);
      return f;
    };
  };
  // A record of 705 bytes must still load, as extra bytes at the end are accepted while a missing
  // one is not.
  Bytes longer = record;
  longer.push_back(0);
  // The codes follow the path into the file: 208 for nothing to read, 209 and 210 for the file
  // header, 211 and 213 for the block, 214 for the product, 215 for data outside the file, 216 for
  // a flagged product or a record that cannot be used. In the record, ratios start at byte 8 as
  // pairs of numerator and denominator, 8 bytes each, so 8 + 8 x 4 + 4 is the denominator of the
  // fifth.
  const Case cases[] = {
      {"the shipped record", edited([](Bytes&) {}), 0},
      {"no file", [] { return Bytes(); }, 208},
      {"shorter than a header", [&] { return Bytes(good.begin(), good.begin() + 31); }, 209},
      {"signature", edited([](Bytes& f) { f[3] = 'x'; }), 209},
      {"version", edited([](Bytes& f) { ParamFileBuilder::Put32(f, 8, 0x00010001); }), 209},
      {"size field", edited([size](Bytes& f) { ParamFileBuilder::Put32(f, 12, size - 1); }), 210},
      {"block missing", edited([&](Bytes& f) { ParamFileBuilder::Put32(f, b.BlockEntry(0), 0x10700); }), 211},
      {"block count past the file", edited([&](Bytes& f) {
         // The huge count alone would go unnoticed, since the first entry would match. Renaming
         // that entry drives the search onwards, and it has to stop at the end of the file and
         // report the block as not found.
         ParamFileBuilder::Put32(f, 16, 0x10000000);
         ParamFileBuilder::Put32(f, b.BlockEntry(0), 0x10700);
       }), 211},
      {"block flagged", edited([&](Bytes& f) { ParamFileBuilder::Put16(f, b.BlockEntry(0) + 4, 1); }), 213},
      {"block header", edited([&](Bytes& f) { f[b.BlockHeader(0)] = 'X'; }), 213},
      {"product count past the file",
       edited([&](Bytes& f) {
         ParamFileBuilder::Put32(f, b.BlockHeader(0) + 16, 0x08000000);
         // As with the blocks, spoiling the one matching id makes the search rely on the false
         // count.
         f[b.ProductEntry(0)] = 'X';
       }), 214},
      {"16th byte of the product id", edited([&](Bytes& f) { f[b.ProductEntry(0) + 15] = 'Z'; }), 214},
      {"only another option", edited([&](Bytes& f) { ParamFileBuilder::Put16(f, b.ProductEntry(0) + 22, 0x1000); }),
       214},
      {"product flagged", edited([&](Bytes& f) { ParamFileBuilder::Put16(f, b.ProductEntry(0) + 20, 1); }), 216},
      {"one byte past the file", edited([&](Bytes& f) { ParamFileBuilder::Put32(f, b.ProductEntry(0) + 24, 705); }),
       215},
      {"shorter than the record",
       [&] { return BuildParamFile({{0x10500, 0x1080, Bytes(record.begin(), record.end() - 1)}}); }, 216},
      {"a longer sub-block", [&] { return BuildParamFile({{0x10500, 0x1080, longer}}); }, 0},
      {"format", edited([sub](Bytes& f) { ParamFileBuilder::Put32(f, sub, 2); }), 216},
      {"zero denominator", edited([sub](Bytes& f) { ParamFileBuilder::Put32(f, sub + 8 + 8 * 4 + 4, 0); }), 216},
      {"zero version 1.1 denominator", edited([sub](Bytes& f) { ParamFileBuilder::Put32(f, sub + 148, 0); }), 216},
  };
  for (const Case& c : cases) {
    const Bytes f = c.file();
    EXPECT_EQ(Load(f), c.code) << c.what;
  }
  // A missing model gives the same code as a missing file.
  EXPECT_EQ(Load(good, 0x1080, nullptr), 208);
}

TEST(ParamBlock, RatiosFlagsAndTheFirstOfTwoEntries) {
  Bytes record = ShippedSubBlock(0x10500);
  // Ratios are stored as two integers: 3 / 2 loads as 1.5.
  UByteOrder::PutU32LE(&record[8], 3), UByteOrder::PutU32LE(&record[12], 2);
  // The numerator must be read as signed. -1 / 4 gives -0.25, where an unsigned reading would give
  // about 1.07e9.
  UByteOrder::PutU32LE(&record[16], uint32_t(-1)), UByteOrder::PutU32LE(&record[20], 4);
  record[143] = 2;
  Bytes refused = record;
  // A zero denominator in the third ratio makes this copy unusable, so the result shows which of
  // two entries was taken.
  UByteOrder::PutU32LE(&refused[24], 5), UByteOrder::PutU32LE(&refused[28], 0);
  ASSERT_EQ(Load(BuildParamFile({{0x10500, 0x1080, record}, {0x10500, 0x1080, refused}})), 0);
  EXPECT_FLOAT_EQ(IPPforSTAD.RatioParam[0], 1.5f);
  EXPECT_FLOAT_EQ(IPPforSTAD.RatioParam[1], -0.25f);
  EXPECT_EQ(GammaAlgorithmThru, 2);
  EXPECT_EQ(GammaAlgorithmCMM, 2);
  // The first entry that matches decides. When its record is refused, the search does not fall
  // back to the good one behind it.
  EXPECT_EQ(Load(BuildParamFile({{0x10500, 0x1080, refused}, {0x10500, 0x1080, record}})), 216);
  // An entry for another option is no match, so its bad record is passed over.
  EXPECT_EQ(Load(BuildParamFile({{0x10500, 0x1000, refused}, {0x10500, 0x1080, record}})), 0);
}

// Distinct tables, so a test can tell which one landed where.
uint32_t RedCurve(uint32_t i) { return i / 2; }
uint32_t GreenCurve(uint32_t i) { return 65535 - i; }
uint32_t BlueCurve(uint32_t i) { return i; }
// The XOR maps each index to a different value, so this table is a full permutation: 0 gives
// 0x5555 and 0x5555 gives 0.
uint32_t GreyCurve(uint32_t i) { return i ^ 0x5555; }

// The grey table has to stay last. Other tests remove it with pop_back, cut its final byte off, or
// patch the offset in entry 3.
std::vector<SGammaTable> FourTables() {
  return {{'R', 2, Ramp(65536, RedCurve)},
          {'G', 2, Ramp(65536, GreenCurve)},
          {'B', 2, Ramp(65536, BlueCurve)},
          {'M', 2, Ramp(65536, GreyCurve)}};
}

// Gathers all outputs of one load, so a test can look at the tables even when the code is not 0.
struct SLoaded {
  uint8_t err;
  uint32_t description[3];
  uint32_t bytes;
  std::vector<uint16_t> tables;  // or bytes, widened
};

SLoaded LoadGamma(const Bytes& file, uint16_t samples, uint16_t colorOrder = 1, uint16_t bits = 16,
                  uint16_t option = 0x1080) {
  tagL2BG_GAMMA_REQUEST request = {option, samples, colorOrder, bits, bits};
  // The 0xEE filling makes places the loader did not write stand out from table values.
  Bytes buffer(0x60000, 0xEE);
  SLoaded out{};
  out.err = LoadSecondBaseGamma(kModel, &request, out.description, &out.bytes, buffer.data(), uint32_t(file.size()),
                                file.data());
  const uint32_t entries = 1u << bits;
  // Reads samples x entries values whatever the code was, because a failed load is expected to
  // leave identity tables. Two-byte entries are joined low byte first: 0x34, 0x12 becomes 0x1234.
  for (uint32_t i = 0; i < samples * entries; ++i)
    out.tables.push_back(bits == 8 ? buffer[i] : uint16_t(buffer[2 * i] | buffer[2 * i + 1] << 8));
  return out;
}

TEST(SecondBaseGamma, EachPlaceGetsTheTableOfItsColour) {
  const Bytes file = FileWithGamma(GammaSubBlock(FourTables()));
  struct Case {
    uint16_t samples, order;
    // The curve expected at each position in the output, whose order follows the request and not
    // the file: order 6 wants blue first, order 4 green, blue, red. The grey case fills one place
    // and leaves the others null, and the loop over c.samples does not call them.
    uint32_t (*place[3])(uint32_t);
  };
  const Case cases[] = {
      {3, 1, {RedCurve, GreenCurve, BlueCurve}},
      {3, 6, {BlueCurve, GreenCurve, RedCurve}},
      {3, 4, {GreenCurve, BlueCurve, RedCurve}},
      {1, 1, {GreyCurve}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.samples << " samples, order " << c.order);
    const SLoaded l = LoadGamma(file, c.samples, c.order);
    ASSERT_EQ(l.err, 0);
    EXPECT_EQ(l.description[0], 2u);
    EXPECT_EQ(l.description[1], 65536u);
    EXPECT_EQ(l.description[2], c.samples);
    EXPECT_EQ(l.bytes, c.samples * 0x20000u);
    for (int k = 0; k < c.samples; ++k)
      EXPECT_EQ(std::vector<uint16_t>(l.tables.begin() + 65536 * k, l.tables.begin() + 65536 * (k + 1)),
                Ramp(65536, c.place[k]))
          << "place " << k;
  }
  // Byte tables for a request of 8 output bits.
  const Bytes small = FileWithGamma(GammaSubBlock({{'M', 1, Ramp(256, [](uint32_t i) { return 255 - i; })}}));
  // The falling table differs from an identity table, so a match proves that the file's table was
  // loaded and not the fallback.
  const SLoaded l = LoadGamma(small, 1, 1, 8);
  ASSERT_EQ(l.err, 0);
  EXPECT_EQ(l.bytes, 256u);
  EXPECT_EQ(l.tables, Ramp(256, [](uint32_t i) { return 255 - i; }));
}

TEST(SecondBaseGamma, MissingOrBrokenTablesGiveIdentityTablesAndTheirCode) {
  const std::vector<uint16_t> identity16 = Ramp(65536, [](uint32_t i) { return i; });
  std::vector<SGammaTable> rgbOnly = FourTables();
  rgbOnly.pop_back();
  // Thirty red tables push the grey one to place 31, where the loader is expected not to find it.
  std::vector<SGammaTable> thirtyOne(30, {'R', 2, std::vector<uint16_t>(4, 1)});
  thirtyOne.push_back({'M', 2, Ramp(65536, GreyCurve)});
  Bytes pastTheEnd = GammaSubBlock(FourTables());
  pastTheEnd.resize(pastTheEnd.size() - 1);  // the last table one byte short
  Bytes farOffset = GammaSubBlock(FourTables());
  // The sub-block has a 16-byte header and 16-byte entries with the offset at byte 12, so this is
  // the grey table's offset. Added to the table size 0x20000 in 32 bits it wraps to 0x1FFF0, which
  // lies inside the sub-block; the range check must not be fooled by that.
  UByteOrder::PutU32LE(&farOffset[16 + 3 * 16 + 12], 0xFFFFFFF0);
  struct Case {
    const char* what;
    Bytes file;
    uint8_t code;
  };
  // Code 80 means that no table fits the request, be it absent, of another entry size, too short
  // or too far down the list. Code 215 means that the data runs out of the sub-block, and 214 and
  // 211 come from the search before it. A count of 30 with no tables behind it gives 80, not 215.
  const Case cases[] = {
      {"no grey table", FileWithGamma(GammaSubBlock(rgbOnly)), 80},
      {"grey table in bytes",
       FileWithGamma(GammaSubBlock({{'M', 1, Ramp(65536, [](uint32_t i) { return i & 0xFF; })}})), 80},
      {"grey table the 31st", FileWithGamma(GammaSubBlock(thirtyOne)), 80},
      {"grey table shorter", FileWithGamma(GammaSubBlock({{'M', 2, Ramp(4096, BlueCurve)}})), 80},
      {"count past the sub-block", FileWithGamma(GammaSubBlock({}, 30)), 80},
      {"table past the sub-block", FileWithGamma(pastTheEnd), 215},
      {"table offset wraps", FileWithGamma(farOffset), 215},
      {"sub-block shorter than its header", FileWithGamma(Bytes(12, 0)), 215},
      {"no product", BuildParamFile({{0x10500, 0x1080, ShippedSubBlock(0x10500)},
                                     {0x10700, 0x1000, GammaSubBlock(FourTables())}}), 214},
      {"no block", BuildParamFile({{0x10500, 0x1080, ShippedSubBlock(0x10500)}}), 211},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One sample asks for the grey table, so the colour tables present in some of these files are
    // no substitute.
    const SLoaded l = LoadGamma(c.file, 1);
    EXPECT_EQ(l.err, c.code);
    // The description and byte count are filled in as for a successful load, because the identity
    // table is meant to be used.
    EXPECT_EQ(l.description[2], 1u);
    EXPECT_EQ(l.bytes, 0x20000u);
    EXPECT_EQ(l.tables, identity16);
    // The engine's adapter publishes the identity all the same and passes the code on.
    Bytes buffer(0x60000, 0xEE);
    pBaseGammaBuffer = buffer.data();
    tagSTAD_IMAGE_INFO info = Describe(100, 100, 1, 16);
    EXPECT_EQ(LoadSecondBaseGammaForSTAD(kModel, &info, uint32_t(c.file.size()), c.file.data()), c.code);
    EXPECT_EQ(BaseGammaSize, 0x20000u);
    // With one sample, the colours share a single table instead of having a copy each.
    EXPECT_EQ(pBaseGammaB, pBaseGammaR);
    EXPECT_EQ(pBaseGammaM[1234], 1234);
    pBaseGammaBuffer = nullptr;
  }
  // Identity tables of 256 byte entries equal their index too.
  const SLoaded small = LoadGamma(FileWithGamma(GammaSubBlock(rgbOnly)), 1, 1, 8);
  EXPECT_EQ(small.err, 80);
  EXPECT_EQ(small.tables, Ramp(256, [](uint32_t i) { return i; }));
}

TEST(SecondBaseGamma, ARefusedRequestLoadsNothing) {
  const Bytes file = FileWithGamma(GammaSubBlock(FourTables()));
  struct Case {
    const char* what;
    tagL2BG_GAMMA_REQUEST request;
    uint8_t code;
  };
  // Samples give 31 and colour order gives 16 here, the reverse of what AdaptiveGammaParamCheck1
  // returns for these fields. The two sets of codes must not be merged.
  const Case cases[] = {
      {"option", {0x1234, 3, 1, 16, 16}, 34},
      {"samples", {0x1080, 2, 1, 16, 16}, 31},
      {"colour order", {0x1080, 3, 7, 16, 16}, 16},
      {"input bits", {0x1080, 3, 1, 9, 16}, 28},
      {"output bits", {0x1080, 3, 1, 16, 9}, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sixteen bytes are enough because a refused request must not write to the buffer at all. That
    // differs from a missing table, where the identity is written.
    Bytes buffer(16, 0xEE);
    // The 9s make it visible that the loader clears the description even when it refuses.
    uint32_t description[3] = {9, 9, 9}, bytes = 9;
    EXPECT_EQ(LoadSecondBaseGamma(kModel, &c.request, description, &bytes, buffer.data(), uint32_t(file.size()),
                                  file.data()),
              c.code);
    EXPECT_EQ(description[0] + description[1] + description[2], 0u);
    EXPECT_EQ(buffer, Bytes(16, 0xEE));
  }
  // The adapter turns a refused request into 81 and publishes nothing.
  Bytes buffer(0x60000, 0xEE);
  pBaseGammaBuffer = buffer.data();
  // Clears what an earlier test may have left, so the null check below shows that the adapter did
  // not set the pointer.
  pBaseGammaR = nullptr;
  tagSTAD_IMAGE_INFO info = Describe(100, 100, 3, 16);
  info.ColorOrder = 9;
  // The direct loader would name the field with 16; the adapter reports the same refusal as 81 and
  // sets the size to 0.
  EXPECT_EQ(LoadSecondBaseGammaForSTAD(kModel, &info, uint32_t(file.size()), file.data()), 81);
  EXPECT_EQ(BaseGammaSize, 0u);
  EXPECT_EQ(pBaseGammaR, nullptr);
  pBaseGammaBuffer = nullptr;
}

}  // namespace
