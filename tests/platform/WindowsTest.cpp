// Window groups and layering, bounds and parts of the screen, the classic event queue, menu
// keys, injected input and pulled events, and windows that draw into their offscreen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CarbonEvents.h"
#include "Dialogs.h"
#include "KoraClock.h"
#include "KoraPaneState.h"
#include "LControl.h"
#include "LGWorld.h"
#include "LWindow.h"
#include "Menus.h"
#include "TestRoot.h"
#include "UWindows.h"

namespace {

WindowRef Make(WindowClass c, Rect bounds = {100, 100, 200, 300}) {
  WindowRef w = nullptr;
  EXPECT_EQ(CreateNewWindow(c, kWindowCloseBoxAttribute, &bounds, &w), noErr);
  ShowWindow(w);
  return w;
}

// The visible windows from the front, by letter.
std::string Order(std::initializer_list<std::pair<WindowRef, char>> names) {
  std::string out;
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    for (auto& n : names)
      if (n.first == w) out += n.second;
  return out;
}

TEST(WindowGroups, LevelsParentsOrderAndRelease) {
  WindowRef doc = Make(kDocumentWindowClass), floating = Make(kFloatingWindowClass),
            modal = Make(kMovableModalWindowClass);
  SelectWindow(doc);  // a document never comes above the higher layers
  EXPECT_EQ(Order({{doc, 'd'}, {floating, 'f'}, {modal, 'm'}}), "mfd");
  EXPECT_EQ(FrontWindow(), modal);

  // A group under the document group takes the document level: the modal goes down there.
  WindowGroupRef low = nullptr;
  ASSERT_EQ(CreateWindowGroup(0, &low), noErr);
  ASSERT_EQ(SetWindowGroupParent(low, GetWindowGroupOfClass(kDocumentWindowClass)), noErr);
  EXPECT_NE(SetWindowGroupParent(GetWindowGroupOfClass(kDocumentWindowClass), low), noErr);  // system groups stay
  ASSERT_EQ(SetWindowGroup(modal, low), noErr);
  EXPECT_EQ(Order({{doc, 'd'}, {floating, 'f'}, {modal, 'm'}}), "fmd");
  EXPECT_EQ(GetFrontWindowOfClass(kMovableModalWindowClass, true), modal);

  // Two groups of one level: the one sent behind stays behind whatever is selected.
  WindowGroupRef a = nullptr, b = nullptr;
  CreateWindowGroup(0, &a);
  CreateWindowGroup(0, &b);
  SetWindowGroupParent(a, GetWindowGroupOfClass(kFloatingWindowClass));
  SetWindowGroupParent(b, GetWindowGroupOfClass(kFloatingWindowClass));
  WindowRef wa = Make(kDocumentWindowClass), wb = Make(kDocumentWindowClass);
  SetWindowGroup(wa, a);
  SetWindowGroup(wb, b);
  ASSERT_EQ(SendWindowGroupBehind(a, b), noErr);
  SelectWindow(wa);
  EXPECT_EQ(Order({{wa, 'a'}, {wb, 'b'}}), "ba");

  // The last release puts the windows back in their classes' groups.
  ASSERT_EQ(ReleaseWindowGroup(low), noErr);
  EXPECT_EQ(GetWindowGroup(modal), GetWindowGroupOfClass(kMovableModalWindowClass));
  EXPECT_EQ(FrontWindow(), modal);
  EXPECT_NE(ReleaseWindowGroup(low), noErr);
  ReleaseWindowGroup(a);
  ReleaseWindowGroup(b);
  for (WindowRef w : {doc, floating, modal, wa, wb}) DisposeWindow(w);
}

TEST(WindowBounds, PartsOfTheScreenAndTheUsableArea) {
  WindowRef w = Make(kDocumentWindowClass);
  Rect structure, title, area;
  ASSERT_EQ(GetWindowBounds(w, kWindowStructureRgn, &structure), noErr);
  GetWindowBounds(w, kWindowTitleBarRgn, &title);
  EXPECT_EQ(structure.top, 78);
  EXPECT_EQ(title.bottom, 100);
  ASSERT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &area), noErr);
  EXPECT_EQ(area.top, kKoraMenuBarHeight);

  struct {
    Point where;
    WindowPartCode part;
    bool window;
  } cases[] = {
      {{150, 150}, inContent, true}, {{90, 150}, inDrag, true}, {{90, 105}, inGoAway, true},
      {{10, 10}, inMenuBar, false},  {{500, 700}, inDesk, false},
  };
  for (auto& c : cases) {
    WindowRef found = nullptr;
    EXPECT_EQ(FindWindow(c.where, &found), c.part) << c.where.v << "," << c.where.h;
    EXPECT_EQ(found, c.window ? w : nullptr);
  }
  MoveWindow(w, 400, 300, false);
  Rect content;
  GetWindowBounds(w, kWindowContentRgn, &content);
  EXPECT_EQ(content.left, 400);
  EXPECT_EQ(content.bottom, 400);
  HideWindow(w);
  WindowRef found = nullptr;
  EXPECT_EQ(FindWindow({350, 450}, &found), inDesk);  // hidden windows take no clicks

  // Update and activate events name a window by a word of their own.
  EXPECT_EQ(KoraWindowOfMessage(KoraWindowMessage(w)), w);
  InvalWindowRect(w, &content);
  EXPECT_TRUE(KoraWindowNeedsUpdate(w));
  BeginUpdate(w);
  EndUpdate(w);
  EXPECT_FALSE(KoraWindowNeedsUpdate(w));
  UInt32 message = KoraWindowMessage(w);
  DisposeWindow(w);
  EXPECT_EQ(KoraWindowOfMessage(message), nullptr);
}

