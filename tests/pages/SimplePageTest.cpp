// The simple page in sessions with the user interface shown in simple mode and the test chart
// previewed at 75 dpi: scripted menus and clicks, and what the capabilities, the popups and the
// image view then hold. Expected sizes come from the descriptor tables (an A4 item is 9922 x
// 14032 in 1/1200 inch, a pixel item is laid out at 300 dpi), the names of string list 17082
// and the scanner's least crop (48 x 48 pixels at 300 dpi, 12 x 12 at 75 dpi).
#include <cstring>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CCustomItemWindow.h"
#include "CImageView.h"
#include "CIop.h"
#include "CLumiformUI.h"
#include "CMessageSender.h"
#include "COutputSizeItem.h"
#include "CPageMain.h"
#include "CPageSimple.h"
#include "CPurposeItem.h"
#include "CSimItemTree.h"
#include "LPopupButton.h"
#include "LWindow.h"
#include "PageTestSupport.h"
#include "Menus.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "SMultiWizardData.h"
#include "SSimItemDesc.h"
#include "ShowMessage.h"
#include "StBundleRes.h"
#include "StCurResAndSetLFResFile.h"
#include "TwainSession.h"
#include "UISession.h"
#include "UUI.h"

namespace {

constexpr UInt32 kFreeCrop = 0x4B000001;
constexpr double kEps = 1e-6;

std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class SimplePage : public Session {
 protected:
  void TearDown() override {
    mLanguage.Restore();
    Session::TearDown();
  }

  // The session shown in simple mode under the language string given, the chart previewed.
  void Show(const char* language = nullptr, bool preview = true) {
    Start();
    if (language) {
      ASSERT_TRUE(mLanguage.Set(language));
    }
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(true), S);
    ASSERT_NE(CLumiformUI::sMainUI, nullptr);
    ASSERT_TRUE(CLumiformUI::sMainUI->IsSimpleMode());
    if (preview) {
      ASSERT_TRUE(Play("preview\n"));
    }
    KoraAlertClearLog();
  }


  bool Play(const std::string& script) {
    return PlayUIScript([this](TW_UINT32 g, TW_UINT16 d, TW_UINT16 m, TW_MEMREF p) { return Call(g, d, m, p); },
                        script);
  }

  static CLumiformUI* Window() { return CLumiformUI::sMainUI; }
  static CPageSimple* Page() { return Window()->GetPageSimple(); }
  static CImageView* View() { return Window()->GetImageView(false); }
  static TRect<double> Crop() {
    TRect<double> crop;
    View()->GetCropRect(crop);
    return crop;
  }
  static std::vector<std::string> Menu(PaneIDT id) {
    auto* popup = dynamic_cast<LPopupButton*>(Page()->FindPaneByID(id));
    std::vector<std::string> out;
    Str255 text;
    for (UInt16 i = 1; popup && i <= CountMenuItems(popup->GetMacMenuH()); ++i) {
      GetMenuItemText(popup->GetMacMenuH(), i, text);
      out.push_back(Text(text));
    }
    return out;
  }
  static std::string Shown(PaneIDT id) {
    Str255 text;
    UUI::GetMenuInfoText(Page(), id, text, 0);
    return Text(text);
  }
  static bool Enabled(PaneIDT id) {
    LPane* pane = Page()->FindPaneByID(id);
    return pane && pane->IsEnabled();
  }
  static bool Visible(PaneIDT id) {
    LPane* pane = Page()->FindPaneByID(id);
    return pane && pane->IsVisible();
  }
  static unsigned long Res() { return CCapMgr::GetCapValue(ICAP_XRESOLUTION, 5); }

  FrameworkLanguage mLanguage;
};

void ExpectRect(const TRect<double>& r, double top, double left, double bottom, double right, const std::string& what) {
  EXPECT_NEAR(r.top, top, kEps) << what;
  EXPECT_NEAR(r.left, left, kEps) << what;
  EXPECT_NEAR(r.bottom, bottom, kEps) << what;
  EXPECT_NEAR(r.right, right, kEps) << what;
}

}  // namespace

