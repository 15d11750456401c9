// Balloon help on a test window: the watcher fed the idle pass's event as the controller feeds
// it, on the virtual clock, against the help-tag log of the Help Manager stand-in.
#include <functional>
#include <string>
#include <vector>

#include "CBalloon.h"
#include "KoraClock.h"
#include "MacHelp.h"
#include "TableText.h"
#include "UITestSupport.h"
#include "sBalloon.h"

namespace {

// Push and List have rows of their own in the tips table below. Chek has none, which makes it the
// case for the enclosing view's tip.
constexpr PaneIDT kPush = FOUR_CHAR("Push"), kList = FOUR_CHAR("List"), kChek = FOUR_CHAR("Chek");

// Substitutes another text for the push button.
class SubstituteHandler : public CBalloonHandler {
 public:
  // True leaves the tip as it came in. False goes with a list and index rewritten in place, so the
  // case that installs this handler expects 16107 10 on show instead of 16100 3.
  Boolean GetBalloonStrByPaneID(SBalloonTip* tip) override {
    if (tip->pane != FOUR_CHAR("Push")) return true;
    tip->list = 16107;
    tip->index = 10;
    return false;
  }
};

// Time moves only when a test advances the virtual clock, so a second of rest is exactly 60 ticks.
// The members from Pass down are public because the cases are lambdas that hold a Balloons
// reference, through which a derived test class may not reach protected members.
class Balloons : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    KoraClockUseVirtual(true);
    KoraClockSetTicks(1000);
    KoraHelpReset();
    mWindow = LWindow::CreateWindow(1000, nullptr);
    ASSERT_NE(mWindow, nullptr);
    mWindow->Show();
    mWindow->Activate();
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp fails. The pointer is null then, and deleting
    // null does nothing.
    delete mWindow;
    KoraHelpReset();
    KoraClockUseVirtual(false);
    UIFixture::TearDown();
  }

 public:
  // One idle pass (or another event) with the mouse at the centre of the pane.
  void Pass(PaneIDT id, EventKind what = nullEvent) {
    LPane* pane = mWindow->FindPaneByID(id);
    // A fatal assertion leaves only this function; the calling test goes on without the pass.
    ASSERT_NE(pane, nullptr);
    Rect f;
    pane->CalcPortFrameRect(f);
    EventRecord event = {};
    event.what = what;
    event.when = TickCount();
    // Point takes v before h. For Push, with the frame 150 200 170 280, this gives (160, 240),
    // which becomes (260, 340) on the screen, inside the expected hot rectangle 250 300 270 380.
    event.where = Point{SInt16((f.top + f.bottom) / 2), SInt16((f.left + f.right) / 2)};
    pane->PortToGlobalPoint(event.where);
    mTop.ExecuteAttachments(CBalloon::kMessageEvent, &event);
  }
  // Passes a tick apart while the mouse rests over the pane.
  void Rest(PaneIDT id, int ticks) {
    // The pass comes before the advance, so the first and last of n passes lie n - 1 ticks apart:
    // 60 passes span 59 ticks, just short of a second, and 61 span the full 60.
    for (int i = 0; i < ticks; ++i) {
      Pass(id);
      KoraClockAdvanceTicks(1);
    }
  }

  TopCommander mTop;
  LWindow* mWindow = nullptr;
};


// The log as text: "show LIST INDEX top left bottom right" or "close".
std::vector<std::string> Log() {
  std::vector<std::string> out;
  KoraHelpTagEvent e;
  // The loop ends at the first index for which the log has no entry.
  for (UInt32 i = 0; KoraHelpLogEntry(i, &e); ++i) {
    out.push_back(e.shown ? "show " + std::to_string(e.list) + " " + std::to_string(e.index) + " " +
                                std::to_string(e.hotRect.top) + " " + std::to_string(e.hotRect.left) + " " +
                                std::to_string(e.hotRect.bottom) + " " + std::to_string(e.hotRect.right)
                          : "close");
  }
  return out;
}

