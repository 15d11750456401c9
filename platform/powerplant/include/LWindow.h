// Windows of the class library, headless, on the Window Manager stand-in. A window is built
// from a window layout ('PPob' resource, our own format, written with rescomp's layout syntax):
//   u16 3, u16 object count, objects. An object is u8 kind, then
//   1 pane:       type class id, u32 length, the class's stream data (the common pane data,
//                 then the class's own, big-endian), u16 child count, the children;
//   2 attachment: type class id, u32 length, the class's data; it attaches to its parent;
//   3 include:    i16 layout id: that layout's objects go where the include stands.
// The first object of a window's layout is the window: a class registered as a window (else
// a plain LWindow) with the common pane data (its frame the content's global bounds, its user
// constant), then u16 window class, pstr title.
//
// The standard handler of every window takes mouse downs and ups and updates from the Carbon
// event stand-in: a mouse down sends 'wind' 35, 36 or 32 for the close box, zoom box and drag
// region to the window's target first, and what is left unhandled reaches ClickInGoAway or,
// in the content, ClickInContent (the pane under the mouse gets the click). An update draws
// the window into an offscreen of its own size (UpdatePort), which tests and hosts read back.
#pragma once
#include "CarbonEvents.h"
#include "KoraPaneState.h"
#include "LCommander.h"
#include "LPane.h"
#include "MacWindows.h"
#include "URegistrar.h"

class LGWorld;
class LWindow;

// What a layout says of its window.
struct SWindowInfo {
  PaneIDT id;
  WindowClass windowClass;
  Rect bounds;
  Str255 title;
  SInt32 userCon;
};

// The class library's window attributes, from the window class.
constexpr UInt32 windAttr_Modal = 0x80000000;
constexpr UInt32 windAttr_Floating = 0x40000000;
constexpr UInt32 windAttr_Regular = 0x20000000;
constexpr UInt32 windAttr_CloseBox = 0x10000000;

class LWindow : public LView, public LCommander {
 public:
  // The window of a layout in the current resource chain, hidden; null when it is missing or
  // malformed. An exception of the window's FinishCreate deletes the window and goes on.
  static LWindow* CreateWindow(ResIDT layoutID, LCommander* super);
  LWindow(PaneIDT id, WindowClass windowClass, const Rect& bounds, ConstStr255Param title, LCommander* super);
  explicit LWindow(const SWindowInfo& info, LCommander* super);
  ~LWindow() override;

  WindowRef GetMacWindow() const override { return mMacWindow; }
  void Show() override;
  void Hide() override;
  void Select();
  void Activate() override;
  void Deactivate() override;
  bool IsActive() const override;
  bool HasAttribute(UInt32 attribute) const { return (mAttributes & attribute) != 0; }
  // A window without its close box also loses the system window's.
  void SetAttribute(UInt32 attribute);
  void ClearAttribute(UInt32 attribute);
  virtual void DoClose() { delete this; }
  // The close box was clicked: the window closes.
  virtual void AttemptClose() { DoClose(); }
  // Called once the layout's panes are in place.
  void FinishCreate() override {}
  // A click in the content: the enabled pane under it gets it.
  virtual void ClickInContent(const EventRecord& event);
  // A click in the close box: tracked, and the window asked to close on a release inside.
  virtual void ClickInGoAway(const EventRecord& event);
  // Sets the cursor for the mouse in the content (the arrow).
  virtual void AdjustContentMouse(Point portMouse, const EventRecord& event, RgnHandle mouseRgn);
  // Draws the window's panes into its offscreen at once.
  virtual void UpdatePort();
  void InvalPortRect(const Rect* rect) override;
  bool SubPanesShow() const override { return true; }
  // The window's pixels as last drawn (null before the first UpdatePort).
  LGWorld* GetOffscreen() const { return mOffscreen; }
  long GetDrawCount() const { return mDrawCount; }
  PaneIDT GetDefaultButton() const { return mDefaultButton; }
  PaneIDT GetCancelButton() const { return mCancelButton; }
  // Publishes the panes' frames and states as window properties (KoraPaneState.h).
  void PublishPanes();
  // The zoomed content bounds on a screen (global): the screen below the title bar, less a
  // margin, no larger than the largest size.
  virtual void CalcStandardBoundsForScreen(const Rect& screen, Rect& bounds) const;
  // The smallest content size (left the width, top the height) and the largest (right, bottom).
  void GetMinMaxSize(Rect& out) const { out = mMinMaxSize; }
  void SetMinMaxSize(const Rect& limits) { mMinMaxSize = limits; }
  // The content's bounds in global coordinates.
  void GetGlobalBounds(Rect& outBounds) const;
  // The content takes the size (its panes follow through ResizeFrameBy) or the top left corner.
  void ResizeWindowTo(SInt16 width, SInt16 height);
  void MoveWindowTo(SInt16 left, SInt16 top);

  // Builds the objects of a layout into a view of a window (a panel's contents); throws the
  // layout's error.
  static void AddLayoutObjects(ResIDT layoutID, LView* view);
  static LWindow* FetchWindowObject(WindowRef window);
  // The frontmost window object made from the layout with this id.
  static LWindow* FindWindowByID(PaneIDT id);

 protected:
  void ShowSelf() override {}
  void HideSelf() override {}

 private:
  friend class LWindowLayout;
  static OSStatus StandardHandler(EventHandlerCallRef call, EventRef event, void* self);
  OSStatus HandleMouseDownStandard(EventRef event);
  OSStatus SendWindowClick(UInt32 kind, EventRef mouseEvent);

  WindowRef mMacWindow = nullptr;
  EventHandlerRef mStandardHandler = nullptr;
  UInt32 mAttributes = 0;
  LGWorld* mOffscreen = nullptr;
  long mDrawCount = 0;
  PaneIDT mDefaultButton = 0;
  PaneIDT mCancelButton = 0;
  Rect mMinMaxSize = {50, 50, 32767, 32767};
};
