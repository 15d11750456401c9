// The driver window base: its groups above the host, its kind, activation under a modal
// window, showing inside the screen, and the one-event pump; the screen clamp it uses.
#include <gtest/gtest.h>

#include "CLFWindow.h"
#include "CarbonEvents.h"
#include "KoraClock.h"
#include "MoveWindowInsertInScreen.h"
#include "TestRoot.h"

namespace {

SWindowInfo Info(PaneIDT id, WindowClass c, Rect bounds) {
  SWindowInfo info = {};
  info.id = id;
  info.windowClass = c;
  info.bounds = bounds;
  return info;
}

class DriverWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect screen = {0, 0, 768, 1024};
    KoraSetScreenBounds(&screen);
    CLFWindow::Initialize();
  }
  void TearDown() override { CLFWindow::Terminate(); }
};

TEST_F(DriverWindows, JoinTheirGroupsAboveTheHostsWindows) {
  WindowRef hostModal = nullptr;
  Rect r = {100, 100, 200, 200};
  CreateNewWindow(kMovableModalWindowClass, 0, &r, &hostModal);
  ShowWindow(hostModal);
  CLFWindow regular(Info(1, kDocumentWindowClass, {100, 100, 300, 300}), nullptr);
  CLFWindow floating(Info(2, kFloatingWindowClass, {100, 400, 200, 500}), nullptr);
  regular.Show();
  floating.Show();
  regular.Select();  // the regular group stays behind the floating one
  EXPECT_EQ(GetWindowGroup(regular.GetMacWindow()), CLFWindow::GetMainWindowGroup());
  EXPECT_EQ(GetWindowGroup(floating.GetMacWindow()), CLFWindow::GetFloatingWindowGroup());
  EXPECT_EQ(FrontWindow(), floating.GetMacWindow());
  bool floatingSeen = false;
  for (WindowRef w = GetWindowList(); w && w != regular.GetMacWindow(); w = GetNextWindow(w))
    floatingSeen |= w == floating.GetMacWindow();
  EXPECT_TRUE(floatingSeen);
  EXPECT_EQ(GetWindowKind(regular.GetMacWindow()), CLFWindow::kWindowKind);
  WindowAttributes attributes = 0;
  GetWindowAttributes(regular.GetMacWindow(), &attributes);
  EXPECT_FALSE(attributes & kWindowCollapseBoxAttribute);

  // A regular window does not activate under a modal window in front, and goes inactive.
  regular.Activate();
  EXPECT_TRUE(regular.IsActive());
  SelectWindow(hostModal);
  WindowGroupRef low = nullptr;  // the host's modal window in front of everything
  CreateWindowGroup(0, &low);
  SetWindowGroupParent(low, GetWindowGroupOfClass(kAlertWindowClass));
  SetWindowGroup(hostModal, low);
  regular.Activate();
  EXPECT_FALSE(regular.IsActive());
  DisposeWindow(hostModal);
  ReleaseWindowGroup(low);
}

TEST_F(DriverWindows, AreShownInsideTheScreenOnlyWhenFirstShown) {
  CLFWindow window(Info(3, kDocumentWindowClass, {-50, 900, 150, 1200}), nullptr);
  window.Show();
  Rect content;
  GetWindowBounds(window.GetMacWindow(), kWindowContentRgn, &content);
  EXPECT_EQ(content.top, kKoraMenuBarHeight + 22);  // below the menu bar and its title bar
  EXPECT_EQ(content.right, 1024);
  MoveWindow(window.GetMacWindow(), 980, 700, false);  // the user moves it partly off
  window.Show();
  GetWindowBounds(window.GetMacWindow(), kWindowContentRgn, &content);
  EXPECT_EQ(content.left, 980);
}

TEST_F(DriverWindows, ProcessEventPumpsOneEventOrWaitsAMillisecond) {
  KoraClockUseVirtual(true);
  FlushEventQueue(GetMainEventQueue());
  int seen = 0;
  EventTypeSpec type = {kEventClassApplication, kEventAppActivated};
  EventHandlerRef ref = nullptr;
  auto count = [](EventHandlerCallRef, EventRef, void* p) -> OSStatus {
    ++*static_cast<int*>(p);
    return noErr;
  };
  InstallEventHandler(GetApplicationEventTarget(), count, 1, &type, &seen, &ref);
  KoraPostAppActivation(true);
  KoraPostAppActivation(true);
  CLFWindow::ProcessEvent();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(GetNumEventsInQueue(GetMainEventQueue()), 1u);
  FlushEventQueue(GetMainEventQueue());
  UInt64 before = KoraClockMicros();
  CLFWindow::ProcessEvent();
  EXPECT_EQ(KoraClockMicros() - before, 1000u);
  RemoveEventHandler(ref);
  KoraClockUseVirtual(false);
}

TEST(MoveWindowInsertInScreen, ClampsIntoTheUsableArea) {
  Rect screen = {0, 0, 768, 1024};
  KoraSetScreenBounds(&screen);
  LWindow window(4, kDocumentWindowClass, Rect{100, 100, 300, 400}, nullptr, nullptr);  // 200 x 300
  struct {
    short h, v;
    short wantH, wantV;
  } cases[] = {
      {0, 0, 100, 100},          // no position given: the window's own place
      {900, 700, 724, 568},      // past the right and bottom edges
      {-40, 10, 0, 44},          // left of the screen, under the menu bar and title bar
      {50, 60, 50, 60},          // inside already
  };
  for (auto& c : cases) {
    short h = c.h, v = c.v;
    MoveWindowInsertInScreen(&window, &h, &v, false);
    EXPECT_EQ(h, c.wantH) << c.h << "," << c.v;
    EXPECT_EQ(v, c.wantV) << c.h << "," << c.v;
  }
  short h = 900, v = 700;
  MoveWindowInsertInScreen(&window, &h, &v, true);
  Rect content;
  GetWindowBounds(window.GetMacWindow(), kWindowContentRgn, &content);
  EXPECT_EQ(content.left, 724);
  EXPECT_EQ(content.top, 568);
  MoveWindowInsertInScreen(&window, nullptr, nullptr, true);  // no pointers: clamps in place
  GetWindowBounds(window.GetMacWindow(), kWindowContentRgn, &content);
  EXPECT_EQ(content.left, 724);
}

}  // namespace
