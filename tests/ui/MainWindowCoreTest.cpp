// The main window built from the framework's layout 128: building and destruction, the modes,
// the enable masks, the broadcasts and keys, the shield, the tools and the sizes, and the
// preview run's cancel and zoom rules on a scanner of known rows and resolutions.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "CBalloon.h"
#include "CCapMgr.h"
#include "CCurveEditView.h"
#include "CGammaView.h"
#include "CHistControl.h"
#include "CIconDB.h"
#include "CFlatButton.h"
#include "CFlatButtonImp.h"
#include "CImage.h"
#include "CImageScroller.h"
#include "CImageValue.h"
#include "CIop.h"
#include "CLFEditText.h"
#include "CLFIconControl.h"
#include "CLFIconControlImp.h"
#include "CLFTabsControl.h"
#include "CLFTabsControlImp.h"
#include "CLumiformUI.h"
#include "CMessageHandler.h"
#include "CMessageSender.h"
#include "CMultiWizardWindow.h"
#include "CPageDev.h"
#include "CPageHalftone.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPageTone.h"
#include "CPrefsWindow.h"
#include "CPreviewFrame.h"
#include "CRuler.h"
#include "CScanner.h"
#include "CShield.h"
#include "CSimItem.h"
#include "CThread.h"
#include "Dialogs.h"
#include "FSSpecItem.h"
#include "KoraClock.h"
#include "Movies.h"
#include "LMenuBar.h"
#include "LStdControls.h"
#include "LTabsControl.h"
#include "MainWindowFixture.h"
#include "Menus.h"
#include "PrivateCaps.h"
#include "SMultiCropParam.h"
#include "SPoly.h"
#include "SToneInfo.h"
#include "ShowMessage.h"
#include "TestRoot.h"
#include "UITestSupport.h"
#include "UResourceMgr.h"
#include "UTwHelper.h"
#include "UUI.h"
#include "sCapDesc.h"
#include "tpm.h"

namespace {

ResFileRefNum sFrameworkFile = -1;

// The window with its state open to the tests.
class TestUI : public CLumiformUI {
 public:
  // The icons come from the framework's file, also while a variant file lies over it.
  TestUI(const SWindowInfo& info, LCommander* super) : CLumiformUI(info, super) {
    StCurResFile framework(sFrameworkFile);
    RegisterIcons();
  }
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new TestUI(info, super); }

  void SetPreview(CImage* image) { mPreviewImage = image; }
  void SetZoomIn(UInt32 zoom) { mZoomIn = zoom; }
  void SetEmptyZoom(bool on) { mEmptyZoom = on; }
  UInt8 SavedRulers() const { return mSavedRulers; }
  LView* Frame() const;
  void SetScanner(CScanner* scanner) { mScanner = scanner; }
  bool EmptyZoom() const { return mEmptyZoom; }
  const TRect<double>& KeptCrop() const { return mKeptCrop; }
  bool Zoom(const TRect<double>& crop) { return SetZoomArea(crop, 0); }
  CRuler* VRuler() const { return mVRuler; }
  CRuler* HRuler() const { return mHRuler; }

  // The handlers of the broadcasts, counted.
  void OnMirrorTool() override { heard.push_back("Mirr"); }
  void OnNegaPosiTool() override { heard.push_back("NePo"); }
  void OnRotateTool(bool forward) override {
    heard.push_back(forward ? "t 90" : "t270");
    if (rotate) CLumiformUI::OnRotateTool(forward);
  }
  void OnScan() override { heard.push_back("Scan"); }
  // The commands the window sends up the chain, taken here.
  Boolean ObeyCommand(CommandT command, void* ioParam) override {
    if (command == FOUR_CHAR("Scan") || command == FOUR_CHAR("MlCp")) {
      sent.push_back(command);
      if (command == FOUR_CHAR("MlCp")) {
        const auto* record = static_cast<const SMultiCropParam*>(ioParam);
        sentDPI = record->dpi;
        sentCrops = record->crops ? record->crops->GetCount() : -1;
      }
      return true;
    }
    return CLumiformUI::ObeyCommand(command, ioParam);
  }
  short SetScanGamma(bool preview) override {
    ++gammaDownloads;
    return fakeGamma ? gammaResult : CLumiformUI::SetScanGamma(preview);
  }
  void OnPreview(bool zoom) override {
    heard.push_back("PrvB");
    if (preview) CLumiformUI::OnPreview(zoom);
  }
  void OnZoomPreview() override { heard.push_back("ZomB"); }
  void DoCancel() override { heard.push_back("PCaB"); }
  void OnCropChanged(const TRect<double>&) override { heard.push_back("mCCd"); }
  void OnCropChanging(const TRect<double>&) override { heard.push_back("mCCi"); }
  void UpdateControls() override {
    ++updates;
    CLumiformUI::UpdateControls();
  }
  Boolean LeaveAdvanceMode() override { return refuse ? false : CLumiformUI::LeaveAdvanceMode(); }
  Boolean LeaveSimpleMode(bool* flag) override { return refuse ? false : CLumiformUI::LeaveSimpleMode(flag); }

  std::vector<std::string> heard;
  std::vector<CommandT> sent;
  UInt32 sentDPI = 0;
  long sentCrops = 0;
  int gammaDownloads = 0;
  bool fakeGamma = false;
  short gammaResult = 0;
  bool preview = false;
  int updates = 0;
  bool refuse = false;
  bool rotate = false;
};

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A length-prefixed TW_STR32 field.
void SetField(char* field, const char* text) {
  std::memset(field, 0, sizeof(TW_STR32));
  field[0] = char(std::strlen(text));
  std::memcpy(field + 1, text, std::strlen(text));
}

LView* TestUI::Frame() const { return mPreviewFrame; }

// A scanner that is scanning, a prescan or a final scan.
class ScanningScanner : public CScanner {
 public:
  explicit ScanningScanner(bool prescan) {
    mScanRunning = 1;
    mPrescan = prescan;
  }
  void SetFilmScanArea(TRect<unsigned long>&) override {}
};

// A scanner whose device rounds every preview resolution to one value.
class RoundingScanner : public CScanner {
 public:
  void SetFilmScanArea(TRect<unsigned long>&) override {}
  void GetPreScanDPI(unsigned long& dpi, SInt8) override { dpi = rounded; }
  void FinishScan() override { ++finishes; }
  unsigned long rounded = 75;
  int finishes = 0;
};

std::string Text(LPane* pane) {
  Str255 s;
  pane->GetDescriptor(s);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

std::string TabTitle(LTabsControl* tabs, SInt16 tab) {
  ControlTabInfoRec info = {};
  tabs->GetDataTag(tab, LTabsControl::kTabInfoTag, sizeof info, &info);
  return std::string(reinterpret_cast<const char*>(info.name + 1), info.name[0]);
}

// A resource file of the tests on top of the chain for the fixture's life.
class StResFile {
 public:
  explicit StResFile(const char* path) {
    FSRef ref;
    if (path && FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, nullptr) == noErr)
      FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &mRef);
  }
  ~StResFile() {
    if (mRef != -1) CloseResFile(mRef);
  }
  bool IsOpen(const char* path) const { return !path || mRef != -1; }

 private:
  ResFileRefNum mRef = -1;
};

class MainWindowCore : public MainWindowFixtureOf<TestUI> {
 protected:
  void SetUp() override {
    MainWindowFixtureOf<TestUI>::SetUp();
    sFrameworkFile = mFramework;
  }
  LTabsControl* AdvancedTabs() const { return static_cast<LTabsControl*>(Pane(std::string("\0\0\x07\xD0", 4))); }
};

CImage* MakeImage(SInt16 width, SInt16 height, long dpi, long bitsPerSample = 8, long samples = 3) {
  const Rect bounds = {0, 0, height, width};
  return new CImage(bounds, dpi, bitsPerSample, samples, 0, EImageClass(0), 0);
}

// ---- building and destruction

TEST_F(MainWindowCore, BuildingPointsEveryPageAtTheWindowAndDestructionForgetsIt) {
  TestUI* first = Open();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CLumiformUI::sMainUI, first);
  for (CLumiformUI* page : {CPageSimple::sMainUI, CPageMain::sMainUI, CPageDev::sMainUI, CPageTone::sMainUI,
                            CPageHalftone::sMainUI})
    EXPECT_EQ(page, first);
  EXPECT_NE(first->GetPageSimple(), nullptr);
  EXPECT_NE(first->GetPageMain(), nullptr);
  EXPECT_NE(first->GetPageDev(), nullptr);
  EXPECT_NE(first->GetPageTone(), nullptr);
  EXPECT_NE(first->GetPageHalftone(), nullptr);
  // The icons of the framework's families, all 68.
  ASSERT_NE(CIconDB::GetIconDB(), nullptr);
  for (long id : {20000L, 20003L, 20400L, 20117L, 20206L, 20319L, 20511L, 20323L, 20513L})
    EXPECT_NE(CIconDB::GetIconDB()->GetIcon(id), nullptr) << id;
  EXPECT_EQ(CIconDB::GetIconDB()->GetIcon(20207), nullptr);

  auto* second = dynamic_cast<TestUI*>(LWindow::CreateWindow(128, mIop));
  ASSERT_NE(second, nullptr);
  for (CLumiformUI* page : {CLumiformUI::sMainUI, CPageSimple::sMainUI, CPageMain::sMainUI, CPageDev::sMainUI,
                            CPageTone::sMainUI, CPageHalftone::sMainUI})
    EXPECT_EQ(page, second);
  delete second;
  EXPECT_EQ(CLumiformUI::sMainUI, nullptr);
}

// A field of a simple-mode record in host order.
template <class T>
T RecordField(Handle record, size_t at) {
  T v;
  std::memcpy(&v, *record + at, sizeof v);
  return v;
}

