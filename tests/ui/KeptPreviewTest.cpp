// The main window's preview files without a scanner: what a kept preview file holds, what a
// restore gives back, and the files a restore refuses.
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "CImageView.h"
#include "CPageTone.h"
#include "MainWindowFixture.h"
#include "PrivateCaps.h"
#include "UTwHelper.h"

namespace {

// Numbers in the file have their highest byte first: 49 6D 67 65 reads as 0x496D6765. The index is
// not checked, so tests assert the size first.
UInt32 U32(const std::vector<UInt8>& b, size_t at) {
  return UInt32(b[at]) << 24 | UInt32(b[at + 1]) << 16 | UInt32(b[at + 2]) << 8 | b[at + 3];
}
// The shifts run 24, 16, 8, 0, the exact reverse of U32. The four bytes must already exist.
void PutU32(std::vector<UInt8>& b, size_t at, UInt32 v) {
  for (int i = 0; i < 4; ++i) b[at + i] = UInt8(v >> (24 - 8 * i));
}
// The bit pattern is copied unchanged, so infinities and NaNs reach the file as they are. The high
// word goes first.
void PutF64(std::vector<UInt8>& b, size_t at, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32(b, at, UInt32(bits >> 32));
  PutU32(b, at + 4, UInt32(bits));
}
// No rounding takes place, so the tests can compare the doubles for equality.
double F64(const std::vector<UInt8>& b, size_t at) {
  const uint64_t bits = uint64_t(U32(b, at)) << 32 | U32(b, at + 4);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

class KeptPreview : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    ASSERT_NE(Open(), nullptr);
  }
  // An image on show is either one of the fixture's, held in mImages, or one a restore made. Only
  // the latter is deleted here; deleting one of the fixture's would free it twice. This has to
  // happen while mWindow still exists, before the base TearDown.
  void TearDown() override {
    CImage* shown = mWindow ? mWindow->GetImage(false) : nullptr;
    bool ours = false;
    for (const auto& image : mImages) ours = ours || image.get() == shown;
    if (shown && !ours) mWindow->DeleteOwnPreview();
    MainWindowFixture::TearDown();
  }
  std::string File(bool undo) const {
    return mRoot.Path() + "/User/Library/Preferences/Kora 60/" + (undo ? "Kora 60 Undo Preview" : "Kora 60 Kept Preview");
  }
  // A missing file gives an empty vector, so the size assertions in the tests also show that the
  // file was written.
  std::vector<UInt8> Read(bool undo = false) const {
    std::ifstream in(File(undo), std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Opening for output empties the file, so nothing of a longer earlier case remains. The stream
  // is a temporary and closes at the end of the statement, before the window reads the file.
  void Write(const std::vector<UInt8>& bytes) const {
    std::ofstream(File(false), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  bool Exists(bool undo = false) const {
    struct stat st;
    return ::stat(File(undo).c_str(), &st) == 0;
  }
  // A colour preview of 40 x 30 pixels with a crop on the view.
  CImage* ShowPreview() {
    SetCap(kCapColorMode, kColorModeColor);
    SetCap(kCapColorSetting, kColorSettingNone);
    // The patch covers pixel (10, 10), whose colour is checked after a restore.
    CImage* image = Preview(40, 30, 0xE0E0E0, {{5, 5, 20, 15, 0x204060}});
    mWindow->SetPreview(image);
    mWindow->SetPreviewArea(TRect<double>(0, 0, 40, 30));
    // Left 4, top 3, right 22, bottom 17: four different numbers, so an exchange of edges in the
    // file is visible.
    mWindow->GetImageView(false)->SetCropRect(TRect<double>(4, 3, 22, 17), false);
    return image;
  }
  TRect<double> Area() const { return *mWindow->GetPreviewScanRect(); }
};

// A zoom cancelled before it had rows keeps only its area and state; the file holds that state
// in an empty image twice, the extra record and the view's, and gives it back.
TEST_F(KeptPreview, AnEmptyZoomIsSavedAsTwoEmptyRecordsAndRestoredWithoutAnImage) {
  mWindow->SetPreviewArea(TRect<double>(10, 20, 130, 110));  // left, top, right, bottom
  mWindow->SetPreviewDPI(150);
  mWindow->SetZoomIn(1);
  mWindow->SetEmptyZoom(1);
  mWindow->SavePreviewImage(false);

  const std::vector<UInt8> file = Read();
  ASSERT_GE(file.size(), 316u);
  // The file's version; a damaged copy with 6 or 8 here is refused further down.
  EXPECT_EQ(U32(file, 0), 7u);
  EXPECT_EQ(F64(file, 4), 10.0);
  EXPECT_EQ(F64(file, 12), 20.0);
  // The file keeps width and height, not right and bottom: 130 - 10 = 120 and 110 - 20 = 90.
  EXPECT_EQ(F64(file, 20), 120.0);
  EXPECT_EQ(F64(file, 28), 90.0);
  EXPECT_EQ(file[42], 1);
  EXPECT_EQ(U32(file, 300), 1u);
  // Set for an empty zoom; the file of a real preview has 0 here.
  EXPECT_EQ(file[304], 1);
  // Each record is preceded by its length. The first length is at 308 with its record at 312; the
  // second length is at 312 + first with its record at 316 + first.
  const UInt32 first = U32(file, 308);
  // The second length is read from a place the first one names, so that place must be inside the
  // file.
  ASSERT_LT(312 + first + 4, file.size());
  const UInt32 second = U32(file, 312 + first);
  EXPECT_EQ(second, first);
  // The header, two lengths and two records account for the whole file, with nothing after them.
  EXPECT_EQ(file.size(), 308 + 4 + first + 4 + second);
  for (size_t record : {size_t(312), size_t(316 + first)}) {
    EXPECT_EQ(U32(file, record), 0x496D6765u);  // 'Imge'
    for (size_t i = 8; i < 16; ++i) EXPECT_EQ(file[record + i], 0) << "bounds of the record at " << record;
  }

  // Other values are set in between, so the ones found after the restore can only have come from
  // the file.
  mWindow->SetPreviewArea(TRect<double>(0, 0, 50, 60));
  mWindow->SetPreviewDPI(75);
  mWindow->SetZoomIn(0);
  mWindow->SetEmptyZoom(0);
  mWindow->LoadPreviewImage(false);
  EXPECT_EQ(mWindow->GetImage(false), nullptr);
  EXPECT_TRUE(mWindow->IsEmptyZoom());
  EXPECT_EQ(mWindow->GetPreviewDPI(), 150);
  EXPECT_TRUE(mWindow->IsZoomInMode());
  const TRect<double> area = Area();
  EXPECT_EQ(area.left, 10);
  EXPECT_EQ(area.top, 20);
  EXPECT_EQ(area.right, 130);
  EXPECT_EQ(area.bottom, 110);
  // A restore uses the file up.
  EXPECT_FALSE(Exists());
}

// A preview with its crop comes back as it was saved, the crop as the image's selection;
// the next save replaces the file.
TEST_F(KeptPreview, APreviewComesBackAndASecondSaveReplacesTheFile) {
  CImage* image = ShowPreview();
  mWindow->SavePreviewImage(false);
  const std::vector<UInt8> once = Read();
  ASSERT_GT(once.size(), 312u);
  EXPECT_EQ(U32(once, 300), 1u);
  EXPECT_EQ(once[304], 0);
  // One length and one record follow the header; the extra record belongs to an empty zoom only.
  EXPECT_EQ(once.size(), 312 + U32(once, 308));
  // The image's selection is the view's crop: top, left, bottom, right at 0x5C of its record.
  EXPECT_EQ(F64(once, 312 + 0x5C), 3.0);
  EXPECT_EQ(F64(once, 312 + 0x5C + 8), 4.0);
  EXPECT_EQ(F64(once, 312 + 0x5C + 16), 17.0);
  EXPECT_EQ(F64(once, 312 + 0x5C + 24), 22.0);

  // Moved by 2 and 1 but still 40 by 30, so only the position differs in the second file.
  mWindow->SetPreviewArea(TRect<double>(2, 1, 42, 31));
  mWindow->SavePreviewImage(false);
  const std::vector<UInt8> twice = Read();
  // An appended save would have made the file longer.
  EXPECT_EQ(twice.size(), once.size());
  EXPECT_EQ(F64(twice, 4), 2.0);
  EXPECT_EQ(F64(twice, 12), 1.0);

  // Image and area are cleared, so what is checked below must come from the file.
  mWindow->SetPreview(nullptr);
  mWindow->SetPreviewArea(TRect<double>());
  mWindow->LoadPreviewImage(false);
  CImage* back = mWindow->GetImage(false);
  ASSERT_NE(back, nullptr);
  // The first image is still held by the fixture, so its address cannot have been reused: this is
  // a new one.
  EXPECT_NE(back, image);
  EXPECT_EQ(back->GetWidth(), 40);
  EXPECT_EQ(back->GetHeight(), 30);
  EXPECT_EQ(back->GetPixel(10, 10, 1, 1), 0x204060u);
  EXPECT_EQ(mWindow->GetImageView(false)->GetImage(), back);
  EXPECT_EQ(Area().left, 2);
  EXPECT_EQ(Area().bottom, 31);
  EXPECT_FALSE(Exists());
}

TEST_F(KeptPreview, TheToneModeOfABlackAndWhitePreviewIsNone) {
  ShowPreview();
  // The file of the first pass is not deleted; the second save replaces it.
  for (EColorMode mode : {kColorModeBW, kColorModeColor}) {
    SetCap(kCapColorMode, mode);
    mWindow->SavePreviewImage(false);
    const std::vector<UInt8> file = Read();
    ASSERT_GT(file.size(), 40u);
    // Read as signed, so the four bytes FF FF FF FF are -1.
    const SInt32 toneMode = SInt32(U32(file, 36));
    const SInt32 expected = mode == kColorModeBW ? -1 : SInt32(mWindow->GetPageTone()->GetToneMode());
    EXPECT_EQ(toneMode, expected) << mode;
  }
}

// A preview of the glass restored once the film unit is in use is dropped, and the kept file
// goes all the same.
TEST_F(KeptPreview, AReflectivePreviewRestoredOnFilmIsDropped) {
  ShowPreview();
  mWindow->SavePreviewImage(false);
  mWindow->SetPreview(nullptr);
  // Differs from the saved 40 by 30, so an area taken over from the file would be noticed.
  mWindow->SetPreviewArea(TRect<double>(0, 0, 7, 9));
  // Changed only after the save, so the file still describes a preview from the other light path.
  SetCap(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE);
  mWindow->LoadPreviewImage(false);
  EXPECT_EQ(mWindow->GetImage(false), nullptr);
  EXPECT_FALSE(mWindow->IsEmptyZoom());
  EXPECT_EQ(Area().right, 7);
  EXPECT_EQ(Area().bottom, 9);
  EXPECT_FALSE(Exists());
}

// Damaged files are refused before anything of the window changes, and stay.
TEST_F(KeptPreview, DamagedFilesAreRefusedAndChangeNothing) {
  ShowPreview();
  mWindow->SavePreviewImage(false);
  const std::vector<UInt8> good = Read();
  ASSERT_GT(good.size(), 400u);
  // The record's length N. The undamaged file ends exactly at 312 + N, which the length cases
  // below rely on.
  const UInt32 record = U32(good, 308);
  struct Case {
    const char* name;
    std::vector<UInt8> bytes;
  };
  std::vector<Case> cases;
  // Each case changes its own copy of the good file, so every file has one fault and the name
  // tells which.
  auto with = [&](const char* name, auto change) {
    std::vector<UInt8> b = good;
    change(b);
    cases.push_back({name, b});
  };
  with("version 6", [](std::vector<UInt8>& b) { PutU32(b, 0, 6); });
  with("version 8", [](std::vector<UInt8>& b) { PutU32(b, 0, 8); });
  with("cut inside the header", [](std::vector<UInt8>& b) { b.resize(200); });
  // The file ends after two of the four bytes of N, which starts at 308.
  with("cut before the first record", [](std::vector<UInt8>& b) { b.resize(310); });
  // One more than the true length reaches one byte past the end of the file.
  with("N beyond the file", [&](std::vector<UInt8>& b) { PutU32(b, 308, record + 1); });
  with("N shorter than its record", [&](std::vector<UInt8>& b) { PutU32(b, 308, record - 1); });
  // The four bytes at 0x58 of the record hold the length of its tone data; the selection follows
  // at 0x5C.
  with("tone record of 413 bytes", [](std::vector<UInt8>& b) { PutU32(b, 312 + 0x58, 413); });
  // An area the window cannot lay out in its 16-bit coordinates.
  with("left 1e300", [](std::vector<UInt8>& b) { PutF64(b, 4, 1e300); });
  // Every ordered comparison with a NaN is false, so a test for "too large" alone would let it
  // through.
  with("top not a number", [](std::vector<UInt8>& b) { PutF64(b, 12, std::nan("")); });
  with("width infinite", [](std::vector<UInt8>& b) { PutF64(b, 20, HUGE_VAL); });
  with("height not a number", [](std::vector<UInt8>& b) { PutF64(b, 28, -std::nan("")); });
  with("width negative", [](std::vector<UInt8>& b) { PutF64(b, 20, -1); });
  // Left fits on its own, but 32760 + 40 = 32800 does not: the limit applies to the sum of left
  // and width.
  with("right past 32767", [](std::vector<UInt8>& b) { PutF64(b, 4, 32760); });

  // With no image on show beforehand, a null image afterwards means that none was loaded.
  mWindow->SetPreview(nullptr);
  for (const Case& c : cases) {
    Write(c.bytes);
    // Area and resolution are set anew for each case, so a change made by one file cannot pass
    // unnoticed in the next.
    mWindow->SetPreviewArea(TRect<double>(0, 0, 11, 13));
    mWindow->SetPreviewDPI(75);
    mWindow->LoadPreviewImage(false);
    EXPECT_EQ(mWindow->GetImage(false), nullptr) << c.name;
    EXPECT_FALSE(mWindow->IsEmptyZoom()) << c.name;
    EXPECT_EQ(Area().right, 11) << c.name;
    EXPECT_EQ(Area().bottom, 13) << c.name;
    EXPECT_EQ(mWindow->GetPreviewDPI(), 75) << c.name;
    // Unlike a file that is restored, a refused one is neither deleted nor rewritten.
    EXPECT_EQ(Read(), c.bytes) << c.name;
  }
}

TEST_F(KeptPreview, NothingIsSavedWithoutAPreviewOrWithoutTheUserInterface) {
  mWindow->SavePreviewImage(false);
  EXPECT_FALSE(Exists());
  ShowPreview();
  // A preview is now on show, so only this setting can be what prevents the save.
  SetCap(kCapUIOff, 1);
  mWindow->SaveSettingUIFile(false);
  EXPECT_FALSE(Exists());
  SetCap(kCapUIOff, 0);
  // The same call with the setting undone does save, which shows that the earlier result was not a
  // failure to write.
  mWindow->SaveSettingUIFile(false);
  EXPECT_TRUE(Exists());
  EXPECT_TRUE(mWindow->PreviewImageFileExists(false));
  mWindow->DeletePreviewImage(0);
  EXPECT_FALSE(mWindow->PreviewImageFileExists(false));
}

}  // namespace