// Each language string: the print purpose's sizes, the unit of a fixed print size, of the free
// crop with the print purpose and of the free crop with the screen purpose.
TEST_F(SimplePage, TheLanguageStringChoosesThePrintSizesAndTheUnits) {
  struct Row {
    const char* language;
    std::vector<std::string> printSizes;
    unsigned long fixedUnit, freeUnit;
  };
  const std::vector<std::string> standard = {"Free Crop", "Photo 4 x 6 in", "A4", "Letter", "Custom Size..."};
  const Row rows[] = {
      {"Japanese", {"Free Crop", "Photo 127 x 89 mm", "Photo 178 x 127 mm", "Postcard", "A4", "Custom Size..."}, 1, 1},
      {"English", standard, 0, 0},
      {"Deutsch", standard, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    Show(row.language);
    ASSERT_TRUE(Play("menu 128 sPps Print\n"));
    EXPECT_EQ(Menu(FOUR_CHAR("sOsz")), row.printSizes);
    ASSERT_TRUE(Play("menu 128 sOsz A4\nexpect 0x8023 " + std::to_string(row.fixedUnit) + "\n"));
    ASSERT_TRUE(Play("menu 128 sOsz \"Free Crop\"\nexpect 0x8023 " + std::to_string(row.freeUnit) + "\n"));
    ASSERT_TRUE(Play("menu 128 sPps Screen\nexpect 0x8023 5\n"));
    EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "Free Crop");
    mLanguage.Restore();
    End();
  }
}

// The image source sets colour mode and filters by its flags; the purpose the resolution.
TEST_F(SimplePage, SourcesAndPurposesSetColourFiltersAndResolution) {
  Show();
  EXPECT_EQ(Menu(FOUR_CHAR("sIms")),
            (std::vector<std::string>{"Color Photo", "Color Document", "Black & White Document", "Grayscale Photo"}));
  struct Row {
    const char* source;
    int mode, descreen, unsharp;
  };
  for (const Row& row : {Row{"\"Black & White Document\"", 0, 0, 0}, Row{"\"Grayscale Photo\"", 1, 0, 1},
                         Row{"\"Color Document\"", 3, 1, 1}, Row{"\"Color Photo\"", 3, 0, 1}}) {
    SCOPED_TRACE(row.source);
    ASSERT_TRUE(Play(std::string("menu 128 sIms ") + row.source + "\nexpect 0x8001 " + std::to_string(row.mode) +
                     "\nexpect 0x8417 " + std::to_string(row.descreen) + "\nexpect 0x8418 " +
                     std::to_string(row.unsharp) + "\n"));
  }
  ASSERT_TRUE(Play("menu 128 sPps Screen\nexpect ICAP_XRESOLUTION 150\nexpect ICAP_YRESOLUTION 150\n"
                   "menu 128 sPps Print\nexpect ICAP_XRESOLUTION 300\n"));

  // A purpose chosen anew starts from the free crop.
  ASSERT_TRUE(Play("menu 128 sOsz A4\n"));
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "A4");
  ASSERT_TRUE(Play("menu 128 sPps Screen\n"));
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "Free Crop");
  // A source without the purpose in use falls back to the print purpose and its default size.
  ASSERT_TRUE(Play("menu 128 sIms \"Black & White Document\"\nmenu 128 sPps \"Fax or OCR\"\n"));
  EXPECT_EQ(Page()->GetCurrentPurposeItemID(), 0x23000004u);
  ASSERT_TRUE(Play("menu 128 sIms \"Color Photo\"\nexpect ICAP_XRESOLUTION 300\n"));
  EXPECT_EQ(Shown(FOUR_CHAR("sPps")), "Print");
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "Free Crop");
  EXPECT_EQ(Page()->GetCurrentOutputSizeItemID(), kFreeCrop);
  // Without a film unit no film source is offered and the multiple-photo button shows.
  EXPECT_FALSE(Page()->FilmSourcesAvailable());
  EXPECT_TRUE(Visible(FOUR_CHAR("MuPh")));
  EXPECT_TRUE(Visible(FOUR_CHAR("Sepl")));
}