TEST_F(MainWindowCore, TheSimplePageCarriesTheItemTreeAndTheRecordFromItsBuilding) {
  const auto cap = [](UInt32 id) { return UInt32(CCapMgr::GetCapValue(id, -1)); };
  const UInt32 descreen = cap(kCapDescreen), unsharp = cap(kCapUnsharpMask), colour = cap(kCapColorMode),
               light = cap(ICAP_LIGHTPATH), unit = cap(kCapUnits);
  TestUI* window = Open();
  ASSERT_NE(window, nullptr);
  CPageSimple* page = window->GetPageSimple();
  ASSERT_NE(page, nullptr);
  // Print, screen and the third purpose, the free crop and the glass sources; no film without
  // a scanner that has the adapter.
  for (unsigned long id : {0xA0000002ul, 0xA3000001ul, 0x23000004ul, 0x4B000001ul, 0x11000001ul, 0x11000008ul})
    EXPECT_NE(CSimItem::FindItem(id), nullptr) << std::hex << id;
  EXPECT_EQ(CSimItem::FindItem(0x16000010ul), nullptr);
  EXPECT_FALSE(page->FilmSourcesAvailable());

  // Without a settings file the page takes its defaults: the glass, print, the free crop, no
  // orientation.
  ASSERT_TRUE(window->IsSimpleMode());
  Handle record = NewHandle(0);
  ASSERT_TRUE(page->GetUIInfo(record));
  ASSERT_EQ(GetHandleSize(record), 76);
  EXPECT_EQ(RecordField<UInt32>(record, 0), 5u);
  EXPECT_EQ(RecordField<UInt16>(record, 4), descreen);
  EXPECT_EQ(RecordField<UInt16>(record, 6), unsharp);
  EXPECT_EQ(RecordField<UInt32>(record, 8), colour);
  EXPECT_EQ(RecordField<UInt32>(record, 12), light);
  const UInt32 ids[] = {0x11000001u, 0xA0000002u, 0xA0000002u, 0x4B000001u, 0x4B000001u};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(RecordField<UInt32>(record, 16 + 4 * i), ids[i]) << 16 + 4 * i;
  EXPECT_EQ(RecordField<UInt32>(record, 36), unit);
  // The page has chosen the free crop, whose orientation is the one defined.
  EXPECT_EQ(RecordField<UInt16>(record, 72), 0);

  // No record: the defaults, which survive the trip through the stored byte order.
  page->SetUIInfo(nullptr);
  ASSERT_TRUE(page->GetUIInfo(record));
  page->GetUIInfoSwapHostToBig(record);
  const unsigned char source[] = {0x11, 0x00, 0x00, 0x01};
  EXPECT_EQ(std::memcmp(*record + 16, source, 4), 0);
  page->SetUIInfoSwapBigToHost(*record);
  page->SetUIInfo(*record);
  EXPECT_EQ(page->GetState().imageSourceID, 0x11000001u);
  EXPECT_EQ(page->GetState().purposeID, 0xA0000002u);
  EXPECT_EQ(page->GetState().purposeOtherID, 0xA0000002u);
  EXPECT_EQ(page->GetState().outputSizeID, 0x4B000001u);
  EXPECT_EQ(page->GetState().outputSizeOtherID, 0x4B000001u);
  EXPECT_EQ(page->GetState().savedSwapMode, 0);
  DisposeHandle(record);

  delete mWindow;
  mWindow = nullptr;
  EXPECT_EQ(CSimItem::FindItem(0xA0000002ul), nullptr);
}

TEST_F(MainWindowCore, OneImageAnswersForEveryIndex) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetImageCount(), 0);
  EXPECT_EQ(w->GetIndImage(5), nullptr);
  CImage* image = MakeImage(100, 100, 75);
  w->SetPreview(image);
  EXPECT_EQ(w->GetImageCount(), 1);
  EXPECT_EQ(w->GetIndImage(5), image);
  EXPECT_EQ(w->GetIndImage(1), image);
}

TEST_F(MainWindowCore, ZoomedBoundsNeverFallBelowTheSmallestSize) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  Rect limits;
  w->GetMinMaxSize(limits);
  ASSERT_GT(limits.left, 100);
  ASSERT_GT(limits.top, 100);
  for (const Rect screen : {Rect{0, 0, 200, 300}, Rect{0, 0, 2000, 300}, Rect{0, 0, 200, 3000}, Rect{0, 0, 1200, 1600}}) {
    Rect bounds;
    w->CalcStandardBoundsForScreen(screen, bounds);
    EXPECT_GE(bounds.right - bounds.left, limits.left);
    EXPECT_GE(bounds.bottom - bounds.top, limits.top);
  }
}

TEST_F(MainWindowCore, FloatingWindowsShowOnceWhenTheHostAsks) {
  SetField(tpm::sAppIdentity.ProductFamily, "Caere ScanLib");
  HideFloatingWindows();
  const long before = KoraFloatingShowCount();
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->Activate();
  HideFloatingWindows();
  w->Activate();
  EXPECT_EQ(KoraFloatingShowCount(), before + 1);
  delete w;
  mWindow = nullptr;
  EXPECT_FALSE(AreFloatingWindowsVisible());  // the window hid what it showed
}

TEST_F(MainWindowCore, FloatingWindowsStayAsTheyAreForOtherHosts) {
  HideFloatingWindows();
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  const long before = KoraFloatingShowCount();
  w->Activate();
  EXPECT_EQ(KoraFloatingShowCount(), before);
}

TEST_F(MainWindowCore, ThumbnailPanesFollowDeviceTypeTwo) {
  for (bool typeTwo : {false, true}) {
    const char* path = typeTwo ? KORA_UI_DEVICE_TYPES_RSRC : nullptr;
    StResFile variant(path);
    ASSERT_TRUE(variant.IsOpen(path));
    TestUI* w = Open();
    ASSERT_NE(w, nullptr);
    for (int round = 0; round < 2; ++round) {
      const bool advanced = w->IsAdvancedMode();
      EXPECT_EQ(Pane("STTh")->IsVisible(), typeTwo && !advanced) << typeTwo << advanced;
      EXPECT_EQ(Pane("TThu")->IsVisible(), typeTwo && advanced) << typeTwo << advanced;
      EXPECT_EQ(Enabled("CaES"), typeTwo);
      w->OnPanelMode();
    }
    delete w;
    mWindow = nullptr;
  }
}

TEST_F(MainWindowCore, ALayoutWithoutItsPanesFailsWithTheLibrarysException) {
  try {
    LWindow::CreateWindow(1299, mIop);
    ADD_FAILURE() << "built without its panes";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), resNotFound);
  }
  EXPECT_EQ(CLumiformUI::sMainUI, nullptr);
}

TEST_F(MainWindowCore, NestedScopesHoldRedrawsAndControlUpdatesUntilBothEnd) {
  TestUI* window = Open();
  ASSERT_NE(window, nullptr);
  window->Show();
  const long before = window->GetDrawCount();
  {
    StDisableUpdate outer(window);
    {
      StDisableUpdate inner(window);
      StDisableUpdateControls controls(window);
      EXPECT_TRUE(window->IsDisableUpdateControls());
      const int updates = window->updates;
      window->UpdateControls();  // counted, but nothing applied
      EXPECT_EQ(window->updates, updates + 1);
      window->UpdatePort();
    }
    EXPECT_FALSE(window->IsDisableUpdateControls());
    window->UpdatePort();
    EXPECT_EQ(window->GetDrawCount(), before);
  }
  window->UpdatePort();
  EXPECT_EQ(window->GetDrawCount(), before + 1);
  StDisableUpdate none(nullptr);  // no window: nothing to hold
}

TEST_F(MainWindowCore, AnswersForItsFrameAndModes) {
  TestUI* window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IgnoreSizeUpdate());
  // The frame itself, not a copy.
  window->GetPreviewScanRect()->right = 120;
  EXPECT_EQ(window->GetPreviewScanRect()->right, 120);
  for (int round = 0; round < 2; ++round) {
    EXPECT_NE(window->IsSimpleMode(), window->IsAdvancedMode());
    window->OnPanelMode();
  }
}

TEST_F(MainWindowCore, OwnsItsBalloonAndShieldFromCreationToDestruction) {
  TestUI* window = Open();
  ASSERT_NE(window, nullptr);
  int balloons = 0, shields = 0;
  for (LAttachment* a : mIop->GetAttachments()) {
    balloons += dynamic_cast<CBalloon*>(a) != nullptr;
    shields += dynamic_cast<CShield*>(a) != nullptr;
  }
  EXPECT_EQ(balloons, 1);
  EXPECT_EQ(shields, 1);
  EXPECT_EQ(CBalloon::sTargetWindows.FetchIndexOf(window), 1);
  delete window;  // not closed first: the destructor takes both away
  mWindow = nullptr;
  EXPECT_TRUE(mIop->GetAttachments().empty());
  EXPECT_EQ(CBalloon::sTargetWindows.GetCount(), 0);
}

// ---- modes

TEST_F(MainWindowCore, ModesSwapPanesTitlesFrameAndScales) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->IsSimpleMode());
  EXPECT_EQ(Text(Pane("Mode")), "Advanced Mode");
  Rect frame, bounds;
  w->GetGlobalBounds(bounds);
  const int foot = bounds.bottom - bounds.top - 8;  // the layout's 600 less 592
  Pane("PFrm")->CalcPortFrameRect(frame);
  EXPECT_EQ(frame.top, 36 + 5);
  EXPECT_EQ(frame.bottom, foot);

  SetCap(kCapScale, 100);
  ClickPane(w, Id("Mode"));
  ASSERT_TRUE(w->IsAdvancedMode());
  EXPECT_EQ(Text(Pane("Mode")), "Simple Mode");
  for (const char* id : {"Tool", "PrvB", "Cler", "Scan", "ZomB"}) EXPECT_TRUE(Pane(id)->IsVisible()) << id;
  EXPECT_FALSE(Pane("SToo")->IsVisible());
  EXPECT_TRUE(AdvancedTabs()->IsVisible());
  Pane("PFrm")->CalcPortFrameRect(frame);
  EXPECT_EQ(frame.top, 40 + 5);
  EXPECT_EQ(frame.bottom, foot);

  SetCap(kCapScale, 250);
  ClickPane(w, Id("tRlr"));
  EXPECT_TRUE(w->AreRulersShown());
  ClickPane(w, Id("Mode"));
  ASSERT_TRUE(w->IsSimpleMode());
  EXPECT_EQ(Text(Pane("Mode")), "Advanced Mode");
  for (const char* id : {"Tool", "PrvB", "Cler", "Scan", "ZomB"}) EXPECT_FALSE(Pane(id)->IsVisible()) << id;
  EXPECT_TRUE(Pane("SToo")->IsVisible());
  EXPECT_FALSE(AdvancedTabs()->IsVisible());
  EXPECT_EQ(w->SavedRulers(), 1);
  EXPECT_FALSE(w->AreRulersShown());
  EXPECT_EQ(Pane("tRlr")->GetValue(), 0);
  EXPECT_EQ(CCapMgr::GetCapValue(kCapScale, -1), 100u);  // simple mode's own scale

  ClickPane(w, Id("Mode"));
  EXPECT_EQ(CCapMgr::GetCapValue(kCapScale, -1), 250u);
  EXPECT_EQ(w->GetSavedScales() & 0xFFFF, 250u);
}

