// The main window's settings record in the settings file's resource fork: records written by
// hand as the file holds them, read at the window's building, and the records the window
// writes.
#include <cstring>

#include "CImageView.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "MainWindowFixture.h"
#include "MacWindows.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "UResourceMgr.h"
#include "UTwHelper.h"

namespace {

constexpr ResType kUiInfo = FOUR_CHAR("uInf");
constexpr UInt32 kSimpleDefaultSource = 0x11000001, kSimpleSavedSource = 0x11000007;

void PutU32(std::vector<UInt8>& b, size_t at, UInt32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = UInt8(v >> (24 - 8 * i));
}
void PutU16(std::vector<UInt8>& b, size_t at, UInt16 v) {
  b[at] = UInt8(v >> 8);
  b[at + 1] = UInt8(v);
}

// A window record as the file holds it: big-endian, bounds top, left, bottom, right.
std::vector<UInt8> WindowRecord(UInt32 version, UInt32 advanced, UInt32 rulers, const Rect& bounds, size_t size = 132) {
  std::vector<UInt8> b(132, 0);
  PutU32(b, 0, version);
  PutU32(b, 4, advanced);
  PutU32(b, 8, rulers);
  const SInt16 sides[4] = {bounds.top, bounds.left, bounds.bottom, bounds.right};
  for (int i = 0; i < 4; ++i) PutU16(b, 12 + 2 * i, UInt16(sides[i]));
  const UInt8 scales[4] = {0x00, 0xFA, 0x00, 0x64};
  std::memcpy(b.data() + 124, scales, 4);
  b.resize(size, 0);
  return b;
}

// The simple page's record: version 5 and an image source of its own.
std::vector<UInt8> SimplePageRecord() {
  std::vector<UInt8> b(76, 0);
  PutU32(b, 0, 5);
  PutU32(b, 16, kSimpleSavedSource);
  return b;
}

class WindowSettingsRecord : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    const Rect screen = {0, 0, 768, 1024};
    KoraSetScreenBounds(&screen);
    ASSERT_NE(Open(), nullptr);
  }
  void TearDown() override {
    KoraFilesSetDiskSpace(-1);
    MainWindowFixture::TearDown();
  }
  // The window built again, as the controller builds it.
  void Reopen() {
    delete mWindow;
    mWindow = nullptr;
    mIop->SetState(kProgramSetUp);
    ASSERT_NE(Open(), nullptr);
  }
  // The size of the window's layout.
  static SInt16 Width() { return 860; }
  static SInt16 Height() { return 600; }
  Rect At(SInt16 top, SInt16 left) const { return Rect{top, left, SInt16(top + Height()), SInt16(left + Width())}; }

  FSSpec SettingsFile() const {
    SInt16 volume = 0;
    SInt32 folder = 0;
    const std::string path = mRoot.Path() + "/User/Library/Preferences/Kora 60";
    EXPECT_EQ(KoraDirIDOfPath(path.c_str(), &volume, &folder), noErr);
    FSSpec spec = {};
    FSMakeFSSpec(volume, folder, KoraPString("Kora 60 Preferences"), &spec);
    return spec;
  }
  // The settings file holding these records (an empty one is left out).
  void WriteRecords(const std::vector<UInt8>& window, const std::vector<UInt8>& page) {
    const FSSpec spec = SettingsFile();
    FSpDelete(&spec);
    StCurResFile saved;
    FSpCreateResFile(&spec, FOUR_CHAR("????"), FOUR_CHAR("????"), smSystemScript);
    const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(fork, -1);
    const std::pair<ResID, const std::vector<UInt8>*> records[] = {{0, &window}, {1, &page}};
    for (const auto& [id, bytes] : records) {
      if (bytes->empty()) continue;
      Handle h = NewHandle(Size(bytes->size()));
      std::memcpy(*h, bytes->data(), bytes->size());
      AddResource(h, kUiInfo, id, KoraPString(""));
    }
    CloseResFile(fork);
  }
  std::vector<UInt8> Stored(ResID id) {
    Handle h = NewHandle(0);
    std::vector<UInt8> out;
    if (mWindow->LoadUiInfo(h, id, 0)) out.assign(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
    DisposeHandle(h);
    return out;
  }
  UInt32 SimpleSource() const { return mWindow->GetPageSimple()->GetState().imageSourceID; }
  Rect Bounds() const {
    Rect r;
    mWindow->GetGlobalBounds(r);
    return r;
  }
};

std::string Show(const Rect& r) {
  return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " + std::to_string(r.right);
}

