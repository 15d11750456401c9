// The settings accessors and the sensor settings copied out of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IT_Settings.h"
#include "SensorSettings.h"
#include "SettingsAccessors.h"
#include "sttNxxxUINI.h"

namespace {

// The settings, the open key and the sensor arrays are globals shared by all these tests. SetUp
// therefore reads the settings file again and closes a key that an earlier test left open, and
// TearDown releases whatever GetSensorSetting loaded.
class Accessors : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadDLLInitFile("NxxxUINI.txt");
    IT_CloseKey();
  }
  void TearDown() override { ClearSensorSetting(); }
};

// Size is in bytes, as GetIntegerList expects, so 8 leaves room for two values. The result is cut
// to the returned count, and a -99 in it means that the count covered an entry which was never
// written.
std::vector<SInt32> Parse(const char* text, UInt32 size) {
  std::vector<char> t(text, text + std::strlen(text) + 1);
  std::vector<SInt32> v(size / 4 + 1, -99);
  v.resize(size_t(GetIntegerList(t.data(), v.data(), size)));
  return v;
}

TEST(IntegerLists, ParseDecimalListsAndRefuseAnythingElse) {
  struct Case {
    const char* text;
    UInt32 size;
    std::vector<SInt32> values;
  };
  // Commas and blanks both separate, and empty entries are skipped. One bad entry such as 12a0 or
  // -5 refuses the whole list, not just itself. A full array keeps the values that fit, and a
  // number too large for 32 bits becomes the largest SInt32.
  const Case cases[] = {
      {"2400, 1200,,600 ", 64, {2400, 1200, 600}},
      {"2400,12a0,600", 64, {}},
      {"0,75", 64, {0, 75}},
      {"1,2,3", 8, {1, 2}},
      {"", 64, {}},
      {"-5,3", 64, {}},
      {"  7   8", 64, {7, 8}},
      {"99999999999", 64, {2147483647}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text, c.size), c.values) << "\"" << c.text << "\"";
}

TEST_F(Accessors, ResolutionsEndWithAZeroThatStaysInsideTheArray) {
  SInt32 v[17];
  // The -1 fill shows how far the call wrote: the entry after the closing 0 must still be -1.
  std::fill(v, v + 17, -1);
  // The count includes the closing 0, so six resolutions give 7.
  ASSERT_EQ(GetAvailableResolution(nullptr, v, 64), 7);
  EXPECT_EQ(std::vector<SInt32>(v, v + 8), (std::vector<SInt32>{2400, 1200, 600, 300, 150, 75, 0, -1}));

  std::fill(v, v + 17, -1);
  // 12 bytes hold three entries. The list gives up its third resolution so that the 0 still fits.
  ASSERT_EQ(GetAvailableResolution(nullptr, v, 12), 3) << "room for two resolutions and the 0";
  EXPECT_EQ(std::vector<SInt32>(v, v + 4), (std::vector<SInt32>{2400, 1200, 0, -1}));

  char saved[200];
  // The setting is a global that the next line overwrites, so it is saved here and put back after
  // the check.
  std::memcpy(saved, sttNxxxUINI.Available_Resolutions, sizeof saved);
  // A text that is no number list still yields a terminated list, just the 0, with a count of 1.
  std::strcpy(sttNxxxUINI.Available_Resolutions, "none");
  EXPECT_EQ(GetAvailableResolution(nullptr, v, 64), 1);
  EXPECT_EQ(v[0], 0);
  std::memcpy(sttNxxxUINI.Available_Resolutions, saved, sizeof saved);

  // With this flag at 1 the accessors answer as if no settings had been read. Reading the file
  // again clears it, which the later tests rely on too.
  ReadDLLInitFile_SW_flag = 1;
  EXPECT_EQ(GetAvailableResolution(nullptr, v, 64), 0);
  ReadDLLInitFile("NxxxUINI.txt");
}

TEST_F(Accessors, RegisterSetsGeometryAndProgramType) {
  RegRecord records[144];
  // 432 bytes stand for the 144 records, 3 bytes each, so the 106 records of this set take 318.
  EXPECT_EQ(GetRegisterSetting(nullptr, "Normal Register Setting", records, 432), 106);
  EXPECT_EQ(records[0].address, 0x01);
  EXPECT_EQ(records[0].value, 0x80);
  EXPECT_EQ(GetRegisterSetting(nullptr, "FastGray Register Setting", records, 432), 113);
  EXPECT_EQ(GetRegisterSetting(nullptr, "Other Register Setting", records, 432), 0);
  // 113 records need 339 bytes. A set that does not fit is refused whole and not cut, unlike the
  // integer lists.
  EXPECT_EQ(GetRegisterSetting(nullptr, "FastGray Register Setting", records, 300), 0) << "does not fit";

  // The 9s are there because 0 is the expected answer for these two, so an untouched variable
  // would be noticed.
  UInt32 w = 0, l = 0, vr = 0, ld = 0, bgr = 9, st = 9, sd = 0;
  ASSERT_EQ(GetScannerParameter(nullptr, &w, &l, &vr, &ld, &bgr, &st, &sd), 1);
  EXPECT_EQ(std::vector<UInt32>({w, l, vr, ld, bgr, st, sd}), (std::vector<UInt32>{10208, 14032, 1200, 24, 0, 0, 4}));

  UInt32 type = 0;
  // The result runs the other way from GetScannerParameter: 0 means the type was read and 1 means
  // it was not.
  EXPECT_EQ(GetProgramType(nullptr, &type), 0);
  EXPECT_EQ(type, 1u);
  ReadDLLInitFile_SW_flag = 1;
  EXPECT_EQ(GetProgramType(nullptr, &type), 1);
  EXPECT_EQ(GetScannerParameter(nullptr, &w, &l, &vr, &ld, &bgr, &st, &sd), 0);
  ReadDLLInitFile("NxxxUINI.txt");
}