TEST_F(MainWindowCore, ARefusedSwitchLeavesTheWindowAsItWas) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  for (int round = 0; round < 2; ++round) {
    const bool advanced = w->IsAdvancedMode();
    const std::string title = Text(Pane("Mode"));
    Rect before, after;
    Pane("PFrm")->CalcPortFrameRect(before);
    w->refuse = true;
    w->OnPanelMode();
    EXPECT_EQ(bool(w->IsAdvancedMode()), advanced);
    EXPECT_EQ(Text(Pane("Mode")), title);
    Pane("PFrm")->CalcPortFrameRect(after);
    EXPECT_TRUE(SameRect(before, after));
    EXPECT_EQ(Pane("Tool")->IsVisible(), advanced);
    w->refuse = false;
    w->OnPanelMode();
    EXPECT_NE(bool(w->IsAdvancedMode()), advanced);
  }
}

// ---- enable masks

TEST_F(MainWindowCore, EnableMasksFollowTheState) {
  struct Row {
    const char* state;
    bool preview, film, emptyZoom;
    UInt32 zoomIn;
    unsigned long colorMode, resolution;
    std::vector<const char*> on, off;
  };
  const Row rows[] = {
      {"no preview", false, false, false, 0, kColorModeColor, 300,
       {"Imge", "tCrp", "tRlr", "aTiW", "aTiH", "aTiP", "aPrW", "aPrT", "aPrS", "aPer", "aTsL", "KPro", "vScl", "aWid"},
       {"Cler", "ZomB", "MuCp", "RsMc", "aMul", "TnBB", "TnBM", "TnBW", "tMvI", "tZom", "AuCr", "SAuC", "NePo", "Mirr",
        "t 90", "t270", "Stol", "Autn", "TnAu"}},
      {"film without preview", false, true, false, 0, kColorModeColor, 300, {}, {"Imge"}},
      {"film, empty zoom", false, true, true, 0, kColorModeColor, 300, {"Imge"}, {}},
      {"preview", true, false, false, 0, kColorModeColor, 300,
       {"Imge", "Cler", "MuCp", "aMul", "TnBB", "TnBM", "TnBW", "tCrp", "tZom", "AuCr", "SAuC", "NePo", "Mirr", "t 90",
        "t270", "Stol", "tRlr", "LFad", "LGra", "aFil", "aFUn", "Autn"},
       {"RsMc", "tMvI", "TnAu", "ZomB"}},
      {"16-bit preview", true, false, false, 0, kColorModeColor48, 300, {"Cler"}, {"MuCp", "RsMc", "aMul"}},
      {"zoomed preview", true, false, false, 1, kColorModeColor, 300, {"ZomB"}, {"MuCp", "RsMc", "aMul", "TnAu"}},
      {"black and white preview", true, false, false, 0, kColorModeBW, 300, {"Cler", "MuCp"},
       {"LGra", "aFil", "aFUn", "Autn", "LFad"}},
      {"grey preview", true, false, false, 0, kColorModeGray, 300, {"LGra"}, {"LFad"}},
      {"2400 dpi", false, false, false, 0, kColorModeColor, 2400, {"vScl"}, {}},
      {"above 2400 dpi", false, false, false, 0, kColorModeColor, 4800, {}, {"vScl"}},
  };
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  for (const Row& row : rows) {
    w->SetPreview(row.preview ? MakeImage(200, 300, 75, row.colorMode == kColorModeColor48 ? 16 : 8) : nullptr);
    w->SetZoomIn(row.zoomIn);
    w->SetEmptyZoom(row.emptyZoom);
    SetCap(ICAP_LIGHTPATH, row.film ? TWLP_TRANSMISSIVE : TWLP_REFLECTIVE);
    SetCap(kCapColorMode, row.colorMode);
    SetCapU32(ICAP_XRESOLUTION, row.resolution);
    w->UpdateControls();
    for (const char* id : row.on) EXPECT_TRUE(Enabled(id)) << row.state << ": " << id;
    for (const char* id : row.off) EXPECT_FALSE(Enabled(id)) << row.state << ": " << id;
    delete w->GetImage(false);
    w->SetPreview(nullptr);
  }
  w->SetZoomIn(0);
  w->UpdateControls();
  EXPECT_EQ(Text(Pane("ZomB")), "Zoom");
  w->SetZoomIn(1);
  w->UpdateControls();
  EXPECT_EQ(Text(Pane("ZomB")), "Full view");
}

TEST_F(MainWindowCore, TheThirdTabIsTheToneOrTheThresholdPage) {
  struct Row {
    unsigned long colorMode, colorSetting;
    SInt32 tabs;
    const char* third;
  };
  const Row rows[] = {{kColorModeBW, 0, 3, "Threshold"},
                      {kColorModeGray, 0, 3, "Tone"},
                      {kColorModeColor, 0, 3, "Tone"},
                      {kColorModeColor, 1, 2, ""},
                      {kColorModeBW, 1, 3, "Threshold"},
                      {kColorModeColor48, 2, 3, "Tone"}};
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  auto* panels = static_cast<LMultiPanelView*>(Pane(std::string("\0\0\x07\xD1", 4)));
  for (const Row& row : rows) {
    SetCap(kCapColorMode, row.colorMode);
    SetCap(kCapColorSetting, row.colorSetting);
    w->UpdateControls();
    EXPECT_EQ(AdvancedTabs()->GetMaxValue(), row.tabs) << row.colorMode << " " << row.colorSetting;
    EXPECT_EQ(panels->GetPanelCount(), row.tabs);
    if (row.tabs < 3) continue;
    EXPECT_EQ(TabTitle(AdvancedTabs(), 3), row.third);
    LView* page = panels->GetPanel(3);
    if (row.colorMode == kColorModeBW) EXPECT_EQ(page, w->GetPageHalftone());
    else EXPECT_EQ(page, w->GetPageTone());
    EXPECT_EQ(TabTitle(AdvancedTabs(), 1), "Settings");
    EXPECT_EQ(TabTitle(AdvancedTabs(), 2), "Correction");
  }
  SetCap(kCapColorMode, kColorModeColor);
  SetCap(kCapColorSetting, 0);
  w->UpdateControls();
  w->InsertTonePage(false);
  EXPECT_EQ(AdvancedTabs()->GetMaxValue(), 3);
  EXPECT_EQ(panels->GetPanelCount(), 3);
  w->RemoveTonePage(true);  // not there: nothing changes
  EXPECT_EQ(AdvancedTabs()->GetMaxValue(), 3);
  EXPECT_EQ(TabTitle(AdvancedTabs(), 3), "Tone");
}

DialogItemIndex AnswerSecond(const KoraAlertRecord*, void*) { return kAlertStdAlertCancelButton; }

TEST_F(MainWindowCore, ClearAsksFirstUnlessErrorsAreOff) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  KoraAlertSetResponder(AnswerSecond, nullptr);
  CImage* image = MakeImage(200, 300, 75);
  w->SetPreview(image);
  SetCap(kCapScale, 250);
  w->OnClear();
  EXPECT_EQ(w->GetImage(false), image);
  EXPECT_EQ(CCapMgr::GetCapValue(kCapScale, -1), 250u);
  {
    StDisableErr quiet;
    w->OnClear();
  }
  EXPECT_EQ(w->GetImage(false), nullptr);
  EXPECT_EQ(CCapMgr::GetCapValue(kCapScale, -1), 100u);
}

// ---- routing

TEST_F(MainWindowCore, EveryMessageOfTheTableReachesItsHandler) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  TRect<double> crop(0, 0, 10, 10);
  for (const char* id : {"Mirr", "NePo", "t 90", "t270", "Scan", "PrvB", "ZomB", "PCaB", "mCCd", "mCCi"}) {
    w->heard.clear();
    w->ListenToMessage(Id(id), &crop);
    ASSERT_EQ(w->heard.size(), 1u) << id;
    EXPECT_EQ(w->heard[0], id);
  }
  const int before = w->updates;
  w->ListenToMessage(2000, nullptr);
  EXPECT_EQ(w->updates, before + 1);
  w->ListenToMessage(Id("Mode"), nullptr);
  EXPECT_TRUE(w->IsAdvancedMode());
  SInt32 on = 1;
  w->ListenToMessage(Id("tRlr"), &on);
  EXPECT_TRUE(w->AreRulersShown());
  w->heard.clear();
  w->ListenToMessage(Id("What"), nullptr);
  EXPECT_TRUE(w->heard.empty());
}

