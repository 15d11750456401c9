// The main window of the framework's layout 128 over a controller and its capabilities, the
// layout classes registered as a session registers them, and preview images of known colours.
#pragma once
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CImage.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CPageTone.h"
#include "CoreTestSupport.h"
#include "Dialogs.h"
#include "TestRoot.h"
#include "UITestSupport.h"
#include "UImage.h"
#include "sCapDesc.h"
#include "tpm.h"

// The window with the state the tools read open to the tests.
class ToolsUI : public CLumiformUI {
 public:
  using CLumiformUI::CLumiformUI;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new ToolsUI(info, super); }
  void SetPreview(CImage* image) {
    mPreviewImage = image;
    if (mImageView) mImageView->SetImage(image);
  }
  void SetZoomIn(UInt32 zoom) { mZoomIn = zoom; }
  void SetPreviewArea(const TRect<double>& area) { mPreviewArea = area; }
  void SetScanner(CScanner* scanner) { mScanner = scanner; }
  void SetEmptyZoom(UInt8 empty) { mEmptyZoom = empty; }
  bool IsEmptyZoom() const { return mEmptyZoom != 0; }
  void SetPreviewDPI(UInt32 dpi) { mPreviewDPI = dpi; }
  void SetSavedRulers(UInt8 rulers) { mSavedRulers = rulers; }
  // The preview the window made itself goes with the window, not with the fixture's images.
  void DeleteOwnPreview() {
    CImage* own = mPreviewImage;
    SetPreview(nullptr);
    if (mPageTone) mPageTone->SetTargetImage(nullptr, nullptr);
    delete own;
  }
};

// The fixture over a window class of the test's own, derived from the main window with the
// same constructor and a static Create.
template <class Window>
class MainWindowFixtureOf : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    OpenFrameworkResources(mFramework);
    mIop = new CIop(nullptr);
    CIopTestAccess::RegisterClasses(mIop);
    URegistrar::RegisterClass(CLumiformUI::class_ID, Window::Create);
    (new CCapMgr)->MakeCapability(sCapDesc, sNumOfCapDesc);
    const std::string cache = mRoot.Path() + "/cache";
    ::mkdir(cache.c_str(), 0755);
    SInt16 volume = 0;
    SInt32 folder = 0;
    ASSERT_EQ(KoraDirIDOfPath(cache.c_str(), &volume, &folder), noErr);
    CImage::InitializeImageCache(volume, folder);
  }
  void TearDown() override {
    // The fixture's images leave the window before it goes; a preview it made itself goes with it.
    if (mWindow && Owned(mWindow->GetImage(false))) mWindow->SetPreview(nullptr);
    delete mWindow;
    mWindow = nullptr;
    mImages.clear();
    CImage::ReleaseImageCache();
    delete CCapMgr::GetCapMgr();
    delete mIop;
    tpm::sAppIdentity = TW_IDENTITY{};
    KoraAlertSetResponder(nullptr, nullptr);
    CloseResFile(mFramework);
    URegistrar::RegisterClass(CLumiformUI::class_ID, CLumiformUI::Create);
    UIFixture::TearDown();
  }
  bool Owned(const CImage* image) const {
    for (const auto& own : mImages)
      if (own.get() == image) return image != nullptr;
    return false;
  }

  // The main window as the controller opens it: built, then the program state 1.
  Window* Open() {
    mWindow = dynamic_cast<Window*>(LWindow::CreateWindow(128, mIop));
    if (!mWindow) return nullptr;
    mWindow->Select();
    mWindow->Show();
    mWindow->Activate();
    mIop->SetState(kProgramUIShown);
    return mWindow;
  }

  // A 75-dpi colour preview of the rows (0xRRGGBB a pixel) whose pixel read-out gives the
  // colours back: no colour matching, linear tone curves and histogram curves that undo the
  // default degamma of the raw rows.
  CImage* Preview(SInt16 width, SInt16 height, const std::vector<UInt32>& pixels) {
    auto image = std::make_unique<CImage>(Rect{0, 0, height, width}, 75, 8, 3, 0, EImageClass(0), 0);
    image->ConvertColor(kColorModeColor, false);
    image->SetColorSetting(kColorSettingNone, false, nullptr, nullptr);
    std::vector<UInt8> rows;
    for (UInt32 p : pixels)
      for (int shift : {16, 8, 0}) rows.push_back(UInt8(p >> shift));
    EXPECT_EQ(image->SetRawData(0, height, rows.data()), 0);
    std::vector<UInt16> linear(3 * 65536), undo(3 * 65536);
    for (size_t i = 0; i < linear.size(); ++i) linear[i] = UInt16(i % 65536);
    const UInt16* degamma = UImage::GetDefDegammaCurve16();
    for (int c = 0; c < 3; ++c) {
      UInt16* curve = undo.data() + c * 65536;
      for (UInt32 v = 0, x = 0; x < 65536; ++x) {
        while (v < 255 && degamma[v + 1] <= x) ++v;
        curve[x] = UInt16(v * 257);
      }
    }
    image->SetToneCurve(linear.data(), linear.data() + 65536, linear.data() + 2 * 65536, false);
    image->SetHistCurve(undo.data(), undo.data() + 65536, undo.data() + 2 * 65536);
    mImages.push_back(std::move(image));
    return mImages.back().get();
  }
  // A uniform preview with rectangles of another colour: {left, top, right, bottom (excluded), colour}.
  struct SBlock {
    SInt16 left, top, right, bottom;
    UInt32 colour;
  };
  CImage* Preview(SInt16 width, SInt16 height, UInt32 background, const std::vector<SBlock>& blocks) {
    std::vector<UInt32> pixels(size_t(width) * height, background);
    for (const SBlock& b : blocks)
      for (SInt16 y = b.top; y < b.bottom; ++y)
        for (SInt16 x = b.left; x < b.right; ++x) pixels[size_t(y) * width + x] = b.colour;
    return Preview(width, height, pixels);
  }

  static void SetCap(UInt32 id, unsigned long value) { CCapMgr::SetCapValue(id, value, -1); }
  static void SetCapU32(UInt32 id, unsigned long value) { CCapMgr::SetCapValue(id, value, TWTY_UINT32); }
  static PaneIDT Id(const std::string& s) {
    return PaneIDT(UInt32(UInt8(s[0])) << 24 | UInt32(UInt8(s[1])) << 16 | UInt32(UInt8(s[2])) << 8 | UInt8(s[3]));
  }
  LPane* Pane(const std::string& id) const { return mWindow->FindPaneByID(Id(id)); }
  bool Enabled(const std::string& id) const {
    LPane* p = Pane(id);
    return p && p->IsEnabled();
  }

  KoraTestRoot mRoot{false};
  ResFileRefNum mFramework = -1;
  CIop* mIop = nullptr;
  Window* mWindow = nullptr;
  std::vector<std::unique_ptr<CImage>> mImages;
};

using MainWindowFixture = MainWindowFixtureOf<ToolsUI>;
