// The shading computation's arithmetic: the trimmed means, the gains and the dark levels they
// move, the reduction to a scan's resolution and the correction for another line period.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>

#include "CalibrationCache.h"
#include "CalibrationProcedure.h"
#include "DriverFixture.h"
#include "Files.h"
#include "PlugInUtilities.h"
#include "ShadingComputation.h"
#include "TimingTables.h"
#include "UByteOrder.h"

namespace {

TEST(TrimmedMeans, DropTheOutliersOfEachSide) {
  std::vector<UInt16> dark(32);
  std::iota(dark.begin(), dark.end(), 0);
  std::shuffle(dark.begin(), dark.end(), std::mt19937(7));
  EXPECT_EQ(DarkBubbleSort(dark.data(), 32), 15) << "the mean of 2 .. 28";
  std::vector<UInt16> white(16);
  std::iota(white.begin(), white.end(), 1);
  std::reverse(white.begin(), white.end());
  EXPECT_EQ(BubbleSort(white.data(), 16), 12) << "the mean of the 8 largest";
  UInt16 one = 77;
  EXPECT_EQ(DarkBubbleSort(&one, 1), 77);

  // Per sample position over the lines: line k's sample j at k x samples + j.
  std::vector<UInt16> lines(32 * 3);
  for (UInt16 k = 0; k < 32; ++k)
    for (UInt16 j = 0; j < 3; ++j) lines[k * 3 + j] = UInt16(100 * j + (k == 5 ? 5000 : k));
  GetDarkAverageData(lines.data(), 32, 3);
  EXPECT_EQ(lines[0], 15) << "a bright spike in one line is dropped";
  EXPECT_EQ(lines[1], 115);
  EXPECT_EQ(lines[2], 215);
}

TEST(Reduction, GroupsFromThePhaseAndTheLastGroupCutShort) {
  auto* words = static_cast<UInt16*>(HeapAllocate(32, 0));
  const UInt16 values[6] = {10, 20, 31, 40, 50, 61};
  std::copy(values, values + 6, words);
  ASSERT_EQ(ReduceWords(&words, 6, 2, 1, 32), 0);
  const UInt16 want[6] = {0, 25, 25, 45, 45, 61};
  EXPECT_TRUE(std::equal(want, want + 6, words)) << "entry 0 before the phase stays 0, the last gets its own mean";
  HeapFreeMemory(reinterpret_cast<void**>(&words), 0);
}

// The arithmetic that needs the controller's registers (the unity gain) and a cache file.
class Coefficients : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    FindForCache();
    gShadingXRes = 600;
    gDoCaliBPP = 24;
    n = ShadingPixels(gShadingXRes);
    ASSERT_EQ(n, 5104u);
    ASSERT_EQ(AllocShadBuff((10208 + 140) * 2 + 10), 0);
    hCaliFile = CreateCacheFile(CaliFileName);
    ASSERT_NE(hCaliFile, -1);
    DataTopAddress = kCacheHeaderBytes;
  }
  void TearDown() override {
    CloseCacheFile(&hCaliFile);
    FreeShadBuff();
    DriverFixture::TearDown();
  }
  // The cache as written so far: the words of the record's array k (of n + 1 each).
  std::vector<UInt16> Array(UInt32 k) {
    CloseCacheFile(&hCaliFile);
    std::ifstream f(mRoot.Path() + "/User/Library/Preferences/Vistrana Kora 60/TRVX7741_2.shd", std::ios::binary);
    std::vector<UInt8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<UInt16> out(n + 1);
    const size_t at = kCacheHeaderBytes + kRecordDataOffset + size_t(k) * 2 * (n + 1);
    for (UInt32 i = 0; i <= n && at + 2 * i + 1 < bytes.size(); ++i) out[i] = UByteOrder::GetU16BE(&bytes[at + 2 * i]);
    return out;
  }
  UInt32 n = 0;
};

