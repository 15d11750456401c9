#include "LWindow.h"

#include <algorithm>
#include <map>

#include "LControl.h"
#include "MacMemory.h"
#include "Resources.h"

namespace {

constexpr ResType kLayoutType = FOUR_CHAR("PPob");
constexpr UInt32 kKindText = FOUR_CHAR("capt");
constexpr UInt32 kKindButton = FOUR_CHAR("push");
constexpr UInt32 kKindCheckBox = FOUR_CHAR("cbox");

std::map<WindowRef, LWindow*> gObjects;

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

LWindow* LWindow::CreateWindow(ResIDT layoutID, LCommander* super) {
  Handle h = GetResource(kLayoutType, layoutID);
  if (!h) return nullptr;
  Layout in(reinterpret_cast<const UInt8*>(*h), size_t(GetHandleSize(h)));
  if (in.Get(2) != 1) {
    ReleaseResource(h);
    return nullptr;
  }
  WindowClass windowClass = in.Get(2);
  Rect bounds = in.GetRect();
  Str255 title;
  in.GetText(title);
  size_t count = in.Get(2);
  if (!in.Ok()) {
    ReleaseResource(h);
    return nullptr;
  }
  auto* w = new LWindow(layoutID, windowClass, bounds, title, super);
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
    if (!pane) continue;  // a kind this library does not know is left out
    pane->SetDescriptor(text);
    w->AddSubPane(pane);
    if (flags & 1) w->mDefaultButton = id;
    if (flags & 2) w->mCancelButton = id;
  }
  ReleaseResource(h);
  if (!in.Ok()) {
    delete w;
    return nullptr;
  }
  return w;
}

LWindow::LWindow(PaneIDT id, WindowClass windowClass, const Rect& bounds, ConstStr255Param title,
                 LCommander* super)
    : LView(id, bounds), LCommander(super) {
  mVisible = false;
  CreateNewWindow(windowClass, kWindowNoAttributes, &bounds, &mMacWindow);
  if (title) SetWTitle(mMacWindow, title);
  gObjects[mMacWindow] = this;
}

LWindow::~LWindow() {
  gObjects.erase(mMacWindow);
  DisposeWindow(mMacWindow);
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
