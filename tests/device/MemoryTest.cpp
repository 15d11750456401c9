// The controller's memory tables: gamma curves turned into the controller's tables, shading
// entries, the backup record, and the image-path registers.
#include <cmath>
#include <cstring>

#include "DriverFixture.h"
#include "GammaTables.h"

namespace {

// Checks what the driver puts into the controller's memory and registers by looking at the
// simulated chip directly, not through the driver's own read-back alone. Gamma curves built here
// go through ChangeGamma and are compared with a slow reference table; shading, test patterns and
// raw transfers are written through ScanObj and then peeked. ScanObj, bModelName,
// ShadingPixelShift and the gamma tables outlive a single call, so steps within a test depend on
// what earlier ones set. Injected faults last until ClearFaults.
std::vector<UInt16> Curve(UInt16 (*f)(UInt32)) {
  std::vector<UInt16> c(kCurveEntries);
  for (UInt32 x = 0; x < kCurveEntries; ++x) c[x] = f(x);
  return c;
}

// The table by its definition: for each level the smallest input (largest, for a falling
// curve) whose output reaches it, 65535 when none does; the ends as the flags say.
std::vector<UInt16> ByDefinition(const std::vector<UInt16>& c, bool dec) {
  std::vector<UInt16> t(256, 65535);
  // z says the dark end is above 0 and ff that the bright end falls short of 65535. A falling
  // curve has its dark end at input 65535 and its bright end at input 0.
  bool z = dec ? c[65535] != 0 : c[0] != 0, ff = dec ? c[0] < 65535 : c[65535] < 65535;
  // The curve from 3000 to 53000 gives 3000 / 256 = 11 and 53000 / 256 = 207, so entries 1 to 11
  // become 0 and entries 208 to 254 become 65535.
  UInt32 darkEnd = (dec ? c[65535] : c[0]) / 256, brightEnd = (dec ? c[0] : c[65535]) / 256;
  for (UInt32 k = 1; k < 255; ++k) {
    // A lifted end below 256 divides down to level 0, yet entry 1 still takes the end value: with
    // c[0] = 100, darkEnd is 0 and t[1] is 0.
    if (z && k <= std::max(darkEnd, 1u)) {
      t[k] = dec ? 65535 : 0;
      continue;
    }
    if (ff && k > brightEnd) {
      // Levels above the bright end are never reached, so they take the input at the bright side:
      // 0 for a falling curve, 65535 for a rising one.
      t[k] = dec ? 0 : 65535;
      continue;
    }
    if (dec) {
      // Searching down from the top finds the largest input first. The counter is signed because
      // an unsigned one could never fail x >= 0.
      for (SInt32 x = 65535; x >= 0; --x)
        if (c[UInt32(x)] / 256 >= k) {
          t[k] = UInt16(x);
          break;
        }
    } else {
      for (UInt32 x = 0; x < 65536; ++x)
        if (c[x] / 256 >= k) {
          t[k] = UInt16(x);
          break;
        }
    }
  }
  // With a flag set, the end entry holds the end's level instead of an input: 11 in t[0] and 207
  // in t[255] for the curve from 3000 to 53000.
  t[0] = z ? UInt16(darkEnd) : dec ? 65535 : c[0];
  t[255] = ff ? UInt16(brightEnd) : c[65535];
  return t;
}

TEST(Gamma, CurvesBecomeTheControllersTables) {
  struct Case {
    const char* what;
    std::vector<UInt16> curve;
    bool dec, z, ff;
  };
  const Case cases[] = {
      {"identity", Curve([](UInt32 x) { return UInt16(x); }), false, false, false},
      {"all zero", Curve([](UInt32) { return UInt16(0); }), false, false, true},
      {"gamma 2.2", Curve([](UInt32 x) { return UInt16(65535.0 * std::pow(x / 65535.0, 1 / 2.2) + 0.5); }), false,
       false, false},
      {"lifted and capped", Curve([](UInt32 x) { return UInt16(3000 + x * 50000 / 65535); }), false, true, true},
      {"negative", Curve([](UInt32 x) { return UInt16(65535 - x); }), true, false, false},
      {"negative, lifted", Curve([](UInt32 x) { return UInt16(60000 - x * 50000 / 65535); }), true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flags start as the opposite of what is expected, so CheckGammaType has to write all
    // three to pass.
    bool dec = !c.dec, z = !c.z, ff = !c.ff;
    ASSERT_EQ(CheckGammaType(c.curve.data(), &dec, &z, &ff), 0);
    EXPECT_EQ(dec, c.dec);
    EXPECT_EQ(z, c.z);
    EXPECT_EQ(ff, c.ff);
    UInt16 table[256];
    ASSERT_EQ(ChangeGamma(c.curve.data(), table, 2), 0);
    EXPECT_EQ(std::vector<UInt16>(table, table + 256), ByDefinition(c.curve, c.dec));
    EXPECT_EQ(api_GmmDecFlag, c.dec ? 1 : 0);
    EXPECT_EQ(api_GmmZG, c.z ? 1 : 0);
    EXPECT_EQ(api_GmmFFG, c.ff ? 1 : 0);
  }
  UInt16 identity[256];
  ChangeGamma(cases[0].curve.data(), identity, 1);
  EXPECT_EQ(identity[0], 0);
  EXPECT_EQ(identity[255], 65535);
  // Level 100 of the identity is first reached at input 100 * 256.
  EXPECT_EQ(identity[100], 25600);

  std::vector<UInt16> back = cases[0].curve;
  // Its neighbours are 4999 and 5001, so a rising curve falls by just 1 here, and that is enough
  // for a refusal.
  back[5000] = 4998;
  UInt16 kept[256];
  // The buffer starts as a known table, so the comparison shows that the refusal comes before any
  // entry is written.
  std::memcpy(kept, identity, sizeof kept);
  EXPECT_EQ(ChangeGamma(back.data(), kept, 1), 161) << "one step back";
  EXPECT_EQ(std::memcmp(kept, identity, sizeof kept), 0) << "the table is left alone";
}

// Stops at Find(), so the driver is initialised but the scanner is not; the memory and register
// calls below need no more than that.
class Memory : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    Find();
  }
  // Addresses count units of 32 bytes, as the driver's do. The read goes straight to the
  // simulator's memory, so a wrong transfer cannot be hidden by an equally wrong read.
  std::vector<UInt8> Peek(UInt32 unitAddress, size_t n) {
    std::vector<UInt8> v(n);
    EXPECT_TRUE(KoraSim::PeekMemory(unitAddress * 32, v.data(), UInt32(n)));
    return v;
  }
  // The index counts 16-bit words, low byte first. A shading entry is two words, so entry e has
  // its dark level at 2e and its gain at 2e + 1.
  static UInt16 Word(const std::vector<UInt8>& b, size_t i) { return UInt16(b[2 * i] | b[2 * i + 1] << 8); }
};