TEST_F(Coefficients, GainsAndTheDarkLevelsTheyMove) {
  ASSERT_EQ(ScanObj.ShadingUnity(), 0x4000) << "the doubled gain range of the shipped registers";
  const UInt32 m = n + 1;
  std::vector<UInt16> means(3 * (m + 1), 60000), out(3 * (m + 1));
  means[(m + 1) + 7] = 0;  // green pixel 7 saw nothing
  for (UInt32 i = 0; i < m; ++i) lpGreenOffset[i] = UInt16(300 + i % 3);
  lpGreenOffset[9] = 100;
  ASSERT_EQ(MultiGainCoefficient(means.data(), out.data(), 6 * m), 0);
  EXPECT_EQ(lpGreenGain[0], 18697) << "trunc(68735 x 16384 / 60230.4)";
  EXPECT_EQ(lpRedGain[0], 19164) << "with the red ratio";
  EXPECT_EQ(lpBlueGain[0], UInt16(68735.0 * 16384 * 0.975 / 60230.4));
  EXPECT_EQ(lpGreenGain[7], 65535) << "a mean of 0 counts as 1 and the gain stops at the top";
  EXPECT_EQ(out[m + 1], 18697);
  // Each dark level less 16384 x 64 x 3.6 / gain (201.9 at 18697), none below 0.
  EXPECT_EQ(lpGreenOffset[0], UInt16(300 - 16384 * 64 * 3.6 / 18697));
  EXPECT_EQ(lpGreenOffset[9], 0);
  EXPECT_EQ(lpGreenOffset[7], UInt16(300 + 7 % 3 - 16384 * 64 * 3.6 / 65535));
  // The cache record gets the three gain arrays and the moved dark levels, big-endian.
  std::vector<UInt16> gains = Array(1), dark = Array(4);
  EXPECT_EQ(gains[0], 18697);
  EXPECT_EQ(gains[7], 65535);
  EXPECT_TRUE(std::equal(dark.begin(), dark.end(), lpGreenOffset)) << "the corrected dark array";
}

// The gains are made on the scale of the controller's unity: half as large without the doubled
// range, so the scan comes out the same.
TEST_F(Coefficients, GainsFollowTheControllersUnity) {
  ASSERT_TRUE(ScanObj.WriteRegister(0x06, UInt8(ScanObj.CachedRegister(0x06) & ~0x08)));
  ASSERT_EQ(ScanObj.ShadingUnity(), 0x2000);
  const UInt32 m = n + 1;
  std::vector<UInt16> means(3 * (m + 1), 60000), out(3 * (m + 1));
  for (UInt32 i = 0; i < m; ++i) lpGreenOffset[i] = 300;
  ASSERT_EQ(MultiGainCoefficient(means.data(), out.data(), 6 * m), 0);
  EXPECT_EQ(lpGreenGain[0], UInt16(68735.0 * 8192 / 60230.4));
  EXPECT_EQ(lpGreenOffset[0], UInt16(300 - 8192 * 64 * 3.6 / lpGreenGain[0])) << "the same dark shift";
}

// A cache that refuses the arrays (a full disk) or is not there costs the cache, not the
// calibration: the coefficients are made all the same and the refusing file is closed.
TEST_F(Coefficients, ACacheThatRefusesTheArraysCostsTheCacheNotTheCoefficients) {
  const UInt32 m = n + 1;
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "disk full" : "no cache file");
    if (open) {
      KoraFilesSetDiskSpace(100);  // less than one array
    } else {
      CloseCacheFile(&hCaliFile);
    }
    std::vector<UInt16> means(3 * (m + 1), 60000), out(3 * (m + 1)), dark(3 * (n + 1), 400);
    EXPECT_EQ(MultiOffsetCoefficient(dark.data(), 6 * n, 1, 1), 0);
    EXPECT_EQ(lpGreenOffset[0], 400);
    EXPECT_EQ(hCaliFile, -1) << "the record cannot be completed";
    EXPECT_EQ(MultiGainCoefficient(means.data(), out.data(), 6 * m), 0);
    KoraFilesSetDiskSpace(-1);
    EXPECT_EQ(lpGreenGain[0], 18697) << "trunc(68735 x 16384 / 60230.4)";
    EXPECT_EQ(lpGreenOffset[0], UInt16(400 - 16384 * 64 * 3.6 / 18697)) << "the dark levels moved as ever";
  }
}

