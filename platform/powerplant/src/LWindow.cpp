/*
 * Builds windows from layout resources and ties each LWindow to its Mac window. CreateWindow reads
 * the object tree, publishes the panes and then finishes them; from there a Carbon handler drives
 * the window, turning mouse downs into pane clicks and updates into drawing. Drawing goes to an
 * offscreen world, recreated when the content size changes. The world, the pane frames and the
 * pane states are stored as window properties, so they have to be published again whenever they
 * change.
 */
#include "LWindow.h"

#include <cstdlib>
#include <map>

#include "LAttachment.h"
#include "LControl.h"
#include "LDataStream.h"
#include "LGWorld.h"
#include "LRadioGroup.h"
#include "LStdControls.h"
#include "LTabGroup.h"
#include "MacMemory.h"
#include "Resources.h"
#include "UDrawingState.h"

namespace {

constexpr ResType kLayoutType = FOUR_CHAR("PPob");
constexpr UInt16 kLayoutVersion = 3;
constexpr UInt8 kObjectPane = 1, kObjectAttachment = 2, kObjectInclude = 3;
// The first resource has depth 0, so includes may nest eight deep and the ninth throws. This also
// stops a layout that includes itself.
constexpr int kMostIncludeDepth = 8;

// Maps Mac windows back to their objects without owning them. The constructor adds the entry and
// the destructor removes it.
std::map<WindowRef, LWindow*> gObjects;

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

// Rect fields run top, left, bottom, right: bounds {50, 100, 250, 400} become {0, 0, 200, 300}.
Rect SizeOf(const Rect& bounds) { return {0, 0, SInt16(bounds.bottom - bounds.top), SInt16(bounds.right - bounds.left)}; }

}  // namespace

// Reads the objects of a layout into a window; throws when the layout is malformed.
class LWindowLayout {
 public:
  LWindowLayout(ResIDT id, LCommander* super) : mID(id), mSuper(super) {}
  ~LWindowLayout() {
    // Still set only if Build threw partway, so a half-read window goes with everything already
    // put into it.
    if (mOwnsWindow) delete mWindow;
  }
  // The objects of a layout put into a view of a window that exists.
  void AddTo(LWindow* window, LView* view) {
    mWindow = window;
    mOwnsWindow = false;
    ReadResource(mID, view, 0);
    LinkGroups();
  }
  LWindow* Build() {
    ReadResource(mID, nullptr, 0);
    LinkGroups();
    LWindow* w = mWindow;
    // Clearing mWindow hands the window to the caller, out of reach of the destructor. A layout
    // with no objects gives null.
    mWindow = nullptr;
    return w;
  }

 private:
  void ReadResource(ResIDT id, LView* parent, int depth) {
    if (depth > kMostIncludeDepth) Throw_(paramErr);
    Handle h = GetResource(kLayoutType, id);
    if (!h) Throw_(resNotFound);
    LDataStream in(*h, SInt32(GetHandleSize(h)));
    ReleaseResource(h);
    UInt16 version = 0, count = 0;
    in >> version >> count;
    if (version != kLayoutVersion) Throw_(paramErr);
    for (UInt16 i = 0; i < count; ++i) ReadObject(in, parent, depth);
  }

