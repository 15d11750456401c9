#include "LWindow.h"

#include <algorithm>
#include <map>

#include "LControl.h"
#include "LGWorld.h"
#include "UDrawingState.h"
#include "MacMemory.h"
#include "Resources.h"

namespace {

constexpr ResType kLayoutType = FOUR_CHAR("PPob");
constexpr UInt32 kKindText = FOUR_CHAR("capt");
constexpr UInt32 kKindButton = FOUR_CHAR("push");
constexpr UInt32 kKindCheckBox = FOUR_CHAR("cbox");
constexpr UInt32 kKindProgress = FOUR_CHAR("prog");
constexpr UInt32 kKindEdit = FOUR_CHAR("edit");
constexpr PropertyCreator kPaneFrameCreator = FOUR_CHAR("Kpan");

std::map<WindowRef, LWindow*> gObjects;
std::map<ClassIDT, URegistrar::WindowCreator> gCreators;

UInt32 AttributesOf(WindowClass c) {
  switch (c) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass: return windAttr_Modal;
    case kFloatingWindowClass: return windAttr_Floating;
    default: return windAttr_Regular;
  }
}

// A bounds-checked reader of a layout; once a read fails every later one fails too.
class Layout {
 public:
  Layout(const UInt8* p, size_t n) : mP(p), mN(n) {}
  bool Ok() const { return mOk; }
  UInt32 Get(size_t bytes) {
    if (!mOk || mN - mAt < bytes) {
      mOk = false;
      return 0;
    }
    UInt32 v = 0;
    for (size_t i = 0; i < bytes; ++i) v = v << 8 | mP[mAt++];
    return v;
  }
  Rect GetRect() {
    Rect r;
    r.top = SInt16(Get(2));
    r.left = SInt16(Get(2));
    r.bottom = SInt16(Get(2));
    r.right = SInt16(Get(2));
    return r;
  }
  void GetText(Str255 out) {
    size_t n = Get(1);
    out[0] = 0;
    if (!mOk || mN - mAt < n) {
      mOk = false;
      return;
    }
    out[0] = UInt8(n);
    std::copy(mP + mAt, mP + mAt + n, out + 1);
    mAt += n;
  }

 private:
  const UInt8* mP;
  size_t mN;
  size_t mAt = 0;
  bool mOk = true;
};

}  // namespace

void URegistrar::RegisterClass(ClassIDT id, WindowCreator creator) { gCreators[id] = creator; }

URegistrar::WindowCreator URegistrar::Find(ClassIDT id) {
  auto it = gCreators.find(id);
  return it == gCreators.end() ? nullptr : it->second;
}

LWindow* LWindow::CreateWindow(ResIDT layoutID, LCommander* super) {
  Handle h = GetResource(kLayoutType, layoutID);
  if (!h) return nullptr;
  Layout in(reinterpret_cast<const UInt8*>(*h), size_t(GetHandleSize(h)));
  UInt32 version = in.Get(2);
  ClassIDT classID = version == 2 ? in.Get(4) : 0;
  if (version != 1 && version != 2) {
    ReleaseResource(h);
    return nullptr;
  }
  SWindowInfo info = {};
  info.id = layoutID;
  info.windowClass = in.Get(2);
  info.bounds = in.GetRect();
  in.GetText(info.title);
  size_t count = in.Get(2);
  if (!in.Ok()) {
    ReleaseResource(h);
    return nullptr;
  }
  URegistrar::WindowCreator creator = classID ? URegistrar::Find(classID) : nullptr;
  LWindow* w = creator ? creator(info, super) : new LWindow(info, super);
  if (!w) {
    ReleaseResource(h);
    return nullptr;
  }
  for (size_t i = 0; i < count && in.Ok(); ++i) {
    UInt32 kind = in.Get(4);
    PaneIDT id = PaneIDT(in.Get(4));
    Rect frame = in.GetRect();
    MessageT message = MessageT(in.Get(4));
    SInt32 value = SInt16(in.Get(2));
    UInt32 flags = in.Get(1);
    Str255 text;
    in.GetText(text);
    if (!in.Ok()) break;
    LPane* pane = nullptr;
    if (kind == kKindButton) pane = new LPushButton(id, frame, message, value);
    else if (kind == kKindCheckBox) pane = new LCheckBox(id, frame, message, value);
    else if (kind == kKindText) pane = new LStaticText(id, frame);
    else if (kind == kKindProgress) pane = new LProgressBar(id, frame, message, value);
    else if (kind == kKindEdit) pane = new LEditText(id, frame);
    if (!pane) continue;  // a kind this library does not know is left out
    pane->SetDescriptor(text);
    w->AddSubPane(pane);
    // Where the pane lies, for a host program that clicks it.
    SetWindowProperty(w->GetMacWindow(), kPaneFrameCreator, OSType(id), sizeof frame, &frame);
    if (flags & 1) w->mDefaultButton = id;
    if (flags & 2) w->mCancelButton = id;
  }
  ReleaseResource(h);
  if (!in.Ok()) {
    delete w;
    return nullptr;
  }
  w->FinishCreate();
  return w;
}