// A record of another size or version is no record: the defaults, and the simple page's own,
// although its record is there.
TEST_F(WindowSettingsRecord, OnlyAWholeRecordOfItsVersionIsTaken) {
  const Rect place = At(60, 30);
  struct Case {
    const char* name;
    std::vector<UInt8> record;
    bool taken;
  } cases[] = {
      {"a whole record", WindowRecord(8, 1, 0, place), true},
      {"131 bytes", WindowRecord(8, 1, 0, place, 131), false},
      {"133 bytes", WindowRecord(8, 1, 0, place, 133), false},
      {"version 7", WindowRecord(7, 1, 0, place), false},
      {"no record", {}, false},
  };
  for (const Case& c : cases) {
    WriteRecords(c.record, SimplePageRecord());
    Reopen();
    EXPECT_EQ(bool(mWindow->IsAdvancedMode()), c.taken) << c.name;
    // 00 FA 00 64: the first scale 100, the second 250.
    EXPECT_EQ(mWindow->GetSavedScales() & 0xFFFF, 100u) << c.name;
    EXPECT_EQ(mWindow->GetSavedScales() >> 16, c.taken ? 250u : 100u) << c.name;
    EXPECT_EQ(SimpleSource(), c.taken ? kSimpleSavedSource : kSimpleDefaultSource) << c.name;
    if (c.taken) {
      EXPECT_EQ(Show(Bounds()), Show(place)) << c.name;
    }
  }
}

// The simple page's record is taken at any size but not shorter than its 76 bytes: a short
// one (found by fuzzing) was converted past its end; now it counts as no record.
TEST_F(WindowSettingsRecord, ASimplePageRecordShorterThanItsFieldsIsNotTaken) {
  const Rect place = At(60, 30);
  auto sourceWith = [&](size_t size) {
    std::vector<UInt8> page = SimplePageRecord();
    page.resize(size, 0);
    WriteRecords(WindowRecord(8, 1, 0, place), page);
    Reopen();
    EXPECT_TRUE(mWindow->IsAdvancedMode()) << size;
    return SimpleSource();
  };
  const UInt32 none = sourceWith(0);  // no record of the page's in the file
  EXPECT_NE(none, kSimpleSavedSource);
  for (size_t size : {1, 20, 75}) EXPECT_EQ(sourceWith(size), none) << size;
  for (size_t size : {76, 80}) EXPECT_EQ(sourceWith(size), kSimpleSavedSource) << size;
}

TEST_F(WindowSettingsRecord, BoundsOffTheMainScreenAreMovedOntoIt) {
  ASSERT_LT(Width(), 1024 - 100);
  ASSERT_LT(Height(), 768 - 100);
  Rect centred;
  mWindow->GetCenterOfMainScreen(&centred);
  struct Case {
    const char* name;
    Rect saved, shown;
  } cases[] = {
      {"on the screen", At(100, 50), At(100, 50)},
      {"partly right of it", At(100, SInt16(1024 - Width() / 2)), At(100, SInt16(1024 - Width()))},
      {"partly below it", At(SInt16(768 - Height() / 2), 40), At(SInt16(768 - Height()), 40)},
      {"partly left of it", At(100, -30), At(100, 0)},
      {"above it, under the menu bar", At(-40, 50), centred},
  };
  for (const Case& c : cases) {
    WriteRecords(WindowRecord(8, 0, 0, c.saved), {});
    Reopen();
    EXPECT_EQ(Show(Bounds()), Show(c.shown)) << c.name;
  }
}

// On a 1024 x 768 screen with its 22-pixel menu bar an 800 x 600 window takes 90 % of the
// screen's height at its proportions, centred below the menu bar.
TEST_F(WindowSettingsRecord, TheDefaultBoundsFillNinetyPercentOfTheScreensHeight) {
  mWindow->ResizeWindowTo(800, 600);
  Rect r;
  mWindow->GetCenterOfMainScreen(&r);
  EXPECT_EQ(Show(r), Show(Rect{49, 51, 740, 972}));
}

TEST_F(WindowSettingsRecord, SavedRulersCountOnlyWhenTheLastPreviewIsKept) {
  for (unsigned long type : {0ul, 1ul, 2ul}) {
    SetCap(kCapPreviewType, type);
    WriteRecords(WindowRecord(8, 1, 1, At(60, 30)), {});
    Reopen();
    EXPECT_TRUE(mWindow->IsAdvancedMode()) << type;
    EXPECT_EQ(bool(mWindow->AreRulersShown()), type == 1) << type;
  }
}

