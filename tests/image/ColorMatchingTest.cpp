// The colour-matching helpers on the shipped profiles: records, finding a profile by
// description and header or by name, the search filter, and colour worlds that match lines
// the way Little CMS does.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ColorMatching.h"
#include "TestRoot.h"

namespace {

const char kScanner[] = "Kora 60 Scanner.icc";

// Turns a Pascal string into a std::string: p[0] holds the length and the characters start at
// p[1], with no terminating zero needed.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Makes a record with just a file name, and description and header zero, as a request for
// GetProfileNameAndHeader to fill in. For the scanner profile the length byte is 19.
SCMMProfInfo Named(const char* name) {
  SCMMProfInfo r = {};
  r.fileName[0] = static_cast<unsigned char>(std::strlen(name));
  std::memcpy(r.fileName + 1, name, r.fileName[0]);
  return r;
}

// Returns an empty string when the location cannot be had, so the caller's comparison fails with a
// readable message. Otherwise the location is read as a file, whose name comes from its spec.
std::string LocationName(CMProfileRef profile) {
  CMProfileLocation loc;
  UInt32 size = cmCurrentProfileLocationSize;
  if (NCMGetProfileLocation(profile, &loc, &size) != noErr) return "";
  return Text(loc.u.fileLoc.spec.name);
}

// Checks for leaks around every test: the count of open profiles and worlds must return to its
// value from the start. A test must therefore close each profile and world it is given, and an
// ASSERT that leaves early may add a second failure here.
class ColorMatching : public ::testing::Test {
 protected:
  void SetUp() override { mOpenBefore = KoraColorSyncOpenCount(); }
  void TearDown() override { EXPECT_EQ(KoraColorSyncOpenCount(), mOpenBefore) << "profiles or worlds left open"; }
  std::string ProfilesFolder() const { return mRoot.Path() + "/Library/ColorSync/Profiles"; }