// Only a control's value message carries a 32-bit value: the curve editor's table and the
// histogram control's level are bytes, and other messages carry records or nothing. A byte at
// an odd address, the last of its block, read as 32 bits is a misaligned load past the block.
TEST_F(MainWindowCore, ListenersReadAValueOnlyFromTheMessagesThatCarryOne) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  auto block = std::make_unique<UInt8[]>(2);
  block[1] = 200;
  UInt8* byte = block.get() + 1;
  CPageTone* tone = w->GetPageTone();
  ASSERT_NE(tone, nullptr);
  std::unique_ptr<LWindow> wizard(LWindow::CreateWindow(CMultiWizardWindow::kLayoutID, nullptr));
  std::unique_ptr<LWindow> prefs(LWindow::CreateWindow(133, nullptr));
  ASSERT_NE(dynamic_cast<CMultiWizardWindow*>(wizard.get()), nullptr);
  ASSERT_NE(dynamic_cast<CPrefsWindow*>(prefs.get()), nullptr);
  struct {
    LListener* listener;
    const char* message;
  } cases[] = {
      {w, "What"},
      {w->GetPageSimple(), "What"},
      {w->GetPageMain(), "What"},
      {w->GetPageDev(), "What"},
      {w->GetPageHalftone(), "What"},
      {tone, "What"},
      {dynamic_cast<CMultiWizardWindow*>(wizard.get()), "What"},
      {dynamic_cast<CPrefsWindow*>(prefs.get()), "What"},
      {tone, "mACv"},  // the editor's table of the channel
      {tone, "Hich"},  // the highlight's level while it is dragged
  };
  for (const auto& c : cases) c.listener->ListenToMessage(Id(c.message), byte);
  // The dragged level reached its field.
  Str255 text;
  UUI::GetDescriptor(tone, FOUR_CHAR("TnHW"), text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "200");
}

TEST_F(MainWindowCore, ToolButtonsTurnedOffSetNoToolState) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  LPane* dumy = w->GetPageTone()->FindPaneByID(Id("Dumy"));
  ASSERT_NE(dumy, nullptr);
  SInt32 off = 0, on = 1;
  for (const char* id : {"tMvI", "tZom"}) {
    w->ListenToMessage(Id(id), &off);
    EXPECT_EQ(dumy->GetValue(), 0) << id;
  }
  Pane("tDmy")->SetValue(1);  // the crop tool goes off
  ASSERT_EQ(Pane("tCrp")->GetValue(), 0);
  w->ListenToMessage(Id("tCrp"), &off);
  EXPECT_EQ(Pane("tCrp")->GetValue(), 0);
  w->ListenToMessage(Id("tMvI"), &on);
  EXPECT_EQ(dumy->GetValue(), 1);
  // The crop tool's state, with its button off, only turns the button on.
  w->SetViewState(kViewStateCrop);
  EXPECT_EQ(Pane("tCrp")->GetValue(), 1);
  EXPECT_EQ(w->GetViewState(nullptr), kViewStateCrop);
}

// A handler that only receives, so the queue holds a message.
class Sink : public CMessageHandler {
 public:
  void HandleMessage(long, unsigned long, unsigned long) override {}
};

TEST_F(MainWindowCore, TheShieldHoldsBackClicksAndKeysWhileMessagesWait) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->Show();
  CShield* shield = nullptr;
  for (LAttachment* a : mIop->GetAttachments())
    if (auto* s = dynamic_cast<CShield*>(a)) shield = s;
  ASSERT_NE(shield, nullptr);
  CMessageSender sender;
  Sink sink;
  Rect content;
  GetWindowBounds(w->GetMacWindow(), kWindowContentRgn, &content);
  auto event = [](EventKind what, Point where, UInt32 message = 0, EventModifiers modifiers = 0) {
    EventRecord e = {};
    e.what = what;
    e.where = where;
    e.message = message;
    e.modifiers = modifiers;
    return e;
  };
  const Point inside = {SInt16(content.top + 100), SInt16(content.left + 100)};
  const Point title = {SInt16(content.top - 5), SInt16(content.left + 100)};
  LMenuBar bar;
  KoraMenuReset();
  KoraMenuAddKey('q', 1, 1);
  LCommander::ForceTargetSwitch(w);
  auto passes = [&](EventRecord e) { return shield->Execute(810, &e); };

  // Nothing waits: everything passes.
  EXPECT_TRUE(passes(event(mouseDown, inside)));
  EXPECT_TRUE(passes(event(keyDown, inside, 'a')));
  sender.PostMessage(&sink, 1000, 0, 0, 0);
  EXPECT_FALSE(passes(event(mouseDown, inside)));
  EXPECT_TRUE(passes(event(mouseDown, title)));
  EXPECT_TRUE(passes(event(keyDown, inside, 'q', cmdKey)));
  EXPECT_FALSE(passes(event(keyDown, inside, 'a')));
  EXPECT_FALSE(passes(event(autoKey, inside, 'a')));
  EXPECT_TRUE(passes(event(nullEvent, inside)));
  LCommander::ForceTargetSwitch(nullptr);
  EXPECT_TRUE(passes(event(keyDown, inside, 'a')));
  EXPECT_TRUE(passes(event(autoKey, inside, 'a')));
  KoraMenuReset();
}

// ---- tools

TEST_F(MainWindowCore, TurnsGoRoundInBothDirections) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->rotate = true;
  SetCap(ICAP_ORIENTATION, 0);
  const unsigned long forward[] = {1, 2, 3, 0};
  for (unsigned long expected : forward) {
    w->ListenToMessage(Id("t 90"), nullptr);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_ORIENTATION, -1), expected);
  }
  w->ListenToMessage(Id("t270"), nullptr);
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_ORIENTATION, -1), 3u);
}

TEST_F(MainWindowCore, TheImagePaneFitsThePreviewAreaInsideTheFrame) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  ASSERT_TRUE(w->IsAdvancedMode());
  LView* frame = w->Frame();
  frame->ResizeFrameTo(600, 400, false);
  Rect f;
  frame->CalcPortFrameRect(f);
  *w->GetPreviewScanRect() = TRect<double>(0, 0, 2550, 3510);
  struct Row {
    unsigned long orientation;
    SInt16 width, height, dx, dy;
  };
  // aw 578 and ah 348; a turned area lies on its side.
  const Row rows[] = {{0, 252, 348, 173, 40}, {1, 479, 348, 59, 40}, {2, 252, 348, 173, 40}, {3, 479, 348, 59, 40}};
  for (const Row& row : rows) {
    SetCap(ICAP_ORIENTATION, row.orientation);
    w->CalcFrameRect(false);
    Rect r;
    Pane("Imge")->CalcPortFrameRect(r);
    EXPECT_EQ(r.right - r.left, row.width) << row.orientation;
    EXPECT_EQ(r.bottom - r.top, row.height) << row.orientation;
    EXPECT_EQ(r.left - f.left, row.dx) << row.orientation;
    EXPECT_EQ(r.top - f.top, row.dy) << row.orientation;
  }
  SetCap(ICAP_ORIENTATION, 0);
  // An empty area: no width, the whole height.
  *w->GetPreviewScanRect() = TRect<double>();
  w->CalcFrameRect(false);
  Rect r;
  Pane("Imge")->CalcPortFrameRect(r);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 348);
}

// At the layout's own size of 860 x 600 the panes stand where the layout puts them; what the
// window gains goes to the preview, the settings keep their size at the right edge and Scan
// keeps to the bottom right corner, and the image pane stays inside the grown frame.
TEST_F(MainWindowCore, ThePreviewTakesTheRoomTheWindowGains) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  ASSERT_TRUE(w->IsAdvancedMode());
  *w->GetPreviewScanRect() = TRect<double>(0, 0, 2550, 3510);
  auto frame = [&](const std::string& id) {
    Rect r;
    Pane(id)->CalcPortFrameRect(r);
    return std::vector<int>{r.left, r.top, r.right, r.bottom};
  };
  const char* const ids[] = {"PFrm", "Mode", "\0\0\x03\xE8", "\0\0\x07\xD0", "stPl", "Scan", "Tool", "PrvB"};
  // {left, top, right, bottom}; the preview frame's top lies below the tool palette.
  const std::vector<std::vector<int>> layout = {{8, 45, 560, 592},    {700, 8, 852, 32},    {570, 40, 852, 470},
                                                {570, 40, 852, 470},  {570, 476, 852, 552}, {760, 560, 840, 584},
                                                {8, 8, 560, 40},      {18, 53, 108, 77}};
  // How far each edge goes with the window 130 wider and 91 higher.
  const std::vector<std::vector<int>> moves = {{0, 0, 130, 91}, {130, 0, 130, 0}, {130, 0, 130, 0}, {130, 0, 130, 0},
                                               {130, 0, 130, 0}, {130, 91, 130, 91}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  // The icons on the settings draw where their panes went.
  auto iconsFollow = [&] {
    w->UpdatePort();
    for (const char* id : {"stHo", "Cha1"}) {
      auto* icon = dynamic_cast<LControl*>(Pane(id));
      ASSERT_TRUE(icon && icon->GetControlImp() && icon->GetControlImp()->GetMacControl()) << id;
      Rect drawn;
      GetControlBounds(icon->GetControlImp()->GetMacControl(), &drawn);
      EXPECT_EQ((std::vector<int>{drawn.left, drawn.top, drawn.right, drawn.bottom}), frame(id)) << id;
    }
  };
  w->ResizeWindowTo(860, 600);
  for (size_t i = 0; i < layout.size(); ++i) EXPECT_EQ(frame(std::string(ids[i], 4)), layout[i]) << i;
  iconsFollow();
  w->ResizeWindowTo(990, 691);
  for (size_t i = 0; i < layout.size(); ++i) {
    std::vector<int> moved = layout[i];
    for (size_t k = 0; k < 4; ++k) moved[k] += moves[i][k];
    EXPECT_EQ(frame(std::string(ids[i], 4)), moved) << i;
  }
  iconsFollow();
  const std::vector<int> f = frame("PFrm"), image = frame("Imge");
  EXPECT_EQ(image[3] - image[1], f[3] - f[1] - 40 - 12) << "a portrait area fills the frame's height";
  EXPECT_GE(image[0], f[0]);
  EXPECT_LE(image[2], f[2]);
}

