// The panes of a window read and written by pane id in one call, and small window utilities.
// A pane id that the view does not hold changes nothing: GetValue answers 0 and GetDescriptor
// an empty text (a debug build names the id).
#pragma once
#include "LView.h"
#include "MacWindows.h"

class LListener;

class UUI {
 public:
  UUI() = delete;

  static void Enable(LView* view, PaneIDT id);
  static void Enable(LView* view, PaneIDT id, unsigned long enable);
  // Moves the keyboard target out of the pane first.
  static void Disable(LView* view, PaneIDT id);
  // A target on duty or latent at the pane, or below it, goes to its super commander.
  static void DisableTarget(LPane* pane);
  static void Show(LView* view, PaneIDT id);
  static void Hide(LView* view, PaneIDT id);
  static void SetValue(LView* view, PaneIDT id, long value);
  static long GetValue(LView* view, PaneIDT id);
  // With onlyIfChanged the pane is left alone (no redraw) when it holds the text already.
  static void SetDescriptor(LView* view, PaneIDT id, ConstStr255Param text, bool onlyIfChanged);
  static void GetDescriptor(LView* view, PaneIDT id, StringPtr out);
  static bool IsActive(LView* view, PaneIDT id);
  // Each of these does nothing for a pane of another kind.
  static void AddListener(LView* view, PaneIDT id, LListener* listener);
  static void SwitchTarget(LView* view, PaneIDT id);
  static void SelectAllText(LView* view, PaneIDT id);
  static long GetMenuItemRefCon(LPane* pane, short item);
  static void SetMenuItemText(LPane* pane, short item, ConstStr255Param text, bool onlyIfChanged);
  // The text of an item of a menu-controller pane; item 0 is its current item.
  static void GetMenuInfoText(LView* view, PaneIDT id, StringPtr out, short item);

  // Draws the pending updates of the window that holds the pane at once and flushes its port.
  static void UpdatePort(LPane* pane);
  // UpdatePort on every window of the class library, front to back.
  static void UpdateLFWindow();
  // The frontmost visible window of the alert, modal, floating or document classes (below 7),
  // skipping the others; null when there is none.
  static WindowRef FrontWindow();
  // The new value a control's value message carries (0 without one). Only for those messages:
  // others carry records, tables or single bytes.
  static SInt32 MessageValue(const void* ioParam) { return ioParam ? *static_cast<const SInt32*>(ioParam) : 0; }

 private:
  static LPane* Find(LView* view, PaneIDT id);
};