// The custom entry queues the dialog for the next idle pass; Save rebuilds the menu with the new
// size chosen and stores it; Close chooses the purpose again with the size in use.
TEST_F(SimplePage, CustomSizesOpenOneIdlePassLaterAndReachTheMenuAndTheSettingsFile) {
  Show("English");
  ASSERT_TRUE(Play("menu 128 sPps Print\nmenu 128 sOsz A4\n"));
  const long custom = long(Menu(FOUR_CHAR("sOsz")).size());
  Page()->OnOutputSizeItem(custom, 1, 1);
  EXPECT_EQ(LWindow::FindWindowByID(CCustomItemWindow::kLayoutID), nullptr) << "not inside the popup's message";
  ASSERT_TRUE(CMessageSender::GetCurrentSender()->ContainsMessage(CPageSimple::kMsgCustomSize, nullptr, nullptr));
  ASSERT_TRUE(Play("wait 2\n"));
  ASSERT_NE(LWindow::FindWindowByID(CCustomItemWindow::kLayoutID), nullptr);
  // Close: the purpose is chosen again and A4 stays.
  ASSERT_TRUE(Play("click 138 Toji\nwait 2\n"));
  EXPECT_EQ(LWindow::FindWindowByID(CCustomItemWindow::kLayoutID), nullptr);
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "A4");

  Page()->OnOutputSizeItem(custom, 1, 1);
  ASSERT_TRUE(Play("wait 2\nclick 138 Tuka\nclick 138 Hozo\nwait 2\n"));
  EXPECT_EQ(Menu(FOUR_CHAR("sOsz")),
            (std::vector<std::string>{"Free Crop", "Photo 4 x 6 in", "A4", "Letter", "Custom", "Custom Size..."}));
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "Custom");
  COutputSizeItem* mine = Page()->GetSelectedOutputSizeItem();
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(mine->IsCustomItem());
  EXPECT_EQ(Page()->GetCurrentOutputSizeItemID(), mine->GetItemID());

  FSSpec spec;
  {
    StCurResAndSetLFResFile resources;  // the file's name is the driver's
    ASSERT_EQ(GetPrefFileSpec(spec, 0), noErr);
  }
  const ResFileRefNum saved = CurResFile();
  const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdPerm);
  ASSERT_NE(ref, -1) << ResError();
  Handle stored = Get1Resource(FOUR_CHAR("Cust"), 0);
  ASSERT_NE(stored, nullptr);
  ASSERT_GE(GetHandleSize(stored), Size(kSimItemDescSize));
  SSimItemDesc first;
  GetSimItemDesc(reinterpret_cast<const UInt8*>(*stored), first);
  CloseResFile(ref);
  UseResFile(saved);
  EXPECT_EQ(first.id, mine->GetItemID());
  EXPECT_EQ(Text(first.name), "Custom");

  // Every print purpose holds the same items.
  TArray<CSimItem*>* registry = mine->GetRegistry();
  for (ArrayIndexT i = 1; i <= registry->GetCount(); ++i)
    if (auto* purpose = dynamic_cast<CPurposeItem*>((*registry)[i]))
      if (purpose->IsPrintItem()) {
        EXPECT_EQ(purpose->FindSubItem(long(mine->GetItemID())), mine);
      }
}

