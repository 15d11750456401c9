// The block selection's threshold files, the binarisation file and the check of the files the
// multiple-document mode needs, in the driver folders of a session's fresh root.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ModeSession.h"
#include "ThresholdFiles.h"
#include "UException.h"

namespace {

using Bytes = std::vector<int>;

// Joins the values with a return after each one. With lastReturn false the last value is ended by
// the end of the text alone, so {1, 2} gives "1\r2".
std::string Values(const Bytes& v, bool lastReturn = true) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += std::to_string(v[i]) + (i + 1 < v.size() || lastReturn ? "\r" : "");
  return s;
}

Bytes Of(const STHRESHOLD_DATA& t) { return Bytes(t.bytes, t.bytes + 12); }

// The worked file: twelve lines, each ended by a carriage return.
const Bytes kWorked = {10, 20, 100, 128, 40, 50, 60, 140, 70, 80, 60, 0};

// Ten values of 22 characters and one of 21, each with its return, fill 252 characters; the
// twelfth value starts at 252, so its first two digits are all that count.
std::string LongFile() {
  std::string s;
  for (int i = 0; i < 11; ++i) {
    std::string v = std::to_string(kWorked[size_t(i)]);
    // The zeros go in front, so a value gets longer without changing: 10 becomes twenty zeros and
    // "10", 22 characters in all.
    s += std::string((i < 10 ? 22 : 21) - v.size(), '0') + v + "\r";
  }
  // These four digits lie at 252 to 255. A limit of 254 characters takes in 252 and 253, so the
  // twelfth byte is expected to be 45.
  s += "4567\r";
  while (s.size() < 300) s += "9\r";
  // The text is 257 characters long before the filler and grows by two at a time to 301, hence the
  // cut to exactly 300.
  return s.substr(0, 300);
}

class Thresholds : public ModeSession {
 public:
  std::string File1() { return DriverFolder(true) + "/" + ItemText(16200, 3); }
  std::string File2() { return DriverFolder(false) + "/" + ItemText(16200, 4); }
  std::string Binarize() { return DriverFolder(true) + "/" + ItemText(16200, 5); }
  std::string MultiCrop() { return DriverFolder(true) + "/" + ItemText(16200, 6); }
};

