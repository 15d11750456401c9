// The driver window base against host windows of the Windows stand-in: activation under modal
// windows, the close and zoom boxes, clicks through the controller's attachments, the drawing
// of system controls, layouts with included panes, and the frames of captions.
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CarbonEvents.h"
#include "Dialogs.h"
#include "LControl.h"
#include "LListener.h"
#include "LMenuController.h"
#include "UDesktop.h"
#include "UITestSupport.h"
#include "tpm.h"

namespace {

WindowRef HostWindow(WindowClass c) {
  WindowRef w = nullptr;
  Rect r = {300, 300, 400, 400};
  CreateNewWindow(c, 0, &r, &w);
  ShowWindow(w);
  return w;
}

using DriverWindowRules = UIFixture;

TEST_F(DriverWindowRules, ARegularWindowStaysInactiveUnderAModalOne) {
  struct {
    const char* what;
    WindowClass hostClass;  // 0: the class library's own top modal window
  } cases[] = {{"alert", kAlertWindowClass}, {"movable modal", kMovableModalWindowClass}, {"top modal", 0}};
  for (auto& c : cases) {
    LWindow* window = LWindow::CreateWindow(1000, nullptr);
    ASSERT_NE(window, nullptr);
    window->Show();
    window->Activate();
    ASSERT_TRUE(window->IsActive()) << c.what;
    WindowRef host = nullptr;
    LWindow* modal = nullptr;
    if (c.hostClass) {
      host = HostWindow(c.hostClass);
    } else {
      modal = new LWindow(7, kMovableModalWindowClass, Rect{100, 500, 200, 600}, nullptr, nullptr);
      modal->Show();
      ASSERT_EQ(UDesktop::FetchTopModal(), modal);
    }
    window->Activate();
    EXPECT_FALSE(window->IsActive()) << c.what;
    if (host) DisposeWindow(host);
    delete modal;
    delete window;
  }
}

TEST_F(DriverWindowRules, AFloatingWindowReactivatesTheRegularOneBehindTheFront) {
  LWindow* regular = LWindow::CreateWindow(1000, nullptr);
  LWindow* floating = LWindow::CreateWindow(1001, nullptr);
  ASSERT_TRUE(regular && floating);
  regular->Show();
  floating->Show();
  floating->Select();
  ASSERT_EQ(FrontWindow(), floating->GetMacWindow());
  ActivateWindow(regular->GetMacWindow(), false);
  floating->Activate();
  EXPECT_TRUE(floating->IsActive());
  EXPECT_TRUE(regular->IsActive());
  EXPECT_EQ(GetWindowGroup(floating->GetMacWindow()), CLFWindow::GetFloatingWindowGroup());
  EXPECT_EQ(GetWindowGroup(regular->GetMacWindow()), CLFWindow::GetMainWindowGroup());
  EXPECT_EQ(GetWindowKind(regular->GetMacWindow()), CLFWindow::kWindowKind);
  delete floating;
  delete regular;
}

// A driver window that notes when it is asked to close, and whether a click was on then.
class ClosingWindow : public CLFWindow {
 public:
  using CLFWindow::CLFWindow;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new ClosingWindow(info, super); }
  void AttemptClose() override {
    ++closes;
    clickWhileClosing = IsClickContent();
  }
  int closes = 0;
  bool clickWhileClosing = false;
};

Point CloseBoxOf(LWindow* w) {
  Rect title;
  GetWindowBounds(w->GetMacWindow(), kWindowTitleBarRgn, &title);
  return {SInt16((title.top + title.bottom) / 2), SInt16(title.left + 6)};
}

TEST_F(DriverWindowRules, CloseAndZoomBoxesDoNothingBehindAModalWindow) {
  URegistrar::RegisterClass(CLFWindow::class_ID, ClosingWindow::Create);
  auto* window = static_cast<ClosingWindow*>(LWindow::CreateWindow(1000, nullptr));
  ASSERT_NE(window, nullptr);
  window->Show();
  window->Select();
  KoraPostMouseClick(CloseBoxOf(window));
  RunCurrentEventLoop(0);
  EXPECT_EQ(window->closes, 1);
  EXPECT_FALSE(window->clickWhileClosing);

  WindowRef host = HostWindow(kMovableModalWindowClass);
  ASSERT_TRUE(window->IsFrontModalWindow());
  KoraPostMouseClick(CloseBoxOf(window));
  RunCurrentEventLoop(0);
  EXPECT_EQ(window->closes, 1);
  // Behind the modal window the zoom box is swallowed; else it goes on, and nothing takes it.
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowClickZoomRgn, 0, 0, &e);
  EXPECT_EQ(SendEventToEventTarget(e, GetWindowEventTarget(window->GetMacWindow())), noErr);
  HideWindow(host);
  EXPECT_EQ(SendEventToEventTarget(e, GetWindowEventTarget(window->GetMacWindow())), eventNotHandledErr);
  DisposeWindow(host);
  ReleaseEvent(e);
  URegistrar::RegisterClass(CLFWindow::class_ID, CLFWindow::Create);
  delete window;
}

