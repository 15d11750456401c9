// The main window's help tags: its tip table row by row, and the texts that follow the window's
// state, shown and confirmed through the window's balloon on the help-tag stand-in.
#include <cctype>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "CBalloon.h"
#include "KoraClock.h"
#include "LPane.h"
#include "MacHelp.h"
#include "MainWindowFixture.h"
#include "PrivateCaps.h"
#include "sBalloon.h"

namespace {

// The tips, list by list: pane and item.
const char* const kTips[] = {
    "16100 PrvB 2 Scan 3 Cler 5 ZomB 6 SScn 3 Prev 2",
    "16101 MuPh 6 Adva 7 sIms 8 sPps 9 sOsz 12 sAsp 13 aIms 8",
    "16102 tCrp 1 tMvI 2 tZom 3 AuCr 4 NePo 5 Mirr 6 t270 7 t_90 8 tRlr 9 tIfo 11 SAuC 4 SMir 6 St27 7 St90 8 "
    "StIf 11",
    "16103 inDx 16 aCMd 1 aCRs 2 aWid 3 aHei 4 aUnt 5 KPro 6 aWiS 7 aHeS 8 aSca 9 arSc 9 MuCp 10 RsMc 11 Mode 12 "
    "aFSz 13",
    "16104 TnAu 1 aTRe 2 aTRA 3 ToLo 4 ToSa 5 TnCn 6 TnBC 7 TnCo 8 TnBr 9 TnGm 10 TnLF 11 TnMG 12 TnGa 13 TnHg 14 "
    "TnBB 15 TnHB 15 TnBM 16 TnHM 16 TnBW 17 TnHW 17 TnCv 18 TnSC 19 TnBe 9 TnCe 8 TnAb 22 TnAr 23 arBe 9 arCe 8 "
    "ArMG 12 ArLF 11 ArHB 15 ArHM 16 ArHW 17",
    "16105 HtRs 1 HtST 2 HtSS 3",
    "16106 aPSz 2 aFDe 3 aFUn 4 aReD 5 Calb 13 Pref 14 aHim 15 CaES 16 adEx 17 AExp 17 svAG 18 ExAd 19 aFaC 20 "
    "aGrC 21",
    "16107 ThuB 10 SThu 10",
};

// Packs a four-character id into a pane code, first character in the top byte. An underscore
// stands for a blank because the tip lines are split at blanks: "t_90" becomes 't', ' ', '9', '0',
// or 0x74203930. The id must have at least four characters; it is taken by value, so the caller's
// text keeps its underscore for failure messages.
UInt32 Code(std::string id) {
  for (char& c : id)
    if (c == '_') c = ' ';
  // Going through UInt8 keeps a character above 0x7F from being sign-extended over the bytes
  // beside it.
  return UInt32(UInt8(id[0])) << 24 | UInt32(UInt8(id[1])) << 16 | UInt32(UInt8(id[2])) << 8 | UInt8(id[3]);
}

class MainWindowBalloons : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // With the clock virtual and set to 1000, time passes for the balloon as Rest advances it, so
    // the tick counts in the tests are exact.
    KoraClockUseVirtual(true);
    KoraClockSetTicks(1000);
    KoraHelpReset();
    HMSetHelpTagsDisplayed(true);
    ASSERT_NE(Open(), nullptr);
    // A known light path to start from, since the texts of sPps and aReD depend on it.
    SetCap(ICAP_LIGHTPATH, 0);
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    // Reset after the base class is done, so that anything logged during its teardown does not
    // reach the next test.
    KoraHelpReset();
    KoraClockUseVirtual(false);
  }
  // Passes a tick apart while the mouse rests on the pane's centre.
  void Rest(PaneIDT id, int ticks) {
    LPane* pane = mWindow->FindPaneByID(id);
    // A failed assertion here leaves Rest but not the calling test, which goes on to its own
    // checks.
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsVisible());
    ASSERT_TRUE(pane->IsEnabled());
    Rect f;
    pane->CalcPortFrameRect(f);
    for (int i = 0; i < ticks; ++i) {
      EventRecord event = {};
      event.what = nullEvent;
      event.when = TickCount();
      // A Point holds the vertical coordinate first, hence top and bottom before left and right.
      event.where = Point{SInt16((f.top + f.bottom) / 2), SInt16((f.left + f.right) / 2)};
      pane->PortToGlobalPoint(event.where);
      // Handed straight to the attachments of the top commander, where the balloon hangs, without
      // an event loop.
      LCommander::GetTopCommander()->ExecuteAttachments(CBalloon::kMessageEvent, &event);
      // Advanced after the pass: the first Rest of 62 ticks sends times 1000 to 1061 and leaves
      // the clock at 1062.
      KoraClockAdvanceTicks(1);
    }
  }
  // The tags shown, "LIST INDEX" each.
  static std::string Shown() {
    std::string out;
    KoraHelpTagEvent e;
    // The log runs on from the last reset, so a later call returns the earlier tags too, and the
    // expected texts grow within a test.
    for (UInt32 i = 0; KoraHelpLogEntry(i, &e); ++i)
      if (e.shown) out += (out.empty() ? "" : ", ") + std::to_string(e.list) + " " + std::to_string(e.index);
    return out;
  }

 public:
  // Public because the state lambdas call it through a MainWindowBalloons reference, which a
  // derived test class may not do with a protected member.
  void SetTitle(PaneIDT pane, SInt16 item) {
    Str255 title;
    GetIndString(title, 17001, item);
    mWindow->FindPaneByID(pane)->SetDescriptor(title);
  }
};

