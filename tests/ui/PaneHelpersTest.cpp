// The pane helpers by id and the scope objects, on a test window of edit fields, a group, a
// popup, a caption and a button.
#include <cstring>
#include <string>

#include "CLFEditText.h"
#include "FieldsWindow.h"
#include "LPopupButton.h"
#include "StHideItem.h"
#include "StOffscreen.h"
#include "StStopAttachment.h"
#include "StStopBroadcaster.h"
#include "StStopListener.h"
#include "UITestSupport.h"
#include "UUI.h"

namespace {

using PaneHelpers = FieldsWindow;

// Checks the UUI helpers, most of which look up a pane by its id in a window, and the scope
// objects, which change a state when built and put it back when destroyed. The tests work on the
// fixture's mWindow and reach its panes through Pane and Field. Effects are read from refresh,
// draw and flush counts, from logs of messages or marks, and from pixels. The inner braces carry
// meaning: they end a scope object's life before the expectations that follow them. The helpers
// near the end record transfer modes in the global gModes and read single pixels for the offscreen
// tests.
TEST_F(PaneHelpers, SetDescriptorOnlyIfChangedLeavesTheSameTextUntouched) {
  struct {
    const char* text;
    bool onlyIfChanged;
    bool touched;
  } cases[] = {{"Caption", true, false}, {"Other", true, true}, {"Caption", false, true}};
  for (auto& c : cases) {
    LPane* caption = Pane(FOUR_CHAR("Capt"));
    // The length byte is a literal of its own because a hex escape swallows every hex digit after
    // it: joined up, the C and a of Caption would become part of the number.
    caption->SetDescriptor(reinterpret_cast<ConstStr255Param>("\x07" "Caption"));
    // Read after the reset above, so the difference holds only the helper's own refresh: 0 for the
    // same text with onlyIfChanged, 1 for the same text without it.
    const long before = caption->GetRefreshCount();
    Str255 text;
    // A Pascal string keeps its length in byte 0 and its characters from byte 1, without a closing
    // null.
    text[0] = UInt8(std::strlen(c.text));
    std::memcpy(text + 1, c.text, text[0]);
    UUI::SetDescriptor(mWindow, FOUR_CHAR("Capt"), text, c.onlyIfChanged);
    Str255 now;
    UUI::GetDescriptor(mWindow, FOUR_CHAR("Capt"), now);
    EXPECT_EQ(Text(now), c.text);
    EXPECT_EQ(caption->GetRefreshCount() - before, c.touched ? 1 : 0) << c.text << " " << c.onlyIfChanged;
  }
}

TEST_F(PaneHelpers, DisablingAViewMovesTheTargetOutOfItsFieldFirst) {
  CLFEditText* inner = Field(FOUR_CHAR("Innr"));
  LCommander::SwitchTarget(inner);
  ASSERT_EQ(inner->GetOnDuty(), triState_On);
  UUI::Disable(mWindow, FOUR_CHAR("Grup"));
  // Innr lies inside Grup, so leaving it as target would send typing to a disabled field. The
  // target goes up to its supercommander, which the next line pins down as the window.
  EXPECT_EQ(LCommander::GetTarget(), inner->GetSuperCommander());
  EXPECT_EQ(LCommander::GetTarget(), mWindow);
  EXPECT_FALSE(Pane(FOUR_CHAR("Grup"))->IsEnabled());
  EXPECT_FALSE(inner->IsEnabled());

  // A field that is latent (its window went off duty with it) no longer comes back with it.
  UUI::Enable(mWindow, FOUR_CHAR("Grup"), 1);
  LCommander::SwitchTarget(inner);
  // Moves the target to mTop but leaves the old chain latent, so the field is not the target when
  // its group is disabled below.
  LCommander::SwitchTargetKeepingLatent(&mTop);
  ASSERT_EQ(inner->GetOnDuty(), triState_Latent);
  ASSERT_EQ(mWindow->GetOnDuty(), triState_Latent);
  UUI::Enable(mWindow, FOUR_CHAR("Grup"), 0);
  // Only the field inside the group loses its latent state; the window is outside the group and
  // stays latent, and the target stays at mTop.
  EXPECT_EQ(inner->GetOnDuty(), triState_Off);
  EXPECT_EQ(mWindow->GetOnDuty(), triState_Latent);
  EXPECT_EQ(LCommander::GetTarget(), &mTop);
}

TEST_F(PaneHelpers, FrontWindowTakesPalettesAndSkipsUtilityWindows) {
  // A visible fixture window would be found by FrontWindow and spoil the final expectation of
  // null.
  mWindow->Hide();
  struct {
    const char* what;
    WindowClass front;
    bool frontCounts;
  } cases[] = {{"floating palette", kFloatingWindowClass, true}, {"utility window", kUtilityWindowClass, false}};
  for (auto& c : cases) {
    WindowRef document = nullptr, front = nullptr;
    Rect r = {300, 300, 400, 400};
    CreateNewWindow(kDocumentWindowClass, 0, &r, &document);
    CreateNewWindow(c.front, 0, &r, &front);
    ShowWindow(document);
    ShowWindow(front);
    // Both windows are visible here: the palette is itself the answer, while the utility window
    // must be passed over in favour of the document behind it.
    EXPECT_EQ(UUI::FrontWindow(), c.frontCounts ? front : document) << c.what;
    // Both go before the next round, or a leftover palette could be taken for that round's front
    // window.
    DisposeWindow(front);
    DisposeWindow(document);
  }
  EXPECT_EQ(UUI::FrontWindow(), nullptr);
}

TEST_F(PaneHelpers, AMissingPaneIdChangesNothing) {
  const PaneIDT none = FOUR_CHAR("None");
  CLFEditText* field = Field(FOUR_CHAR("Num1"));
  // A known target is set first, so that a stray SwitchTarget or Disable on the missing id would
  // show up below.
  LCommander::SwitchTarget(field);
  const long drawn = mWindow->GetDrawCount();
  UUI::Enable(mWindow, none);
  UUI::Disable(mWindow, none);
  UUI::Show(mWindow, none);
  UUI::Hide(mWindow, none);
  UUI::SetValue(mWindow, none, 5);
  UUI::SetDescriptor(mWindow, none, reinterpret_cast<ConstStr255Param>("\x01x"), false);
  UUI::SwitchTarget(mWindow, none);
  UUI::SelectAllText(mWindow, none);
  Heard heard;
  UUI::AddListener(mWindow, none, &heard);
  EXPECT_EQ(UUI::GetValue(mWindow, none), 0);
  // Starts with length 3, so that a result emptied by the helper can be told from one it left
  // untouched.
  Str255 text = {3, 'a', 'b', 'c'};
  UUI::GetDescriptor(mWindow, none, text);
  EXPECT_EQ(text[0], 0);
  UUI::GetMenuInfoText(mWindow, none, text, 1);
  EXPECT_EQ(text[0], 0);
  EXPECT_FALSE(UUI::IsActive(mWindow, none));
  EXPECT_EQ(LCommander::GetTarget(), field);
  EXPECT_EQ(mWindow->GetDrawCount(), drawn);
  EXPECT_TRUE(mWindow->IsEnabled());
}

TEST_F(PaneHelpers, KindTestedOperationsActOnlyOnTheirKind) {
  Heard heard;
  UUI::AddListener(mWindow, FOUR_CHAR("Capt"), &heard);  // a caption broadcasts nothing
  UUI::AddListener(mWindow, FOUR_CHAR("Okay"), &heard);
  Pane(FOUR_CHAR("Okay"))->SimulateHotSpotClick(10);
  // Exactly one message: the button's own id. The caption, though passed to AddListener as well,
  // adds nothing.
  EXPECT_EQ(heard.messages, std::vector<MessageT>{FOUR_CHAR("Okay")});

  UUI::SwitchTarget(mWindow, FOUR_CHAR("Capt"));
  EXPECT_NE(LCommander::GetTarget(), nullptr);
  UUI::SwitchTarget(mWindow, FOUR_CHAR("Num1"));
  EXPECT_EQ(LCommander::GetTarget(), Field(FOUR_CHAR("Num1")));
  UUI::SelectAllText(mWindow, FOUR_CHAR("Num1"));
  SInt16 start = -1, end = -1;
  Field(FOUR_CHAR("Num1"))->GetSelection(start, end);
  // Num1 holds two characters, so selecting all of it runs from 0 to 2; the starting values of -1
  // show that both ends were written.
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
  UUI::SetValue(mWindow, FOUR_CHAR("Okay"), 1);
  EXPECT_EQ(UUI::GetValue(mWindow, FOUR_CHAR("Okay")), 1);
}

TEST_F(PaneHelpers, MenuHelpersReadAndWriteThePopupsMenu) {
  LPane* popup = Pane(FOUR_CHAR("Popu"));
  MenuRef menu = dynamic_cast<LMenuController*>(popup)->GetMacMenuH();
  ASSERT_NE(menu, nullptr);
  SetMenuItemRefCon(menu, 3, 0x12345678);
  EXPECT_EQ(UUI::GetMenuItemRefCon(popup, 3), 0x12345678);
  // Both remaining lookups give 0, one because no value was set on item 1, the other because a
  // button has no menu.
  EXPECT_EQ(UUI::GetMenuItemRefCon(popup, 1), 0);
  EXPECT_EQ(UUI::GetMenuItemRefCon(Pane(FOUR_CHAR("Okay")), 3), 0);

  Str255 text;
  UUI::GetMenuInfoText(mWindow, FOUR_CHAR("Popu"), text, 0);  // the current item, 2
  EXPECT_EQ(Text(text), "Beta");
  UUI::GetMenuInfoText(mWindow, FOUR_CHAR("Popu"), text, 3);
  EXPECT_EQ(Text(text), "Gamma");
  // Written through the pane but read back by window and id, so both ways must reach the same
  // menu.
  UUI::SetMenuItemText(popup, 1, reinterpret_cast<ConstStr255Param>("\x05" "Omega"), true);
  UUI::GetMenuInfoText(mWindow, FOUR_CHAR("Popu"), text, 1);
  EXPECT_EQ(Text(text), "Omega");
}

TEST_F(PaneHelpers, UpdatePortDrawsTheWindowAndFlushesItsPort) {
  CGrafPtr port = GetWindowPort(mWindow->GetMacWindow());
  const long drawn = mWindow->GetDrawCount(), flushed = KoraPortFlushCount(port);
  // The pane only leads to its window: although Innr is passed, the whole window is drawn once and
  // its port flushed once.
  UUI::UpdatePort(Pane(FOUR_CHAR("Innr")));
  EXPECT_EQ(mWindow->GetDrawCount(), drawn + 1);
  EXPECT_EQ(KoraPortFlushCount(port), flushed + 1);

  LWindow* other = LWindow::CreateWindow(1052, nullptr);
  ASSERT_NE(other, nullptr);
  WindowRef host = nullptr;  // a window without a class-library object is left alone
  Rect r = {300, 300, 400, 400};
  CreateNewWindow(kDocumentWindowClass, 0, &r, &host);
  UUI::UpdateLFWindow();
  // UpdateLFWindow takes no window and reaches both library windows: mWindow is drawn a second
  // time, other for the first.
  EXPECT_EQ(mWindow->GetDrawCount(), drawn + 2);
  EXPECT_EQ(other->GetDrawCount(), 1);
  EXPECT_EQ(KoraPortFlushCount(GetWindowPort(host)), 0);
  DisposeWindow(host);
  delete other;
}

TEST_F(PaneHelpers, OnlyTheScopeThatStoppedAListenerOrBroadcasterStartsItAgain) {
  Heard heard;
  LBroadcaster broadcaster;
  broadcaster.AddListener(&heard);
  {
    StStopListener outer(&heard);
    {
      StStopListener inner(&heard);
      broadcaster.BroadcastMessage(1);
    }
    // The inner scope has ended, but it found the listener already stopped, so it must leave the
    // restart to the outer one. Otherwise message 2 would be heard.
    EXPECT_FALSE(heard.IsListening());
    broadcaster.BroadcastMessage(2);
  }
  EXPECT_TRUE(heard.IsListening());
  broadcaster.BroadcastMessage(3);
  // Stopped by hand this time, so the scope that follows has nothing of its own to undo.
  heard.StopListening();
  { StStopListener scope(&heard); }
  EXPECT_FALSE(heard.IsListening());
  // Needed for the broadcaster half: with the listener still stopped, message 5 would be lost as
  // well.
  heard.StartListening();
  {
    StStopBroadcaster outer(&broadcaster);
    { StStopBroadcaster inner(&broadcaster); }
    EXPECT_FALSE(broadcaster.IsBroadcasting());
    broadcaster.BroadcastMessage(4);
  }
  EXPECT_TRUE(broadcaster.IsBroadcasting());
  broadcaster.BroadcastMessage(5);
  // 1 and 2 fell while the listener was stopped and 4 while the broadcaster was, which leaves 3
  // and 5.
  EXPECT_EQ(heard.messages, (std::vector<MessageT>{3, 5}));
}

TEST_F(PaneHelpers, HideItemRestoresOnlyWhatItHid) {
  LPane* caption = Pane(FOUR_CHAR("Capt"));
  // Hidden before the scope begins, so the scope must not show it at its end.
  caption->Hide();
  {
    StHideItem hide(mWindow, FOUR_CHAR("Capt"));
    EXPECT_FALSE(caption->IsVisible());
  }
  EXPECT_FALSE(caption->IsVisible());
  { StHideItem missing(mWindow, FOUR_CHAR("None")); }

  LPane* popup = Pane(FOUR_CHAR("Popu"));
  // An empty update cycle clears the window's update region, so the need for an update seen at the
  // end can only come from hiding and showing the popup.
  BeginUpdate(mWindow->GetMacWindow());
  EndUpdate(mWindow->GetMacWindow());
  ASSERT_FALSE(KoraWindowNeedsUpdate(mWindow->GetMacWindow()));
  {
    StHideItem hide(popup);
    EXPECT_FALSE(popup->IsVisible());
  }
  EXPECT_TRUE(popup->IsVisible());
  EXPECT_TRUE(KoraWindowNeedsUpdate(mWindow->GetMacWindow()));
}

// Appends its mark to a shared log each time it is executed, so the order of the log is the order
// in which the host ran its attachments. It answers any message, and the log, held by reference,
// must outlive it.
class Noting : public LAttachment {
 public:
  explicit Noting(int mark, std::vector<int>& log) : LAttachment(msg_AnyMessage, true), mMark(mark), mLog(log) {}