TEST_F(MainWindowCore, RulersGrowThePaneAndMoveTheScroller) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  Rect pane0, scroller0, pane1, scroller1, pane2, scroller2;
  Pane("Imge")->CalcPortFrameRect(pane0);
  Pane("ImgS")->CalcPortFrameRect(scroller0);
  w->OnRulerTool(true);
  Pane("Imge")->CalcPortFrameRect(pane1);
  Pane("ImgS")->CalcPortFrameRect(scroller1);
  // The area without rulers is 24 smaller each way; the pane is 24 larger than it.
  const long areaW = (pane1.right - pane1.left) - 24, areaH = (pane1.bottom - pane1.top) - 24;
  EXPECT_LE(areaW, pane0.right - pane0.left);
  EXPECT_LE(areaH, pane0.bottom - pane0.top);
  EXPECT_EQ(scroller1.left - pane1.left, scroller0.left - pane0.left + 25);
  EXPECT_EQ(scroller1.top - pane1.top, scroller0.top - pane0.top + 25);
  w->OnRulerTool(false);
  Pane("Imge")->CalcPortFrameRect(pane2);
  Pane("ImgS")->CalcPortFrameRect(scroller2);
  EXPECT_TRUE(SameRect(pane0, pane2));
  EXPECT_TRUE(SameRect(scroller0, scroller2));
}

TEST_F(MainWindowCore, CropDimensionsAndMinimumCrop) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  SDimension32 size = {7, 7};
  const TRect<double> empty;
  w->GetCropDimension(size, &empty, nullptr);
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  const TRect<double> crop(10.2, 20, 110.9, 70.4);
  w->GetCropDimension(size, &crop, nullptr);
  EXPECT_EQ(size.width, 101);  // 100.7 rounded
  EXPECT_EQ(size.height, 50);
  long dpi = 0;
  w->GetMinCropSize(dpi, size);
  EXPECT_EQ(dpi, 300);
  EXPECT_EQ(size.width, 48);
  EXPECT_EQ(size.height, 48);
}

TEST_F(MainWindowCore, CommandKeysClickTheButtonsOfTheMode) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  EventRecord key = {};
  key.what = keyDown;
  key.modifiers = cmdKey;
  for (int round = 0; round < 2; ++round) {
    w->heard.clear();
    key.message = '1';
    EXPECT_TRUE(w->HandleKeyPress(key));
    key.message = '2';
    EXPECT_TRUE(w->HandleKeyPress(key));
    ASSERT_EQ(w->heard.size(), 2u) << w->IsAdvancedMode();
    EXPECT_EQ(w->heard[0], "PrvB");
    EXPECT_EQ(w->heard[1], "Scan");
    w->OnPanelMode();
  }
  // Escape without a prescan running is no click on the preview button.
  w->heard.clear();
  key.message = 0x1B;
  key.modifiers = 0;
  w->HandleKeyPress(key);
  EXPECT_TRUE(w->heard.empty());
}

TEST_F(MainWindowCore, DisablingTheWindowKeepsItsTarget) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  LCommander::SwitchTarget(w);
  ASSERT_EQ(LCommander::GetTarget(), w);
  w->SetDisableUI(true);
  EXPECT_FALSE(w->IsEnabled());
  LCommander::SwitchTarget(mIop);
  w->SetDisableUI(false);
  EXPECT_TRUE(w->IsEnabled());
  EXPECT_EQ(LCommander::GetTarget(), w);
}

TEST_F(MainWindowCore, RulersTakeTheUnitOfTheSettings) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  w->OnRulerTool(true);
  ASSERT_NE(w->VRuler(), nullptr);
  ASSERT_NE(w->HRuler(), nullptr);
  EXPECT_EQ(w->VRuler()->GetType(), kRulerVertical);
  EXPECT_EQ(w->HRuler()->GetType(), kRulerHorizontal);
  const std::pair<unsigned long, ERulerUnits> rows[] = {{0, kRulerInches}, {1, kRulerCentimeters}, {5, kRulerPixels}};
  for (const auto& row : rows) {
    SetCap(kCapUnits, row.first);
    w->AdjustRulers(false);
    EXPECT_EQ(w->VRuler()->GetUnit(), row.second) << row.first;
    EXPECT_EQ(w->HRuler()->GetUnit(), row.second) << row.first;
  }
  *w->GetPreviewScanRect() = TRect<double>();
  w->AdjustRulers(false);  // an empty area: no marks, no division by its width
  w->OnRulerTool(false);
  EXPECT_EQ(w->VRuler(), nullptr);
}

TEST_F(MainWindowCore, WhileAScanRunsOnlyEscapeOfAPrescanActs) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  EventRecord key = {};
  key.what = keyDown;
  for (bool prescan : {true, false}) {
    ScanningScanner scanner(prescan);
    w->SetScanner(&scanner);
    w->heard.clear();
    key.message = 0x1B;
    key.modifiers = 0;
    w->HandleKeyPress(key);
    key.message = '.';
    key.modifiers = cmdKey;
    w->HandleKeyPress(key);
    // A prescan stops through the preview button; a final scan's Escape is no click on it.
    EXPECT_EQ(w->heard.size(), prescan ? 2u : 0u) << prescan;
    w->heard.clear();
    CIop::SetUICloseFlag(0);
    for (char c : {'w', '1', '2'}) {
      key.message = UInt32(UInt8(c));
      w->HandleKeyPress(key);
    }
    EventRecord click = {};
    click.what = mouseDown;
    w->ClickInGoAway(click);
    EXPECT_TRUE(w->heard.empty()) << prescan;
    EXPECT_EQ(CIop::GetUICloseFlag(), 0) << prescan;
    EXPECT_EQ(CLumiformUI::sMainUI, w);
    w->SetScanner(nullptr);
  }
}

// ---- with the image view

TEST_F(MainWindowCore, ToolButtonsCarryTheirIcons) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  const std::pair<const char*, long> rows[] = {
      {"tCrp", 20300}, {"tMvI", 20302}, {"tZom", 20304}, {"AuCr", 20306}, {"NePo", 20308}, {"Mirr", 20310},
      {"t 90", 20314}, {"t270", 20312}, {"tRlr", 20316}, {"tIfo", 20318}, {"ThuB", 20322}, {"StIf", 20500},
      {"SMir", 20502}, {"St27", 20504}, {"St90", 20506}, {"SAuC", 20508}, {"SThu", 20512}};
  for (const auto& row : rows) {
    auto* button = dynamic_cast<CFlatButton*>(Pane(row.first));
    ASSERT_NE(button, nullptr) << row.first;
    EXPECT_NE(button->GetNormalIcon(), nullptr) << row.first;
    EXPECT_EQ(button->GetNormalIcon(), CIconDB::GetIconDB()->GetIcon(row.second)) << row.first;
  }
}

TEST_F(MainWindowCore, CropModeNeedsAPreviewOnFilmOnly) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->GetImageView(false), nullptr);
  SetCap(ICAP_LIGHTPATH, TWLP_REFLECTIVE);
  EXPECT_TRUE(CLumiformUI::IsAvailableCropMode());
  SetCap(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE);
  EXPECT_FALSE(CLumiformUI::IsAvailableCropMode());
  w->SetPreview(MakeImage(100, 100, 75));
  EXPECT_TRUE(CLumiformUI::IsAvailableCropMode());
  SetCap(ICAP_LIGHTPATH, TWLP_REFLECTIVE);
}

TEST_F(MainWindowCore, MultipleCropTakesTheToolsAndTheRulers) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  w->OnRulerTool(true);
  Pane("tRlr")->SetValue(1);
  SetCap(kCapColorMode, kColorModeColor);
  w->SetPreview(MakeImage(200, 300, 75));
  w->GetImageView(false)->SetMultiCropMode(true, false);
  w->UpdateControls();
  for (const char* id : {"tCrp", "tMvI", "tZom", "AuCr", "SAuC", "NePo", "Mirr", "t 90", "t270", "Stol", "tRlr", "MuCp",
                         "aTiW", "aTsL", "KPro", "aUnt", "LFad", "ZomB"})
    EXPECT_FALSE(Enabled(id)) << id;
  for (const char* id : {"RsMc", "aMul", "Cler"}) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(w->AreRulersShown());
  EXPECT_EQ(Pane("tRlr")->GetValue(), 0);
  EXPECT_EQ(AdvancedTabs()->GetMaxValue(), 2);  // neither tone nor threshold page
  SetCap(kCapColorMode, kColorModeBW);
  w->UpdateControls();
  EXPECT_EQ(AdvancedTabs()->GetMaxValue(), 2);
}

TEST_F(MainWindowCore, TheMoveToolNeedsAZoom) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  CImageView* view = w->GetImageView(false);
  w->SetPreview(MakeImage(200, 300, 75));
  view->SetImage(w->GetImage(false));
  w->UpdateControls();
  EXPECT_FALSE(Enabled("tMvI"));
  view->ExecZoom(true);
  ASSERT_NE(view->GetZoomRatio(), 1.0);
  w->ListenToMessage(Id("mZom"), nullptr);
  EXPECT_TRUE(Enabled("tMvI"));
  // With the move tool on, the key that zooms back to 1.0 returns to the crop tool.
  Pane("tMvI")->SetValue(1);
  ASSERT_EQ(Pane("tCrp")->GetValue(), 0);
  EventRecord key = {};
  key.what = keyDown;
  key.message = '-';
  key.modifiers = cmdKey;
  w->HandleKeyPress(key);
  EXPECT_EQ(view->GetZoomRatio(), 1.0);
  EXPECT_EQ(Pane("tCrp")->GetValue(), 1);
  EXPECT_EQ(view->GetViewState(), kViewStateCrop);
  w->ListenToMessage(Id("mZom"), nullptr);
  EXPECT_FALSE(Enabled("tMvI"));
  view->SetImage(nullptr);
}

TEST_F(MainWindowCore, AnEmptyCropMeasuresTheWholeImage) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  CImageView* view = w->GetImageView(false);
  CImage* image = MakeImage(320, 240, 75);
  w->SetPreview(image);
  view->SetImage(image);
  view->SetCropRect(TRect<double>(), false);
  SDimension32 size = {0, 0};
  w->GetCropDimension(size, nullptr, nullptr);
  EXPECT_EQ(size.width, 320);
  EXPECT_EQ(size.height, 240);
  view->SetImage(nullptr);
}

// ---- sizes

