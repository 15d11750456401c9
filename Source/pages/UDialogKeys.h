// The keys of a dialog window in front: Return and Enter click its OK button, Escape and
// Command-period its Cancel button, as a click on the button's part, so that it flashes.
#pragma once
#include "LWindow.h"

namespace UDialogKeys {
// True when the window is in front, the key is one of the four and the button exists: the
// button was clicked.
bool ClickButtonForKey(LWindow* window, const EventRecord& event, PaneIDT ok, PaneIDT cancel);
}  // namespace UDialogKeys