// These calls allocate with new[] and hand the arrays over, so the caller has to release them with
// delete[].
TEST_F(Accessors, FrontEndListsAreAllocatedForTheCaller) {
  AFE_Reg* init = nullptr;
  UInt32 n = 0;
  ASSERT_EQ(GetAFEInitializeSetting(nullptr, &init, &n), 18);
  EXPECT_EQ(n, 18u);
  EXPECT_EQ(init[2].address, 0x01);
  EXPECT_EQ(init[2].value, 0x3D);
  EXPECT_EQ(init[17].address, 0x09);
  EXPECT_EQ(init[17].value, 0x06);
  delete[] init;

  AFE_Reg_Tbl* tables = nullptr;
  UInt32 count = 0;
  // The names come as one comma-separated text, and the tables come back one for each name.
  ASSERT_EQ(GetAFEScanConfig(nullptr, "AFE Line Art Setting,AFE Color Setting,AFE Calibration Setting", &tables,
                             &count),
            3);
  ASSERT_EQ(count, 3u);
  for (UInt32 i = 0; i < count; ++i) {
    ASSERT_EQ(tables[i].count, 3u);
    EXPECT_EQ(tables[i].pairs[0].value, 0x3D);
    EXPECT_EQ(tables[i].pairs[2].address, 0x03);
    // Each table owns its own pair array, so these must go before the array of tables that points
    // to them.
    delete[] tables[i].pairs;
  }
  delete[] tables;
}

// An unknown name leaves its own entry empty, not every entry after it, and fails.
TEST_F(Accessors, AnUnknownFrontEndSetFailsButTheOthersStillLoad) {
  AFE_Reg_Tbl* tables = nullptr;
  UInt32 count = 0;
  // A result of 0 does not mean that nothing was allocated: the tables that did load still belong
  // to the caller and have to be released.
  EXPECT_EQ(GetAFEScanConfig(nullptr, "AFE Unknown Setting,AFE Color Setting,AFE Calibration Setting", &tables,
                             &count),
            0);
  ASSERT_NE(tables, nullptr);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(tables[0].count, 0u);
  EXPECT_EQ(tables[0].pairs, nullptr);
  EXPECT_EQ(tables[1].count, 3u);
  EXPECT_EQ(tables[2].count, 3u);
  // The entry of the unknown name holds a null pointer, which delete[] accepts, so the loop needs
  // no special case.
  for (UInt32 i = 0; i < count; ++i) delete[] tables[i].pairs;
  delete[] tables;
  EXPECT_EQ(GetAFEScanConfig(nullptr, "", &tables, &count), 0);
}