TEST(MainWindowSizes, ScaleLimitsByResolution) {
  const std::pair<long, unsigned long> rows[] = {{75, 3200}, {300, 3200}, {301, 3189}, {600, 1600},
                                                 {1200, 800}, {2400, 400}, {4800, 200}, {0, 3200}};
  for (const auto& row : rows) EXPECT_EQ(CLumiformUI::CalculateScaleMax(row.first), row.second) << row.first;
}

TEST(MainWindowSizes, PrintedSizeOfACropAtAScale) {
  CCapMgr* caps = new CCapMgr;
  caps->MakeCapability(sCapDesc, sNumOfCapDesc);
  CCapMgr::SetCapValue(kCapScale, 100, -1);
  const CImageValue width(2, 1, 0), height(3, 1, 0);
  struct Row {
    unsigned long unit, scale;
    double width, height;
  } rows[] = {{0, 250, 5, 7.5}, {0, 0, 2, 3}, {1, 100, 5.08, 7.62}};
  for (const Row& row : rows) {
    double w = 0, h = 0;
    CLumiformUI::CalcPrintSize(width, height, row.unit, w, h, row.scale);
    EXPECT_NEAR(w, row.width, 1e-9) << row.unit << " " << row.scale;
    EXPECT_NEAR(h, row.height, 1e-9) << row.unit << " " << row.scale;
  }
  delete caps;
}

// The monitor gammas are the four doubles from byte 44 of a stored tone record.
TEST(MainWindowGamma, MonitorGammasComeFromTheToneRecord) {
  unsigned char bytes[kToneInfoSize] = {};
  const double stored[4] = {2.2, 1.1, 0.9, 1.4};
  std::memcpy(bytes + 44, stored, sizeof stored);
  SToneInfo info;
  std::memcpy(&info, bytes, sizeof info);
  double out[4] = {};
  CLumiformUI::GetInfoToMonitorGamma(out, &info);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(out[c], stored[c]) << c;
  // Without a record: the default one, 1.8 for the master and 1.0 for each channel.
  CLumiformUI::GetInfoToMonitorGamma(out, nullptr);
  const double defaults[4] = {1.8, 1.0, 1.0, 1.0};
  for (int c = 0; c < 4; ++c) EXPECT_EQ(out[c], defaults[c]) << c;
}

TEST_F(MainWindowCore, PaperSizesMakeThePreviewArea) {
  struct Row {
    bool japanese;
    UInt32 code;
    double width, height;
  };
  const Row rows[] = {
      {false, 0, 638, 877},       {false, 53, 265.75, 162.5},  {false, 16, 300, 450},
      {false, 7, 638, 877},  // not in the table: the whole glass
      {true, 7, 262.8125, 375},   {true, 5, 375, 262.8125},    {true, 0, 638, 877},
  };
  for (bool japanese : {false, true}) {
    const char* path = japanese ? KORA_UI_JAPANESE_RSRC : nullptr;
    StResFile language(path);
    ASSERT_TRUE(language.IsOpen(path));
    TestUI* w = Open();
    ASSERT_NE(w, nullptr);
    for (const Row& row : rows) {
      if (row.japanese != japanese) continue;
      CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, row.code, -1);
      SetCap(ICAP_ORIENTATION, 2);
      SetCap(kCapMirror, 1);
      SetCap(kCapNegaPosi, 1);
      SetCap(kCapScale, 250);
      w->SetZoomIn(1);
      w->SetPreview(MakeImage(10, 10, 75));
      w->SetPaperSize(false, false, true, false);
      const TRect<double>& area = *w->GetPreviewScanRect();
      EXPECT_EQ(area.left, 0);
      EXPECT_EQ(area.top, 0);
      EXPECT_DOUBLE_EQ(area.right, row.width) << japanese << " " << row.code;
      EXPECT_DOUBLE_EQ(area.bottom, row.height) << japanese << " " << row.code;
      EXPECT_EQ(w->GetImage(false), nullptr);
      EXPECT_FALSE(w->IsZoomInMode());
      EXPECT_EQ(w->GetPreviewDPI(), 75);
      for (UInt32 cap : {UInt32(ICAP_ORIENTATION), kCapMirror, kCapNegaPosi})
        EXPECT_EQ(CCapMgr::GetCapValue(cap, -1), 0u) << cap;
      EXPECT_EQ(CCapMgr::GetCapValue(kCapScale, -1), 100u);
    }
    delete w;
    mWindow = nullptr;
  }
}

TEST_F(MainWindowCore, PhotoScaleFitsTheImageOnThePrint) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  struct Row {
    SInt16 width, height;
    long dpi;
    unsigned long resolution, scale;
  };
  const Row rows[] = {
      {1200, 1800, 300, 300, 100},  // 4 x 6 inches on a 4 x 6 print: 100.9 cut
      {600, 600, 300, 300, 300},    // 2 x 2 inches: the larger of 200 and 300
      {1800, 1200, 300, 300, 100},  // landscape takes the print turned
      {600, 600, 300, 4800, 100},   // above 2400 dpi the image is not looked at
      {0, 600, 300, 300, 3200},     // no width: the largest scale
      {0, 0, 300, 600, 1600},
  };
  for (const Row& row : rows) {
    SetCapU32(ICAP_XRESOLUTION, row.resolution);
    CImage* image = MakeImage(row.width, row.height, row.dpi);
    EXPECT_EQ(w->ScaleAutoAdjust(image, false), row.scale) << row.width << "x" << row.height << " " << row.resolution;
    delete image;
  }
}

}  // namespace

// ---- the preview run

// A cancel keeps the rows read when there are at least 96 at 600 dpi (12 at 75 dpi); fewer
// discard the image, and in a zoom run mark the zoom as empty.
TEST_F(MainWindowCore, ACancelledPreviewKeepsItsRowsFromTheMinimumOn) {
  struct Row {
    short rows;
    bool zoom, kept;
  };
  const Row rows[] = {{11, false, false}, {12, false, true}, {11, true, false}, {40, true, true}};
  for (const Row& row : rows) {
    TestUI* w = Open();
    ASSERT_NE(w, nullptr);
    RoundingScanner scanner;
    w->SetScanner(&scanner);
    w->SetZoomIn(row.zoom);
    CImage* image = MakeImage(100, 50, 75);
    scanner.SetPreviewImage(image);
    scanner.AddPreviewLines(UInt32(row.rows));
    w->SetDisableUI(true);
    w->CLumiformUI::DoCancel();
    EXPECT_EQ(scanner.GetScanError(), -128);
    EXPECT_EQ(scanner.finishes, 1);
    w->SpendTime(EventRecord{});
    EXPECT_EQ(w->GetImage(false) != nullptr, row.kept) << row.rows;
    if (row.kept) {
      EXPECT_EQ(w->GetImage(false)->GetImageHeight(), row.rows);
    }
    EXPECT_EQ(w->EmptyZoom(), row.zoom && !row.kept) << row.rows;
    EXPECT_TRUE(w->IsEnabled()) << row.rows;
    w->SetScanner(nullptr);
    delete mWindow;
    mWindow = nullptr;
  }
}

// The zoom area is the crop enlarged by 100 / 80, at most 5 : 1, centred on it and clipped to
// the preview area, at the resolution the device rounds to.
TEST_F(MainWindowCore, AZoomRunScansTheAreaRoundTheCropAtTheRoundedResolution) {
  struct Row {
    TRect<double> crop, area;  // left, top, right, bottom at 75 dpi
    unsigned long dpi;
  };
  const Row rows[] = {
      {{100, 200, 180, 220}, {90, 197.5, 190, 222.5}, 150},    // 80 x 20 zooms on 100 x 25
      {{100, 200, 200, 210}, {87.5, 192.5, 212.5, 217.5}, 150},  // 100 x 10 on 125 x 25
      {{100, 200, 140, 240}, {95, 195, 145, 245}, 300},         // square, another rounding
      {{0, 0, 80, 20}, {0, 0, 90, 22.5}, 150},                 // clipped at the glass's corner
  };
  for (const Row& row : rows) {
    TestUI* w = Open();
    ASSERT_NE(w, nullptr);
    RoundingScanner scanner;
    scanner.rounded = row.dpi;
    w->SetScanner(&scanner);
    *w->GetPreviewScanRect() = TRect<double>(0, 0, 637.5, 877.5);
    ASSERT_TRUE(w->Zoom(row.crop));
    const double f = double(row.dpi) / 75;
    const TRect<double>& a = *w->GetPreviewScanRect();
    EXPECT_DOUBLE_EQ(a.left, row.area.left * f);
    EXPECT_DOUBLE_EQ(a.top, row.area.top * f);
    EXPECT_DOUBLE_EQ(a.right, row.area.right * f);
    EXPECT_DOUBLE_EQ(a.bottom, row.area.bottom * f);
    EXPECT_DOUBLE_EQ(w->KeptCrop().left, row.crop.left * f);
    EXPECT_DOUBLE_EQ(w->KeptCrop().bottom, row.crop.bottom * f);
    EXPECT_EQ(w->GetPreviewDPI(), long(row.dpi));
    w->SetScanner(nullptr);
    delete mWindow;
    mWindow = nullptr;
  }
  // A crop outside the preview area has nothing to zoom on: the area stays as it was.
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  RoundingScanner scanner;
  w->SetScanner(&scanner);
  *w->GetPreviewScanRect() = TRect<double>(0, 0, 637.5, 877.5);
  EXPECT_FALSE(w->Zoom(TRect<double>(700, 900, 780, 920)));
  EXPECT_DOUBLE_EQ(w->GetPreviewScanRect()->right, 637.5);
  EXPECT_EQ(w->GetPreviewDPI(), 75);
  w->SetScanner(nullptr);
}

// A device fault mid-run puts the previous preview back, ends the run with the window still
// disabled and tells the driver to close.
TEST_F(MainWindowCore, ADeviceFaultPutsTheOldPreviewBackAndClosesTheDriver) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  RoundingScanner scanner;
  w->SetScanner(&scanner);
  CImage* old = MakeImage(100, 50, 75);
  w->SetPreview(old);
  scanner.SetPreviewImage(MakeImage(100, 50, 75));  // the run's new image, freed by the window
  scanner.AddPreviewLines(30);
  w->SetDisableUI(true);
  w->StartIdling();
  scanner.SetScanError(-9802);
  w->SpendTime(EventRecord{});
  EXPECT_EQ(w->GetImage(false), old);
  CImage* held = nullptr;
  scanner.GetPreviewImage(&held);
  EXPECT_EQ(held, old);
  EXPECT_FALSE(w->IsIdling());
  EXPECT_FALSE(w->IsEnabled());
  EXPECT_NE(CIop::GetExitDriverFlag(), 0);
  w->SetScanner(nullptr);
}