LWindow::LWindow(PaneIDT id, WindowClass windowClass, const Rect& bounds, ConstStr255Param title,
                 LCommander* super)
    : LView(id, bounds), LCommander(super) {
  mVisible = false;
  mAttributes = AttributesOf(windowClass);
  CreateNewWindow(windowClass, kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute, &bounds, &mMacWindow);
  if (title) SetWTitle(mMacWindow, title);
  gObjects[mMacWindow] = this;
  EventTypeSpec down = {kEventClassMouse, kEventMouseDown};
  InstallEventHandler(GetWindowEventTarget(mMacWindow), MouseDown, 1, &down, this, &mClickHandler);
}

OSStatus LWindow::MouseDown(EventHandlerCallRef, EventRef event, void* self) {
  Point where;
  if (GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) !=
      noErr)
    return eventNotHandledErr;
  return static_cast<LWindow*>(self)->ClickAt(where) ? OSStatus(noErr) : eventNotHandledErr;
}

namespace {

LPane* PaneAt(LView* view, Point local) {
  for (LPane* p : view->GetSubPanes()) {
    if (!p->IsVisible()) continue;
    if (auto* sub = dynamic_cast<LView*>(p))
      if (LPane* inner = PaneAt(sub, local)) return inner;
    const Rect& f = p->GetFrame();
    if (local.h >= f.left && local.h < f.right && local.v >= f.top && local.v < f.bottom) return p;
  }
  return nullptr;
}

}  // namespace

Boolean LWindow::ClickAt(Point where) {
  WindowRef hit = nullptr;
  WindowPartCode part = FindWindow(where, &hit);
  if (hit != mMacWindow) return false;
  if (part == inGoAway) {
    AttemptClose();  // may delete the window
    return true;
  }
  if (part != inContent) return false;
  Rect content;
  GetWindowBounds(mMacWindow, kWindowContentRgn, &content);
  Point local = {SInt16(where.v - content.top), SInt16(where.h - content.left)};
  LPane* pane = PaneAt(this, local);
  if (pane && pane->IsEnabled()) pane->SimulateHotSpotClick(0);
  return true;
}

LWindow::~LWindow() {
  if (mClickHandler) RemoveEventHandler(mClickHandler);
  gObjects.erase(mMacWindow);
  delete mOffscreen;
  DisposeWindow(mMacWindow);
}

void LWindow::Activate() {
  ActivateWindow(mMacWindow, true);
  if (!IsOnDuty()) RestoreTarget();
}

void LWindow::Deactivate() {
  ActivateWindow(mMacWindow, false);
  if (IsOnDuty()) SwitchTarget(GetSuperCommander());
}

bool LWindow::IsActive() const { return IsWindowActive(mMacWindow); }

void LWindow::UpdatePort() {
  Rect bounds = {};
  GetWindowBounds(mMacWindow, kWindowContentRgn, &bounds);
  Rect local = {0, 0, SInt16(bounds.bottom - bounds.top), SInt16(bounds.right - bounds.left)};
  if (!mOffscreen) {
    RGBColor white = {65535, 65535, 65535};
    try {
      mOffscreen = new LGWorld(local, 32, 0, nullptr, nullptr, &white);
    } catch (const LException&) {
      return;  // nothing to draw into: the window stays as it was
    }
  }
  if (!mOffscreen->BeginDrawing()) return;
  EraseRect(&local);
  Draw();
  mOffscreen->EndDrawing();
  ++mDrawCount;
}

void LWindow::Show() {
  LView::Show();
  ShowWindow(mMacWindow);
}

void LWindow::Hide() {
  LView::Hide();
  HideWindow(mMacWindow);
}

void LWindow::Select() { SelectWindow(mMacWindow); }

LWindow* LWindow::FetchWindowObject(WindowRef window) {
  auto it = gObjects.find(window);
  return it == gObjects.end() ? nullptr : it->second;
}

LWindow* LWindow::FindWindowByID(PaneIDT id) {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    LWindow* obj = FetchWindowObject(w);
    if (obj && obj->GetPaneID() == id) return obj;
  }
  return nullptr;
}