  // Reads one record. An include holds just a resource ID; a pane or attachment holds a class ID,
  // a length and that many bytes of data. Only a pane is followed by a child count and its
  // children, which are read by recursion.
  void ReadObject(LStream& in, LView* parent, int depth) {
    UInt8 kind = 0;
    in >> kind;
    if (kind == kObjectInclude) {
      SInt16 id = 0;
      in >> id;
      // Included objects join the same parent, or the window itself when the include stands
      // outside any view.
      ReadResource(id, parent ? parent : mWindow, depth + 1);
      return;
    }
    if (kind != kObjectPane && kind != kObjectAttachment) Throw_(paramErr);
    UInt32 classID = 0, length = 0;
    in >> classID >> length;
    // Checked before the buffer is allocated, so a bad length can't ask for up to 4 GB or read
    // past the end.
    if (length > UInt32(in.GetLength() - in.GetMarker())) Throw_(eofErr);
    std::vector<UInt8> data(length);
    in.ReadBlock(data.data(), SInt32(length));
    LDataStream classData(data.data(), SInt32(length));
    if (kind == kObjectAttachment) {
      URegistrar::AttachmentCreator create = URegistrar::FindAttachment(classID);
      LAttachment* a = create ? create(&classData) : nullptr;
      // An unknown attachment class, or one with no pane to go on, is skipped. Its data has
      // already been read, so the stream stands at the next record.
      if (!a || !mLastPane) {
        delete a;
        return;
      }
      mLastPane->AddAttachment(a);
      if (auto* group = dynamic_cast<LRadioGroup*>(a)) mGroups.push_back(group);
      return;
    }
    LPane* pane = nullptr;
    // The first pane record of a new layout becomes the window, whatever its class. When objects
    // are added to an existing window, mWindow is already set and each pane goes through the
    // registrar.
    if (!mWindow) {
      pane = mWindow = MakeWindow(classID, classData);
    } else if (URegistrar::PaneCreator create = URegistrar::FindPane(classID)) {
      pane = create(&classData);
      (parent ? parent : mWindow)->AddSubPane(pane);
      Adopt(pane);
    }
    UInt16 children = 0;
    in >> children;
    auto* view = dynamic_cast<LView*>(pane);
    // Children of a pane that is not a view go into the nearest view around it. If the class is
    // unknown, they get a null parent below and so land directly in the window.
    LView* inner = view ? view : parent;
    for (UInt16 i = 0; i < children; ++i) {
      // Set again for each child, because reading a child pane leaves mLastPane on that child.
      mLastPane = pane;  // attachments among the children attach to this object
      ReadObject(in, pane ? inner : nullptr, depth);
    }
    mLastPane = pane;
    // Both steps wait until the children have been read, since they work on the panes inside the
    // group or panel view.
    if (auto* group = dynamic_cast<LRadioGroupView*>(pane)) group->AddRadiosOf(group);
    if (auto* panels = dynamic_cast<LMultiPanelView*>(pane)) panels->CreateFirstPanel();
  }

  LWindow* MakeWindow(ClassIDT classID, LStream& data) {
    SPaneInfo pane;
    UInt32 id = 0;
    UInt8 visible, enabled;
    // The fields must be read in the order they were written. The window takes its ID from the
    // layout resource, not from the ID stored here.
    data >> id >> pane.frame >> visible >> enabled >> pane.bindings >> pane.userCon;
    SWindowInfo info = {};
    info.id = mID;
    UInt16 windowClass = 0;
    data >> windowClass;
    info.windowClass = windowClass;
    data.ReadPString(info.title);
    info.bounds = pane.frame;
    info.userCon = pane.userCon;
    URegistrar::WindowCreator creator = URegistrar::Find(classID);
    // A class without a registered creator becomes a plain LWindow.
    LWindow* w = creator ? creator(info, mSuper) : new LWindow(info, mSuper);
    if (!w) Throw_(memFullErr);
    return w;
  }

  // Commanders of the layout answer to the window; default and cancel buttons are noted.
  // Commanders inside a tab group answer to the group.
  void Adopt(LPane* pane) {
    // A commander that already has a super commander keeps it. The pane has been added to its view
    // by now, so an enclosing tab group can be found.
    if (auto* commander = dynamic_cast<LCommander*>(pane); commander && !commander->GetSuperCommander()) {
      LTabGroup* group = LTabGroup::Enclosing(pane);
      commander->SetSuperCommander(group ? static_cast<LCommander*>(group) : mWindow);
    }
    if (auto* button = dynamic_cast<LPushButton*>(pane)) {
      if (button->IsDefaultButton()) mWindow->mDefaultButton = button->GetPaneID();
      if (button->IsCancelButton()) mWindow->mCancelButton = button->GetPaneID();
    }
  }

  // The layout's radio groups find their buttons once every pane is in place.
  void LinkGroups() {
    if (mWindow)
      for (LRadioGroup* g : mGroups) g->LinkButtons(mWindow);
  }

  ResIDT mID;
  LCommander* mSuper;
  LWindow* mWindow = nullptr;
  bool mOwnsWindow = true;
  LPane* mLastPane = nullptr;
  std::vector<LRadioGroup*> mGroups;
};

// Adds a layout's objects to a view of a living window. Throws paramErr if the view is null or its
// Mac window has no LWindow.
void LWindow::AddLayoutObjects(ResIDT layoutID, LView* view) {
  LWindow* window = view ? FetchWindowObject(view->GetMacWindow()) : nullptr;
  if (!window) Throw_(paramErr);
  LWindowLayout(layoutID, nullptr).AddTo(window, view);
  // Published at once, so the new panes can be found before the next update.
  window->PublishPanes();
}

