// The settings record and its file: kept from one session to the next byte for byte, ignored
// as a whole when any of it is wrong, never lost to a failed write; and the record's byte order.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CIop.h"
#include "FSSpecItem.h"
#include "Files.h"
#include "Folders.h"
#include "SettingsRecord.h"
#include "StCurResAndSetLFResFile.h"
#include "TwainSession.h"
#include "UByteOrder.h"
#include "UTwHelper.h"

namespace {

// TWAIN leaves the numbers from 0x8000 upwards to each source, so these capabilities have no names
// in the standard header.
constexpr UInt32 kColorSetting = 0x8013, kCropping = 0x8032, kSound = 0x8026, kTempFolder = 0x8028;
constexpr UInt32 kInputProfile = 0x802D, kOutputProfile = 0x802E;

// Reads the file in binary, without any translation. A file that cannot be opened gives an empty
// vector, which the size check of the caller then catches.
std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates first, so a shorter image really makes the file shorter.
void Write(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 std::streamsize(bytes.size()));
}

// For items larger than a word the capability value is the address of the data. The bytes are
// copied out, so the result can still be compared after the session has closed. Needs an open
// session and a size no larger than the item.
std::vector<unsigned char> Item(UInt32 id, size_t size) {
  auto* p = reinterpret_cast<const unsigned char*>(CCapMgr::GetCapValue(id, -1));
  return {p, p + size};
}

// The values used in these tests have fractions of 0 or one quarter, which 16 fraction bits hold
// exactly, so comparing the words for equality is sound.
UInt32 Fix(double v) { return UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(float(v))); }

class Settings : public Session {
 protected:
  std::string File() const { return mRoot.Path("User/Library/Preferences/Kora 60/Kora 60 Preferences"); }
  // Opens a session and leaves it open; the framework's resources stay current for direct calls.
  void OpenSession() {
    Start();
    ASSERT_EQ(Open(), S);
    mResources = std::make_unique<StCurResAndSetLFResFile>();
  }
  void CloseSession() {
    // The guard is released before the source closes, in the reverse of the order in which
    // OpenSession() set things up.
    mResources.reset();
    EXPECT_EQ(CloseSource(), S);
  }
  bool Save() { return CIop::GetIop()->SaveCapabilities(); }
  // A session's choices: some by the host, some by the driver itself.
  void Choose() {
    HostCap dpi(ICAP_XRESOLUTION, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix(300)));
    ASSERT_EQ(dpi.Send(MSG_SET), S);
    HostCap threshold(ICAP_THRESHOLD, TWON_ONEVALUE, OneValue(TWTY_FIX32, Fix(100.25)));
    ASSERT_EQ(threshold.Send(MSG_SET), S);
    CCapMgr::SetCapValue(kColorSetting, 2, -1);
    unsigned char sound[kFSSpecItemSize];
    // Each byte holds its own position plus one, so a shifted or swapped byte shows up in the
    // comparison.
    for (size_t i = 0; i < sizeof sound; ++i) sound[i] = UInt8(i + 1);
    CCapMgr::SetCapValue(kSound, reinterpret_cast<unsigned long>(sound), -1);
  }
  void TearDown() override {
    // A test may end with its session still open. The guard has to go before the base class takes
    // the session down.
    mResources.reset();
    Session::TearDown();
  }
  std::unique_ptr<StCurResAndSetLFResFile> mResources;
};