TEST_F(DriverWindowRules, TheQuirkHostSeesAClickOnWhileTheCloseBoxCloses) {
  URegistrar::RegisterClass(CLFWindow::class_ID, ClosingWindow::Create);
  TW_IDENTITY saved = tpm::sAppIdentity;
  const char name[] = "Macromedia Fireworks MX 2004";
  tpm::sAppIdentity.ProductName[0] = char(sizeof name - 1);
  std::memcpy(tpm::sAppIdentity.ProductName + 1, name, sizeof name - 1);
  ASSERT_TRUE(tpm::IsPermitted(kAskHostResFileFirst, nullptr));
  auto* window = static_cast<ClosingWindow*>(LWindow::CreateWindow(1000, nullptr));
  window->Show();
  window->Select();
  KoraPostMouseClick(CloseBoxOf(window));
  RunCurrentEventLoop(0);
  EXPECT_EQ(window->closes, 1);
  EXPECT_TRUE(window->clickWhileClosing);
  EXPECT_FALSE(CLFWindow::IsClickContent());
  tpm::sAppIdentity = saved;
  URegistrar::RegisterClass(CLFWindow::class_ID, CLFWindow::Create);
  delete window;
}

using DriverWindowClicks = UIFixture;

TEST_F(DriverWindowClicks, GoThroughTheTopCommandersAttachmentsFirst) {
  TopCommander top;
  LWindow* window = LWindow::CreateWindow(1000, &top);
  ASSERT_NE(window, nullptr);
  window->Show();
  window->Select();
  Heard listener;
  static_cast<LControl*>(window->FindPaneByID(FOUR_CHAR("Push")))->AddListener(&listener);

  auto* veto = new ClickSpy(true);
  top.AddAttachment(veto);
  ClickPane(window, FOUR_CHAR("Push"));
  EXPECT_EQ(veto->seen, 2);  // the mouse down and the mouse up, swallowed both
  EXPECT_TRUE(listener.messages.empty());

  top.RemoveAttachment(veto);
  delete veto;
  auto* spy = new ClickSpy(false);
  top.AddAttachment(spy);
  ClickPane(window, FOUR_CHAR("Push"));
  EXPECT_EQ(spy->seen, 3);  // mouse down, the content click, mouse up
  ASSERT_EQ(listener.messages.size(), 1u);
  EXPECT_EQ(listener.messages[0], FOUR_CHAR("Push"));
  EXPECT_FALSE(CLFWindow::IsClickContent());
  delete window;
}

// A pane whose click throws, as a failing handler would.
class ThrowingPane : public LPane {
 public:
  using LPane::LPane;

 protected:
  void ClickSelf(const SMouseDownEvent&) override {
    seenClickContent = CLFWindow::IsClickContent();
    throw LException(-108);
  }

 public:
  bool seenClickContent = false;
};

// The host's event loop takes no exception: the handler's error is shown as an alert where the
// click entered the window, and the click flag is off again.
TEST_F(DriverWindowClicks, AHandlersErrorIsShownAndLeavesTheClickFlagOff) {
  TopCommander top;
  CLFWindow window(SWindowInfo{9, kDocumentWindowClass, {100, 100, 200, 200}, {0}, 0}, &top);
  auto* pane = new ThrowingPane(FOUR_CHAR("Thro"), Rect{0, 0, 50, 50});
  window.AddSubPane(pane);
  EventRecord click = {};
  click.what = mouseDown;
  click.where = {110, 110};
  KoraAlertClearLog();
  EXPECT_NO_THROW(window.ClickInContent(click));
  EXPECT_TRUE(pane->seenClickContent);
  EXPECT_FALSE(CLFWindow::IsClickContent());
  EXPECT_EQ(KoraAlertCount(), 1);
}

// A pane whose drawing fails, as a drawing out of memory would.
class FailingDrawPane : public LPane {
 public:
  using LPane::LPane;

 protected:
  void DrawSelf() override { throw LException(memFullErr); }
};

// The update event is the host's: a drawing that fails on it is shown and goes no further,
// while the driver's own redraw of the window hears the error itself.
TEST_F(DriverWindowClicks, AFailedDrawingOnAnUpdateEventIsShown) {
  TopCommander top;
  CLFWindow window(SWindowInfo{9, kDocumentWindowClass, {100, 100, 200, 200}, {0}, 0}, &top);
  window.FinishCreate();
  window.AddSubPane(new FailingDrawPane(FOUR_CHAR("Fail"), Rect{0, 0, 50, 50}));
  window.Show();
  KoraAlertClearLog();
  window.Refresh();
  EXPECT_NO_THROW(RunCurrentEventLoop(kEventDurationNoWait));
  EXPECT_EQ(KoraAlertCount(), 1);
  EXPECT_THROW(window.UpdatePort(), LException);
}

