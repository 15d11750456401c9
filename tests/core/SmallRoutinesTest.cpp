/*
 * Checks small independent helpers: number texts, gamma tables, colour mode kinds, byte swapping,
 * process lookup, the stored record with its gamma data, and the debug image dump. Tests that
 * touch files work below a KoraTestRoot, and those that read number texts open FrameworkResources
 * first. The launched-process list is shared state and is reset around its test. Number formatting
 * keeps what it read first, so two of its tests run in a child process and report back through an
 * exit code.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ByteSwap.h"
#include "CImageValue.h"
#include "DebugImageFile.h"
#include "EColorMode.h"
#include "FindProcess.h"
#include "FrameworkResources.h"
#include "GammaTable.h"
#include "LocalizedNumber.h"
#include "Script.h"
#include "StadData.h"
#include "TestRoot.h"
#include "UException.h"

namespace {

// Callers below copy 256 bytes from the result, so the storage behind it has to be as long as a
// full Str255, however short the text is.
const unsigned char* P(const char* text) { return KoraPString(text); }

// Takes the length from the first byte, so zero bytes inside the text would be kept.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p) + 1, p[0]); }

// The decimal point and the number-parts table are read once for the life of the framework,
// so what depends on their first reading runs in a fresh process.
void InFreshProcess(bool (*body)()) {
  // The threadsafe style runs the test binary anew for the child. The default style only forks,
  // and the child would inherit values that an earlier test had already read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A failed EXPECT inside the child would not reach the parent, so bodies return a bool that
  // becomes exit code 0 or 1.
  EXPECT_EXIT(std::exit(body() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(LocalizedNumber, ReadsAndWritesNumberTexts) {
  FrameworkResources res;
  ASSERT_TRUE(res.Open());
  EXPECT_EQ(StrToDouble(P("1.5"), 0), 1.5);
  EXPECT_EQ(StrToDouble(P("-2.25"), 1), -2.25);
  EXPECT_EQ(StrToDouble(P("7"), 0), 7);
  // A lone sign, a lone decimal point and an empty text read as 0, not as an error, and reading
  // stops at the first character that is not part of a number.
  EXPECT_EQ(StrToDouble(P("-"), 0), 0);
  EXPECT_EQ(StrToDouble(P("."), 1), 0);
  EXPECT_EQ(StrToDouble(P(""), 1), 0);
  EXPECT_EQ(StrToDouble(P("12abc"), 1), 12);

  Str255 out;
  // Written rounded: a length shown with two decimals must not lose a hundredth.
  DoubleToStr(1.999, out, 2);
  EXPECT_EQ(Text(out), "2.00");
  DoubleToStr(1.994, out, 2);
  EXPECT_EQ(Text(out), "1.99");
  DoubleToStr(-2.6, out, 0);
  EXPECT_EQ(Text(out), "-3");

  // Only zeros after a decimal point are cut, so 300 keeps both of its own and 10.05 keeps its
  // inner one. When no decimals are left, the point goes too: 3.00 becomes 3.
  for (auto [in, want] : {std::pair<const char*, const char*>{"3.10", "3.1"}, {"3.00", "3"}, {"12.50", "12.5"},
                          {"300", "300"}, {"0.0", "0"}, {"10.05", "10.05"}}) {
    // CutZero edits its argument in place, so it gets a copy.
    std::memcpy(out, P(in), 256);
    CutZero(out);
    EXPECT_EQ(Text(out), want) << in;
  }

  double x = 2.5399;
  // Both functions change x itself, which is why it is set again before OmitValue: 2.5399 rounds
  // to 2.54 but is cut to 2.53.
  CImageValue::RoundValue(x, 2);
  EXPECT_DOUBLE_EQ(x, 2.54);
  x = 2.5399;
  CImageValue::OmitValue(x, 2);
  EXPECT_DOUBLE_EQ(x, 2.53);
  CImageValue v;
  CImageValue::MakeValue(P("2.5"), 300, kUnitInches, v);
  // 2.5 inches at 300 dpi are 750 pixels, and 2.5 x 2.54 gives 6.35 cm.
  EXPECT_DOUBLE_EQ(v.GetPx(-1, 0), 750);
  EXPECT_DOUBLE_EQ(v.GetCm(2, 1), 6.35);
}

TEST(LocalizedNumber, ACommaSystemReadsAndWritesWithTheComma) {
  InFreshProcess([] {
    // Must come before anything asks for the decimal point, since the first reading is kept.
    KoraScriptSetNumberParts(',', '.');
    FrameworkResources res;
    Str255 out;
    DoubleToStr(1.994, out, 2);
    bool written = Text(out) == "1,99";
    std::memcpy(out, P("3,10"), 256);
    CutZero(out);
    // Open has to stay first in this chain: the && order makes sure that the resources are there
    // before StrToDouble needs them. The last argument of StrToDouble decides whether the comma
    // counts as decimal point: with 1 the text gives 1.5, with 0 reading stops at the comma and
    // gives 1.
    return res.Open() && GetLocalizedDecPointChar() == ',' && StrToDouble(P("1,5"), 1) == 1.5 &&
           StrToDouble(P("1,5"), 0) == 1 && written && Text(out) == "3,1";
  });
}

// Needs the fresh process, because a number-parts table read by an earlier test would still be in
// memory and nothing would throw.
TEST(LocalizedNumber, WithoutTheNumberPartsResourceReadingThrows) {
  InFreshProcess([] {
    try {
      StrToDouble(P("1.5"), 0);
    } catch (const LException& e) {
      return e.GetErrorCode() == resNotFound;
    }
    return false;
  });
}

TEST(GammaTable, PowerLawWithALinearFallback) {
  std::vector<unsigned short> t(256);
  ASSERT_EQ(Create_GammaTable(t.data(), 256, 65536, 1.0), 0);
  // The step is 65535 / 255 = 257, so the last entry is exactly 65535.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], 257 * i) << i;
  std::vector<unsigned short> linear = t;
  // A gamma of zero or less has no usable exponent 1/gamma, so the table falls back to the
  // straight line saved above.
  for (double gamma : {0.0, -1.0}) {
    ASSERT_EQ(Create_GammaTable(t.data(), 256, 65536, gamma), 0);
    EXPECT_EQ(t, linear) << gamma;
  }
  ASSERT_EQ(Create_GammaTable(t.data(), 256, 256, 2.2), 0);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[255], 255);
  EXPECT_EQ(t[64], 136);  // 255 x (64/255)^(1/2.2), truncated
  for (int i = 1; i < 256; ++i) EXPECT_GE(t[i], t[i - 1]);
  // With one entry the position i / (count - 1) would be 0 / 0, so this size needs its own answer.
  // The 9 shows that the 0 is really written.
  unsigned short one = 9;
  EXPECT_EQ(Create_GammaTable(&one, 1, 65536, 1.8), 0);
  EXPECT_EQ(one, 0);
  EXPECT_EQ(Create_GammaTable(nullptr, 256, 256, 1.0), paramErr);
}

// Each mode listed is exactly one of colour, gray or black and white. The 16-bit property is
// separate and goes with Gray16 and Color48.
TEST(ColorMode, KindsOfTheModes) {
  struct Case {
    EColorMode mode;
    bool color, gray, bw, deep;
  };
  for (Case c : {Case{kColorModeBW, false, false, true, false}, Case{kColorModeGray, false, true, false, false},
                 Case{kColorModeGray16, false, true, false, true}, Case{kColorModeColor, true, false, false, false},
                 Case{kColorModeColorDoc, true, false, false, false},
                 Case{kColorModeColor48, true, false, false, true}}) {
    EXPECT_EQ(IsColorMode(c.mode), c.color) << c.mode;
    EXPECT_EQ(IsGrayMode(c.mode), c.gray) << c.mode;
    EXPECT_EQ(IsBackWhiteMode(c.mode), c.bw) << c.mode;
    EXPECT_EQ(Is16bitMode(c.mode), c.deep) << c.mode;
  }
  EXPECT_TRUE(IsNegativeFilm(2));
  EXPECT_FALSE(IsNegativeFilm(3));
  EXPECT_EQ(swap32(0x11223344ul), 0x44332211ul);
  EXPECT_EQ(swap16(0x1122), 0x2211);
}

TEST(FindProcess, MatchesTypeCreatorAndTheExactName) {
  KoraProcessReset();
  ProcessSerialNumber console, other, found;
  KoraProcessLaunch(FOUR_CHAR("APPL"), FOUR_CHAR("VZ65"), P("Scan Console"), &console);
  KoraProcessLaunch(FOUR_CHAR("APPL"), FOUR_CHAR("VZ65"), P("Other"), &other);
  // A null name matches by type and creator alone, and the process launched first is found.
  ASSERT_TRUE(FindProcess(FOUR_CHAR("APPL"), FOUR_CHAR("VZ65"), nullptr, found));
  EXPECT_EQ(found.lowLongOfPSN, console.lowLongOfPSN);
  ASSERT_TRUE(FindProcess(FOUR_CHAR("APPL"), FOUR_CHAR("VZ65"), P("Other"), found));
  EXPECT_EQ(found.lowLongOfPSN, other.lowLongOfPSN);
  EXPECT_FALSE(FindProcess(FOUR_CHAR("APPL"), FOUR_CHAR("VZ65"), P("other"), found));
  // A failed search overwrites the result of the earlier one, so a caller cannot go on with an old
  // process by mistake.
  EXPECT_EQ(found.lowLongOfPSN, kNoProcess);
  // This name begins with "Other", so a comparison that stopped at the shorter length would
  // wrongly match.
  EXPECT_FALSE(FindProcess(FOUR_CHAR("APPL"), FOUR_CHAR("VZ65"), P("Other but longer than any process name"), found));
  KoraProcessQuit(&console);
  ASSERT_TRUE(FindProcess(FOUR_CHAR("APPL"), FOUR_CHAR("VZ65"), nullptr, found));
  EXPECT_EQ(found.lowLongOfPSN, other.lowLongOfPSN);
  KoraProcessReset();
  EXPECT_FALSE(FindProcess(FOUR_CHAR("APPL"), FOUR_CHAR("VZ65"), nullptr, found));
}

TEST(StadData, RecordAndGammaRoundTripInTheExistingFile) {
  KoraTestRoot root;
  FrameworkResources res;
  ASSERT_TRUE(res.Open());
  std::vector<unsigned char> record(kStadRecordSize, 7), recordBack(kStadRecordSize);
  std::vector<unsigned short> gamma(kStadGammaSize / 2), gammaBack(kStadGammaSize / 2);
  // Differing words make a shifted or partly read table visible, which a constant fill would hide.
  for (size_t i = 0; i < gamma.size(); ++i) gamma[i] = UInt16(i * 3);
  EXPECT_EQ(SaveStadData(record.data(), gamma.data()), fnfErr);  // it is never created here

  std::string path = root.Path() + "/User/Library/Preferences/Kora 60 Document Types";
  FSSpec spec;
  // The result says that the file does not exist, but the spec is filled in all the same and
  // serves to create it next.
  ASSERT_EQ(KoraSpecOfPath(path.c_str(), &spec), fnfErr);
  ASSERT_EQ(FSpCreate(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smRoman), noErr);
  EXPECT_EQ(LoadStadData(recordBack.data(), nullptr), -1);  // empty file: short read

  ASSERT_EQ(SaveStadData(record.data(), gamma.data()), noErr);
  ASSERT_EQ(LoadStadData(recordBack.data(), gammaBack.data()), noErr);
  EXPECT_EQ(recordBack, record);
  EXPECT_EQ(gammaBack, gamma);

  ASSERT_EQ(SaveStadData(nullptr, nullptr), noErr);  // keeps the record, drops the gamma data
  // Cleared so that the match below proves a new read and not the contents left from the earlier
  // one.
  std::fill(recordBack.begin(), recordBack.end(), 0);
  EXPECT_EQ(LoadStadData(recordBack.data(), nullptr), noErr);
  EXPECT_EQ(recordBack, record);
  // The record is still there, but asking for the dropped gamma data is a short read.
  EXPECT_EQ(LoadStadData(nullptr, gammaBack.data()), -1);

  EXPECT_EQ(DeleteStadData(), noErr);
  EXPECT_EQ(LoadStadData(recordBack.data(), nullptr), fnfErr);
  // Deleting a file that is already gone counts as success.
  EXPECT_EQ(DeleteStadData(), noErr);
}

TEST(DebugImageFile, AppendsUnlessTruncated) {
  KoraTestRoot root;
  unsigned char data[6] = {1, 2, 3, 4, 5, 6};
  std::string path = root.Path() + "/User/Desktop/dump";
  struct stat st;
  ASSERT_EQ(Debug_MakeImageFile(P("dump"), 3, 2, data, false), noErr);
  ASSERT_EQ(Debug_MakeImageFile(P("dump"), 3, 2, data, false), noErr);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Each call writes 3 x 2 = 6 bytes, one per pixel, so two appending calls give 12. The
  // truncating call then leaves just its own 6.
  EXPECT_EQ(st.st_size, 12);
  ASSERT_EQ(Debug_MakeImageFile(P("dump"), 3, 2, data, true), noErr);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 6);
}

}  // namespace