TEST_F(Settings, WrittenInOneSessionTheyComeBackInTheNextByteForByte) {
  OpenSession();
  Choose();
  // Copied before the close, because the items belong to the session.
  std::vector<unsigned char> input = Item(kInputProfile, 640), output = Item(kOutputProfile, 640);
  ASSERT_TRUE(Save());
  CloseSession();
  std::vector<unsigned char> first = Bytes(File());
  ASSERT_EQ(first.size(), 1648u);
  EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "SCDT");
  EXPECT_EQ(UByteOrder::GetU32BE(&first[4]), 11u);
  EXPECT_EQ(UByteOrder::GetU32BE(&first[12]), 0x012C0000u);  // 300.0: Whole, then Frac
  // 100 is 0x64 in the upper half, and a quarter of 65536 is 0x4000 in the lower.
  EXPECT_EQ(UByteOrder::GetU32BE(&first[76]), 0x00644000u);  // 100.25
  EXPECT_EQ(UByteOrder::GetU32BE(&first[40]), 2u);
  // The sound item starts at offset 124. Its byte 6 was set to 7 by Choose() and must still be in
  // that place.
  EXPECT_EQ(first[124 + 6], 7);  // the sound's name, unconverted

  OpenSession();
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, -1), Fix(300));
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_THRESHOLD, -1), Fix(100.25));
  EXPECT_EQ(CCapMgr::GetCapValue(kColorSetting, -1), 2u);
  std::vector<unsigned char> sound = Item(kSound, kFSSpecItemSize);
  for (size_t i = 0; i < sound.size(); ++i) EXPECT_EQ(sound[i], i + 1) << i;
  EXPECT_EQ(Item(kInputProfile, 640), input);
  EXPECT_EQ(Item(kOutputProfile, 640), output);
  ASSERT_TRUE(Save());
  CloseSession();
  // Saving what was just loaded gives the identical file, so no setting drifts through repeated
  // conversion.
  EXPECT_EQ(Bytes(File()), first);
}

// A settings file changed after it was written: applied whole, or not at all.
struct SEdit {
  // One change to a good file. The size is applied first and the field afterwards, so the field
  // must lie within the new size.
  const char* what;
  size_t size;  // the file's new size
  long at;      // a 32-bit field to set (-1: none)
  UInt32 value;
  bool applied;
  double dpi;  // the resolution then
};

class DamagedFile : public Settings, public ::testing::WithParamInterface<SEdit> {};

TEST_P(DamagedFile, IsAppliedWholeOrNotAtAll) {
  const SEdit& e = GetParam();
  OpenSession();
  Choose();
  ASSERT_TRUE(Save());
  CloseSession();
  std::vector<unsigned char> bytes = Bytes(File());
  // 1647 cuts off the last byte; 1649 appends a zero byte.
  bytes.resize(e.size, 0);
  // Written big-endian like the rest of the file: 0x4E200000 at offset 12 is a resolution of
  // 20000.0.
  if (e.at >= 0) UByteOrder::PutU32BE(&bytes[size_t(e.at)], e.value);
  Write(File(), bytes);

  OpenSession();
  // A rejected file is passed over silently and the session opens with its defaults.
  EXPECT_EQ(KoraAlertCount(), 0);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, -1), Fix(e.dpi));
  // The three values lie in different parts of the record. Seeing all of them saved, or all at
  // their defaults of 75, 0 and 72, rules out a file applied in part.
  EXPECT_EQ(CCapMgr::GetCapValue(kColorSetting, -1), e.applied ? 2u : 0u);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_THRESHOLD, -1), e.applied ? Fix(100.25) : Fix(72));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, DamagedFile,
    ::testing::Values(SEdit{"short by one byte", 1647, -1, 0, false, 75}, SEdit{"one byte longer", 1649, -1, 0, true, 300},
                      SEdit{"foreign magic", 1648, 0, 0x53434458, false, 75},
                      SEdit{"version 10", 1648, 4, 10, false, 75},
                      SEdit{"a colour mode no list holds", 1648, 8, 9, false, 75},
                      SEdit{"a late enumeration value no list holds", 1648, 100, 7, false, 75},
                      SEdit{"a resolution beyond the range, as the driver may hold", 1648, 12, 0x4E200000, true,
                            20000}),
    [](const ::testing::TestParamInfo<SEdit>& info) {
      // Test names may hold only letters, digits and underscores, so "version 10" becomes
      // version_10.
      std::string n = info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(Settings, ANewFileGetsItsTypeCreatorAndIcon) {
  OpenSession();
  // The file must not exist yet, so that the type, creator and icon seen below come from this
  // save.
  ASSERT_FALSE(std::filesystem::exists(File()));
  ASSERT_TRUE(Save());
  FSSpec spec;
  ASSERT_EQ(GetPrefFileSpec(spec, false), noErr);
  FInfo info;
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
  EXPECT_EQ(info.fdType, FOUR_CHAR("????"));
  EXPECT_EQ(info.fdCreator, FOUR_CHAR("????"));
  EXPECT_TRUE(info.fdFlags & kHasCustomIcon);
}

TEST_F(Settings, AFailedWriteLosesNothing) {
  OpenSession();
  Choose();
  ASSERT_TRUE(Save());
  FSSpec spec;
  ASSERT_EQ(GetPrefFileSpec(spec, false), noErr);
  UInt8 silenced = 1;
  // Adds a resource that is not part of the settings record, to see whether saving keeps what else
  // the file carries.
  ASSERT_TRUE(SetResource(spec, FOUR_CHAR("AlCk"), 16004, &silenced, 1));
  FInfo before;
  ASSERT_EQ(FSpGetFInfo(&spec, &before), noErr);
  std::vector<unsigned char> saved = Bytes(File());

  // The new value makes a write that got through, even in part, differ from the saved bytes.
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, Fix(600), -1);
  // 1000 bytes are fewer than the 1648 of the record.
  KoraFilesSetDiskSpace(1000);  // the disk fills up part-way through the record
  EXPECT_FALSE(Save());
  KoraFilesSetDiskSpace(-1);
  EXPECT_EQ(Bytes(File()), saved);
  FInfo after;
  ASSERT_EQ(FSpGetFInfo(&spec, &after), noErr);
  EXPECT_EQ(after.fdType, before.fdType);
  EXPECT_EQ(after.fdFlags, before.fdFlags);
  UInt8 flag = 0;
  EXPECT_TRUE(GetResource(spec, FOUR_CHAR("AlCk"), 16004, &flag, 1));
  EXPECT_EQ(flag, 1);
  // No partly written file may stay behind under the neighbouring name.
  EXPECT_FALSE(std::filesystem::exists(File() + "~"));

  // The next write goes through and still keeps the resource fork.
  ASSERT_TRUE(Save());
  // 600 is 0x0258. The session kept the value through the failed save, so the second one writes
  // it. The temporary vector lives until the end of this statement.
  EXPECT_EQ(UByteOrder::GetU32BE(&Bytes(File())[12]), 0x02580000u);
  EXPECT_TRUE(GetResource(spec, FOUR_CHAR("AlCk"), 16004, &flag, 1));
}