// One table of output sizes at 75 dpi: the default crop, the input resolution and whether the
// size may be turned.
TEST_F(SimplePage, FixedSizesGiveTheirDefaultCropsAndInputResolutions) {
  Show("English");
  struct Row {
    const char* purpose;
    const char* size;
    double width, height;
    unsigned long input;
    bool turnable;
  };
  const Row rows[] = {
      {"Screen", "\"640 x 480 pixels\"", 160, 120, 300, true},
      {"Screen", "\"1024 x 768 pixels\"", 256, 192, 300, true},
      {"Print", "A4", 620.125, 877, 300, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    ASSERT_TRUE(Play(std::string("menu 128 sPps ") + row.purpose + "\nmenu 128 sOsz " + row.size + "\n"));
    const TRect<double> crop = Crop();
    EXPECT_NEAR(crop.Width(), row.width, kEps);
    EXPECT_NEAR(crop.Height(), row.height, kEps);
    EXPECT_EQ(Cap(kCapInputResolution), row.input);
    EXPECT_EQ(Enabled(FOUR_CHAR("sAsp")), row.turnable);
    EXPECT_EQ(Page()->IsAvailAspectRatio(), row.turnable);
    EXPECT_TRUE(Page()->IsRatioFixedMode());
    EXPECT_EQ(UUI::GetValue(Window()->GetPageMain(), FOUR_CHAR("KPro")), 1);
  }
  // A4 at 300 dpi: a crop whose longer side is half as long asks for twice the resolution.
  COutputSizeItem* a4 = Page()->GetSelectedOutputSizeItem();
  Page()->SetCrop(a4, TRect<double>(0, 0, 310.0625, 438.5), 1, 0, 1);
  EXPECT_EQ(Cap(kCapInputResolution), 600u);
  ASSERT_TRUE(Play("menu 128 sPps Screen\nmenu 128 sOsz \"1024 x 768 pixels\"\n"));
  Page()->SetCrop(Page()->GetSelectedOutputSizeItem(), TRect<double>(10, 10, 410, 310), 1, 0, 1);
  EXPECT_EQ(Cap(kCapInputResolution), 192u);

  // The free crop: no input resolution, proportions free, the crop may go.
  ASSERT_TRUE(Play("menu 128 sOsz \"Free Crop\"\nexpect 0x8084 0\n"));
  EXPECT_EQ(UUI::GetValue(Window()->GetPageMain(), FOUR_CHAR("KPro")), 0);
  EXPECT_FALSE(Page()->IsAvailAspectRatio());
  EXPECT_FALSE(Page()->IsRatioFixedMode());
  EXPECT_TRUE(Page()->IsRemovableCropMode(Page()->GetSelectedOutputSizeItem()));
  EXPECT_TRUE(AlertMessages().empty());
}

// Turning swaps the crop's sides about its top-left corner and the input resolution stays.
TEST_F(SimplePage, TheSwapButtonTurnsTheCrop) {
  Show("English");
  ASSERT_TRUE(Play("menu 128 sPps Screen\nmenu 128 sOsz \"640 x 480 pixels\"\n"));
  const TRect<double> before = Crop();
  ASSERT_TRUE(Play("click 128 sAsp\nexpect 0x8084 300\n"));
  ExpectRect(Crop(), before.top, before.left, before.top + 160, before.left + 120, "turned");
  EXPECT_TRUE(Page()->GetSelectedOutputSizeItem()->GetSwapMode());
}

// A crop frame moved on the view (its 'mCCd' heard by the advanced page) asks for the input
// resolution again: 640 pixels over 320 preview pixels at 75 dpi.
TEST_F(SimplePage, AMovedCropFrameSetsTheInputResolutionAgain) {
  Show("English");
  ASSERT_TRUE(Play("menu 128 sPps Screen\nmenu 128 sOsz \"640 x 480 pixels\"\nexpect 0x8084 300\n"));
  View()->SetCropRect(TRect<double>(10, 10, 330, 250), true);
  EXPECT_EQ(Cap(kCapInputResolution), 150u);
}

// A size larger than the previewed area alerts and falls back to the size before it, or to the
// free crop when there is none that fits.
TEST_F(SimplePage, ASizeThatDoesNotFitAlertsAndFallsBack) {
  Show("English");
  const TRect<double> area(Window()->GetPreviewScanArea());
  CPurposeItem* print = nullptr;
  ASSERT_TRUE(Play("menu 128 sPps Print\n"));
  print = Page()->GetSelectedPurposeItem();
  ASSERT_NE(print, nullptr);
  // A custom size one pixel taller than the area at 75 dpi.
  const double tall = (area.Height() + 1) * 1200 / 75;
  {
    StSimItemRegistry scope(print->GetRegistry());
    print->AddSubItem(new COutputSizeItem(SSimItemDesc(0x47002000, 0, KoraPString("Tall"), 1200.0, tall, UInt32(0), 0)));
  }
  ASSERT_TRUE(Play("menu 128 sPps Screen\nmenu 128 sPps Print\nmenu 128 sOsz A4\nmenu 128 sOsz Tall\n"));
  EXPECT_EQ(AlertMessages(), (std::vector<std::string>{"The output size does not fit in the previewed area."}));
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "A4") << "the size before";
  EXPECT_NEAR(Crop().Height(), 877, kEps);

  KoraAlertClearLog();
  ASSERT_TRUE(Play("menu 128 sOsz \"Free Crop\"\nmenu 128 sOsz Tall\n"));
  EXPECT_EQ(AlertMessages().size(), 1u);
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "Free Crop");
  EXPECT_EQ(Page()->GetCurrentOutputSizeItemID(), kFreeCrop);

  // Alerts held off: the fallback without a word.
  KoraAlertClearLog();
  {
    StDisableErr quiet;
    ASSERT_TRUE(Play("menu 128 sOsz Tall\n"));
  }
  EXPECT_TRUE(AlertMessages().empty());
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "Free Crop");
}

// The corrections of a crop inside an area: the least size with the item's ratio, the move
// inside, the shrink of one that cannot move up far enough, and an area that starts below 0.
TEST_F(SimplePage, CropsAreHeldAboveTheLeastSizeAndInsideTheArea) {
  Show("English");
  ASSERT_TRUE(Play("menu 128 sPps Screen\nmenu 128 sOsz \"640 x 480 pixels\"\n"));
  CPageSimple* page = Page();
  COutputSizeItem* item = page->GetSelectedOutputSizeItem();
  const TRect<double> area = page->GetPreviewArea(0);
  ASSERT_GT(area.Width(), 100);

  // Below 12 x 12: height 12, width 16 by the 4 : 3 item, then moved inside the right edge.
  TRect<double> small(area.right - 5, 100, area.right - 1, 104);
  page->CheckMinCrop(item, View(), area, small);
  ExpectRect(small, 100, area.right - 16, 112, area.right, "least");

  struct Row {
    TRect<double> limit, crop;
    double top, left, bottom, right;
  };
  // TRect is made left, top, right, bottom.
  const Row rows[] = {
      // hangs over the bottom; moving up would leave 0: shrunk at the top-left, then aligned
      {TRect<double>(0, 0, 637, 877), TRect<double>(0, 10, 100, 910), 0, 0, 877, 877 * 100.0 / 900},
      // over the bottom with room above: only moved
      {TRect<double>(0, 0, 637, 877), TRect<double>(0, 800, 100, 900), 777, 0, 877, 100},
      // an area from 50 down: the crop ends inside it
      {TRect<double>(20, 50, 400, 500), TRect<double>(30, 60, 130, 520), 50, 20, 500, 20 + 450 * 100.0 / 460},
  };
  for (const Row& row : rows) {
    TRect<double> crop = row.crop;
    page->ResetCropIntoRect(crop, row.limit);
    ExpectRect(crop, row.top, row.left, row.bottom, row.right, "into the area");
    EXPECT_GE(crop.top, row.limit.top);
  }
}