 protected:
  void ExecuteSelf(MessageT, void*) override { mLog.push_back(mMark); }

 private:
  int mMark;
  std::vector<int>& mLog;
};

TEST_F(PaneHelpers, StopAttachmentPutsTheAttachmentBackFirst) {
  std::vector<int> log;
  LAttachable host;
  auto* a = new Noting(1, log);
  auto* b = new Noting(2, log);
  host.AddAttachment(a);
  host.AddAttachment(b);
  {
    StStopAttachment stop(&host, a);
    host.ExecuteAttachments(7, nullptr);
    EXPECT_EQ(log, std::vector<int>{2});
    { StStopAttachment nothing(&host, nullptr); }
  }
  log.clear();
  host.ExecuteAttachments(7, nullptr);
  // The order matters as much as the presence: had the first attachment been appended at the end,
  // the log would read 2, 1.
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

// A port whose bits procedure keeps the transfer modes it is handed.
std::vector<SInt16> gModes;
// Passes the call on to StdBits after noting the mode, so the copy still takes place and its
// pixels can be checked.
void KeepMode(const BitMap* src, const Rect* srcRect, const Rect* dstRect, SInt16 mode, RgnHandle mask) {
  gModes.push_back(mode);
  StdBits(src, srcRect, dstRect, mode, mask);
}

// Expects a 32-bit world and a point inside it, counted from its top left pixel. Byte 0 of the
// four is skipped, and the factor 257 widens 8 bits to 16: 255 * 257 = 0xFFFF.
RGBColor PixelAt(GWorldPtr world, int x, int y) {
  PixMapHandle pm = GetGWorldPixMap(world);
  const auto* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm) + x * 4;
  return {UInt16(p[1] * 257), UInt16(p[2] * 257), UInt16(p[3] * 257)};
}

TEST_F(PaneHelpers, OffscreenDrawingReachesThePortAtTheEndWithItsTransferMode) {
  const Rect bounds = {0, 0, 60, 80};
  // Runs once with temporary memory available and once with it refused; the result must be the
  // same.
  for (bool refuseTemp : {false, true}) {
    GWorldPtr dest = nullptr;
    ASSERT_EQ(NewGWorld(&dest, 32, &bounds, nullptr, nullptr, 0), noErr);
    CQDProcs procs;
    SetStdCProcs(&procs);
    procs.bitsProc = KeepMode;
    // The port keeps a pointer to procs, which therefore has to live until dest is disposed of at
    // the end of the round.
    SetPortGrafProcs(dest, &procs);
    CGrafPtr saved = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&saved, &savedDevice);
    SetGWorld(dest, nullptr);
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF}, red = {0xFFFF, 0, 0}, blue = {0, 0, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&bounds);
    gModes.clear();
    KoraRefuseTempMemGWorlds(refuseTemp);
    {
      // Rect order is top, left, bottom, right: the area covers rows 10 to 29 and columns 20 to
      // 49. So (26, 16) falls in the inner patch, (22, 12) only in the area, and (5, 5) outside
      // both.
      const Rect area = {10, 20, 30, 50};
      RGBColor back = red;
      StOffscreen offscreen(area, 32, nullptr, nullptr, &back, srcOr);
      Rect inner = {15, 25, 20, 30};  // in the caller's coordinates
      RGBForeColor(&blue);
      PaintRect(&inner);
      EXPECT_EQ(PixelAt(dest, 26, 16).blue, 0xFFFF);  // nothing on the port yet
      EXPECT_EQ(PixelAt(dest, 26, 16).red, 0xFFFF);
      EXPECT_EQ(PixelAt(dest, 22, 12).green, 0xFFFF);
    }
    KoraRefuseTempMemGWorlds(false);
    // One entry means a single copy to the port, made with the mode given to the constructor.
    EXPECT_EQ(gModes, std::vector<SInt16>{srcOr}) << refuseTemp;
    const RGBColor in = PixelAt(dest, 26, 16), around = PixelAt(dest, 22, 12), outside = PixelAt(dest, 5, 5);
    EXPECT_EQ(in.red, 0);
    EXPECT_EQ(in.blue, 0xFFFF);
    EXPECT_EQ(around.red, 0xFFFF);
    EXPECT_EQ(around.green, 0);
    EXPECT_EQ(outside.green, 0xFFFF);
    GrafPtr now = nullptr;
    GetPort(&now);
    EXPECT_EQ(now, dest);
    // The earlier port is made current again before dest goes, so that the current port is never a
    // disposed one.
    SetGWorld(saved, savedDevice);
    DisposeGWorld(dest);
  }
}