TEST_F(MainWindowBalloons, EveryPaneHasItsTextInTheTable) {
  int rows = 0;
  for (const char* line : kTips) {
    std::istringstream in(line);
    SInt16 list = 0;
    in >> list;
    std::string id;
    SInt16 index = 0;
    while (in >> id >> index) {
      ++rows;
      const SBalloonTip* found = nullptr;
      // The loop runs on after a match so that a second row for the same pane is noticed.
      for (const SBalloonTip& tip : sBalloon)
        if (tip.pane == Code(id)) {
          EXPECT_EQ(found, nullptr) << id << " stands in one row only";
          found = &tip;
        }
      // Fatal, as the next checks dereference the row.
      ASSERT_NE(found, nullptr) << id;
      EXPECT_EQ(found->list, list) << id;
      EXPECT_EQ(found->index, index) << id;
    }
  }
  // Each id matched one row, so as long as kTips names no id twice, equal counts mean that the
  // table has no row missing from kTips.
  EXPECT_EQ(rows, kBalloonCount);
}

TEST_F(MainWindowBalloons, TheZoomButtonsTagFollowsItsTitle) {
  mWindow->AdvancedMode();
  // Rest demands a visible and enabled pane, and this button is disabled while there is no zoomed
  // preview.
  mWindow->FindPaneByID(FOUR_CHAR("ZomB"))->Enable();
  SetTitle(FOUR_CHAR("ZomB"), 9);
  Rest(FOUR_CHAR("ZomB"), 62);
  EXPECT_EQ(Shown(), "16100 6");
  SetTitle(FOUR_CHAR("ZomB"), 10);
  Rest(FOUR_CHAR("ZomB"), 62);
  EXPECT_EQ(Shown(), "16100 6, 16100 7") << "confirmed false, shown again";
  Rest(FOUR_CHAR("ZomB"), 100);
  EXPECT_EQ(Shown(), "16100 6, 16100 7") << "and then confirmed";
}

TEST_F(MainWindowBalloons, ThePurposeMenusTagFollowsTheLightPath) {
  mWindow->SimpleMode();
  Rest(FOUR_CHAR("sPps"), 62);
  EXPECT_EQ(Shown(), "16101 9");
  SetCap(ICAP_LIGHTPATH, 1);
  // The mouse has not left the pane; the second tag comes from the changed light path alone.
  Rest(FOUR_CHAR("sPps"), 62);
  EXPECT_EQ(Shown(), "16101 9, 16101 10");
}