// ---- the scan request

namespace {

// Answers each yes-or-no question with the pane in the refCon and counts the questions by
// layout.
struct Questions {
  PaneIDT answer = FOUR_CHAR("Yes ");
  std::vector<SInt16> asked;
};
UInt32 AnswerQuestion(WindowRef, SInt16 layout, void* refCon) {
  auto* q = static_cast<Questions*>(refCon);
  q->asked.push_back(layout);
  return q->answer;
}

double FrameEdge(UInt32 id) { return CapDouble(id); }

std::string AlertMessage(long index) {
  KoraAlertRecord alert = {};
  return KoraAlertGet(index, &alert) ? std::string(alert.message) : std::string();
}

}  // namespace

// The size checks of a scan: the width limit of the bit depth, the height limit, turned
// outputs, the empty output and the 100 MB question.
TEST_F(MainWindowCore, ScanSizesAreCheckedAgainstTheLimitsAndTheLargeImageQuestion) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  Questions questions;
  KoraDialogSetResponder(AnswerQuestion, &questions);
  struct Row {
    unsigned long mode, orientation, width, height;
    bool passes;
  };
  const Row rows[] = {
      {kColorModeColor48, 0, 10001, 100, false}, {kColorModeColor, 0, 10001, 100, true},
      {kColorModeGray16, 0, 10000, 100, true},   {kColorModeColor, 0, 21001, 100, false},
      {kColorModeColor, 0, 100, 30001, false},   {kColorModeColor, 1, 25000, 9000, true},
      {kColorModeColor, 0, 25000, 9000, false},  {kColorModeColor, 3, 25000, 9000, true},
      {kColorModeColor, 2, 25000, 9000, false},
  };
  for (const Row& row : rows) {
    SetCap(kCapColorMode, row.mode);
    SetCap(ICAP_ORIENTATION, row.orientation);
    KoraAlertClearLog();
    EXPECT_EQ(w->IsExecuteScan(row.width, row.height, nullptr), row.passes)
        << row.mode << " " << row.orientation << " " << row.width << "x" << row.height;
    // A refused size says so, with its limits.
    EXPECT_EQ(KoraAlertCount(), row.passes ? 0 : 1) << row.width << "x" << row.height;
  }
  // The limits record: the width limit of the mode and 30000 fill the text.
  SetCap(kCapColorMode, kColorModeColor48);
  SetCap(ICAP_ORIENTATION, 0);
  KoraAlertClearLog();
  EXPECT_FALSE(w->IsExecuteScan(10001, 100, nullptr));
  ASSERT_EQ(KoraAlertCount(), 1);
  EXPECT_NE(AlertMessage(0).find("10000"), std::string::npos) << AlertMessage(0);
  EXPECT_NE(AlertMessage(0).find("30000"), std::string::npos) << AlertMessage(0);
  // Before the window is shown to the user nothing is said.
  mIop->SetState(kEProgramState(0));
  KoraAlertClearLog();
  EXPECT_FALSE(w->IsExecuteScan(10001, 100, nullptr));
  EXPECT_EQ(KoraAlertCount(), 0);
  mIop->SetState(kProgramUIShown);
  EXPECT_TRUE(questions.asked.empty());

  // 8-bit grey at 2400 dpi: a crop of 128 x 800 preview pixels is 4096 x 25600 output pixels,
  // exactly 100 MB; one row less is 99.875 MB and is not asked about.
  SetCap(kCapColorMode, kColorModeGray);
  SetCapU32(ICAP_XRESOLUTION, 2400);
  struct Large {
    double bottom;
    PaneIDT answer;
    size_t asked;
    bool passes;
  };
  const Large large[] = {{800, FOUR_CHAR("Yes "), 1, true}, {800, FOUR_CHAR(" No "), 1, false},
                         {799, FOUR_CHAR(" No "), 0, true}};
  for (const Large& row : large) {
    w->GetImageView(false)->SetCropRect(TRect<double>(0, 0, 128, row.bottom), false);
    questions.asked.clear();
    questions.answer = row.answer;
    EXPECT_EQ(w->IsExecuteScan(100, 100, nullptr), row.passes) << row.bottom;
    ASSERT_EQ(questions.asked.size(), row.asked) << row.bottom;
    if (row.asked) {
      EXPECT_EQ(questions.asked[0], 301);
    }
  }
  // A given image is not measured.
  questions.asked.clear();
  w->GetImageView(false)->SetCropRect(TRect<double>(0, 0, 128, 800), false);
  CImage* image = MakeImage(10, 10, 75);
  EXPECT_TRUE(w->IsExecuteScan(100, 100, image));
  EXPECT_TRUE(questions.asked.empty());
  delete image;
  KoraDialogSetResponder(nullptr, nullptr);
}

// An empty output says so and puts the typing into the size field that reads 0.
TEST_F(MainWindowCore, AnEmptyOutputMovesTheTypingToTheEmptySizeField) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  LPane* width = w->GetPageMain()->FindPaneByID(Id("aWiS"));
  LPane* height = w->GetPageMain()->FindPaneByID(Id("aHeS"));
  ASSERT_NE(width, nullptr);
  ASSERT_NE(height, nullptr);
  struct Row {
    const char *widthText, *expected;
    unsigned long w, h;
  };
  for (const Row& row : {Row{"0", "aWiS", 0, 100}, Row{"12", "aHeS", 100, 0}}) {
    Str255 text;
    text[0] = UInt8(std::strlen(row.widthText));
    std::memcpy(text + 1, row.widthText, text[0]);
    width->SetDescriptor(text);
    KoraAlertClearLog();
    EXPECT_FALSE(w->IsExecuteScan(row.w, row.h, nullptr));
    EXPECT_EQ(KoraAlertCount(), 1);
    LCommander* target = LCommander::GetTarget();
    EXPECT_EQ(dynamic_cast<LPane*>(target), row.expected == std::string("aWiS") ? width : height) << row.widthText;
  }
}

// The frame of a scan is the crop in output pixels at the scan resolution, scaled by the
// output scale, or by the input resolution when one is set.
TEST_F(MainWindowCore, TheScanFrameIsTheCropAtTheScanResolution) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  w->fakeGamma = true;
  SetCap(kCapColorMode, kColorModeColor);
  SetCap(0x802B, 1);
  SetCap(kCapStadProcessing, 1);
  struct Row {
    unsigned long dpi, scale, input;
    double left, top, right, bottom;  // sFrameLeft, Top, Right, Bottom
  };
  // The crop is 75, 150 to 225, 450 at 75 dpi: 2 x 4 inches from (1, 2) inches.
  const Row rows[] = {
      {300, 100, 0, 300, 600, 900, 1800},
      {300, 200, 0, 600, 1200, 1800, 3600},
      // Input resolution 600 at 300 dpi: the corner is scaled by 2 whatever the output scale;
      // the size stays the output scale's.
      {300, 100, 600, 600, 1200, 1200, 2400},
      {100, 100, 0, 100, 200, 300, 600},
  };
  for (const Row& row : rows) {
    SetCapU32(ICAP_XRESOLUTION, row.dpi);
    SetCap(kCapScale, row.scale);
    SetCap(kCapInputResolution, row.input);
    w->GetImageView(false)->SetCropRect(TRect<double>(75, 150, 225, 450), false);
    w->sent.clear();
    w->SetDisableUI(false);
    w->CLumiformUI::OnScan();
    ASSERT_EQ(w->sent.size(), 1u) << row.dpi << " " << row.scale << " " << row.input;
    EXPECT_EQ(FrameEdge(kCapFrameLeft), row.left) << row.dpi << " " << row.scale << " " << row.input;
    EXPECT_EQ(FrameEdge(kCapFrameTop), row.top) << row.dpi << " " << row.scale << " " << row.input;
    EXPECT_EQ(FrameEdge(kCapFrameRight), row.right) << row.dpi << " " << row.scale << " " << row.input;
    EXPECT_EQ(FrameEdge(kCapFrameBottom), row.bottom) << row.dpi << " " << row.scale << " " << row.input;
    EXPECT_FALSE(w->IsEnabled());
  }
  SetCap(kCapInputResolution, 0);
  // The host's scaling is the driver's own; no preview: no automatic tone.
  EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XSCALING, TWTY_FIX32), UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(1.0f)));
  EXPECT_EQ(Cap(0x802B), 0u);
  EXPECT_EQ(Cap(kCapStadProcessing), 0u);

  // Pixel type and bit depth follow the colour mode.
  struct Mode {
    unsigned long mode;
    unsigned long pixelType, bitDepth;
  };
  const Mode modes[] = {{kColorModeBW, TWPT_BW, 1},        {kColorModeGray, TWPT_GRAY, 8},
                        {kColorModeGray16, TWPT_GRAY, 16},  {kColorModeColor, TWPT_RGB, 8},
                        {kColorModeColorDoc, TWPT_RGB, 8}, {kColorModeColor48, TWPT_RGB, 16}};
  SetCap(kCapScale, 100);
  for (const Mode& m : modes) {
    SetCap(kCapColorMode, m.mode);
    w->SetDisableUI(false);
    w->CLumiformUI::OnScan();
    EXPECT_EQ(Cap(ICAP_PIXELTYPE), m.pixelType) << m.mode;
    EXPECT_EQ(Cap(ICAP_BITDEPTH), m.bitDepth) << m.mode;
  }
}