// A record of the black-offset file, written here field by field: the dark levels measured at
// the line period L2.
void WriteBlackOffsets(const std::string& path, UInt16 resolution, UInt16 L2, UInt32 n, UInt16 green) {
  CByteWriter w;
  w.Bytes("ORVIN", 5), w.Zeros(5);
  w.Bytes("RT-51300", 8), w.Zeros(12);
  w.Bytes("1.00", 4), w.Zeros(4);
  w.U8(0), w.U8(0);
  for (UInt16 v : {UInt16(2), UInt16(4), resolution, UInt16(48), L2}) w.U16(v);
  w.U32(6 * (n + 1)), w.U32(0);
  for (UInt32 i = 0; i < 3 * (n + 1); ++i) w.U16(i / (n + 1) == 1 ? green : 0);
  w.Zeros(14), w.U32(1);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(w.Bytes().data()), long(w.Size()));
}

// Another line period: the dark level on the line through (L1, o) and (L2, d), at Ls.
TEST_F(Coefficients, TheLinePeriodMovesTheDarkLevelsAlongTheirLine) {
  CloseCacheFile(&hCaliFile);
  const std::string path = mRoot.Path() + "/User/Library/Preferences/Vistrana Kora 60/TRVX7741_2B.shd";
  WriteBlackOffsets(path, 600, 5000, n, 200);
  const UInt16 saved[2] = {LinePeriod38H39H[(4 + 2) * 8 + 3], LinePeriod38H39H[(4 + 2) * 8 + 4]};
  LinePeriod38H39H[(4 + 2) * 8 + 3] = 8000;   // 24 bits, 300 dpi on USB 2.0
  LinePeriod38H39H[(4 + 2) * 8 + 4] = 20000;  // and 150 dpi
  api_ScanParameter.bBits = 24;
  gRes600x300Scan = 0;
  gDeviceExtension.wXResolution = 600;
  DATA_HEAD record{2, 4, 600, 48, 13302, 0, 0};
  struct Case {
    UInt16 o;
    SInt32 index;
    UInt16 want;
  };
  const Case cases[] = {{300, 3, 236},   // above the other period's level
                        {1000, 3, 425},  // L1 x d below L2 x o: no wrap round
                        {0, 4, 0}};      // the line falls below 0 at Ls: 0
  for (const Case& c : cases) {
    std::fill(lpGreenOffset, lpGreenOffset + n + 1, c.o);
    gLinePeriod = 13302;
    c.o == 0 ? WriteBlackOffsets(path, 600, 5000, n, 5000) : WriteBlackOffsets(path, 600, 5000, n, c.o == 1000 ? 100 : 200);
    ASSERT_EQ(Set_LPBalance(&record, c.index, 1), 0) << c.o;
    EXPECT_EQ(lpGreenOffset[0], c.want) << c.o;
    EXPECT_EQ(lpGreenOffset[n], c.want) << c.o;
    EXPECT_EQ(gDarkOffset, nullptr) << "released";
  }
  EXPECT_TRUE(KoraSim::Scans().empty()) << "the dark levels came from the file";
  std::fill(lpGreenOffset, lpGreenOffset + n + 1, 300);
  EXPECT_EQ(Set_LPBalance(&record, 3, 0), 0) << "not enabled";
  record.wLinePeriod = 8000;
  EXPECT_EQ(Set_LPBalance(&record, 3, 1), 0) << "the record's own period";
  EXPECT_EQ(lpGreenOffset[0], 300);
  record.wLinePeriod = 13302;
  gLinePeriod = 5000;
  EXPECT_EQ(Set_LPBalance(&record, 3, 1), 7) << "two equal periods make no line";
  LinePeriod38H39H[(4 + 2) * 8 + 3] = saved[0];
  LinePeriod38H39H[(4 + 2) * 8 + 4] = saved[1];
}

TEST_F(Coefficients, TheGroupPhaseFollowsTheScansLeftEdge) {
  api_ScanParameter.wXResolution = 150;
  api_ScanParameter.wLeft = 20;
  EXPECT_EQ(Get_xLeft_ShadOffset(), 2u) << "(20 / 2) mod 4";
  api_ScanParameter.wLeft = 16;
  EXPECT_EQ(Get_xLeft_ShadOffset(), 0u);
}

TEST(FrontEndOffsets, AddOffsetStepsTowardsPositive) {
  EXPECT_EQ(AddOffset(0x25, 2), 0x23) << "-5 + 2";
  EXPECT_EQ(AddOffset(0x22, 5), 0x03) << "-2 + 5";
  EXPECT_EQ(AddOffset(30, 4), 31) << "stops at +31";
}

}  // namespace
