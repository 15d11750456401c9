// The settings text readers: entries of each kind, the codes of a broken entry, and the limits
// that keep a long line or list from overflowing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "SettingsText.h"
#include "sttNxxxUINI.h"

namespace {

// Reads one entry of a text with a reader; the record and lists come back as they were.
class SettingsText : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRecord = sttNxxxUINI;
    savedResolutions = Available_Resolution_struct;
    savedSpeeds = Available_Speeds_struct;
  }
  void TearDown() override {
    sttNxxxUINI = savedRecord;
    Available_Resolution_struct = savedResolutions;
    Available_Speeds_struct = savedSpeeds;
  }
  template <typename Reader>
  SInt32 Read(const std::string& text, Reader reader) {
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    EXPECT_NE(f, nullptr);
    SInt32 code = reader(f);
    std::fclose(f);
    return code;
  }

  sttNxxxUINI_frm savedRecord;
  SWordList<19> savedResolutions;
  SWordList<4> savedSpeeds;
};

TEST_F(SettingsText, EntriesOfEachKindAreStored) {
  EXPECT_EQ(Read("\\ a comment\nMax_Width = 27E0\n", Get_Max_Width), 0);
  EXPECT_EQ(sttNxxxUINI.Max_Width, 10208u);
  EXPECT_EQ(Read("Mechanistic_Resolution = hex:4B0\n", Get_Mechanistic_Resolution), 0);
  EXPECT_EQ(sttNxxxUINI.Mechanistic_Resolution, 1200u);
  // A backslash carries the entry on; a byte list takes what the line has.
  EXPECT_EQ(Read("AFE_Color_Setting = 1, 2, \\\n 3,4\n", Get_AFE_Color_Setting), 0);
  ASSERT_EQ(sttNxxxUINI.AFE_Color_Setting.count, 4);
  EXPECT_EQ(sttNxxxUINI.AFE_Color_Setting.bytes[3], 4);

  EXPECT_EQ(Read("Available_Resolutions = 1200,600, 300,150,75,50\n", Get_Available_Resolution), 0);
  ASSERT_EQ(Available_Resolution_struct.count, 6);
  EXPECT_EQ(Available_Resolution_struct.words[0], 1200);
  EXPECT_EQ(Available_Resolution_struct.words[5], 50);
  EXPECT_STREQ(sttNxxxUINI.Available_Resolutions, "1200, 600, 300, 150, 75, 50");
  EXPECT_EQ(Read("Available_Speeds = 4,3,2,1\n", Get_Available_Speeds), 0);
  EXPECT_EQ(Available_Speeds_struct.count, 4);
  EXPECT_EQ(Available_Speeds_struct.words[0], 4);

  // One slope name per resolution just read, then resolution 0.
  std::string slopes;
  for (int r : {1200, 600, 300, 150, 75, 50, 0}) slopes += "Slope_" + std::to_string(r) + " = s" + std::to_string(r) + ".txt x\n";
  EXPECT_EQ(Read(slopes, Get_Slope_Table), 0);
  EXPECT_STREQ(sttNxxxUINI.SlopeFileName[0], "s1200.txt");
  EXPECT_STREQ(sttNxxxUINI.SlopeFileName[6], "s0.txt");
}

TEST_F(SettingsText, ABrokenEntryAnswersItsCode) {
  struct Case {
    const char* text;
    SInt32 code;
  } cases[] = {
      {"", 6 * 256 + 1},                          // no key before the end
      {"Max_Length = 10\n", 6 * 256 + 2},         // another line
      {"Max_Width 27E0\n", 6 * 256 + 3},          // no "="
      {"\nMax_Width = 27E0\n", 2},                // an empty line before the key
      {"Max_Width =\n", 2},                       // nothing after "="
      {"Max_Width = hex:27E0\n", 1025},           // the key is always hexadecimal
      {"Max_Width = 1FFFFFFFF\n", 1025},          // too large for 32 bits
      {"Max_Width = zz\n", 1025},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const UInt32 before = sttNxxxUINI.Max_Width;
    EXPECT_EQ(Read(c.text, Get_Max_Width), c.code);
    EXPECT_EQ(sttNxxxUINI.Max_Width, before);
  }
  // Base 10 takes no letters and no value past its destination.
  EXPECT_EQ(Read("Available_Speeds = 1A,2,3,4\n", Get_Available_Speeds), 1025);
  EXPECT_EQ(Read("Available_Speeds = 70000,2,3,4\n", Get_Available_Speeds), 1025);
  EXPECT_EQ(Read("Available_Speeds = 1,2 3,4\n", Get_Available_Speeds), 769);
  EXPECT_EQ(Read("Available_Speeds = 1,2,3\n", Get_Available_Speeds), 2) << "a fixed list cut short";
  EXPECT_EQ(Read("AFE_Color_Setting = 1;2\n", Get_AFE_Color_Setting), 513);
  EXPECT_EQ(Read("AFE_Color_Setting = 300\n", Get_AFE_Color_Setting), 1025);
}

TEST_F(SettingsText, LongLinesAndListsFailInsteadOfOverflowing) {
  // A line past the reader's limit fails the entry and is not read again as more lines.
  std::string longLine = "Max_Width = " + std::string(400, '1') + "\nMax_Width = 10\n";
  EXPECT_EQ(Read(longLine, Get_Max_Width), 2);
  // More than a byte list holds: its capacity is read, the rest of the line ignored.
  std::string bytes = "AFE_Color_Setting = 1";
  for (int k = 0; k < 60; ++k) bytes += ",1";
  EXPECT_EQ(Read(bytes + "\n", Get_AFE_Color_Setting), 0);
  EXPECT_EQ(sttNxxxUINI.AFE_Color_Setting.count, 40);
  // A list text that does not fit its 200 characters.
  std::string resolutions = "Available_Resolutions = 1,2,3,4,5,6" + std::string(220, ' ') + "x\n";
  EXPECT_EQ(Read(resolutions, Get_Available_Resolution), 2);
  // A slope name over 19 characters.
  std::string slope = "Slope_2400 = " + std::string(25, 'a') + "\n";
  EXPECT_EQ(Read(slope, Get_Slope_Table), 2);
}

TEST_F(SettingsText, GammaTableTextsTakeTheirValuesOverLines) {
  std::string text = "\\ red\n";
  for (int i = 0; i < 256; ++i) text += (i % 16 ? ", " : (i ? "\n" : "")) + std::to_string(i % 10);
  text += "\n";
  UInt16 table[256] = {};
  EXPECT_EQ(Read(text, [&](std::FILE* f) { return Get_OneGammaTable(f, table); }), 0);
  EXPECT_EQ(table[255], 5);
  EXPECT_EQ(Read("1, 2, 3\n", [&](std::FILE* f) { return Get_OneGammaTable(f, table); }), 12291) << "short";
}

}  // namespace
