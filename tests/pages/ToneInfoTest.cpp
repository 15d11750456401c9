// The tone record: its stored form, defaults, the rule for applying one, and the tone files.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "CCommonRoutine.h"
#include "FrameworkResources.h"
#include "SToneInfo.h"
#include "TestRoot.h"

namespace {

// Every field different, the point slots beyond the counts included.
SToneInfo Patterned() {
  SToneInfo r;
  // Tests compare whole records byte by byte, so no byte may be left unset.
  std::memset(&r, 0, sizeof r);
  r.kind = kToneKindColor;
  r.version = 7;
  r.toneMode = -1;
  for (int c = 0; c < 4; ++c) {
    // The upper bytes differ from one another, so a value stored in the wrong byte order shows up;
    // the low byte names the channel.
    r.brightness[c] = 0x01020300u + c;
    r.contrast[c] = 0x11121300u + c;
    r.gamma[c] = 1.8 + c;
    r.blackPoint[c] = 10u + c;
    r.middlePoint[c] = 0x8000u + c;
    r.whitePoint[c] = 0xA0B0C000u + c;
    // The two halves of a point use separate ranges. Channel 2, slot 14 holds 0x020E and 0xF02E,
    // so neither swapped halves nor a wrong slot can pass.
    for (int s = 0; s < 15; ++s) r.points[c][s] = SToneInfoPoint{uint16_t(0x0100 * c + s), uint16_t(0xF000 + 16 * c + s)};
    // Negative counts check the sign as well as the order: channel 0 holds -2, stored as FF FE,
    // and channel 1 holds -3, stored as FF FD.
    r.pointCount[c] = int16_t(-2 - c);
    r.specialCurve[c] = uint16_t(0x0500 + c);
    r.reciprocalGamma[c] = 1 / r.gamma[c];
  }
  return r;
}

// Copies an object's raw memory into a vector, so that one EXPECT_EQ compares both length and
// content and prints the bytes when they differ.
std::vector<uint8_t> Bytes(const void* p, size_t n) {
  auto b = static_cast<const uint8_t*>(p);
  return std::vector<uint8_t>(b, b + n);
}

TEST(ToneRecord, TheBigEndianFormHasTheStoredOffsetsAndComesBackTheSame) {
  const SToneInfo r = Patterned();
  uint8_t big[kToneInfoSize];
  UToneInfo::ToBigEndian(r, big);
  using V = std::vector<uint8_t>;
  // The offsets are written out as numbers rather than taken from the struct, so a moved or
  // resized field fails here even if both conversions still agree with each other.
  EXPECT_EQ(Bytes(big + 0, 8), (V{'C', 'o', 'l', 'O', 0, 0, 0, 7}));
  EXPECT_EQ(Bytes(big + 8, 4), (V{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(big + 12, 4), (V{1, 2, 3, 0}));
  // The second term picks the channel: contrast starts at 28 and its fourth value lies 3 x 4 bytes
  // on, at 40.
  EXPECT_EQ(Bytes(big + 28 + 12, 4), (V{0x11, 0x12, 0x13, 3}));
  EXPECT_EQ(Bytes(big + 44, 8), (V{0x3F, 0xFC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCD}));  // 1.8
  EXPECT_EQ(Bytes(big + 108 + 4, 4), (V{0xA0, 0xB0, 0xC0, 1}));
  // Channel 2, slot 14 (beyond any count): output, then input.
  EXPECT_EQ(Bytes(big + 124 + 120 + 56, 4), (V{0x02, 14, 0xF0, 32 + 14}));
  EXPECT_EQ(Bytes(big + 364, 4), (V{0xFF, 0xFE, 0xFF, 0xFD}));
  EXPECT_EQ(Bytes(big + 372 + 6, 2), (V{0x05, 3}));
  EXPECT_EQ(Bytes(big + 380, 8), (V{0x3F, 0xE1, 0xC7, 0x1C, 0x71, 0xC7, 0x1C, 0x72}));  // 1 / 1.8

  // The expected bytes above pin the writing direction; this pins the reading one, unused point
  // slots and negative counts included.
  const SToneInfo back = UToneInfo::FromBigEndian(big);
  EXPECT_EQ(Bytes(&back, sizeof back), Bytes(&r, sizeof r));

  // The in-place swaps give the same image and undo each other.
  SToneInfo swapped = r;
  UToneInfo::SwapHostToBig(&swapped);
  // This also requires the record in memory to be exactly kToneInfoSize long, because vectors of
  // different lengths are unequal. Padding added to the struct would break it.
  EXPECT_EQ(Bytes(&swapped, sizeof swapped), Bytes(big, sizeof big));
  UToneInfo::SwapBigToHost(&swapped);
  EXPECT_EQ(Bytes(&swapped, sizeof swapped), Bytes(&r, sizeof r));
}

TEST(ToneRecord, TheDefaultRecord) {
  // Modes 0 to 2 give a grey record and 3 to 5 a colour one; apart from the kind, the same values
  // are expected in every mode.
  for (uint32_t mode : {0u, 1u, 2u, 3u, 4u, 5u}) {
    SToneInfo d;
    UToneInfo::Default(d, mode);
    EXPECT_EQ(d.kind, mode >= 3 ? kToneKindColor : kToneKindGray) << "mode " << mode;
    EXPECT_EQ(d.version, 7u);
    EXPECT_EQ(d.toneMode, -1);
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(d.brightness[c], 128u);
      EXPECT_EQ(d.contrast[c], 128u);
      // EXPECT_EQ takes its arguments by reference, and these doubles lie at offsets such as 44
      // that are not multiples of 8, so they are copied to aligned locals first.
      const double gamma = d.gamma[c], reciprocal = d.reciprocalGamma[c];
      EXPECT_EQ(gamma, c == 0 ? 1.8 : 1.0);
      EXPECT_EQ(reciprocal, c == 0 ? 1 / 1.8 : 1.0);
      EXPECT_EQ(d.blackPoint[c], 0u);
      EXPECT_EQ(d.middlePoint[c], 128u);
      EXPECT_EQ(d.whitePoint[c], 255u);
      // Two points, (0, 0) and (255, 255), make the straight line that leaves levels unchanged.
      ASSERT_EQ(d.pointCount[c], 2);
      EXPECT_EQ(d.points[c][0].h, 0);
      EXPECT_EQ(d.points[c][0].v, 0);
      EXPECT_EQ(d.points[c][1].h, 255);
      EXPECT_EQ(d.points[c][1].v, 255);
      EXPECT_EQ(d.specialCurve[c], 1);
    }
  }
}

TEST(ToneRecord, AcceptanceFollowsVersionKindAndPointCounts) {
  struct Case {
    OSType kind;
    uint32_t version;
    int16_t count;
    uint32_t mode;
    bool accepted;
  };
  const OSType C = kToneKindColor, G = kToneKindGray;
  // The kind must suit the mode (colour from 3 up, grey below), the version must be 7 and the
  // count must lie between 2 and 15, the number of point slots. Both ends are tried from each
  // side: 2 and 15 pass, 1 and 16 fail.
  const Case cases[] = {
      {C, 7, 2, 3, true},  {C, 7, 2, 4, true},   {C, 7, 2, 5, true},   {C, 7, 2, 0, false}, {C, 7, 2, 1, false},
      {C, 7, 2, 2, false}, {G, 7, 2, 0, true},   {G, 7, 2, 1, true},   {G, 7, 2, 2, true},  {G, 7, 2, 3, false},
      {G, 7, 2, 5, false}, {C, 6, 2, 3, false},  {G, 8, 2, 1, false},  {C, 7, 15, 3, true}, {C, 7, 1, 3, false},
      {G, 7, 16, 1, false}, {G, 7, 0, 1, false}, {G, 7, -1, 1, false},
      {FOUR_CHAR("TEXT"), 7, 2, 1, false},
  };
  for (const Case& k : cases) {
    SToneInfo r;
    UToneInfo::Default(r, 3);
    r.kind = k.kind;
    r.version = k.version;
    // Only channel 2 gets the count while the others keep the default 2, so a check that looked at
    // the first channel alone would accept the bad cases.
    r.pointCount[2] = k.count;
    EXPECT_EQ(UToneInfo::Acceptable(r, k.mode), k.accepted)
        << "kind " << std::hex << k.kind << std::dec << " version " << k.version << " count " << k.count << " mode "
        << k.mode;
  }
}

// Tone files in a folder of their own, with the framework's icons at hand.
class ToneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mResources.Open());
    mDir = mRoot.Path() + "/tones";
    ASSERT_EQ(KoraSpecOfPath(mRoot.Path().c_str(), &mSpec), noErr);
    SInt32 dirID = 0;
    FSSpec dir;
    // A name that does not exist yet gives fnfErr, but the spec is filled in all the same, and
    // FSpDirCreate uses it to make the folder.
    ASSERT_EQ(KoraSpecOfPath(mDir.c_str(), &dir), fnfErr);
    ASSERT_EQ(FSpDirCreate(&dir, smSystemScript, &dirID), noErr);
  }
  // Lifts any limit on disk space, so that a test which ends early cannot pass its limit on to the
  // next one.
  void TearDown() override { KoraFilesSetDiskSpace(-1); }

  FSSpec Spec(const std::string& name) {
    FSSpec s;
    // The result is ignored because a file still to be created reports fnfErr here, as the folder
    // does in SetUp.
    KoraSpecOfPath((mDir + "/" + name).c_str(), &s);
    return s;
  }
  std::vector<uint8_t> Data(const std::string& name) {
    std::ifstream in(mDir + "/" + name, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not a failure.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void WriteData(const std::string& name, const std::vector<uint8_t>& bytes) {
    FSSpec s = Spec(name);
    // The file is created through the File Manager first, which gives it a type and creator; the
    // stream then fills in the data and closes at the end of its statement.
    ASSERT_EQ(FSpCreate(&s, FOUR_CHAR("????"), kToneKindGray, smSystemScript), noErr);
    std::ofstream(mDir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  // What the folder shows, companions of resource forks and Finder information left out.
  std::set<std::string> Entries() {
    std::set<std::string> names;
    if (DIR* d = opendir(mDir.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }

  KoraTestRoot mRoot{false};
  FrameworkResources mResources;
  std::string mDir;
  FSSpec mSpec{};
};

TEST_F(ToneFiles, ASavedRecordIsTheBigEndianFileOfItsKindAndLoadsBack) {
  for (uint32_t mode : {4u, 1u}) {
    SToneInfo r = Patterned();
    // Default comes before the change to slot 5, so that nothing it sets can overwrite the marked
    // point.
    UToneInfo::Default(r, mode);
    r.points[1][5] = SToneInfoPoint{77, 99};  // beyond the count: kept as it is
    const bool colour = mode >= 3;
    const std::string name = colour ? "Tone Settings.adc" : "Tone Settings.adg";
    const FSSpec spec = Spec(name);
    ASSERT_EQ(UToneInfo::WriteFile(spec, r), noErr);

    uint8_t big[kToneInfoSize];
    UToneInfo::ToBigEndian(r, big);
    EXPECT_EQ(Data(name), Bytes(big, sizeof big));
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, colour ? kToneKindColor : kToneKindGray);
    EXPECT_EQ(info.fdCreator, FOUR_CHAR("????"));
    // The flag alone would not prove that an icon is there, so the icon's own bytes are compared
    // next.
    EXPECT_TRUE(info.fdFlags & kHasCustomIcon);
    // The file's icon is its kind's family from the driver's resources.
    uint8_t icon[1024], expected[1024];
    // An icl8 icon is 32 x 32 pixels of one byte each, hence 1024 bytes.
    ASSERT_TRUE(GetResource(spec, FOUR_CHAR("icl8"), kCustomIconResID, icon, sizeof icon));
    Handle family = ::GetResource(FOUR_CHAR("icl8"), colour ? kToneIconColor : kToneIconGray);
    ASSERT_NE(family, nullptr);
    std::memcpy(expected, *family, sizeof expected);
    EXPECT_EQ(Bytes(icon, sizeof icon), Bytes(expected, sizeof expected));

    SToneInfo back;
    ASSERT_EQ(UToneInfo::ReadFile(spec, back), noErr);
    EXPECT_EQ(Bytes(&back, sizeof back), Bytes(&r, sizeof r));
  }
  EXPECT_EQ(Entries(), (std::set<std::string>{"Tone Settings.adc", "Tone Settings.adg"}));
}

TEST_F(ToneFiles, SavingOverAFileOfTheOtherKindGivesItTheNewKind) {
  SToneInfo grey, colour;
  UToneInfo::Default(grey, 1);
  UToneInfo::Default(colour, 3);
  const FSSpec spec = Spec("t");
  ASSERT_EQ(UToneInfo::WriteFile(spec, grey), noErr);
  // The second save has to replace the file type along with the data; a grey type left on a colour
  // record would contradict the kind stored inside.
  ASSERT_EQ(UToneInfo::WriteFile(spec, colour), noErr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, kToneKindColor);
  uint8_t big[kToneInfoSize];
  UToneInfo::ToBigEndian(colour, big);
  EXPECT_EQ(Data("t"), Bytes(big, sizeof big));
  EXPECT_EQ(Entries(), std::set<std::string>{"t"});
}

TEST_F(ToneFiles, AFailedSaveKeepsTheOldFileAndLeavesNothingBesideIt) {
  SToneInfo old, fresh;
  UToneInfo::Default(old, 1);
  UToneInfo::Default(fresh, 1);
  fresh.brightness[0] = 200;
  ASSERT_EQ(UToneInfo::WriteFile(Spec("kept.adg"), old), noErr);
  const std::vector<uint8_t> before = Data("kept.adg");

  // 100 bytes cannot hold the record, whose reciprocal gammas alone end at 380 + 4 x 8 = 412, so
  // both saves run out of space: one over an existing file, one under a new name.
  KoraFilesSetDiskSpace(100);
  EXPECT_NE(UToneInfo::WriteFile(Spec("kept.adg"), fresh), noErr);
  EXPECT_NE(UToneInfo::WriteFile(Spec("new.adg"), fresh), noErr);
  KoraFilesSetDiskSpace(-1);
  EXPECT_EQ(Data("kept.adg"), before);
  EXPECT_EQ(Entries(), std::set<std::string>{"kept.adg"});
}

TEST_F(ToneFiles, AShortFileIsRefusedAndABadCountReadsButIsNotAccepted) {
  SToneInfo r;
  UToneInfo::Default(r, 1);
  uint8_t big[kToneInfoSize];
  UToneInfo::ToBigEndian(r, big);
  // 300 bytes end inside the curve points, before the counts at 364.
  WriteData("short.adg", std::vector<uint8_t>(big, big + 300));
  SToneInfo read;
  EXPECT_EQ(UToneInfo::ReadFile(Spec("short.adg"), read), eofErr);
  EXPECT_EQ(UToneInfo::ReadFile(Spec("missing.adg"), read), fnfErr);

  // Counts are two bytes each, so channel 1 starts at 364 + 2; high byte 0 and low byte 16 make
  // 16, one more than the slots.
  big[364 + 2] = 0, big[364 + 3] = 16;  // red channel: 16 points
  WriteData("sixteen.adg", std::vector<uint8_t>(big, big + sizeof big));
  // ReadFile does not judge the counts. A caller must ask Acceptable before using a count to walk
  // the 15 slots.
  ASSERT_EQ(UToneInfo::ReadFile(Spec("sixteen.adg"), read), noErr);
  EXPECT_EQ(read.pointCount[1], 16);
  EXPECT_FALSE(UToneInfo::Acceptable(read, 1));
}

}  // namespace