TEST_F(Memory, ShadingEntriesLandShiftedWithNeutralEntriesAround) {
  const UInt32 count = 10;
  UInt16 gains[count], darks[count];
  for (UInt32 i = 0; i < count; ++i) gains[i] = UInt16(0x3000 + i), darks[i] = UInt16(100 + i);
  ASSERT_EQ(ScanObj.SetShaddingData(1), 0) << "no sources handed over yet";
  // The three channels share one gain source, and all use the same darks. Channels count from 1
  // here but from 0 in ShadingAddress, so channel 2 is looked up at ShadingAddress(1).
  ScanObj.SetShaddingBuffPtr(gains, count, gains, count, gains, count, darks, count);
  KoraSim::ClearLog();
  EXPECT_EQ(ScanObj.SetShaddingData(4), 0);
  EXPECT_TRUE(KoraSim::Log().empty()) << "no transfer for a channel past 3";
  ASSERT_EQ(ScanObj.SetShaddingData(2), 1);
  const UInt32 entries = count + ScanObj.DummyPixels();
  // Eight bytes more than the channel's entries, so the first entry after them can be checked too.
  std::vector<UInt8> m = Peek(ScanObj.ShadingAddress(1), entries * 4 + 8);
  const UInt16 unity = ScanObj.ShadingUnity();
  EXPECT_EQ(unity, 0x4000) << "register 06h doubles the gain range";
  // With the shift at 4, source element i lands in entry 4 + i and the four entries before it are
  // neutral: dark 0, gain unity.
  for (UInt32 e = 0; e < 4; ++e) {
    EXPECT_EQ(Word(m, 2 * e), 0) << "entry " << e;
    EXPECT_EQ(Word(m, 2 * e + 1), unity) << "entry " << e;
  }
  for (UInt32 i = 0; i < count; ++i) {
    EXPECT_EQ(Word(m, 2 * (4 + i)), darks[i]);
    EXPECT_EQ(Word(m, 2 * (4 + i) + 1), gains[i]);
  }
  EXPECT_EQ(Word(m, 2 * (4 + count) + 1), unity) << "past the source: neutral";
  // The gain word is the one to test: a neutral entry written too far would leave 0x4000 there,
  // while its dark word would be 0 either way.
  EXPECT_EQ(Word(m, 2 * entries + 1), 0) << "nothing written past the entries";

  ShadingPixelShift = -2;
  ASSERT_EQ(ScanObj.SetShaddingData(3), 1);
  m = Peek(ScanObj.ShadingAddress(2), 16);
  // With a shift of -2 entry 0 takes source element 2, whose dark level is 102.
  EXPECT_EQ(Word(m, 0), darks[2]) << "a negative shift starts later in the source";
  // The shift is a global; 4 is the value the first half of the test relied on.
  ShadingPixelShift = 4;
}

