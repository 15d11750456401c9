// Windows of the class library, headless, on the Window Manager stand-in. A window is built
// from a window layout ('PPob' resource, our own format):
//   u16 1, u16 window class, i16 top left bottom right, pstr title, u16 pane count, then per
//   pane: type kind ('capt' text, 'push' button, 'cbox' check box, 'prog' progress bar from
//   0 to 100, 'edit' text field), type pane id, i16 top left bottom right, type value message,
//   i16 value, u8 flags (1 default button, 2 cancel button), pstr text.
// Version 2 puts a type class id after the version: the window object is made by the creator
// registered for it (URegistrar), else it is a plain LWindow.
//
// A window draws into an offscreen of its own size (UpdatePort), which tests read back. The
// frame of each pane of a layout (in the window's content) is the system window's property
// 'Kpan' with the pane id as its tag, so that a host program can click it.
#pragma once
#include "CarbonEvents.h"
#include "LCommander.h"
#include "LPane.h"
#include "MacWindows.h"

class LGWorld;
class LWindow;


// What a layout says of its window.
struct SWindowInfo {
  PaneIDT id;
  WindowClass windowClass;
  Rect bounds;
  Str255 title;
};

class URegistrar {
 public:
  typedef LWindow* (*WindowCreator)(const SWindowInfo& info, LCommander* super);
  URegistrar() = delete;
  static void RegisterClass(ClassIDT id, WindowCreator creator);
  static WindowCreator Find(ClassIDT id);
};

// The class library's window attributes, from the window class.
constexpr UInt32 windAttr_Modal = 0x80000000;
constexpr UInt32 windAttr_Floating = 0x40000000;
constexpr UInt32 windAttr_Regular = 0x20000000;

class LWindow : public LView, public LCommander {
 public:
  // The window of a layout in the current resource chain, hidden; null when it is missing or
  // malformed.
  static LWindow* CreateWindow(ResIDT layoutID, LCommander* super);
  LWindow(PaneIDT id, WindowClass windowClass, const Rect& bounds, ConstStr255Param title, LCommander* super);
  explicit LWindow(const SWindowInfo& info, LCommander* super)
      : LWindow(info.id, info.windowClass, info.bounds, info.title, super) {}
  ~LWindow() override;

  WindowRef GetMacWindow() const { return mMacWindow; }
  void Show() override;
  void Hide() override;
  void Select();
  virtual void Activate();
  virtual void Deactivate();
  bool IsActive() const;
  bool HasAttribute(UInt32 attribute) const { return (mAttributes & attribute) != 0; }
  virtual void DoClose() { delete this; }
  // The close box was clicked: the window closes.
  virtual void AttemptClose() { DoClose(); }
  // Called once the layout's panes are in place.
  virtual void FinishCreate() {}
  // A mouse down at a global point: the enabled pane under it is clicked, the close box closes.
  virtual Boolean ClickAt(Point where);
  // Draws the window's panes into its offscreen at once.
  virtual void UpdatePort();
  // The window's pixels as last drawn (null before the first UpdatePort).
  LGWorld* GetOffscreen() const { return mOffscreen; }
  long GetDrawCount() const { return mDrawCount; }
  PaneIDT GetDefaultButton() const { return mDefaultButton; }
  PaneIDT GetCancelButton() const { return mCancelButton; }

  static LWindow* FetchWindowObject(WindowRef window);
  // The frontmost window object made from the layout with this id.
  static LWindow* FindWindowByID(PaneIDT id);

 private:
  static OSStatus MouseDown(EventHandlerCallRef call, EventRef event, void* self);

  WindowRef mMacWindow = nullptr;
  EventHandlerRef mClickHandler = nullptr;
  UInt32 mAttributes = 0;
  LGWorld* mOffscreen = nullptr;
  long mDrawCount = 0;
  PaneIDT mDefaultButton = 0;
  PaneIDT mCancelButton = 0;
};
