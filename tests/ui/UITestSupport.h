// What the user-interface tests share: the test layouts' resource file, the driver's layout
// classes registered, a top commander whose attachments may veto clicks, and clicks and
// pumps through the event stand-in.
#pragma once
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

#include "CFrameAttachment.h"
#include "CLFWindow.h"
#include "CSimpleList.h"
#include "CarbonEvents.h"
#include "Files.h"
#include "LAttachment.h"
#include "LListener.h"
#include "LGWorld.h"
#include "PngFile.h"
#include "Resources.h"
#include "TestRoot.h"

// A commander at the top of the chain, as the controller is.
class TopCommander : public LCommander {
 public:
  TopCommander() { SetTopCommander(this); }
  ~TopCommander() override { SetTopCommander(nullptr); }
};

class UIFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect screen = {0, 0, 768, 1024};
    KoraSetScreenBounds(&screen);
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_UI_TEST_RSRC), &ref, nullptr), noErr);
    ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &mRes), noErr);
    URegistrar::RegisterLibraryClasses();
    URegistrar::RegisterClass(CLFWindow::class_ID, CLFWindow::Create);
    URegistrar::RegisterClass(CSimpleList::class_ID, &CSimpleList::Create);
    URegistrar::RegisterClass(CFrameAttachment::class_ID, &CFrameAttachment::Create);
    CLFWindow::Initialize();
    FlushEventQueue(GetMainEventQueue());
  }
  void TearDown() override {
    CLFWindow::Terminate();
    if (mRes != -1) CloseResFile(mRes);
    LCommander::SetTopCommander(nullptr);
    LCommander::ForceTargetSwitch(nullptr);
  }

  // Opens the framework's resource file (its layouts, patterns and pictures) in front of the
  // test layouts.
  static void OpenFrameworkResources(ResFileRefNum& outRef) {
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_FRAMEWORK_RSRC), &ref, nullptr), noErr);
    ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &outRef), noErr);
  }

  // A click (down and up) at a point of a pane, dispatched at once.
  static void ClickPane(LWindow* window, PaneIDT id, SInt16 dh = -1, SInt16 dv = -1) {
    LPane* pane = window->FindPaneByID(id);
    ASSERT_NE(pane, nullptr);
    Rect f;
    pane->CalcPortFrameRect(f);
    Point p = {SInt16(dv < 0 ? (f.top + f.bottom) / 2 : f.top + dv), SInt16(dh < 0 ? (f.left + f.right) / 2 : f.left + dh)};
    pane->PortToGlobalPoint(p);
    KoraPostMouseClick(p);
    RunCurrentEventLoop(0);
  }

  // The button goes down at a global point and the mouse moves to another, where it goes up.
  static void DragGlobal(Point from, Point to) {
    const Point path[] = {from, to, to};
    const Boolean down[] = {true, true, false};
    KoraSetMousePath(path, down, 3);
    KoraSetMouse(from, true);
    KoraPostMouseButton(kEventMouseDown, from, 0);
    RunCurrentEventLoop(0);
    KoraSetMouse(to, false);
  }

  // The button goes down at the first global point, the mouse steps through the others and
  // the button goes up at the last.
  static void DragPath(const std::vector<Point>& path) {
    std::vector<Point> steps = path;
    std::vector<Boolean> down(path.size(), true);
    steps.push_back(path.back());
    down.push_back(false);
    KoraSetMousePath(steps.data(), down.data(), long(steps.size()));
    KoraSetMouse(path.front(), true);
    KoraPostMouseButton(kEventMouseDown, path.front(), 0);
    RunCurrentEventLoop(0);
    KoraSetMouse(path.back(), false);
  }

  ResFileRefNum mRes = -1;
};


// An attachment for the click message that counts and may veto.
class ClickSpy : public LAttachment {
 public:
  explicit ClickSpy(bool veto) : LAttachment(msg_Click, !veto) {}
  int seen = 0;

 protected:
  void ExecuteSelf(MessageT, void*) override { ++seen; }
};

// A listener that keeps the messages it hears.
class Heard : public LListener {
 public:
  void ListenToMessage(MessageT message, void*) override { messages.push_back(message); }
  std::vector<MessageT> messages;
};