// Returns null when the layout is missing or malformed, but lets an exception from FinishCreate
// through. The caller owns the result, which stays hidden until Show.
LWindow* LWindow::CreateWindow(ResIDT layoutID, LCommander* super) {
  // The library classes must be registered before the layout is read, because the reader looks up
  // each class by ID.
  URegistrar::RegisterLibraryClasses();
  LWindow* w = nullptr;
  try {
    LWindowLayout layout(layoutID, super);
    w = layout.Build();
  } catch (const LException&) {
    return nullptr;
  }
  if (!w) return nullptr;
  w->PublishPanes();
  try {
    // Walks a copy of the list, as finishing a pane may add or remove others.
    for (LPane* p : std::vector<LPane*>(w->GetSubPanes())) p->FinishCreate();
    w->FinishCreate();
  } catch (...) {
    delete w;  // a window that could not finish goes; its creator hears why
    throw;
  }
  return w;
}

LWindow::LWindow(PaneIDT id, WindowClass windowClass, const Rect& bounds, ConstStr255Param title, LCommander* super)
    : LView(id, SizeOf(bounds)), LCommander(super) {
  // The Mac window starts out hidden, so the pane's flag has to agree.
  mVisible = false;
  mAttributes = AttributesOf(windowClass) | windAttr_CloseBox;
  CreateNewWindow(windowClass, kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute, &bounds, &mMacWindow);
  if (title) SetWTitle(mMacWindow, title);
  gObjects[mMacWindow] = this;
  SInt32 layout = id;
  SetWindowProperty(mMacWindow, kKoraOffscreenCreator, kKoraLayoutIDTag, sizeof layout, &layout);
  const EventTypeSpec types[] = {{kEventClassMouse, kEventMouseDown},
                                 {kEventClassMouse, kEventMouseUp},
                                 {kEventClassWindow, kEventWindowUpdate}};
  // The object goes along as user data, which is how the static handler finds it. The 3 must match
  // the number of entries in types.
  InstallEventHandler(GetWindowEventTarget(mMacWindow), StandardHandler, 3, types, this, &mStandardHandler);
}

LWindow::LWindow(const SWindowInfo& info, LCommander* super)
    : LWindow(info.id, info.windowClass, info.bounds, info.title, super) {
  mUserCon = info.userCon;
}

LWindow::~LWindow() {
  // The handler goes first so no event can reach a dying object, and the map entry next so lookups
  // stop finding it. The sub panes are deleted afterwards by ~LView, when the Mac window is
  // already gone.
  if (mStandardHandler) RemoveEventHandler(mStandardHandler);
  gObjects.erase(mMacWindow);
  delete mOffscreen;
  DisposeWindow(mMacWindow);
}

OSStatus LWindow::StandardHandler(EventHandlerCallRef, EventRef event, void* self) {
  auto* window = static_cast<LWindow*>(self);
  if (GetEventClass(event) == kEventClassWindow) {
    // BeginUpdate and EndUpdate must enclose the drawing; without them the update region is never
    // cleared and the event keeps coming back.
    BeginUpdate(window->mMacWindow);
    window->UpdatePort();
    EndUpdate(window->mMacWindow);
    return noErr;
  }
  if (GetEventKind(event) == kEventMouseUp) return noErr;
  return window->HandleMouseDownStandard(event);
}

// Sends the click to the window's own target as a window event, so handlers installed there can
// act on it. A result of eventNotHandledErr tells the caller that none did. Location and modifiers
// are passed on only if the mouse event has them.
OSStatus LWindow::SendWindowClick(UInt32 kind, EventRef mouseEvent) {
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kind, 0, kEventAttributeNone, &e);
  SetEventParameter(e, kEventParamDirectObject, typeWindowRef, sizeof mMacWindow, &mMacWindow);
  Point where;
  if (GetEventParameter(mouseEvent, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where) ==
      noErr)
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
  UInt32 modifiers = 0;
  if (GetEventParameter(mouseEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                        &modifiers) == noErr)
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  OSStatus err = SendEventToEventTarget(e, GetWindowEventTarget(mMacWindow));
  // Drops the reference CreateEvent gave us; the event is not needed after sending.
  ReleaseEvent(e);
  return err;
}

OSStatus LWindow::HandleMouseDownStandard(EventRef event) {
  EventRecord record;
  if (!ConvertEventRefToEventRecord(event, &record)) return eventNotHandledErr;
  WindowRef hit = nullptr;
  const WindowPartCode part = FindWindow(record.where, &hit);
  // A click on another window is left to that window's handler.
  if (hit != mMacWindow) return eventNotHandledErr;
  switch (part) {
    case inGoAway:
      // The built-in close tracking runs only if no handler took the close event. Either path can
      // delete this object, so no member may be used afterwards.
      if (SendWindowClick(kEventWindowClickCloseRgn, event) == eventNotHandledErr) ClickInGoAway(record);
      return noErr;  // the window may be gone
    case inZoomIn:
    case inZoomOut: SendWindowClick(kEventWindowClickZoomRgn, event); return noErr;
    case inDrag: SendWindowClick(kEventWindowClickDragRgn, event); return noErr;
    case inContent: ClickInContent(record); return noErr;
    default: return eventNotHandledErr;
  }
}