TEST_F(PaneHelpers, WithoutABackColourTheOffscreenTakesThePortsDrawingState) {
  const Rect bounds = {0, 0, 40, 40};
  GWorldPtr dest = nullptr;
  ASSERT_EQ(NewGWorld(&dest, 32, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr saved = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&saved, &savedDevice);
  SetGWorld(dest, nullptr);
  const RGBColor green = {0, 0xFFFF, 0};
  RGBBackColor(&green);
  for (short depth : {short(32), short(0)}) {  // 0: the depth of the screen
    const Rect area = {5, 5, 25, 25};
    StOffscreen offscreen(area, depth, nullptr, nullptr, nullptr, srcCopy);
    // Read inside the scope, where the offscreen is the current port, so green here was carried
    // over from dest.
    RGBColor back;
    GetBackColor(&back);
    EXPECT_EQ(back.green, 0xFFFF) << depth;
    EXPECT_EQ(back.red, 0) << depth;
  }
  // Nothing is painted within the scope, so the green at (10, 10) comes from the offscreen's own
  // background, copied at its end.
  const RGBColor inside = PixelAt(dest, 10, 10), outside = PixelAt(dest, 2, 2);
  EXPECT_EQ(inside.green, 0xFFFF);
  EXPECT_EQ(inside.red, 0);
  EXPECT_EQ(outside.green, 0) << "a new world starts black; only the area was copied";
  SetGWorld(saved, savedDevice);
  DisposeGWorld(dest);
}

TEST_F(PaneHelpers, AnOffscreenThatCannotBeMadeThrowsAndChangesNothing) {
  GrafPtr before = nullptr;
  GetPort(&before);
  // Top equals bottom and left equals right, so there is no area to make a world for.
  const Rect empty = {10, 10, 10, 10};
  RGBColor back = {0, 0, 0};
  try {
    StOffscreen offscreen(empty, 32, nullptr, nullptr, &back, srcCopy);
    ADD_FAILURE() << "made an empty offscreen";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), paramErr);
  }
  GrafPtr after = nullptr;
  GetPort(&after);
  // A constructor that throws gets no destructor call, so it must itself leave the caller's port
  // current.
  EXPECT_EQ(after, before);
}

}  // namespace