TEST_F(MainWindowBalloons, TheStateTableAndTheOtherPanes) {
  struct Case {
    const char* pane;
    std::function<void(MainWindowBalloons&)> state;
    SInt16 list, index;
  } cases[] = {
      {"Mode", [](MainWindowBalloons& t) { t.SetTitle(FOUR_CHAR("Mode"), 11); }, 16101, 7},
      {"Mode", [](MainWindowBalloons& t) { t.SetTitle(FOUR_CHAR("Mode"), 12); }, 16103, 12},
      {"MuCp", [](MainWindowBalloons& t) { t.SetTitle(FOUR_CHAR("aMul"), 15); }, 16103, 10},
      {"MuCp", [](MainWindowBalloons& t) { t.SetTitle(FOUR_CHAR("aMul"), 2); }, 16103, 14},
      {"RsMc", [](MainWindowBalloons& t) { t.SetTitle(FOUR_CHAR("aMul"), 15); }, 16103, 11},
      {"RsMc", [](MainWindowBalloons& t) { t.SetTitle(FOUR_CHAR("aMul"), 2); }, 16103, 15},
      {"aReD", [](MainWindowBalloons&) { SetCap(ICAP_LIGHTPATH, 1); }, 16106, 6},
      {"aReD", [](MainWindowBalloons&) { SetCap(ICAP_LIGHTPATH, 0); }, 16106, 5},
  };
  for (const Case& c : cases) {
    c.state(*this);
    // List and index start at 0, so the values compared below must have been filled in by the
    // window.
    SBalloonTip tip = {Code(c.pane), 0, 0};
    // False means that the window supplied the text itself; true, as for the panes further down,
    // leaves the tip as passed in.
    EXPECT_FALSE(mWindow->GetBalloonStrByPaneID(&tip)) << c.pane;
    EXPECT_EQ(tip.list, c.list) << c.pane;
    EXPECT_EQ(tip.index, c.index) << c.pane;
    EXPECT_TRUE(mWindow->GetBalloonConfirmStrByPaneID(&tip)) << c.pane;
    // One index further is no longer the text for the present state, so the confirmation must
    // fail.
    tip.index = SInt16(tip.index + 1);
    EXPECT_FALSE(mWindow->GetBalloonConfirmStrByPaneID(&tip)) << c.pane;
  }
  // A title of another case or length is not the text compared.
  Str255 title;
  GetIndString(title, 17001, 11);
  title[1] = UInt8(std::tolower(title[1]));
  mWindow->FindPaneByID(FOUR_CHAR("Mode"))->SetDescriptor(title);
  SBalloonTip mode = {FOUR_CHAR("Mode"), 0, 0};
  mWindow->GetBalloonStrByPaneID(&mode);
  EXPECT_EQ(mode.list, 16103);
  title[1] = UInt8(std::toupper(title[1]));
  // Lengthens the Pascal string by one: a length byte of 13 becomes 14, and the blank goes to
  // title[14].
  title[++title[0]] = ' ';
  mWindow->FindPaneByID(FOUR_CHAR("Mode"))->SetDescriptor(title);
  mWindow->GetBalloonStrByPaneID(&mode);
  EXPECT_EQ(mode.list, 16103);

  for (const char* pane : {"Scan", "tIfo", "aCMd", "ZZZZ"}) {
    SBalloonTip tip = {Code(pane), 16100, 3};
    EXPECT_TRUE(mWindow->GetBalloonStrByPaneID(&tip)) << pane;
    EXPECT_EQ(tip.list, 16100) << "left alone";
    EXPECT_TRUE(mWindow->GetBalloonConfirmStrByPaneID(&tip)) << pane;
  }
}

TEST_F(MainWindowBalloons, IgnoredPanesByTheModelsProperty) {
  struct Case {
    const char* pane;
    bool plain, typed;
  } cases[] = {
      {"ExAd", false, true}, {"AExp", false, true}, {"CaES", false, true}, {"adEx", false, true},
      {"svAG", false, false}, {"aHim", false, false}, {"Scan", true, true}, {"ZomB", true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(bool(mWindow->GetIgnoreBalloonByPaneID(long(Code(c.pane)))), c.plain) << c.pane;
  FSRef ref;
  ResFileRefNum types = -1;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_UI_DEVICE_TYPES_RSRC), &ref, nullptr), noErr);
  ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &types), noErr);
  // The same window is asked again with the device file first in the resource chain, so an answer
  // kept from before would fail: ExAd must turn from false to true while svAG stays false.
  for (const Case& c : cases) EXPECT_EQ(bool(mWindow->GetIgnoreBalloonByPaneID(long(Code(c.pane)))), c.typed) << c.pane;
  // Left open, the file would go on supplying its resources to later lookups.
  CloseResFile(types);
}

}  // namespace
