// Windows of the class library, headless, on the Window Manager stand-in. A window is built
// from a window layout ('PPob' resource, our own format):
//   u16 1, u16 window class, i16 top left bottom right, pstr title, u16 pane count, then per
//   pane: type kind ('capt' text, 'push' button, 'cbox' check box), type pane id,
//   i16 top left bottom right, type value message, i16 value, u8 flags (1 default button,
//   2 cancel button), pstr text.
#pragma once
#include "LCommander.h"
#include "LPane.h"
#include "MacWindows.h"

class LWindow : public LView, public LCommander {
 public:
  // The window of a layout in the current resource chain, hidden; null when it is missing or
  // malformed.
  static LWindow* CreateWindow(ResIDT layoutID, LCommander* super);
  LWindow(PaneIDT id, WindowClass windowClass, const Rect& bounds, ConstStr255Param title, LCommander* super);
  ~LWindow() override;

  WindowRef GetMacWindow() const { return mMacWindow; }
  void Show() override;
  void Hide() override;
  void Select();
  virtual void DoClose() { delete this; }
  PaneIDT GetDefaultButton() const { return mDefaultButton; }
  PaneIDT GetCancelButton() const { return mCancelButton; }

  static LWindow* FetchWindowObject(WindowRef window);
  // The frontmost window object made from the layout with this id.
  static LWindow* FindWindowByID(PaneIDT id);

 private:
  WindowRef mMacWindow = nullptr;
  PaneIDT mDefaultButton = 0;
  PaneIDT mCancelButton = 0;
};