// What the window writes: simple mode keeps the rulers it will show in advanced mode; the crop
// is kept only where the next opening can show it.
TEST_F(WindowSettingsRecord, TheRecordKeepsTheSavedRulersAndTheCropWhereItCanBeShown) {
  mWindow->SetSavedRulers(1);
  mWindow->GetImageView(false)->SetCropRect(TRect<double>(4, 3, 22, 17), false);
  struct Case {
    UInt32 lightPath;
    unsigned long previewType;
    bool cropKept;
  } cases[] = {{TWLP_REFLECTIVE, 2, true}, {TWLP_REFLECTIVE, 1, true}, {TWLP_TRANSMISSIVE, 2, false},
               {TWLP_TRANSMISSIVE, 1, false}};
  for (const Case& c : cases) {
    SetCap(ICAP_LIGHTPATH, c.lightPath);
    SetCap(kCapPreviewType, c.previewType);
    Handle h = NewHandle(0);
    ASSERT_TRUE(mWindow->GetUIInfo(h));
    ASSERT_EQ(GetHandleSize(h), 132);
    UInt32 rulers;
    double top;
    std::memcpy(&rulers, *h + 8, 4);
    std::memcpy(&top, *h + 20, 8);
    EXPECT_EQ(rulers, 1u);
    EXPECT_EQ(top, c.cropKept ? 3.0 : 0.0) << c.lightPath << " " << c.previewType;
    DisposeHandle(h);
  }
}

TEST_F(WindowSettingsRecord, DoublesAndTheToneFileAreStoredBigEndianAndComeBack) {
  mWindow->GetImageView(false)->SetCropRect(TRect<double>(4, 1.5, 22.25, 17), false);
  FSSpec tone = {-100, 0x01020304, {4, 'T', 'o', 'n', 'e'}};
  mWindow->GetPageTone()->SetLastAccSpec(tone);
  Handle h = NewHandle(0);
  ASSERT_TRUE(mWindow->GetUIInfo(h));
  CLumiformUI::GetUIInfoSwapHostToBig(h);
  const UInt8* b = reinterpret_cast<const UInt8*>(*h);
  const std::vector<UInt8> expect[] = {
      {0x00, 0x00, 0x00, 0x08},                          // version
      {0x3F, 0xF8, 0, 0, 0, 0, 0, 0},                    // top 1.5
      {0x40, 0x10, 0, 0, 0, 0, 0, 0},                    // left 4
      {0x40, 0x31, 0, 0, 0, 0, 0, 0},                    // bottom 17
      {0x40, 0x36, 0x40, 0, 0, 0, 0, 0},                 // right 22.25
      {0xFF, 0x9C, 0x01, 0x02, 0x03, 0x04, 4, 'T', 'o', 'n', 'e'},  // volume, folder, name
  };
  const size_t at[] = {0, 20, 28, 36, 44, 52};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(std::vector<UInt8>(b + at[i], b + at[i] + expect[i].size()), expect[i]) << "at " << at[i];

  SUiInfo record;
  std::memcpy(record.bytes, b, sizeof record.bytes);
  DisposeHandle(h);
  mWindow->GetImageView(false)->SetCropRect(TRect<double>(), false);
  mWindow->GetPageTone()->SetLastAccSpec(FSSpec{});
  CLumiformUI::SetUIInfoSwapBigToHost(&record);
  ASSERT_TRUE(mWindow->SetUIInfo(&record));
  TRect<double> crop;
  mWindow->GetImageView(false)->GetCropRect(crop);
  EXPECT_EQ(crop.top, 1.5);
  EXPECT_EQ(crop.right, 22.25);
  const FSSpec back = mWindow->GetPageTone()->GetLastAccSpec();
  EXPECT_EQ(back.vRefNum, -100);
  EXPECT_EQ(back.parID, 0x01020304);
  EXPECT_EQ(std::memcmp(back.name, tone.name, 5), 0);
}

// A save that the disk cannot take leaves the records of the save before readable.
TEST_F(WindowSettingsRecord, ASaveOnAFullDiskLeavesThePreviousRecords) {
  mWindow->AdvancedMode();
  mWindow->SaveUiInfo();
  ASSERT_EQ(Stored(0).size(), 132u);
  ASSERT_FALSE(Stored(1).empty());
  mWindow->SimpleMode();
  KoraFilesSetDiskSpace(0);
  mWindow->SaveUiInfo();
  KoraFilesSetDiskSpace(-1);
  const std::vector<UInt8> kept = Stored(0);
  ASSERT_EQ(kept.size(), 132u);
  EXPECT_EQ(kept[7], 1);  // advanced mode
  EXPECT_FALSE(Stored(1).empty());
  Reopen();
  EXPECT_TRUE(mWindow->IsAdvancedMode());
  // With room again the save goes through.
  mWindow->SimpleMode();
  mWindow->SaveUiInfo();
  EXPECT_EQ(Stored(0)[7], 0);
}

}  // namespace