TEST_F(Thresholds, TheRecordComesFromFileOneAndTheUsersFileTwoAsFarAsEachGoes) {
  struct Case {
    const char* name;
    std::string file1;
    // File two replaces bytes 2 to 5 only. With three values in it, byte 5 keeps the 50 of file
    // one.
    const char* file2;  // null: none
    short result;
    // What the record holds even when the result is an error: values read before the gap stay and
    // the rest are 0. Eleven values therefore still give the worked record, whose twelfth byte is
    // 0 anyway. 300 is 256 + 44, so 44 is stored; the clamped number ends in the byte 0xFF, 255.
    Bytes bytes;
  } cases[] = {
      {"the worked file", Values(kWorked), nullptr, 0, kWorked},
      {"no return after the last value", Values(kWorked, false), nullptr, 0, kWorked},
      {"eleven values", Values(Bytes(kWorked.begin(), kWorked.end() - 1)), nullptr, fnfErr, kWorked},
      {"a value of -1", "10\r20\r-1\r128\r", nullptr, fnfErr, {10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"300 keeps its low 8 bits", "10\r20\r100\r300\r40\r50\r60\r140\r70\r80\r60\r0\r", nullptr, 0,
       {10, 20, 100, 44, 40, 50, 60, 140, 70, 80, 60, 0}},
      {"beyond 32 bits it is clamped", "10\r20\r100\r99999999999\r40\r50\r60\r140\r70\r80\r60\r0\r", nullptr, 0,
       {10, 20, 100, 255, 40, 50, 60, 140, 70, 80, 60, 0}},
      {"digits up to the first other character", "10\r20\r100\r128 dpi\r40\r50\r60\r140\r70\r80\r60\r0\r", nullptr,
       0, kWorked},
      {"only the first 254 characters count", LongFile(), nullptr, 0, {10, 20, 100, 128, 40, 50, 60, 140, 70, 80, 60, 45}},
      {"file two with four values", Values(kWorked), "1\r2\r3\r4\r", 0, {10, 20, 1, 2, 3, 4, 60, 140, 70, 80, 60, 0}},
      {"file two with three values", Values(kWorked), "1\r2\r3", 0, {10, 20, 1, 2, 3, 50, 60, 140, 70, 80, 60, 0}},
      {"file two without file one", "", "1\r2\r3\r4\r", fnfErr, Bytes(12, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(File1(), c.file1);
    if (c.file2) WriteFile(File2(), c.file2);
    else ::unlink(File2().c_str());
    STHRESHOLD_DATA t;
    // The fill shows that the expected zeros are written by the call and were not there before.
    std::memset(&t, 0xAA, sizeof t);
    EXPECT_EQ(GetFileThreshold(t), c.result);
    EXPECT_EQ(Of(t), c.bytes);
  }
  ::unlink(File1().c_str());
  // File two of the last case is still in place here, so its values must not reach the record when
  // file one is gone.
  STHRESHOLD_DATA t;
  EXPECT_EQ(GetFileThreshold(t), fnfErr);
  EXPECT_EQ(Of(t), Bytes(12, 0));
}

TEST_F(Thresholds, TheGammaRaisesBytesTwoToTenOnly) {
  STHRESHOLD_DATA t;
  for (int i = 0; i < 12; ++i) t.bytes[i] = uint8_t(kWorked[size_t(i)]);
  Create_GammaThreshold(t, 1.8);
  // Both numbers agree with 255 * (v / 255)^(1 / 1.8) cut to a whole number: 128 gives 173.9 and
  // so 173, and 60 gives 114.1 and so 114.
  EXPECT_EQ(t.bytes[3], 173);
  EXPECT_EQ(t.bytes[10], 114);
  EXPECT_EQ(t.bytes[0], 10);
  EXPECT_EQ(t.bytes[1], 20);
  EXPECT_EQ(t.bytes[11], 0);
  for (int i = 2; i <= 10; ++i) EXPECT_GE(t.bytes[i], kWorked[size_t(i)]) << i;

  // 0 and 255 are the fixed points of the curve: neither may move, and 255 must not run over the
  // byte.
  STHRESHOLD_DATA ends = {{0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255}};
  Create_GammaThreshold(ends, 1.8);
  EXPECT_EQ(Of(ends), (Bytes{0, 0, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255}));
}

TEST_F(Thresholds, TheBinarisationFileGivesItsNineValuesInOrder) {
  WriteFile(Binarize(), "40\r56\r48\r128\r16\r6\r7\r8\r9\r");
  SBinalizeThrData d;
  ASSERT_EQ(GetBinalizeData(d), 0);
  EXPECT_EQ(d.edgeThreshold, 40);
  EXPECT_EQ(d.gammaEdgeThreshold, 56);
  EXPECT_EQ(d.saturationThreshold, 48);
  EXPECT_EQ(d.luminanceThreshold, 128);
  EXPECT_EQ(d.minComponentSize, 16);
  EXPECT_EQ(d.topMargin, 6);
  EXPECT_EQ(d.leftMargin, 7);
  EXPECT_EQ(d.bottomMargin, 8);
  EXPECT_EQ(d.rightMargin, 9);

  // Eight values, the last without a return. The same record still holds 9 as its right margin
  // from the first read, so the 0 below shows that the missing value overwrites it.
  WriteFile(Binarize(), "40\r56\r48\r128\r16\r6\r7\r8");
  EXPECT_EQ(GetBinalizeData(d), fnfErr);
  EXPECT_EQ(d.bottomMargin, 8);
  EXPECT_EQ(d.rightMargin, 0);
}

// The cursor is passed by reference: each call moves it to the next value, and it becomes null
// once the text is used up.
TEST(ValueText, EachValueEndsAtItsReturnAndAMissingOneThrowsMinus43) {
  char text[] = "42\r7 px\r-5";
  char* cursor = text;
  EXPECT_EQ(GetStrToValue(cursor), 42);
  EXPECT_EQ(GetStrToValue(cursor), 7);
  EXPECT_EQ(GetStrToValue(cursor), -5);
  EXPECT_EQ(cursor, nullptr);
  // A value of -1 counts as missing even when another value follows it, while -5 above is an
  // ordinary number.
  for (const char* missing : {"", "-1", "-1\r3"}) {
    SCOPED_TRACE(missing);
    std::string s = missing;
    // A null cursor is the state left behind by the last value, so this case is a read past the
    // end.
    char* c = s.empty() ? nullptr : &s[0];
    try {
      GetStrToValue(c);
      ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), fnfErr);
    }
  }
  char low[] = "-99999999999";
  cursor = low;
  EXPECT_EQ(GetStrToValue(cursor), INT32_MIN);
}

// ---- the files the mode needs

class RequiredFiles : public Thresholds {
 protected:
  CIop& Iop() { return *CIop::GetIop(); }
  bool Has(UInt32 bit) { return Iop().ExistTheFile(bit); }
};

TEST_F(RequiredFiles, AFreshInstallationHasAllThree) {
  EXPECT_EQ(Mode().DoCheckNecessaryFile(), noErr);
  EXPECT_TRUE(Has(kFileMultiCrop));
  EXPECT_TRUE(Has(kFileThreshold));
  EXPECT_TRUE(Has(kFileBinarise));
  // What was shipped reads as the files say.
  STHRESHOLD_DATA t;
  ASSERT_EQ(GetFileThreshold(t), 0);
  EXPECT_EQ(Of(t), (Bytes{16, 32, 64, 128, 48, 96, 160, 96, 200, 220, 64, 0}));
  SBinalizeThrData d;
  ASSERT_EQ(GetBinalizeData(d), 0);
  EXPECT_EQ(d.edgeThreshold, 40);
  EXPECT_EQ(d.rightMargin, 6);
}

TEST_F(RequiredFiles, EachMissingFileFailsTheCheckWithItsBitClear) {
  struct Case {
    const char* name;
    // A pointer to a member function, because the path depends on the session's root and can only
    // be asked of the running fixture.
    std::string (Thresholds::*path)();
    UInt32 bit;
  } cases[] = {{"multi-crop parameters", &Thresholds::MultiCrop, kFileMultiCrop},
               {"threshold file 1", &Thresholds::File1, kFileThreshold},
               {"binarisation file", &Thresholds::Binarize, kFileBinarise}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (this->*c.path)();
    char target[1024] = {};
    // The installed file is a symbolic link. Its target is kept so that the link can be made again
    // below; readlink adds no terminator, so the last byte of the zeroed buffer is left out.
    ASSERT_GT(::readlink(path.c_str(), target, sizeof target - 1), 0);
    ::unlink(path.c_str());
    EXPECT_EQ(Mode().DoCheckNecessaryFile(), fnfErr);
    EXPECT_FALSE(Has(c.bit));
    // The other two bits are asked for together: one missing file must not hide those that are
    // there.
    EXPECT_TRUE(Has((kFileMultiCrop | kFileThreshold | kFileBinarise) & ~c.bit));
    ASSERT_EQ(::symlink(target, path.c_str()), 0);
    EXPECT_EQ(Mode().DoCheckNecessaryFile(), noErr);
  }
}

TEST_F(RequiredFiles, WithoutAPreferencesFolderNoBitFromAnEarlierCheckPasses) {
  ASSERT_EQ(Mode().DoCheckNecessaryFile(), noErr);
  ASSERT_TRUE(Has(kFileMultiCrop));
  // Files where both domains' Preferences folders would be: neither can be found or made.
  for (const char* library : {"/Library", "/User/Library"}) {
    const std::string prefs = mRoot.Root().Path() + library + "/Preferences";
    // The folder is moved aside and an empty file takes its name, so no folder of that name can be
    // created either.
    ASSERT_EQ(std::rename(prefs.c_str(), (prefs + " away").c_str()), 0);
    WriteFile(prefs, "");
  }
  ASSERT_EQ(DriverFolder(true), "");
  EXPECT_EQ(Mode().DoCheckNecessaryFile(), fnfErr);
  EXPECT_FALSE(Has(kFileMultiCrop));
  EXPECT_FALSE(Has(kFileThreshold));
  EXPECT_FALSE(Has(kFileBinarise));
  for (const char* library : {"/Library", "/User/Library"}) {
    const std::string prefs = mRoot.Root().Path() + library + "/Preferences";
    ::unlink(prefs.c_str());
    // The placeholder file has to be gone first, since a directory cannot be renamed onto a
    // regular file.
    std::rename((prefs + " away").c_str(), prefs.c_str());
  }
}

}  // namespace