// What stops a scan before 'Scan' goes up: a refused question, a refused size, a failed gamma
// download; several crops go through the queue without a question when none is large.
TEST_F(MainWindowCore, AScanRequestStopsAtItsChecksAndSeveralCropsGoThroughTheQueue) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  w->OnPanelMode();
  w->fakeGamma = true;
  SetCapU32(ICAP_XRESOLUTION, 300);
  Questions questions;
  KoraDialogSetResponder(AnswerQuestion, &questions);
  w->GetImageView(false)->SetCropRect(TRect<double>(75, 150, 225, 450), false);

  // 16 bits a sample asks first; No stops the request.
  SetCap(kCapColorMode, kColorModeColor48);
  questions.answer = FOUR_CHAR(" No ");
  w->CLumiformUI::OnScan();
  EXPECT_TRUE(w->sent.empty());
  ASSERT_EQ(questions.asked.size(), 1u);
  EXPECT_EQ(questions.asked[0], 302);
  EXPECT_TRUE(w->IsEnabled());
  questions.answer = FOUR_CHAR("Yes ");
  w->CLumiformUI::OnScan();
  EXPECT_EQ(w->sent.size(), 1u);

  // A failed gamma download closes the driver and sends nothing: no scan with the tables of
  // the last preview.
  SetCap(kCapColorMode, kColorModeColor);
  w->sent.clear();
  w->SetDisableUI(false);
  w->gammaResult = -108;
  ASSERT_EQ(CIop::GetExitDriverFlag(), 0);
  w->CLumiformUI::OnScan();
  EXPECT_TRUE(w->sent.empty());
  EXPECT_NE(CIop::GetExitDriverFlag(), 0);
  EXPECT_TRUE(w->IsEnabled());
  w->gammaResult = 0;

  // Several crops: no question, message 3102 waits, the window stays enabled; its handling
  // sends 'MlCp' with the crops and the preview resolution, then 3103 waits.
  CMessageSender sender;
  CImage* image = MakeImage(600, 800, 75);
  w->SetPreview(image);
  CImageView* view = w->GetImageView(false);
  view->SetImage(image);
  view->SetMultiCropMode(true, false);
  TArray<Rect> crops;
  crops.AddItem(Rect{10, 10, 100, 100});
  crops.AddItem(Rect{200, 200, 300, 400});
  view->SetCropTARect(crops, false);
  questions.asked.clear();
  w->CLumiformUI::OnScan();
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_TRUE(w->sent.empty());
  EXPECT_TRUE(sender.ContainsMessage(3102, nullptr, nullptr));
  EXPECT_TRUE(w->IsEnabled());
  sender.RemoveMessage(3102, true);
  w->HandleMessage(3102, 0, 0);
  ASSERT_EQ(w->sent.size(), 1u);
  EXPECT_EQ(w->sent[0], FOUR_CHAR("MlCp"));
  EXPECT_EQ(w->sentCrops, 2);
  EXPECT_EQ(w->sentDPI, 75u);
  EXPECT_FALSE(w->IsEnabled());
  EXPECT_TRUE(sender.ContainsMessage(3103, nullptr, nullptr));

  // A crop of 100 MB or more asks once.
  sender.RemoveMessage(-1, true);
  w->sent.clear();
  // 200 x 100 preview pixels at 4800 dpi in colour: 12800 x 6400 pixels, 234 MB.
  SetCapU32(ICAP_XRESOLUTION, 4800);
  questions.answer = FOUR_CHAR(" No ");
  w->CLumiformUI::OnScan();
  EXPECT_EQ(questions.asked, std::vector<SInt16>{301});
  EXPECT_FALSE(sender.ContainsMessage(3102, nullptr, nullptr));
  KoraDialogSetResponder(nullptr, nullptr);
  view->SetImage(nullptr);
}

// ---- the queued messages

// 3103 looks again at each idle time while the multiple scan runs and resets the several
// crops once it has ended.
TEST_F(MainWindowCore, TheEndOfAMultipleScanIsWatchedFromTheQueue) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  CMessageSender sender;
  SetCap(kCapMultiScan, 1);
  for (int pass = 0; pass < 3; ++pass) {
    w->HandleMessage(3103, 0, 0);
    EXPECT_EQ(sender.GetMsgQCount(), 1) << pass;
    sender.RemoveMessage(3103, true);
  }
  SetCap(kCapMultiScan, 0);
  w->HandleMessage(3103, 0, 0);
  EXPECT_EQ(sender.GetMsgQCount(), 0);
  // Unknown messages are left to the other handlers.
  w->HandleMessage(4242, 0, 0);
  EXPECT_EQ(sender.GetMsgQCount(), 0);
}

// With colour restoration on and automatic tone not offered, crop changes queue one
// reprocessing of the main view's image; a start-up preview waits in the queue until the
// window is idle.
TEST_F(MainWindowCore, CropChangesAndTheStartUpPreviewGoThroughTheQueue) {
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  CMessageSender sender;
  SetCap(kCapVexaC, 1);
  SetCap(0x8010, 0);  // the automatic-tone preference
  const TRect<double> crop(10, 10, 100, 100);
  w->CLumiformUI::OnCropChanged(crop);
  w->CLumiformUI::OnCropChanged(crop);
  EXPECT_EQ(sender.GetMsgQCount(), 1);
  unsigned long p1 = 9, p2 = 9;
  EXPECT_TRUE(sender.ContainsMessage(1000, &p1, &p2));
  EXPECT_EQ(p1, 1u);
  EXPECT_EQ(p2, 1u);
  sender.RemoveMessage(-1, true);
  // On film nothing is queued.
  SetCap(ICAP_LIGHTPATH, TWLP_TRANSMISSIVE);
  w->CLumiformUI::OnCropChanged(crop);
  EXPECT_EQ(sender.GetMsgQCount(), 0);
  SetCap(ICAP_LIGHTPATH, TWLP_REFLECTIVE);
  SetCap(kCapVexaC, 0);

  // Preview type 0 posts 1001 for every handler; the preview starts when it is handled.
  SetCap(kCapPreviewType, 0);
  SetCap(kCapNegaPosi, 1);
  w->PreviewSetting();
  EXPECT_EQ(Cap(kCapNegaPosi), 0u);
  EXPECT_TRUE(sender.ContainsMessage(1001, nullptr, nullptr));
  EXPECT_TRUE(std::find(w->heard.begin(), w->heard.end(), "PrvB") == w->heard.end());
  w->HandleMessage(1001, 0, 0);
  EXPECT_EQ(std::count(w->heard.begin(), w->heard.end(), "PrvB"), 1);
  sender.RemoveMessage(-1, true);
  for (unsigned long type : {1ul, 2ul}) {
    SetCap(kCapPreviewType, type);
    w->PreviewSetting();
    EXPECT_EQ(sender.GetMsgQCount(), 0) << type;
  }
}

// An image that counts its whole reprocessings.
class CountingImage : public CImage {
 public:
  CountingImage() : CImage(Rect{0, 0, 30, 40}, 75, 8, 3, 0, EImageClass(0), 0) {}
  long ImageProcessing(long first, long last, unsigned char firstGamma, unsigned char drawPartial) override {
    ++runs;
    return CImage::ImageProcessing(first, last, firstGamma, drawPartial);
  }
  int runs = 0;
};

// A window with a second image view, as the thumbnails give it.
class TwoViewUI : public TestUI {
 public:
  using TestUI::TestUI;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new TwoViewUI(info, super); }
  long GetImageViewCount() override { return second ? 2 : 1; }
  CImageView* GetIndImageView(long index) override { return index == 2 ? second : GetImageView(false); }
  CImageView* second = nullptr;
};

// Message 1000 with p1 non-zero reprocesses only the main view's image, with 0 every view's.
TEST_F(MainWindowCore, AnImageChangeReprocessesTheImagesOfTheViews) {
  URegistrar::RegisterClass(CLumiformUI::class_ID, TwoViewUI::Create);
  auto* w = dynamic_cast<TwoViewUI*>(Open());
  ASSERT_NE(w, nullptr);
  CountingImage* main = new CountingImage;
  CountingImage other;
  w->SetPreview(main);
  w->GetImageView(false)->SetImage(main);
  CImageView second(SPaneInfo{}, SViewInfo{});
  second.SetImage(&other);
  w->second = &second;
  w->HandleMessage(1000, 1, 1);
  EXPECT_EQ(main->runs, 1);
  EXPECT_EQ(other.runs, 0);
  w->HandleMessage(1103, 0, 0);
  EXPECT_EQ(main->runs, 2);
  EXPECT_EQ(other.runs, 1);
  w->second = nullptr;
  second.SetImage(nullptr);
  w->GetImageView(false)->SetImage(nullptr);
}

// The end-of-preview sound plays once after a complete preview, not after a cancel or a
// device fault.
TEST_F(MainWindowCore, TheEndOfAPreviewSoundsOnlyAfterAGoodRun) {
  KoraClockUseVirtual(true);
  CThread::SetMainThreadID();  // the sound thread gives its turns back to this one
  KoraTestRoot root;
  TestUI* w = Open();
  ASSERT_NE(w, nullptr);
  const std::string path = root.Path() + "/done.wav";
  KoraWriteSilentSound(path, 0.5);
  FSSpec spec;
  ASSERT_EQ(KoraSpecOfPath(path.c_str(), &spec), noErr);
  unsigned char item[kFSSpecItemSize] = {};
  PutFSSpecItem(spec, item);
  CCapMgr::SetCapValue(kCapSoundFile, reinterpret_cast<unsigned long>(item), -1);
  SetCap(kCapSoundAtEnd, 1);
  struct Row {
    short error;
    long plays;
  };
  for (const Row& row : {Row{0, 1}, Row{-128, 0}, Row{-9802, 0}}) {
    const long before = KoraMoviesStarted();
    w->SetPreview(MakeImage(40, 30, 75));
    w->SetDisableUI(true);
    w->FinishPreview(row.error);
    for (int tick = 0; tick < 600; ++tick) {
      KoraClockAdvanceTicks(1);
      CThread::Yield(nullptr);
    }
    EXPECT_EQ(KoraMoviesStarted() - before, row.plays) << row.error;
    w->DeletePreview();
  }
  SetCap(kCapSoundAtEnd, 0);
  delete mWindow;
  mWindow = nullptr;
  KoraClockUseVirtual(false);
}