// The main screen's rectangle, the menu bar across its top, and bounds placed on it.
TEST(WindowBounds, TheMainScreenAndBoundsPlacedOnIt) {
  const Rect screen = {0, 0, 768, 1024};
  KoraSetScreenBounds(&screen);
  Rect r;
  GetPixBounds(GetGDevPixMap(GetMainDevice()), &r);
  EXPECT_EQ(r.bottom, 768);
  EXPECT_EQ(r.right, 1024);
  EXPECT_EQ(GetMBarHeight(), 22);

  struct {
    Rect in, out;
  } onScreen[] = {
      {{100, 100, 300, 400}, {100, 100, 300, 400}},     // already there
      {{100, 900, 300, 1200}, {100, 724, 300, 1024}},   // off the right
      {{-50, -20, 150, 280}, {0, 0, 200, 300}},         // off the top left
      {{700, 10, 900, 110}, {568, 10, 768, 110}},       // off the bottom
      {{10, 10, 810, 1110}, {0, 0, 800, 1100}},         // larger than the screen: its corner
  };
  for (auto& c : onScreen) {
    Rect b = c.in;
    UWindows::PositionBoundsOnScreen(b);
    EXPECT_TRUE(EqualRect(&b, &c.out)) << b.top << " " << b.left << " " << b.bottom << " " << b.right;
  }
  Rect b = {0, 0, 691, 921};
  UWindows::CenterBoundsOnRect(b, Rect{22, 0, 768, 1024});
  const Rect centred = {49, 51, 740, 972};
  EXPECT_TRUE(EqualRect(&b, &centred));
}

// A class-library window reads its content bounds and takes a new size and place.
TEST(WindowBounds, AWindowTakesASizeAndAPlace) {
  LWindow window(1, kDocumentWindowClass, Rect{100, 100, 300, 400}, reinterpret_cast<ConstStr255Param>("\0"), nullptr);
  window.ResizeWindowTo(500, 250);
  window.MoveWindowTo(30, 60);
  Rect r;
  window.GetGlobalBounds(r);
  const Rect placed = {60, 30, 310, 530};
  EXPECT_TRUE(EqualRect(&r, &placed)) << r.top << " " << r.left << " " << r.bottom << " " << r.right;
  EXPECT_EQ(window.GetFrame().right - window.GetFrame().left, 500);
  EXPECT_EQ(window.GetFrame().bottom - window.GetFrame().top, 250);
}