void LWindow::ClickInContent(const EventRecord& event) {
  SMouseDownEvent down = {};
  down.macEvent = event;
  down.wherePort = event.where;
  // The event holds global coordinates, while pane hit testing works in port coordinates.
  GlobalToPortPoint(down.wherePort);
  down.whereLocal = down.wherePort;
  // A double click: the button went down again soon, close to where it went down before.
  static EventRecord last = {};
  const bool again = last.what == mouseDown && event.when - last.when <= GetDblTime() &&
                     std::abs(event.where.h - last.where.h) <= 4 && std::abs(event.where.v - last.where.v) <= 4;
  // Quick clicks keep counting: a second at 3 pixels' distance gives 2, a third gives 3. A late or
  // distant one starts again at 1.
  SetClickCount(again ? SInt16(GetClickCount() + 1) : 1);
  last = event;
  last.what = mouseDown;
  Click(down);
}

void LWindow::ClickInGoAway(const EventRecord&) {
  while (StillDown()) {
  }
  Point up;
  GetMouse(&up);
  WindowRef hit = nullptr;
  if (FindWindow(up, &hit) == inGoAway && hit == mMacWindow) AttemptClose();  // may delete the window
}

void LWindow::AdjustContentMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRgn) {
  LView::AdjustMouse(portMouse, event, mouseRgn);
}

void LWindow::Activate() {
  ActivateWindow(mMacWindow, true);
  LView::Activate();
  // Undoes the hand-over made in Deactivate, unless a commander of this window is already on duty.
  if (!IsOnDuty()) RestoreTarget();
}

void LWindow::Deactivate() {
  ActivateWindow(mMacWindow, false);
  LView::Deactivate();
  // The target moves to the super commander but is remembered, so Activate can give it back.
  if (IsOnDuty()) SwitchTargetKeepingLatent(GetSuperCommander());
}

bool LWindow::IsActive() const { return IsWindowActive(mMacWindow); }

// Ends the climb that LView::InvalPortRect makes through the superviews.
void LWindow::InvalPortRect(const Rect* rect) { InvalWindowRect(mMacWindow, rect); }

void LWindow::UpdatePort() {
  Rect bounds = {};
  GetWindowBounds(mMacWindow, kWindowContentRgn, &bounds);
  Rect local = SizeOf(bounds);
  if (mOffscreen) {
    Rect had;
    mOffscreen->GetBounds(had);
    // Both rectangles start at 0,0, so comparing right and bottom compares the sizes.
    if (had.right != local.right || had.bottom != local.bottom) {
      delete mOffscreen;
      mOffscreen = nullptr;
    }
  }
  if (!mOffscreen) {
    RGBColor white = {65535, 65535, 65535};
    try {
      mOffscreen = new LGWorld(local, 32, 0, nullptr, nullptr, &white);
    } catch (const LException&) {
      return;  // nothing to draw into: the window stays as it was
    }
    GWorldPtr world = mOffscreen->GetMacGWorld();
    SetWindowProperty(mMacWindow, kKoraOffscreenCreator, kKoraOffscreenTag, sizeof world, &world);
  }
  if (!mOffscreen->BeginDrawing()) return;
  {
    // The state savers live in an inner block so that they restore the offscreen port before
    // EndDrawing leaves it.
    StColorPenState pen;
    StColorPenState::Normalize();
    StTextState text;
    ClipRect(&local);
    EraseRect(&local);
    Draw();
    // Panes narrow the clip while drawing, so it is opened to the whole content again.
    ClipRect(&local);
  }
  mOffscreen->EndDrawing();
  ++mDrawCount;
  // Drawing may have changed values or positions, so the properties are brought up to date after
  // each update.
  PublishPanes();
}