  KoraTestRoot mRoot;
  long mOpenBefore = 0;
};

TEST_F(ColorMatching, RecordsOfTheScannerAndTheSystemProfile) {
  SCMMProfInfo scanner = Named(kScanner);
  // With 0 the record's file name selects the profile. With 1, as below, an empty record is filled
  // with the system profile, file name included.
  ASSERT_EQ(GetProfileNameAndHeader(&scanner, 0), noErr);
  EXPECT_EQ(Text(scanner.description), "Kora 60 scanner profile");
  EXPECT_EQ(scanner.header.cm2.profileClass, cmInputClass);
  // The version is packed with the major number in the top byte and the minor number in the next
  // half byte, so this is 2.1.
  EXPECT_EQ(scanner.header.cm2.profileVersion, 0x02100000u);
  EXPECT_EQ(scanner.header.cm2.CS2profileSignature, cmMagicNumber);

  SCMMProfInfo system = {};
  ASSERT_EQ(GetProfileNameAndHeader(&system, 1), noErr);
  EXPECT_EQ(Text(system.fileName), "sRGB Profile.icc");
  EXPECT_EQ(system.header.cm2.profileClass, cmDisplayClass);
  EXPECT_EQ(system.header.cm2.dataColorSpace, cmRGBData);

  SCMMProfInfo missing = Named("No such profile.icc");
  EXPECT_EQ(GetProfileNameAndHeader(&missing, 0), fnfErr);
}

TEST_F(ColorMatching, FindsAProfileByDescriptionAndHeaderElseByName) {
  SCMMProfInfo wanted = Named(kScanner);
  ASSERT_EQ(GetProfileNameAndHeader(&wanted, 0), noErr);

  // No profile has this file name, so a match can come just from the copied description and
  // header.
  SCMMProfInfo renamed = Named("Renamed.icc");
  std::memcpy(renamed.description, wanted.description, sizeof wanted.description);
  renamed.header = wanted.header;
  CMProfileRef p = GetProfileReference(&renamed, 1);
  ASSERT_NE(p, nullptr) << "the same description and header under another name";
  EXPECT_EQ(LocationName(p), kScanner);
  CMCloseProfile(p);

  SCMMProfInfo changed = wanted;
  // Flipping one bit of the header makes the match by description and header fail, while the file
  // name still leads to the same profile.
  changed.header.cm2.deviceModel ^= 1;  // a changed profile kept under its old name
  p = GetProfileReference(&changed, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LocationName(p), kScanner);
  CMCloseProfile(p);

  // Index 0 is the length byte, so this alters the first letter. Now neither the header nor the
  // name matches, and the result must be null.
  changed.fileName[1] = 'X';
  EXPECT_EQ(GetProfileReference(&changed, 1), nullptr);
  EXPECT_EQ(GetProfileReference(&wanted, 0), nullptr) << "a scanner profile is no destination";
}

TEST_F(ColorMatching, ACmykPrinterIsNoDestination) {
  // The profile is saved in the folder that holds the shipped profiles, so that it can be found by
  // name like them.
  const std::string path = ProfilesFolder() + "/Printer.icc";
  cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
  cmsSetDeviceClass(h, cmsSigOutputClass);
  cmsSetColorSpace(h, cmsSigCmykData);
  cmsSetPCS(h, cmsSigLabData);
  cmsSetProfileVersion(h, 2.1);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", "CMYK printer");
  cmsWriteTag(h, cmsSigProfileDescriptionTag, text);
  // The text can be freed right after cmsWriteTag, because Little CMS keeps its own copy of the
  // tag.
  cmsMLUfree(text);
  ASSERT_TRUE(cmsSaveProfileToFile(h, path.c_str()));
  cmsCloseProfile(h);

  SCMMProfInfo printer = Named("Printer.icc"), scanner = Named(kScanner);
  // Reading the CMYK profile's record succeeds. The refusal is expected from cmm_Open, when the
  // profile is used as the destination.
  ASSERT_EQ(GetProfileNameAndHeader(&printer, 0), noErr);
  ASSERT_EQ(GetProfileNameAndHeader(&scanner, 0), noErr);
  // A non-null starting value, so that the last check proves cmm_Open cleared the reference on
  // failure. The test does not use it as a world.
  CMWorldRef world = reinterpret_cast<CMWorldRef>(&printer);
  EXPECT_EQ(cmm_Open(&scanner, &printer, &world), kCMMNoWorld);
  EXPECT_EQ(world, nullptr);
}

// What Little CMS makes of a line from the scanner profile to sRGB.
template <class T>
std::vector<T> LcmsLine(const std::string& folder, const std::vector<T>& line, cmsUInt32Number format) {
  cmsHPROFILE in = cmsOpenProfileFromFile((folder + "/" + kScanner).c_str(), "r");
  cmsHPROFILE out = cmsOpenProfileFromFile((folder + "/sRGB Profile.icc").c_str(), "r");
  cmsHTRANSFORM t = cmsCreateTransform(in, format, out, format, INTENT_PERCEPTUAL, 0);
  // T has to fit the format: uint8_t for TYPE_RGB_8 and uint16_t for TYPE_RGB_16. The transform
  // counts pixels, not samples, so 192 values are passed as 64.
  std::vector<T> result(line.size());
  cmsDoTransform(t, line.data(), result.data(), cmsUInt32Number(line.size() / 3));
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
  return result;
}

TEST_F(ColorMatching, WorldsMatchLinesAsLittleCmsDoes) {
  SCMMProfInfo scanner = Named(kScanner), display = {};
  ASSERT_EQ(GetProfileNameAndHeader(&scanner, 0), noErr);
  ASSERT_EQ(GetProfileNameAndHeader(&display, 1), noErr);
  // A null destination must behave like the display record, which was filled from the system
  // profile: both runs are compared with the same scanner to sRGB transform.
  const SCMMProfInfo* destinations[] = {nullptr, &display};
  for (const SCMMProfInfo* destination : destinations) {
    SCOPED_TRACE(destination ? "display record" : "system profile");
    CMWorldRef world = nullptr;
    ASSERT_EQ(cmm_Open(&scanner, destination, &world), 0);
    ASSERT_NE(world, nullptr);

    std::vector<uint8_t> line;
    for (int i = 0; i < 64; ++i)
      line.insert(line.end(), {uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * i % 256)});
    std::vector<uint8_t> matched = line;
    // 64 pixels of 3 bytes make rows of 192 bytes. No destination bitmap is passed, so the match
    // is done in place on a copy and the source line stays for comparison.
    CMBitmap bitmap = {reinterpret_cast<char*>(matched.data()), 64, 1, 192, 24, cmRGB24Space, 0, 0};
    ASSERT_EQ(CWMatchBitmap(world, &bitmap, nullptr, nullptr, nullptr), noErr);
    EXPECT_NE(matched, line) << "the profiles differ, so must the pixels";
    EXPECT_EQ(matched, LcmsLine(ProfilesFolder(), line, TYPE_RGB_8));

    std::vector<uint16_t> wide;
    for (int i = 0; i < 64; ++i)
      wide.insert(wide.end(), {uint16_t(i * 1000), uint16_t(65535 - i * 900), uint16_t(i * 77)});
    std::vector<uint16_t> wideMatched = wide;
    // The same with 16-bit samples: 64 pixels of 6 bytes give 384 bytes a row.
    CMBitmap wideBitmap = {reinterpret_cast<char*>(wideMatched.data()), 64, 1, 384, 48, cmRGB48LSpace, 0, 0};
    ASSERT_EQ(CWMatchBitmap(world, &wideBitmap, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(wideMatched, LcmsLine(ProfilesFolder(), wide, TYPE_RGB_16));

    // An 8-bit bitmap must be refused by a world that has just matched RGB lines. The world still
    // has to be closed afterwards.
    CMBitmap grey = {reinterpret_cast<char*>(matched.data()), 64, 1, 64, 8, 0x280A, 0, 0};
    EXPECT_EQ(CWMatchBitmap(world, &grey, nullptr, nullptr, nullptr), cmUnsupportedDataType);
    EXPECT_EQ(cmm_Close(world), 0);
  }
}

}  // namespace