// A window already drawn tells the host where a pane bound to its right edge went as soon as
// it is resized, before its next update.
TEST(WindowBounds, AResizedWindowTellsWhereItsPanesWent) {
  LWindow window(1, kDocumentWindowClass, Rect{100, 100, 300, 400}, reinterpret_cast<ConstStr255Param>("\0"), nullptr);
  SPaneInfo info;
  info.paneID = FOUR_CHAR("Righ");
  info.frame = {10, 250, 30, 290};
  info.bindings = 4;  // right only: it moves
  auto* pane = new LPane(info);
  window.AddSubPane(pane);
  window.UpdatePort();
  auto published = [&] {
    Rect f = {};
    GetWindowProperty(window.GetMacWindow(), kKoraPaneFrameCreator, FOUR_CHAR("Righ"), sizeof f, nullptr, &f);
    return std::vector<int>{f.left, f.top, f.right, f.bottom};
  };
  EXPECT_EQ(published(), (std::vector<int>{250, 10, 290, 30}));
  window.ResizeWindowTo(400, 200);
  EXPECT_EQ(published(), (std::vector<int>{350, 10, 390, 30}));
}

// A modal alert takes the activation while it shows; once answered, the window that was
// active under it is active again, and an inactive one stays inactive.
TEST(WindowActivation, AnAlertGivesTheActivationBack) {
  WindowRef active = Make(kDocumentWindowClass), other = Make(kDocumentWindowClass);
  SelectWindow(active);
  ASSERT_TRUE(IsWindowActive(active));
  struct Seen {
    WindowRef window;
    bool active;
  } seen = {active, true};
  KoraAlertSetResponder(
      [](const KoraAlertRecord*, void* refCon) -> DialogItemIndex {
        auto* s = static_cast<Seen*>(refCon);
        s->active = IsWindowActive(s->window);
        return kAlertStdAlertOKButton;
      },
      &seen);
  DialogItemIndex hit = 0;
  StandardAlert(kAlertStopAlert, KoraPString("Stop"), nullptr, nullptr, &hit);
  KoraAlertSetResponder(nullptr, nullptr);
  EXPECT_FALSE(seen.active);
  EXPECT_TRUE(IsWindowActive(active));
  EXPECT_FALSE(IsWindowActive(other));
  DisposeWindow(other);
  DisposeWindow(active);
}

TEST(ClassicEvents, MaskFlushAndTheNullEvent) {
  FlushEvents(everyEvent, 0);
  KoraSetMouse({40, 50}, false);
  EventRecord click = {mouseDown, 0, 0, {120, 130}, 0};
  KoraPostEventRecord(&click);
  PostEvent(keyDown, 'a');
  EventRecord e;
  ASSERT_TRUE(WaitNextEvent(everyEvent & ~mDownMask, &e, 0, nullptr));
  EXPECT_EQ(e.what, keyDown);
  EXPECT_EQ(KoraPostedEventCount(), 1);
  FlushEvents(mDownMask, 0);
  EXPECT_FALSE(WaitNextEvent(everyEvent, &e, 0, nullptr));
  EXPECT_EQ(e.what, nullEvent);
  EXPECT_EQ(e.where.v, 40);
  EXPECT_TRUE(e.modifiers & btnState);  // the button is up

  // Menu keys are command keys of the host's table.
  KoraMenuAddKey('Q', 129, 7);
  EventRecord key = {keyDown, 'q', 0, {0, 0}, cmdKey};
  EXPECT_EQ(MenuEvent(&key), (129u << 16) | 7u);
  key.modifiers = 0;
  EXPECT_EQ(MenuEvent(&key), 0u);
  KoraMenuReset();
}