// Rows of an offscreen's rectangle as RGB.
inline std::vector<UInt8> CropRGB(LGWorld* world, const Rect& r) {
  PixMapHandle pm = GetGWorldPixMap(world->GetMacGWorld());
  const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
  const long rowBytes = GetPixRowBytes(pm);
  std::vector<UInt8> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      for (int c = 1; c <= 3; ++c) out.push_back(base[y * rowBytes + x * 4 + c]);
  return out;
}

// A pixel of the window as last drawn, 0xRRGGBB.
inline UInt32 WindowRGB(LWindow* window, SInt16 h, SInt16 v) {
  PixMapHandle pm = GetGWorldPixMap(window->GetOffscreen()->GetMacGWorld());
  const auto* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + v * GetPixRowBytes(pm) + h * 4;
  return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
}

// The rectangle of the offscreen as an RGB picture at the path.
inline bool WriteRGBPicture(LGWorld* world, const Rect& r, const std::string& path) {
  std::vector<UInt8> pixels = CropRGB(world, r);
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(r.right - r.left);
  image.height = png_uint_32(r.bottom - r.top);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// The rectangle of the offscreen written as NAME.png into the tests' picture folder, for a
// person to look at.
inline void WriteShot(LGWorld* world, const Rect& r, const std::string& name) {
  const std::string folder = KORA_UI_SHOTS_DIR;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  ASSERT_TRUE(WriteRGBPicture(world, r, folder + "/" + name + ".png")) << name;
}

// The rectangle of the offscreen against its reviewed picture golden/NAME.png; with
// KORA_UPDATE_GOLDEN=1 the picture is written anew instead. A picture that differs is written
// into the tests' picture folder as NAME.png, beside NAME-diff.png that marks what changed.
inline void ExpectGolden(LGWorld* world, const Rect& r, const std::string& name) {
  const std::string path = std::string(KORA_UI_GOLDEN_DIR) + "/" + name + ".png";
  if (std::getenv("KORA_UPDATE_GOLDEN")) {
    ASSERT_TRUE(WriteRGBPicture(world, r, path)) << path;
    return;
  }
  KoraPngPixels golden, shown;
  ASSERT_TRUE(KoraReadPng(path, 3, &golden)) << path;
  shown.width = uint32_t(r.right - r.left);
  shown.height = uint32_t(r.bottom - r.top);
  shown.channels = 3;
  shown.samples = CropRGB(world, r);
  KoraPngPixels difference;
  const size_t differing = KoraPictureDifference(golden, shown, &difference);
  if (differing == 0) return;
  const std::string folder = KORA_UI_SHOTS_DIR;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  KoraWritePng(folder + "/" + name + ".png", shown);
  KoraWritePng(folder + "/" + name + "-diff.png", difference);
  ADD_FAILURE() << name << ": " << differing << " pixels differ from " << path << "; see " << folder << "/" << name
                << "-diff.png";
}

// One window of a test layout, shown and active, whose drawn widgets the test looks at and
// writes as pictures.
class WidgetFixture : public UIFixture {
 protected:
  void TearDown() override {
    delete mWindow;
    mWindow = nullptr;
    UIFixture::TearDown();
  }
  void Open(ResIDT layout) {
    mWindow = LWindow::CreateWindow(layout, &mTop);
    ASSERT_NE(mWindow, nullptr);
    mWindow->Show();
    mWindow->Select();
  }
  template <class T>
  T* Find(PaneIDT id) const {
    return dynamic_cast<T*>(mWindow->FindPaneByID(id));
  }
  UInt32 Drawn(SInt16 h, SInt16 v) const { return WindowRGB(mWindow, h, v); }
  // Draws the window and writes the pane's frame, grown by the margin, as NAME.png.
  void Shot(LPane* pane, const std::string& name, SInt16 margin = 0) {
    mWindow->UpdatePort();
    Rect f;
    pane->CalcPortFrameRect(f);
    WriteShot(mWindow->GetOffscreen(),
              {SInt16(f.top - margin), SInt16(f.left - margin), SInt16(f.bottom + margin), SInt16(f.right + margin)}, name);
  }
  Point Global(SInt16 h, SInt16 v) const {
    Point p = {v, h};
    mWindow->PortToGlobalPoint(p);
    return p;
  }

  TopCommander mTop;
  LWindow* mWindow = nullptr;
};