TEST_F(Balloons, ShowTheTipOfThePaneAtRestAfterASecond) {
  const SBalloonTip tips[] = {{FOUR_CHAR("Push"), 16100, 3}, {FOUR_CHAR("Grup"), 16101, 6}, {FOUR_CHAR("List"), 16102, 1}};
  // The window's content starts at (100, 100); the button's frame is 150 200 170 280 in it,
  // the group's 140 10 190 190.
  const std::string push = "show 16100 3 250 300 270 380", group = "show 16101 6 240 110 290 290";
  // Declared ahead of the cases because they keep only its address.
  SubstituteHandler substitute;
  struct Case {
    const char* what;
    std::function<void(Balloons&)> play;
    std::vector<std::string> log;
    CBalloonHandler* handler = nullptr;
  } cases[] = {
      {"a second of rest shows the tag, not less", [](Balloons& t) { t.Rest(kPush, 60); }, {}},
      {"a second of rest", [](Balloons& t) { t.Rest(kPush, 61); t.Rest(kPush, 200); }, {push}},
      {"another tipped pane restarts the wait",
       [](Balloons& t) {
         t.Rest(kPush, 40);
         // A hundred passes in all, but List's own 60 span 59 ticks, so nothing may show if the
         // wait began again with the new pane.
         t.Rest(kList, 60);
       },
       {}},
      {"the new pane's tag after its own second",
       [](Balloons& t) {
         t.Rest(kPush, 40);
         t.Rest(kList, 61);
       },
       {"show 16102 1 110 110 174 210"}},
      {"a mouse-down closes the tag, which stays away while the mouse stays",
       [](Balloons& t) {
         t.Rest(kPush, 61);
         t.Pass(kPush, mouseDown);
         t.Rest(kPush, 200);
       },
       {push, "close"}},
      {"a pane without a tip shows its view's",
       [](Balloons& t) { t.Rest(kChek, 61); }, {group}},
      {"a disabled control shows none",
       [](Balloons& t) {
         t.mWindow->FindPaneByID(kPush)->Disable();
         t.Rest(kPush, 200);
       },
       {}},
      {"the handler's text wins", [](Balloons& t) { t.Rest(kPush, 61); }, {"show 16107 10 250 300 270 380"},
       &substitute},
      {"a failed display is tried again a second later",
       [](Balloons& t) {
         // The display fails on pass 61 and the wait begins again with the pass after it. Sixty
         // more passes span 59 ticks and leave the log empty; one more completes the second.
         KoraHelpFailDisplay(paramErr);
         t.Rest(kPush, 61);
         KoraHelpFailDisplay(noErr);
         t.Rest(kPush, 60);
         EXPECT_EQ(KoraHelpLogCount(), 0u);
         t.Rest(kPush, 1);
       },
       {push}},
      {"with help tags off nothing shows",
       [](Balloons& t) {
         HMSetHelpTagsDisplayed(false);
         t.Rest(kPush, 200);
         t.Pass(kPush, mouseDown);
       },
       {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    KoraHelpReset();
    // Set for every case, as one of them turns the tags off and another leaves Push disabled.
    HMSetHelpTagsDisplayed(true);
    mWindow->FindPaneByID(kPush)->Enable();
    CBalloon* balloon = SetBalloonHelp(mWindow, tips, 3, c.handler);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(CBalloon::sTargetWindows.FetchIndexOf(mWindow), 1);
    c.play(*this);
    // Compared before CloseBalloonHelp, because closing a tag that is still up could add to the
    // log.
    EXPECT_EQ(Log(), c.log);
    CloseBalloonHelp(balloon);
    EXPECT_EQ(CBalloon::sTargetWindows.GetCount(), 0);
    EXPECT_TRUE(mTop.GetAttachments().empty());
    EXPECT_FALSE(KoraHelpTagOnShow(nullptr)) << "closing the balloon closes its tag";
  }
}

TEST_F(Balloons, ATagClosesWhenNoTargetWindowIsActive) {
  const SBalloonTip tips[] = {{FOUR_CHAR("Push"), 16100, 3}};
  HMSetHelpTagsDisplayed(true);
  CBalloon* balloon = SetBalloonHelp(mWindow, tips, 1, nullptr);
  Rest(kPush, 61);
  // Without a tag on show here, the check after the deactivation would pass for no reason.
  ASSERT_TRUE(KoraHelpTagOnShow(nullptr));
  mWindow->Deactivate();
  // The mouse is still over Push, so the window's state is the only thing that differs from the
  // passes before.
  Pass(kPush);
  EXPECT_FALSE(KoraHelpTagOnShow(nullptr));
  EXPECT_TRUE(HMAreHelpTagsDisplayed()) << "the user's setting stays";
  CloseBalloonHelp(balloon);
}

TEST(MainWindowTips, HoldTheirRowsInOrder) {
  const KoraTextTable text = KoraReadTextTable("MainWindowTips.txt", "sBalloon");
  // Fatal, because the loop below indexes the text rows by the table's count.
  ASSERT_EQ(text.rows.size(), size_t(kBalloonCount));
  UInt64 sum = 0;
  for (short i = 0; i < kBalloonCount; ++i) {
    const SBalloonTip& t = sBalloon[i];
    // Unpacks the code from its high byte down: 0x50757368 gives "Push".
    const std::string pane = {char(t.pane >> 24), char(t.pane >> 16), char(t.pane >> 8), char(t.pane)};
    ASSERT_EQ(text.rows[i].size(), 3u);
    EXPECT_EQ(pane, text.rows[i][0]) << "row " << i + 1;
    EXPECT_EQ(t.list, std::stol(text.rows[i][1])) << "row " << i + 1;
    EXPECT_EQ(t.index, std::stol(text.rows[i][2])) << "row " << i + 1;
    // Multiplying the running sum by 131 at each row makes the result depend on the order of the
    // rows. The remainder keeps it under 32 bits, so the 64-bit arithmetic cannot overflow.
    sum = (sum * 131 + t.pane * 1009ull + UInt64(t.list) * 31 + UInt64(t.index)) % (1ull << 32);
    // Compares with the earlier rows only, which still covers each pair once.
    for (short j = 0; j < i; ++j) EXPECT_NE(sBalloon[j].pane, t.pane) << "row " << i + 1 << " twice";
  }
  // Pins the row size too: 95 rows of 8 bytes, 760 in all.
  EXPECT_EQ(sizeof sBalloon, 95u * 8);
  EXPECT_EQ(UInt32(sum), 2311184354u);
}

}  // namespace