TEST(InjectedInput, ReachesTheApplicationHandlersAndCanBePulled) {
  KoraClockUseVirtual(true);
  FlushEventQueue(GetMainEventQueue());
  std::string log;
  auto handler = [](EventHandlerCallRef, EventRef event, void* p) -> OSStatus {
    EventRecord r;
    ConvertEventRefToEventRecord(event, &r);
    *static_cast<std::string*>(p) += std::to_string(GetEventKind(event)) + ":" + std::to_string(r.message) + " ";
    return noErr;
  };
  EventTypeSpec types[] = {{kEventClassKeyboard, kEventRawKeyDown}, {kEventClassKeyboard, kEventRawKeyRepeat},
                           {kEventClassApplication, kEventAppActivated}, {kEventClassMouse, kEventMouseMoved}};
  EventHandlerRef ref = nullptr;
  InstallEventHandler(GetApplicationEventTarget(), handler, 4, types, &log, &ref);
  KoraPostRawKey(kEventRawKeyDown, 'x', 7, 0);
  KoraPostRawKey(kEventRawKeyRepeat, 'x', 7, 0);
  KoraPostAppActivation(true);
  KoraPostMouseMoved({60, 70});
  RunCurrentEventLoop(kEventDurationNoWait);
  EXPECT_EQ(log, "1:1912 2:1912 1:0 5:0 ");  // (7 << 8) + 'x'
  Point mouse;
  GetGlobalMouse(&mouse);
  EXPECT_EQ(mouse.h, 70);

  KoraPostRawKey(kEventRawKeyUp, 'y', 0, 0);
  EventRef pulled = nullptr;
  ASSERT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &pulled), noErr);
  EXPECT_EQ(GetEventKind(pulled), kEventRawKeyUp);
  ReleaseEvent(pulled);
  UInt64 before = KoraClockMicros();
  EXPECT_EQ(ReceiveNextEvent(0, nullptr, kEventDurationMillisecond, true, &pulled), eventLoopTimedOutErr);
  EXPECT_EQ(KoraClockMicros() - before, 1000u);  // waited its millisecond, no more
  RemoveEventHandler(ref);
  KoraClockUseVirtual(false);
}

TEST(WindowDrawing, AProgressBarFillsItsShareOfTheOffscreen) {
  LWindow window(200, kMovableModalWindowClass, Rect{0, 0, 20, 100}, nullptr, nullptr);
  auto* bar = new LProgressBar(FOUR_CHAR("Prog"), Rect{5, 0, 15, 100}, 0);
  window.AddSubPane(bar);
  bar->SetValue(40);
  window.UpdatePort();
  ASSERT_NE(window.GetOffscreen(), nullptr);
  PixMapHandle pm = GetGWorldPixMap(window.GetOffscreen()->GetMacGWorld());
  auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
  long rowBytes = GetPixRowBytes(pm);
  auto red = [&](int y, int x) { return base[y * rowBytes + x * 4 + 1]; };
  // The fill stands out from the pale trough beyond it (blue, or graphite in a window that is
  // not active).
  const int trough = red(10, 90);
  auto filled = [&](int y, int x) { return std::abs(red(y, x) - trough) > 16; };
  EXPECT_GT(trough, 200);
  EXPECT_TRUE(filled(10, 5));
  EXPECT_TRUE(filled(10, 36));
  EXPECT_FALSE(filled(10, 44));  // past 40 %
  EXPECT_EQ(red(2, 10), 255);    // outside the bar
  bar->SetValue(150);            // past the end: full
  window.UpdatePort();
  EXPECT_TRUE(filled(10, 96));
  EXPECT_EQ(window.GetDrawCount(), 2);
}

// Mouse downs in a window count up while each follows the last within the double-click time
// and a few pixels; a pause or a move starts again at one.
TEST(WindowClicks, DownsInARowCountAsDoubleClicks) {
  struct Counted : LPane {
    using LPane::LPane;
    std::vector<SInt16> counts;
    void ClickSelf(const SMouseDownEvent&) override { counts.push_back(GetClickCount()); }
  };
  LWindow window(200, kDocumentWindowClass, Rect{100, 100, 200, 300}, nullptr, nullptr);
  auto* pane = new Counted(FOUR_CHAR("A   "), Rect{0, 0, 100, 200});
  window.AddSubPane(pane);
  auto click = [&](UInt32 when, SInt16 h) {
    const EventRecord down = {mouseDown, 0, when, {150, h}, 0};
    window.ClickInContent(down);
  };
  const UInt32 dbl = GetDblTime();
  click(100, 110);
  click(100 + dbl, 112);            // in time, close by
  click(100 + 2 * dbl, 114);        // a triple click
  click(100 + 3 * dbl + 1, 114);    // too late
  click(100 + 3 * dbl + 2, 130);    // too far
  EXPECT_EQ(pane->counts, (std::vector<SInt16>{1, 2, 3, 1, 1}));
}

}  // namespace