// A system-control pane that counts the class library's drawing.
class CountingControlPane : public LControlPane {
 public:
  using LControlPane::LControlPane;
  int drawn = 0;

 protected:
  void DrawSelf() override {
    ++drawn;
    LControlPane::DrawSelf();
  }
};

TEST_F(DriverWindowClicks, ATrackedSystemTabControlIsTheSystemsOnlyWithUserConstantZero) {
  URegistrar::RegisterClass(LControlPane::class_ID, &CreatePaneFromStream<CountingControlPane>);
  for (ResIDT layout : {ResIDT(1000), ResIDT(1002)}) {
    auto* window = static_cast<CLFWindow*>(LWindow::CreateWindow(layout, nullptr));
    ASSERT_NE(window, nullptr);
    auto* tabs = static_cast<CountingControlPane*>(window->FindPaneByID(FOUR_CHAR("Tabs")));
    ControlRef control = tabs->GetControlImp()->GetMacControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(window->GetControlHandlerCount(), 1u);
    Draw1Control(control);  // untracked: the class library draws
    EXPECT_EQ(tabs->drawn, 1);
    const long systemBefore = KoraControlSystemDraws(control);
    HandleControlClick(control, Point{0, 0}, 0, nullptr);
    EXPECT_EQ(KoraControlSystemTracks(control), 1);
    if (window->GetUserCon() == 0) {
      EXPECT_EQ(tabs->drawn, 1) << "left to the system while tracked";
      EXPECT_EQ(KoraControlSystemDraws(control), systemBefore + 1);
    } else {
      EXPECT_EQ(tabs->drawn, 2) << "drawn by the class library while tracked";
    }
    delete window;
  }
  URegistrar::RegisterClass(LControlPane::class_ID, &CreatePaneFromStream<LControlPane>);
}

// A popup: a system control pane that works a menu of its own.
class PopupPane : public LControlPane, public LMenuController {
 public:
  using LControlPane::LControlPane;
};

TEST_F(DriverWindowClicks, APopupsMenuIsInTheSystemControlOnlyWhileItDraws) {
  URegistrar::RegisterClass(LControlPane::class_ID, &CreatePaneFromStream<PopupPane>);
  auto* window = static_cast<CLFWindow*>(LWindow::CreateWindow(1000, nullptr));
  URegistrar::RegisterClass(LControlPane::class_ID, &CreatePaneFromStream<LControlPane>);
  ASSERT_NE(window, nullptr);
  auto* popup = static_cast<PopupPane*>(window->FindPaneByID(FOUR_CHAR("Tabs")));
  MenuRef own = NewMenu(500, nullptr), shown = NewMenu(501, nullptr);
  popup->SetMacMenuH(own);
  ControlRef control = popup->GetControlImp()->GetMacControl();
  SetControlPopupMenuHandle(control, shown);
  Draw1Control(control);
  EXPECT_EQ(KoraControlMenuAtLastDraw(control), own);
  EXPECT_EQ(GetControlPopupMenuHandle(control), shown);
  delete window;
  DisposeMenu(own);
  DisposeMenu(shown);
}

TEST_F(DriverWindowClicks, ALayoutIncludesTheObjectsOfAnother) {
  TopCommander top;
  LWindow* window = LWindow::CreateWindow(1000, &top);
  ASSERT_NE(window, nullptr);
  LPane* box = window->FindPaneByID(FOUR_CHAR("Chek"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetSuperView(), window->FindPaneByID(FOUR_CHAR("Grup")));
  Rect port;
  box->CalcPortFrameRect(port);
  EXPECT_EQ(port.top, 144);  // 4 below and right of the view's top left
  EXPECT_EQ(port.left, 14);
  window->Show();
  window->Select();
  ClickPane(window, FOUR_CHAR("Chek"));
  EXPECT_EQ(box->GetValue(), 1);
  delete window;
}

// ---- frames

TEST_F(DriverWindowClicks, FramesOfEachKindMatchTheirReviewedPictures) {
  LWindow* window = LWindow::CreateWindow(1010, nullptr);
  ASSERT_NE(window, nullptr);
  window->UpdatePort();
  ASSERT_NE(window->GetOffscreen(), nullptr);
  // Reviewed once; KORA_UPDATE_GOLDEN=1 writes them anew.
  for (int kind = 0; kind <= 4; ++kind)
    ExpectGolden(window->GetOffscreen(), Rect{SInt16(8 + 45 * kind), 0, SInt16(52 + 45 * kind), 160},
                 "frame-kind-" + std::to_string(kind));
  // Kind 1 erases inside to white: the caption's title is drawn on white.
  std::vector<UInt8> inside = CropRGB(window->GetOffscreen(), Rect{58, 60, 59, 61});
  EXPECT_EQ(inside[0], 255);
  delete window;
}

}  // namespace