TEST_F(Settings, SessionDefaultsComeFromTheSystem) {
  OpenSession();
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_SUPPORTEDSIZES, -1), TWSS_USLETTER);  // an English system
  EXPECT_EQ(CCapMgr::GetCapValue(0x8023, -1), TWUN_INCHES);
  FSSpec folder, held;
  SInt16 v;
  SInt32 d;
  ASSERT_EQ(FindFolder(kUserDomain, kPreferencesFolderType, kDontCreateFolder, &v, &d), noErr);
  // Octal 007 is the length of the seven characters that follow.
  ASSERT_EQ(FSMakeFSSpec(v, d, reinterpret_cast<ConstStr255Param>("\007Kora 60"), &folder), noErr);
  GetFSSpecItem(Item(kTempFolder, kFSSpecItemSize).data(), held);
  EXPECT_EQ(held.vRefNum, folder.vRefNum);
  EXPECT_EQ(held.parID, folder.parID);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(held.name + 1), held.name[0]), "Kora 60");
  const unsigned char* input = reinterpret_cast<const unsigned char*>(CCapMgr::GetCapValue(kInputProfile, -1));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(input + 1), input[0]), "Kora 60 Scanner.icc");
  CloseSession();

  // Without a preferences folder the temporary folder is left empty, never half filled.
  std::filesystem::remove_all(mRoot.Path("User/Library/Preferences"));
  // A plain file in its place keeps the folder from being found or made again.
  std::ofstream(mRoot.Path("User/Library/Preferences")) << "x";
  OpenSession();
  for (unsigned char b : Item(kTempFolder, kFSSpecItemSize)) ASSERT_EQ(b, 0);
}

TEST_F(Settings, TheInMemoryRecordRestoresEverySetting) {
  OpenSession();
  Choose();
  CIop* iop = CIop::GetIop();
  // The size is asked of the controller, which fills the buffer in the next line.
  std::vector<unsigned char> record(iop->GetLFCapDataSize());
  ASSERT_TRUE(iop->SaveCapabilitiesSelf(record.data()));
  // Both settings are moved away from the saved ones, so the load has something to bring back.
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, Fix(1200), -1);
  CCapMgr::SetCapValue(kColorSetting, 0, -1);
  ASSERT_TRUE(iop->LoadCapabilitiesSelf(record.data()));
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, -1), Fix(300));
  EXPECT_EQ(CCapMgr::GetCapValue(kColorSetting, -1), 2u);
  // A record with a value outside its list changes nothing.
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, Fix(1200), -1);
  UInt32 bad = 5;
  // Copied in the machine's own order, since the record in memory is not in the big-endian form of
  // the file.
  std::memcpy(&record[100], &bad, 4);
  EXPECT_FALSE(iop->LoadCapabilitiesSelf(record.data()));
  // The resolution stands before the bad field in the record. Still finding 1200 here, not the
  // recorded 300, shows that the values are checked before the first one is applied.
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, -1), Fix(1200));
  EXPECT_EQ(CCapMgr::GetCapValue(kCropping, -1), 0u);
}