// Leaving simple mode hands back what it took and keeps a fixed size's crop; entering again puts
// that crop back. Before the window shows, both do nothing.
TEST_F(SimplePage, ModeSwitchesHandBackAndTakeOverTheSettings) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(CCapMgr::GetCapMgr() != nullptr, true);
  CCapMgr::SetCapValue(kCapDescreen, 1, -1);
  CCapMgr::SetCapValue(kCapUnsharpMask, 0, -1);
  CCapMgr::SetCapValue(kCapUnits, 5, -1);
  ASSERT_EQ(Enable(true), S);
  ASSERT_TRUE(Play("preview\n"));
  // The first entry happened while the window was being built: advanced settings are taken now.
  ASSERT_TRUE(Play("click 128 Mode\nexpect 0x8417 1\nexpect 0x8418 0\nexpect 0x8023 5\n"
                   "click 128 Mode\nexpect 0x8417 0\nexpect 0x8418 1\n"));
  ASSERT_TRUE(Play("menu 128 sPps Print\nmenu 128 sOsz A4\nexpect 0x8084 300\n"));
  const TRect<double> a4 = Crop();
  ASSERT_NEAR(a4.Height(), 877, kEps);

  ASSERT_TRUE(Play("click 128 Mode\nexpect 0x8084 0\nexpect 0x8417 1\nexpect 0x8418 0\nexpect 0x8001 3\n"
                   "expect 0x8023 5\n"));
  EXPECT_TRUE(Window()->IsAdvancedMode());
  EXPECT_EQ(UUI::GetValue(Window()->GetPageMain(), FOUR_CHAR("KPro")), 0);
  EXPECT_EQ(Page()->GetState().savedCrop, a4);
  ASSERT_TRUE(Play("click 128 Mode\nexpect 0x8084 300\n"));
  EXPECT_EQ(Crop(), a4);
  EXPECT_EQ(Shown(FOUR_CHAR("sOsz")), "A4");

  // Program state 0: nothing happens and leaving still agrees.
  CIop* iop = CIop::GetIop();
  iop->SetState(kProgramSetUp);
  bool reset = true;
  EXPECT_TRUE(Page()->LeaveSimpleMode(&reset));
  EXPECT_FALSE(reset);
  EXPECT_EQ(Cap(kCapInputResolution), 300u);
  Page()->EnterSimpleMode(1);
  EXPECT_EQ(Cap(kCapDescreen), 0u);
  iop->SetState(kProgramUIShown);
}

// The wizard's choices pick the glass sources and enter simple mode again without alerts.
TEST_F(SimplePage, TheWizardsChoiceSelectsTheGlassSources) {
  Show("English");
  struct Row {
    uint32_t mode;
    UInt32 source;
    unsigned long capMode;
  };
  for (const Row& row : {Row{1, 0x11000008, 1}, Row{0, 0x11000004, 0}, Row{3, 0x11000001, 3}}) {
    SMultiParam choice = {0, 0, row.mode};
    Page()->DoApplyMultiSetting(choice);
    EXPECT_EQ(Page()->GetCurrentImageSourceItemID(), row.source);
    EXPECT_EQ(Cap(kCapColorMode), row.capMode);
  }
  // Another combination keeps the source.
  SMultiParam other = {0, 0, 7};
  Page()->DoApplyMultiSetting(other);
  EXPECT_EQ(Page()->GetCurrentImageSourceItemID(), 0x11000001u);
  EXPECT_TRUE(AlertMessages().empty());
  // The button hands over to the window's wizard, which gives the window back here.
  ASSERT_TRUE(Play("click 128 MuPh\n"));
  EXPECT_TRUE(Window()->IsVisible());
}