// The test patterns lie over the default shading's span at address 0: 5400 entries a
// channel per 600 dpi of the optical resolution, three channels.
TEST_F(Memory, TestPatternsCoverTheDefaultSpanAtAddressZero) {
  // 1200 / 600 = 2, times 5400 entries, times 3 channels gives 32400.
  const UInt32 entries = UInt32(ScanObj.OpticalResolution() / 600) * 5400 * 3;
  ASSERT_EQ(entries, 32400u) << "a 1200-dpi sensor";
  // Must differ from 0x2000, or the last two cases could not tell the register's unity from the
  // fixed one.
  ASSERT_EQ(ScanObj.ShadingUnity(), 0x4000);
  struct Case {
    const char* what;
    int (IImage::*write)();
    // First, second and last entry of each pattern. The count is even, so the last entry of the
    // alternating pattern equals the second.
    UInt16 dark0, gain0, dark1, gain1, darkLast, gainLast;
  } cases[] = {
      {"dark ramp", &IImage::SetShaddingDummyData, 0, 0x4000, 1, 0x4000, UInt16(entries - 1), 0x4000},
      {"alternating", &IImage::SetShaddingDummy2Data, 0x5555, 0xAAAA, 0xAAAA, 0x5555, 0xAAAA, 0x5555},
      {"neutral by register 06h", &IImage::CreateDefaultShadding, 0, 0x4000, 0, 0x4000, 0, 0x4000},
      {"neutral, fixed unity", &IImage::SetDefaultShadding, 0, 0x2000, 0, 0x2000, 0, 0x2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled beyond the span with a value that none of the patterns writes, so the word just past
    // the end shows an overrun.
    std::vector<UInt8> clear(size_t(entries + 8) * 4, 0xEE);
    ASSERT_TRUE(KoraSim::PokeMemory(0, clear.data(), UInt32(clear.size())));
    ASSERT_EQ((ScanObj.*c.write)(), 1);
    std::vector<UInt8> m = Peek(0, size_t(entries + 1) * 4);
    EXPECT_EQ(Word(m, 0), c.dark0);
    EXPECT_EQ(Word(m, 1), c.gain0);
    EXPECT_EQ(Word(m, 2), c.dark1);
    EXPECT_EQ(Word(m, 3), c.gain1);
    EXPECT_EQ(Word(m, 2 * (entries - 1)), c.darkLast);
    EXPECT_EQ(Word(m, 2 * (entries - 1) + 1), c.gainLast);
    EXPECT_EQ(Word(m, 2 * entries), 0xEEEE) << "nothing past the span";
  }
  KoraSim::FailCommands(1, KoraSim::kForever);
  EXPECT_EQ(ScanObj.SetShaddingDummyData(), 0);
  KoraSim::ClearFaults();
}

TEST_F(Memory, RawTransfersAndOneEntrysGain) {
  // Entries 8 to 15 (unit 1) hold {100 + i, 200 + i}.
  std::vector<UInt8> unit(32 * 2);
  // Only the low bytes are set, which is enough, as the largest values are 115 and 215.
  for (int i = 0; i < 16; ++i) {
    unit[size_t(i) * 4] = UInt8(100 + i), unit[size_t(i) * 4 + 2] = UInt8(200 + i);
  }
  ASSERT_TRUE(KoraSim::PokeMemory(0, unit.data(), UInt32(unit.size())));
  UInt16 darks[10], gains[10];
  ASSERT_EQ(ScanObj.GetShaddingData(darks, gains, 10), 1);
  EXPECT_EQ(darks[0], 100);
  EXPECT_EQ(gains[0], 200);
  EXPECT_EQ(darks[9], 109);
  EXPECT_EQ(gains[9], 209);

  ASSERT_EQ(ScanObj.SetPixelGain(9, 0x1234), 1);
  std::vector<UInt8> m = Peek(0, 64);
  EXPECT_EQ(Word(m, 2 * 9 + 1), 0x1234);
  EXPECT_EQ(Word(m, 2 * 9), 109) << "its dark level stays";
  // Entries 8, 10 and 15 share the 32-byte unit of entry 9 and entry 7 ends the unit before, so a
  // write that spoils the rest of its unit shows here.
  for (int i : {7, 8, 10, 15}) {
    EXPECT_EQ(Word(m, 2 * size_t(i)), 100 + i) << i;
    EXPECT_EQ(Word(m, 2 * size_t(i) + 1), 200 + i) << i;
  }

  const UInt8 bytes[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(ScanObj.SetDebugDummyData(0x200, bytes, 5), 1);
  // The sixth byte stays 0: an odd length is written exactly, not rounded up.
  EXPECT_EQ(Peek(0x200, 6), (std::vector<UInt8>{1, 2, 3, 4, 5, 0}));
  const UInt8 other[3] = {9, 8, 7};
  ASSERT_TRUE(KoraSim::PokeMemory(0x300 * 32, other, 3));
  UInt8 back[3] = {};
  ASSERT_EQ(ScanObj.GetDebugDummyData(0x300, back, 3), 1);
  EXPECT_EQ(std::vector<UInt8>(back, back + 3), (std::vector<UInt8>{9, 8, 7})) << "the leading two bytes dropped";
  EXPECT_EQ(ScanObj.SetDebugDummyData(0x200, nullptr, 5), 0);
  EXPECT_EQ(ScanObj.GetShaddingData(nullptr, gains, 1), 0);
  KoraSim::FailCommands(1, KoraSim::kForever);
  EXPECT_EQ(ScanObj.GetDebugDummyData(0x300, back, 3), 0);
  EXPECT_EQ(ScanObj.SetPixelGain(9, 1), 0);
  KoraSim::ClearFaults();
}

TEST_F(Memory, TheBackupRecordKeepsItsIdentificationAndData) {
  std::strcpy(bModelName, "RT-51300");
  std::vector<UInt8> data(503, 0x5A);
  // The name takes 8 bytes and its 0 one more, so 503 bytes of data make 512 and are refused,
  // while 502 make 511 and fit.
  EXPECT_EQ(ScanObj.SetScannerBackupData(data.data(), 503), 101) << "name, 0 and data fill the record";
  EXPECT_EQ(ScanObj.SetScannerBackupData(data.data(), 502), 0);
  std::vector<UInt8> back(600);
  EXPECT_EQ(ScanObj.GetScannerBackupData(back.data(), 502), 0);
  EXPECT_EQ(std::vector<UInt8>(back.begin(), back.begin() + 502), std::vector<UInt8>(502, 0x5A));
  EXPECT_EQ(ScanObj.GetScannerBackupData(back.data(), 504), 101) << "past the record";
  std::strcpy(bModelName, "OTHER");
  EXPECT_EQ(ScanObj.GetScannerBackupData(back.data(), 2), 101) << "another scanner's record";
  // The right name is put back first, so the refusal after clearing comes from the cleared record
  // and not from the name.
  std::strcpy(bModelName, "RT-51300");
  EXPECT_EQ(ScanObj.ClearScannerBackupData(), 0);
  EXPECT_EQ(ScanObj.GetScannerBackupData(back.data(), 2), 101) << "a cleared record";
  KoraSim::FailCommands(1, KoraSim::kForever);
  // A failed transfer gives 155, apart from the 101 of a record that does not fit or match.
  EXPECT_EQ(ScanObj.GetScannerBackupData(back.data(), 2), 155);
  KoraSim::ClearFaults();
}

TEST_F(Memory, TheImagePathRegisters) {
  struct Case {
    SInt32 depth;
    UInt8 r04;
    float bpp;
  };
  const Case cases[] = {{1, 0x98, 0.125f}, {8, 0x18, 1}, {16, 0x58, 2}, {24, 0x10, 3}, {48, 0x50, 6}};
  for (const Case& c : cases) {
    // All bits are set beforehand, so the checks show which ones SetColorDepth clears as well as
    // which it sets.
    ScanObj.WriteRegister(0x04, 0xFF);
    ScanObj.WriteRegister(0x06, 0xFF);
    ASSERT_EQ(ScanObj.SetColorDepth(c.depth), 1);
    EXPECT_EQ(KoraSim::Register(0x06), 0x1F) << c.depth;
    // For depth 8, 0xFF & 0x33 is 0x33 and 0x18 & 0xC8 is 0x08, which gives 0x3B. For depth 1,
    // 0x73 | 0x88 gives 0xFB.
    EXPECT_EQ(KoraSim::Register(0x04), (0xFF & (c.depth == 1 || c.depth == 48 ? 0x73 : 0x33)) | (c.r04 & 0xC8))
        << c.depth;
    EXPECT_EQ(ScanObj.BytesPerPixel(), c.bpp);
  }
  // 1001 pixels of one bit are 125 bytes and one bit over; the part byte is dropped.
  EXPECT_EQ(ScanObj.CalcImageRawDataLen(1001, 1), 125u);
  EXPECT_EQ(ScanObj.CalcImageRawDataLen(1001, 48), 6006u);
  ASSERT_EQ(ScanObj.SetWordPerLine(40, 1), 1);
  EXPECT_EQ(KoraSim::Register(0x36) << 8 | KoraSim::Register(0x37), 320) << "line art counts bits";
  ASSERT_EQ(ScanObj.SetScanMargin(10, 20), 1);
  UInt8 dummy = ScanObj.DummyPixels();
  // High byte first; each margin is counted after the dummy pixels and from 1, hence 10 becomes
  // dummy + 11.
  EXPECT_EQ(KoraSim::Register(0x30) << 8 | KoraSim::Register(0x31), dummy + 11);
  EXPECT_EQ(KoraSim::Register(0x32) << 8 | KoraSim::Register(0x33), dummy + 21);
  ScanObj.SetColorDepth(24);
  ScanObj.SetLineDifference(24);
  // The difference scales with the resolution: 24 * 300 / 1200 = 6.
  EXPECT_EQ(ScanObj.GetLineDifference(300), 6);
  ScanObj.SetColorDepth(8);
  EXPECT_EQ(ScanObj.GetLineDifference(300), 0) << "only colour lines lie apart";
}

TEST_F(Memory, TheHostsGammaTablesAreSampledToSixtyFiveThousandEntries) {
  std::vector<UInt16> twice(131072);
  // The odd entries hold 7, which would break the rising curve if any of them were sampled. The
  // length is passed in bytes, 262144 for these 131072 entries.
  for (UInt32 i = 0; i < twice.size(); ++i) twice[i] = i % 2 ? 7 : UInt16(i / 2);
  ASSERT_EQ(SetSecondGamma(twice.data(), 3, 262144), 1) << "every second entry: the identity";
  EXPECT_EQ(GammaBTable[100], 25600);
  std::vector<UInt16> once(65536);
  for (UInt32 i = 0; i < once.size(); ++i) once[i] = UInt16(65535 - i);
  ASSERT_EQ(SetSecondGamma(once.data(), 1, 131072), 1);
  EXPECT_EQ(api_GmmDecFlag, 1);
  // The largest input whose output still reaches 256 is 65535 - 256.
  EXPECT_EQ(GammaRTable[1], 65535 - 256);
  EXPECT_EQ(SetSecondGamma(once.data(), 1, 1000), 0);
  EXPECT_EQ(Status(), 151) << "a table short of 65536 entries";
  ASSERT_EQ(ScanObj.SetDefaultGamma(), 1);
  UInt8 sram[512];
  ASSERT_TRUE(KoraSim::PeekSRAM(512, sram, sizeof sram));
  EXPECT_EQ(sram[2] | sram[3] << 8, 256) << "blue, entry 1";
}

}  // namespace