TEST_F(Accessors, SpeedListsAndSpeedTableCopies) {
  SInt32 speeds[8] = {}, accel[16] = {};
  EXPECT_EQ(GetAvailibleSpeeds(nullptr, speeds, sizeof speeds), 4);
  EXPECT_EQ(std::vector<SInt32>(speeds, speeds + 4), (std::vector<SInt32>{1, 2, 3, 4}));
  EXPECT_EQ(GetScanAcceleratedSpeed(nullptr, accel, sizeof accel), 8);
  EXPECT_EQ(std::vector<SInt32>(accel, accel + 8), (std::vector<SInt32>{1, 1, 2, 2, 2, 2, 2, 2}));

  // The open key selects the section that the entry below is looked up in, so it has to be opened
  // first.
  IT_OpenKey("Speed 1");
  UInt8* bytes = nullptr;
  UInt32 size = 0;
  ASSERT_EQ(GetBinaryRegisteryEntry(nullptr, "CCD Color Setting", &bytes, &size), 1);
  EXPECT_EQ(size, 60u);
  EXPECT_EQ(bytes[58], 0x34);
  delete[] bytes;
  // The pointer was just released. It is reset so that the failed lookup below is seen to leave no
  // array behind.
  bytes = nullptr;
  EXPECT_EQ(GetBinaryRegisteryEntry(nullptr, "CCD Mono Setting", &bytes, &size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(bytes, nullptr);

  ReadDLLInitFile_SW_flag = 1;
  EXPECT_EQ(GetAvailibleSpeeds(nullptr, speeds, sizeof speeds), 0);
  EXPECT_EQ(GetScanAcceleratedSpeed(nullptr, accel, sizeof accel), 0);
  ReadDLLInitFile("NxxxUINI.txt");
}

// The words are allocated for the record and released by the caller. The three curve values arrive
// unchanged as 16-bit words.
TEST_F(Accessors, SlopeTablesFromACurve) {
  const double curve[3] = {100, 200, 333};
  SlopeRecord slope{};
  ASSERT_EQ(CreateSlopeTable(&slope, 3, 2, 1, curve, 1.5, 3), 1);
  EXPECT_EQ(slope.count, 3u);
  EXPECT_EQ(std::vector<UInt16>(slope.words, slope.words + 3), (std::vector<UInt16>{100, 200, 333}));
  delete[] slope.words;
  EXPECT_EQ(GetAccelerationConfig(nullptr, 1, 0, nullptr, nullptr), 0);
}

// GetSensorSetting copies the settings of each speed into global arrays. The first index is the
// configuration, the second is 0 for colour and 1 for line art.
TEST_F(Accessors, SensorSettingsLoadEverySpeedAndClearCompletely) {
  ASSERT_NE(GetSensorSetting(nullptr), 0);
  EXPECT_EQ(api_iAcceleratedMode, 4);
  EXPECT_EQ(api_iScanAcceleration[2], 2);
  EXPECT_STREQ(IT_OpenKeyText(), "") << "the last speed key is closed";
  struct Case {
    size_t config;
    UInt16 afeColour, afeLineArt, ccdColour, ccdLineArt;
  };
  // The counts differ between configurations and between colour and line art, so a set stored in
  // the wrong place would show up here.
  const Case cases[] = {{0, 9, 9, 30, 8}, {1, 9, 10, 30, 8}, {2, 4, 3, 16, 8}, {3, 4, 3, 16, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(api_AFEConfig[c.config][0].count, c.afeColour) << c.config;
    EXPECT_EQ(api_AFEConfig[c.config][1].count, c.afeLineArt) << c.config;
    EXPECT_EQ(api_CCDConfig[c.config][0].count, c.ccdColour) << c.config;
    EXPECT_EQ(api_CCDConfig[c.config][1].count, c.ccdLineArt) << c.config;
  }
  EXPECT_EQ(api_AFEConfig[2][0].pairs[1], 0x80);
  // Only configurations 0 to 3 are filled by these settings, so the next one must stay empty.
  EXPECT_EQ(api_AFEConfig[4][0].pairs, nullptr);

  ClearSensorSetting();
  for (size_t c = 0; c < kSensorConfigurations; ++c)
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(api_AFEConfig[c][e].pairs, nullptr);
      // A count left behind would let a reader walk through a null pointer.
      EXPECT_EQ(api_AFEConfig[c][e].count, 0) << "counts go with the pointers";
      EXPECT_EQ(api_CCDConfig[c][e].count, 0);
    }
  // A second call has to find nothing left to release. TearDown depends on this, since it clears
  // once more after this test.
  ClearSensorSetting();

  ReadDLLInitFile_SW_flag = 1;
  EXPECT_EQ(GetSensorSetting(nullptr), 0);
  // A failed load must leave the arrays empty, not half filled.
  EXPECT_EQ(api_AFEConfig[0][0].pairs, nullptr);
  ReadDLLInitFile("NxxxUINI.txt");
}

// The targets come back only through the pointers. If the settings are not available they are set
// to 0, so a caller gets a defined value and not whatever its variables held.
TEST_F(Accessors, TestTargetsAreZeroUntilTheSettingsAnswer) {
  UInt32 v[9], dark = 7, white = 7;
  ReadDLLInitFile_SW_flag = 1;
  // Starting from 7, the zeros below must have been written by the calls.
  std::fill(v, v + 9, 7u);
  GetAFETestSetting(nullptr, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
  GetShaddingTestSetting(nullptr, &dark, &white);
  EXPECT_EQ(std::vector<UInt32>(v, v + 9), std::vector<UInt32>(9, 0));
  EXPECT_EQ(dark + white, 0u);
  // Also clears the flag, so the same two calls now return the targets from the settings file.
  ReadDLLInitFile("NxxxUINI.txt");
  GetAFETestSetting(nullptr, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
  GetShaddingTestSetting(nullptr, &dark, &white);
  EXPECT_EQ(std::vector<UInt32>(v, v + 9), (std::vector<UInt32>{10, 20, 3, 5200, 30, 200, 5200, 30, 224}));
  EXPECT_EQ(dark, 4u);
  EXPECT_EQ(white, 235u);
}

}  // namespace
