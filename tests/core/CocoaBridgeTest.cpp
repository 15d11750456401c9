/*
 * Plays a Carbon or a Cocoa host program and checks when the bridge wraps a Carbon window in an
 * NSWindow, hands out pools and wraps an alert. Each test opens a session first, because Host
 * writes its bundle under the session's root, and Host then settles what IsCocoaClient answers.
 * Main bundle, application flag and cached answer are global, so Host clears them again when it
 * goes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

#include "AppKit.h"
#include "CSoundThread.h"
#include "CocoaBridge.h"
#include "CoreTestSupport.h"
#include "LEventDispatcher.h"
#include "LWindow.h"
#include "ShowMessage.h"

namespace {

// The host program's own bundle, naming a principal class or not, and its application object.
class Host {
 public:
  Host(const KoraTestRoot& root, bool principalClass, bool application) {
    std::string dir = root.Path() + (principalClass ? "/CocoaHost.app" : "/CarbonHost.app");
    ::mkdir(dir.c_str(), 0755);
    ::mkdir((dir + "/Contents").c_str(), 0755);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before CFBundleCreate reads the folder.
    std::ofstream(dir + "/Contents/Info") << "CFBundleIdentifier = org.kora.testhost\n"
                                          << (principalClass ? "NSPrincipalClass = NSApplication\n" : "");
    CFStringRef s = CFStringCreateWithCString(nullptr, dir.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
    mBundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    CFRelease(s);
    KoraCFBundleSetMainBundle(mBundle);
    KoraAppKitSetCocoaHost(application);
    sCheckClient = 0;  // the test runs again for this host
  }
  // The main bundle is unset before the reference held here is released, so the global never
  // points at a bundle given up.
  ~Host() {
    KoraCFBundleSetMainBundle(nullptr);
    KoraAppKitSetCocoaHost(false);
    sCheckClient = 0;
    CFRelease(mBundle);
  }

 private:
  CFBundleRef mBundle;
};

WindowRef NewWindow() {
  WindowRef w = nullptr;
  CreateNewWindow(kDocumentWindowClass, 0, nullptr, &w);
  return w;
}

TEST(CocoaBridge, InACarbonHostEveryCallDoesNothing) {
  FrameworkSession session;
  // Each host meets one of the two conditions only: an application without a principal class, then
  // a principal class without an application. Both are needed for a Cocoa client.
  for (auto [principal, app] : {std::pair{false, true}, std::pair{true, false}}) {
    Host host(session.Root(), principal, app);
    EXPECT_FALSE(IsCocoaClient());
    EXPECT_EQ(AutoreleasePool(), nullptr);
    ReleasePool(nullptr);
    WindowRef w = NewWindow();
    RegisterCocoaWindow(w);
    EXPECT_EQ(GetRelationalCacoaWindow(w), nullptr);
    EXPECT_FALSE(IsKeyWindow(w));
    UnregisterCocoaWindow(w);
    DisposeWindow(w);
  }
  EXPECT_EQ(KoraAppKitLiveWindows(), 0);
}

TEST(CocoaBridge, ACocoaHostGetsOneWrapperAWindowAndPools) {
  FrameworkSession session;
  Host host(session.Root(), true, true);
  ASSERT_TRUE(IsCocoaClient());
  WindowRef w = NewWindow(), other = NewWindow();
  RegisterCocoaWindow(w);
  // The second call must find the first wrapper: the count stays 1, and the single unregistering
  // below brings it to 0.
  RegisterCocoaWindow(w);
  EXPECT_EQ(KoraAppKitLiveWindows(), 1);
  auto* wrapper = static_cast<NSWindow*>(GetRelationalCacoaWindow(w));
  ASSERT_NE(wrapper, nullptr);
  EXPECT_EQ(wrapper->windowRef(), w);
  EXPECT_TRUE(wrapper->isVisible());
  EXPECT_TRUE(IsKeyWindow(w));
  EXPECT_FALSE(IsMainWindow(w));
  MakeMainWindow(w);
  EXPECT_TRUE(IsMainWindow(w));
  UnregisterCocoaWindow(other);  // no wrapper: nothing happens
  UnregisterCocoaWindow(w);
  EXPECT_EQ(GetRelationalCacoaWindow(w), nullptr);
  EXPECT_EQ(KoraAppKitLiveWindows(), 0);
  EXPECT_FALSE(IsKeyWindow(w));
  void* pool = AutoreleasePool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(KoraAppKitLivePools(), 1);
  ReleasePool(pool);
  EXPECT_EQ(KoraAppKitLivePools(), 0);
  DisposeWindow(w);
  DisposeWindow(other);

  // A worker's job runs inside a pool of its own, released when the job ends.
  CThread::SetMainThreadID();
  auto* sound = new CSoundThread(FSSpec{}, 10);
  sound->Resume();
  while (sound->GetState() != kStoppedThreadState) CThread::Yield(sound);
  // Read once the thread has stopped, so a pool the job still held would show here as 1.
  EXPECT_EQ(KoraAppKitLivePools(), 0);
  CThread::CleanupThreads();
}

struct AlertView {
  bool alertWrapped = false;
  bool alertKey = false;
};

TEST(CocoaBridge, TheAlertFilterWrapsTheAlertWhileTheMainWindowIsOpen) {
  FrameworkSession session(true);
  Host cocoa(session.Root(), true, true);
  LEventDispatcher dispatcher;
  Rect bounds = {0, 0, 400, 600};
  auto* main = new LWindow(CIop::GetIop()->GetMainUIWindowID(), kDocumentWindowClass, bounds, nullptr, nullptr);
  main->Show();
  AlertView view;
  // The responder runs while the alert is up, the one moment its wrapper can be seen. It answers
  // with the OK button, item 1, which ShowMessage hands back.
  KoraAlertSetResponder(
      [](const KoraAlertRecord* a, void* p) -> DialogItemIndex {
        auto* v = static_cast<AlertView*>(p);
        v->alertWrapped = GetRelationalCacoaWindow(a->window) != nullptr;
        v->alertKey = IsKeyWindow(a->window);
        return kAlertStdAlertOKButton;
      },
      &view);
  EXPECT_EQ(ShowMessage(-108, nullptr, false), 1);
  EXPECT_TRUE(view.alertWrapped);
  EXPECT_TRUE(view.alertKey);
  // Without the main window the filter leaves the alert alone.
  delete main;
  // Cleared so that the true values of the first alert cannot carry over.
  view = AlertView();
  EXPECT_EQ(ShowMessage(-108, nullptr, false), 1);
  EXPECT_FALSE(view.alertWrapped);
}

}  // namespace