namespace {

// Stores a pane's frame and state under its ID, then does the same for its sub panes. A pane with
// ID 0 has no key and is passed over, but its sub panes are still visited. If two panes share an
// ID, the later one overwrites the earlier.
void Publish(WindowRef window, LPane* pane) {
  if (pane->GetPaneID() != 0) {
    Rect frame;
    pane->CalcPortFrameRect(frame);
    // A hidden pane has no place on the screen.
    if (pane->IsVisible()) SetWindowProperty(window, kKoraPaneFrameCreator, OSType(pane->GetPaneID()), sizeof frame, &frame);
    else RemoveWindowProperty(window, kKoraPaneFrameCreator, OSType(pane->GetPaneID()));
    // Zeroed first, so no stray bytes end up in the property.
    KoraPaneState state = {};
    state.value = pane->GetValue();
    state.enabled = pane->IsEnabled();
    state.visible = pane->IsVisible();
    state.active = pane->IsActive();
    pane->GetDescriptor(state.text);
    SetWindowProperty(window, kKoraPaneStateCreator, OSType(pane->GetPaneID()), sizeof state, &state);
  }
  if (auto* view = dynamic_cast<LView*>(pane))
    for (LPane* sub : view->GetSubPanes()) Publish(window, sub);
}

}  // namespace

void LWindow::PublishPanes() {
  for (LPane* sub : GetSubPanes()) Publish(mMacWindow, sub);
}

void LWindow::Show() {
  LView::Show();
  ShowWindow(mMacWindow);
  // Marks the whole content for an update, which is what draws the panes.
  InvalWindowRect(mMacWindow, nullptr);
}

void LWindow::Hide() {
  LView::Hide();
  HideWindow(mMacWindow);
}

void LWindow::Select() { SelectWindow(mMacWindow); }

// Returns null for a Mac window that no LWindow made, so code walking the window list must check.
LWindow* LWindow::FetchWindowObject(WindowRef window) {
  auto it = gObjects.find(window);
  return it == gObjects.end() ? nullptr : it->second;
}

LWindow* LWindow::FindWindowByID(PaneIDT id) {
  // The list runs from front to back, so the frontmost of several windows with one ID is found.
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    LWindow* obj = FetchWindowObject(w);
    if (obj && obj->GetPaneID() == id) return obj;
  }
  return nullptr;
}

void LWindow::SetAttribute(UInt32 attribute) {
  mAttributes |= attribute;
  // Only the close box has a counterpart set on the Mac window here; the other bits live in
  // mAttributes alone.
  if (attribute & windAttr_CloseBox) ChangeWindowAttributes(mMacWindow, kWindowCloseBoxAttribute, 0);
}

void LWindow::ClearAttribute(UInt32 attribute) {
  mAttributes &= ~attribute;
  if (attribute & windAttr_CloseBox) ChangeWindowAttributes(mMacWindow, 0, kWindowCloseBoxAttribute);
}

void LWindow::GetGlobalBounds(Rect& outBounds) const {
  outBounds = Rect{0, 0, 0, 0};
  GetWindowBounds(mMacWindow, kWindowContentRgn, &outBounds);
}

void LWindow::ResizeWindowTo(SInt16 width, SInt16 height) {
  Rect bounds;
  GetGlobalBounds(bounds);
  // Going from 300 by 200 to 400 by 200 gives deltas of 100 and 0, which the panes then follow
  // according to their bindings.
  const SInt16 dw = SInt16(width - (bounds.right - bounds.left)), dh = SInt16(height - (bounds.bottom - bounds.top));
  if (!dw && !dh) return;
  bounds.right = SInt16(bounds.left + width);
  bounds.bottom = SInt16(bounds.top + height);
  SetWindowBounds(mMacWindow, kWindowContentRgn, &bounds);
  ResizeFrameBy(dw, dh, true);
  // A window already drawn tells where its panes went now, not at its next update.
  if (mOffscreen) PublishPanes();
}

// The false leaves the window at its place in the stacking order.
void LWindow::MoveWindowTo(SInt16 left, SInt16 top) { MoveWindow(mMacWindow, left, top, false); }

void LWindow::CalcStandardBoundsForScreen(const Rect& screen, Rect& bounds) const {
  constexpr SInt16 kMargin = 4, kTitleBar = 22;
  // A screen of 1024 by 768 at 0,0 gives top 26, left 4, bottom 764 and right 1020. If the largest
  // width is 800, right becomes 804.
  bounds = {SInt16(screen.top + kTitleBar + kMargin), SInt16(screen.left + kMargin), SInt16(screen.bottom - kMargin),
            SInt16(screen.right - kMargin)};
  if (bounds.right - bounds.left > mMinMaxSize.right) bounds.right = SInt16(bounds.left + mMinMaxSize.right);
  if (bounds.bottom - bounds.top > mMinMaxSize.bottom) bounds.bottom = SInt16(bounds.top + mMinMaxSize.bottom);
}