// ---- byte order

TEST(SettingsRecord, FixedPointFieldsAreTwoBigEndianHalves) {
  // The held image has Whole in its low half: 300.0, 0.25 and -1.5 (Whole -2, Frac one half).
  for (auto c : {std::pair<UInt32, UInt32>{0x0000012C, 0x012C0000}, {0x40000000, 0x00004000},
                 {0x8000FFFE, 0xFFFE8000}}) {
    unsigned char field[4];
    UInt32 image = c.first;
    std::memcpy(field, &image, 4);
    // Each half is swapped in its own place. On a little-endian machine 300.0 is 2C 01 00 00 and
    // becomes 01 2C 00 00; reversing all four bytes would give 00 00 01 2C.
    Fix32_SwapHostToBig(field);
    EXPECT_EQ(UByteOrder::GetU32BE(field), c.second) << std::hex << c.first;
    Fix32_SwapBigToHost(field);
    EXPECT_EQ(std::memcmp(field, &image, 4), 0);
  }
}

TEST(SettingsRecord, ProfileHeadersAreConvertedByTheirVersion) {
  struct SCase {
    UInt32 version;
    size_t word;   // a 32-bit field the layout converts
    size_t half;   // a 16-bit field it converts
    size_t plain;  // a field it leaves as it is (128: none)
  };
  const SCase cases[] = {
      {0x00000100, 48, 62, 64},   // ColorSync 1: options, the black point, then nothing
      {0x02100000, 80, 24, 84},   // version 2: creator, the date, then the reserved bytes
      {0x04000000, 36, 34, 100},  // version 4
      {0x03000000, 32, 128, 36},  // unknown: only the leading words
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version);
    unsigned char record[640] = {};
    // A profile item is 640 bytes: 512 in front and then the 128 bytes of the profile header, with
    // the version at offset 8.
    unsigned char* header = record + 512;
    std::memcpy(header + 8, &c.version, 4);
    UInt32 word = 0x11223344;
    UInt16 half = 0x5566;
    std::memcpy(header + c.word, &word, 4);
    if (c.half < 128) std::memcpy(header + c.half, &half, 2);
    // A single marked byte is enough: if the field were converted, the byte would move.
    if (c.plain < 128) header[c.plain] = 0x77;
    unsigned char host[640];
    std::memcpy(host, record, sizeof host);
    CmmSwapHostToBig(record);
    EXPECT_EQ(UByteOrder::GetU32BE(header + 8), c.version);
    EXPECT_EQ(UByteOrder::GetU32BE(header + c.word), word);
    if (c.half < 128) {
      EXPECT_EQ(UByteOrder::GetU16BE(header + c.half), half);
    }
    if (c.plain < 128) {
      EXPECT_EQ(header[c.plain], 0x77);
    }
    // On the way back the version is itself big-endian when the layout has to be chosen, so this
    // also tests that it is read in the right order.
    CmmSwapBigToHost(record);
    EXPECT_EQ(std::memcmp(record, host, sizeof host), 0);
  }
}

TEST(SettingsRecord, AnyFileImageSurvivesTheWayToMemoryAndBack) {
  // A fixed seed gives the same images in each run, so a failing round can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 20; ++round) {
    std::vector<unsigned char> file(kSettingsRecordSize);
    for (unsigned char& b : file) b = UInt8(random());
    // Random bytes rarely form a known version. Odd rounds therefore set one at 868, the version
    // field of the profile item at 348, so that the longer layout is converted too.
    if (round % 2) UByteOrder::PutU32BE(&file[348 + 512 + 8], 0x02100000);  // a real profile version
    std::vector<unsigned char> copy = file;
    SettingsRecordSwapBigToHost(copy.data());
    SettingsRecordSwapHostToBig(copy.data());
    ASSERT_EQ(copy, file) << round;
  }
}

}  // namespace
