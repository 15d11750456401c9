// The per-mode timing tables: their look-ups by connection, depth and resolution, the
// overrides, the one-time line period adjustment, and the tables themselves pinned by size
// and checksum against change.
#include <gtest/gtest.h>

#include "ScanParameter.h"
#include "TableText.h"
#include "TimingTables.h"

namespace {

// FNV-1a's constants, but folded over whole entries instead of bytes: each entry is widened to 32
// bits, xored in and multiplied, and the product wraps modulo 2^32. Swapping two unequal
// neighbours changes the sum, because the multiplication makes it depend on position.
template <typename T, size_t N>
UInt32 Checksum(const T (&table)[N]) {
  UInt32 h = 2166136261u;
  for (size_t i = 0; i < N; ++i) h = (h ^ UInt32(table[i])) * 16777619u;
  return h;
}

// A deliberate change to a table needs its new sum here and the same change in TimingTables.txt,
// which the next test compares cell by cell. The sums hold for the unadjusted tables, so a test
// that alters one has to put it back.
TEST(TimingTables, SizesAndChecksumsArePinned) {
  // 64 entries are 2 connections x 4 depths x 8 resolution indexes.
  static_assert(sizeof LinePeriod38H39H / sizeof LinePeriod38H39H[0] == 64, "8 rows of 8");
  static_assert(sizeof FASTPWMMOT == 64, "7 values and the 600 x 300 column per row");
  static_assert(sizeof OneReadSize / sizeof OneReadSize[0] == 16, "8 per connection");
  struct Pin {
    const char* name;
    UInt32 sum, want;
  };
  const Pin pins[] = {
      {"LinePeriod38H39H", Checksum(LinePeriod38H39H), 0xcae992a0u},   {"Z1MOD60H_62H", Checksum(Z1MOD60H_62H), 0xef818113u},
      {"Z2MOD63H_65H", Checksum(Z2MOD63H_65H), 0x733431cau},           {"PHFREQ66H", Checksum(PHFREQ66H), 0x39a7e572u},
      {"MTRPWM67H", Checksum(MTRPWM67H), 0x7d9a001cu},                 {"FASTPWM68H", Checksum(FASTPWM68H), 0xe19a30a5u},
      {"GPIOControlerData", Checksum(GPIOControlerData), 0xa3101ed5u}, {"ForewardSteps_22H", Checksum(ForewardSteps_22H), 0xb4c249c3u},
      {"BackwardSteps_23H", Checksum(BackwardSteps_23H), 0x5f7758f9u}, {"TwoTbl_Ope", Checksum(TwoTbl_Ope), 0x4092389du},
      {"CalibModePoint", Checksum(CalibModePoint), 0xe8a4384bu},       {"FASTPWMMOT", Checksum(FASTPWMMOT), 0x6b75308eu},
      {"OneReadSize", Checksum(OneReadSize), 0x72602c85u},
  };
  // A mismatch prints the computed sum in hex, the form the pins above are written in.
  for (const Pin& p : pins) EXPECT_EQ(p.sum, p.want) << p.name << std::hex << " 0x" << p.sum;
}

// Each table against its text copy, cell by cell: row (connection, depth), column the
// resolution index; the entry sits at (u x 4 + b) x 8 + i.
template <typename T, size_t N>
void ExpectLikeItsText(const char* name, const T (&table)[N], size_t columns = 8, size_t stride = 8) {
  SCOPED_TRACE(name);
  const KoraTextTable text = KoraReadTextTable("TimingTables.txt", name);
  ASSERT_TRUE(text.found);
  ASSERT_EQ(text.rows.size(), 8u);
  for (const auto& row : text.rows) {
    ASSERT_EQ(row.size(), columns + 1);
    // The first cell names the row by connection number and depth; the values start in the cell
    // after it, hence columns + 1 cells and row[i + 1] below.
    const std::vector<long> key = KoraNumbers(row[0]);
    ASSERT_EQ(key.size(), 2u);
    // For connection 2 at 24 bits u is 1 and b is 2, so the row starts at (1 x 4 + 2) x 8 = 48. A
    // depth other than 8, 16 or 24 is taken as 48.
    const size_t u = size_t(key[0] - 1), b = key[1] == 8 ? 0 : key[1] == 16 ? 1 : key[1] == 24 ? 2 : 3;
    for (size_t i = 0; i < columns; ++i)
      EXPECT_EQ(long(table[(u * 4 + b) * stride + i]), std::stol(row[i + 1])) << row[0] << ", column " << i;
  }
}

TEST(TimingTables, EveryCellIsTheOneItsTextCopyPrints) {
  ExpectLikeItsText("LinePeriod38H39H", LinePeriod38H39H);
  ExpectLikeItsText("Z1MOD60H_62H", Z1MOD60H_62H);
  ExpectLikeItsText("Z2MOD63H_65H", Z2MOD63H_65H);
  ExpectLikeItsText("PHFREQ66H", PHFREQ66H);
  ExpectLikeItsText("MTRPWM67H", MTRPWM67H);
  ExpectLikeItsText("FASTPWM68H", FASTPWM68H);
  ExpectLikeItsText("GPIOControlerData", GPIOControlerData);
  ExpectLikeItsText("ForewardSteps_22H", ForewardSteps_22H);
  ExpectLikeItsText("BackwardSteps_23H", BackwardSteps_23H);
  ExpectLikeItsText("TwoTbl_Ope", TwoTbl_Ope);
  ExpectLikeItsText("CalibModePoint", CalibModePoint);
  // Written out eight to a row: the eighth is what index 7 reads, the next group's first.
  ExpectLikeItsText("FASTPWMMOT", FASTPWMMOT, 7, 8);
  for (size_t r = 0; r < 8; ++r)
    EXPECT_EQ(FASTPWMMOT[r * 8 + 7], r < 7 ? FASTPWMMOT[(r + 1) * 8] : 0) << "FASTPWMMOT row " << r;
  const std::vector<long> read = KoraNumbers(KoraReadTextLine("TimingTables.txt", "OneReadSize"));
  ASSERT_EQ(read.size(), 2u + 16u);  // the two connection numbers, then the sizes
  // The i / 8 steps over the second connection number: entry 7 is read[8], entry 8 is read[10].
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(long(OneReadSize[i]), read[1 + i + i / 8]) << "OneReadSize " << i;
}

TEST(TimingTables, LookUpsByConnectionDepthAndResolution) {
  EXPECT_EQ(Get_LinePeriod38H39H_data(1, 48, 1, 0), 43177);
  EXPECT_EQ(Get_LinePeriod38H39H_data(2, 24, 3, 0), 5295);
  EXPECT_EQ(Get_LinePeriod38H39H_data(2, 1, 3, 0), 6383) << "line art has the 8-bit timing";
  EXPECT_EQ(Get_LinePeriod38H39H_MinData(1, 24, 1, 0), 8367);
  EXPECT_EQ(Get_LinePeriod38H39H_MinData(1, 24, 0, 0), 21588);
  EXPECT_EQ(Get_OneReadSize_data(2, 24, 5), 65536u);
  EXPECT_EQ(Get_OneReadSize_data(2, 12, 5), 0u) << "a depth the tables do not know";
  EXPECT_EQ(Get_Z1mod(1, 8, 3, 0), 4688u);
  EXPECT_EQ(Get_Z2mod(2, 24, 4, 0), 1985u);
  EXPECT_EQ(Get_PHFREQ66H_data(2, 16, 1), 69);
  EXPECT_EQ(Get_MTRPWM67H_data(1, 16, 7), 46);
  EXPECT_EQ(Get_FASTPWM68H_data(1, 8, 3), 117);
  EXPECT_EQ(Get_GPIOControler_data(2, 8, 7), 1);
  EXPECT_EQ(Get_ForewardSteps_data(2, 16, 7), 92);
  EXPECT_EQ(Get_BackwardSteps_data(1, 8, 3), 90);
  EXPECT_EQ(Get_PHFREQ66H_data(3, 8, 0), 0) << "a connection the tables do not know";
  EXPECT_EQ(GetSlopeCurvPtr(1, 12, 0), nullptr);
  EXPECT_EQ(GetSlopeCurvPtr(1, 8, 3), nullptr) << "slope types 0 to 2 only";

  // Both start at -1, so the 1 found in u later must have been written by the call. Connection 3
  // fails until DefUSBMode overrides it; mode 2 then gives row index 1, as the indexes count from
  // 0.
  SInt32 u = -1, b = -1;
  EXPECT_EQ(Exchange_USBtype_BPP(3, 8, &u, &b), 0);
  DefUSBMode = 2;
  EXPECT_EQ(Exchange_USBtype_BPP(3, 8, &u, &b), 1);
  EXPECT_EQ(u, 1);
  EXPECT_EQ(Get_USBtype(), 1);
  DefUSBMode = 1;
  EXPECT_EQ(Get_USBtype(), 0);
  // The override is process-wide and would redirect the look-ups of later tests.
  DefUSBMode = 0;
  EXPECT_EQ(Get_DarkAndLightOffsetData_data(9, 99, 99), 0);
}

// The motor-move PWM read at index 7 (600 by 300 dpi) is the next row's first value, written
// out; a changed-PWM move keeps only the step type bits and adds 22h.
TEST(TimingTables, FastMovePWMAndItsSixHundredByThreeHundredColumn) {
  // 112 is 70h. With the flag set below, its top two bits stay (40h) and 22h is added: 62h, which
  // is 98.
  EXPECT_EQ(Get_FASTPWMMOT_data(1, 24, 3), 112);
  const UInt8 column7[8] = {42, 42, 42, 32, 32, 32, 32, 0};
  const SInt32 depths[4] = {8, 16, 24, 48};
  for (int row = 0; row < 8; ++row)
    EXPECT_EQ(Get_FASTPWMMOT_data(row / 4 + 1, depths[row % 4], 7), column7[row]) << "row " << row;
  gChangePWMFlag = 1;
  EXPECT_EQ(Get_FASTPWMMOT_data(1, 24, 3), 98) << "on USB 1.1 every index";
  gChangePWMFlag = 0;
}

TEST(TimingTables, TheLinePeriodAdjustmentHappensOnce) {
  // An ASSERT, because the clean-up below takes 1 from the entries unconditionally and would leave
  // the tables one too low if the adjustment had not added it here.
  ASSERT_EQ(Adjust_Line_Period_flag, 1);
  AdjustLinePeriod();
  // The adjustment adds 1: 43177 becomes 43178, and the second call below must leave it there.
  EXPECT_EQ(Get_LinePeriod38H39H_data(1, 48, 1, 0), 43178);
  EXPECT_EQ(Get_Z2mod(2, 8, 3, 0), 1596u);
  EXPECT_EQ(LinePeriod38H39H_forSiS[0], 5304);
  AdjustLinePeriod();
  EXPECT_EQ(Get_LinePeriod38H39H_data(1, 48, 1, 0), 43178);
  // Back to the shipped tables for the tests that follow in this process.
  for (size_t i = 0; i < kTimingEntries; ++i) --LinePeriod38H39H[i], --Z1MOD60H_62H[i], --Z2MOD63H_65H[i];
  for (size_t i = 0; i < 7; ++i) --LinePeriod38H39H_forSiS[i], --Z1MOD60H_62H_forSiS[i], --Z2MOD63H_65H_forSiS[i];
  // Set again so that a later adjustment in this process, or a repeat of this test, starts from
  // the same state.
  Adjust_Line_Period_flag = 1;
}

// The setters take indexes counted from 0, not a connection number and depth: (1, 2) is USB 2.0 at
// 24 bits. The resolution comes from the globals, so the same arguments give 10 and then 1 once
// gRes600x300Scan is set.
TEST(TimingTables, TheScanChoosesItsTwoTableOperationAndCalibrationRow) {
  api_iScanResIdx = 2;  // 600 dpi
  gRes600x300Scan = 0;
  Set_CaliResIdex(0, 3);
  EXPECT_EQ(gCalibResIdex, 10);
  gRes600x300Scan = 1;
  Set_CaliResIdex(0, 3);
  EXPECT_EQ(gCalibResIdex, 1) << "600 by 300 dpi";
  gRes600x300Scan = 0;
  api_iScanResIdx = 5;
  Set_TwoTableOpe(1, 2);
  EXPECT_EQ(gTwoTable_Used, 0) << "USB 2.0 at 75 dpi feeds in one table";
  Set_TwoTableOpe(0, 2);
  EXPECT_EQ(gTwoTable_Used, 1);
  gCalibResIdex = 0;
  api_iScanResIdx = 0;
}

}  // namespace
