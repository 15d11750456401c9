// The user-interface road of the host: the source is enabled with its user interface shown and
// the host pumps the run loop, handing the source its events, while a script plays the user,
// one command a line (blank lines and lines from # are skipped; the script is checked whole
// first, UIScript.h). Windows are named by their layout id, panes by their four-character id
// (quoted when it holds a space) or number, and points are relative to the pane (its centre
// when none is given) and must lie in a window. A command that cannot be done, a line after
// the session closed, and a script that ends with the session open, end the session with one
// line that names the script's line:
//   scan                    clicks the main window's Scan button; the announced image is transferred
//   cancel                  clicks Scan and cancels the transfer at the source's first check
//   close                   clicks the main window's close box; the host disables the source when asked to
//   reopen                  close, then the host disables the source and enables it again with its user
//                           interface shown (a start-up preview is waited for)
//   preview                 clicks the mode's Preview button and waits until the progress window has
//                           come and gone and the button is enabled again
//   cancel-preview          as preview, clicking the progress window's cancel button once it shows
//   zoom                    clicks Zoom and waits as preview does
//   click WIN PANE [x y] [shift|option|control|cmd]...
//   drag WIN PANE x1 y1 x2 y2 [steps] [shift|option|control|cmd]...
//   hover WIN PANE [x y]    the pointer moves there without a button and rests
//   key NAME...             return enter tab escape delete left right up down, cmd-C, cmd-period, C
//   type TEXT               to the keyboard target
//   wait TICKS              the ticks pass, the host idling (at most 36000, ten minutes)
//   alert N                 the next alert is answered with button N, 1 to 3, which it must have
//                           (every alert is printed)
//   cap ID                  the capability as MSG_GETCURRENT gives it
//   expect ID VALUE         the session fails when the capability has another value
//   pane WIN PANE           the pane's value, text, enabled and visible state
//   shot NAME               every visible driver window to SHOTS/NAME-LAYOUT.png (NAME a file name)
//   menu WIN PANE ITEM      the popup's next menu takes the item (its number from 1 or its text),
//                           then a click; the popup must open a menu that has the item enabled
//   help on|off             the system's help tags; each tag shown is printed as tag PANE LIST INDEX
//   receive                 waits for the announcement, then takes images for as long as the pending
//                           count is above 0, one numbered file each
//   arm-cancel              the host's next cancel check answers yes; nothing is clicked
// With a shots folder, every visible driver window is also written after each command as
// SHOTS/NNN-LAYOUT.png, NNN the script line, and the first time the source checks for a cancel
// during a command as SHOTS/NNN-busy-LAYOUT.png (the progress of a run the command started).
#pragma once
#include <functional>
#include <string>

#include "TWAIN/TWAIN.h"

// Transfers the announced image (counted from 1) and answers the source's result.
typedef std::function<TW_UINT16(int image)> SUITransfer;

// The road of the host's calls to the source: the data source manager's entry, or the source's
// own dispatcher when it runs in the host's process.
typedef std::function<TW_UINT16(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF param)> SUIEntry;

// True when every command did what it says and the source asked to be closed at the end. The
// whole script is checked before the user interface is shown. A failure is one line naming
// the script's line, in error (else on stderr).
bool RunUISession(TW_IDENTITY* app, TW_IDENTITY* source, const std::string& scriptPath, const SUITransfer& transfer,
                  const std::string& shotsDir = std::string(), std::string* error = nullptr);

// Plays script lines (one command a line) against a source whose user interface shows
// already; true when every command did what it says, else the failure's line on stderr.
// Without a transfer, a scan fails.
bool PlayUIScript(const SUIEntry& entry, const std::string& script, const SUITransfer& transfer = SUITransfer(),
                  const std::string& shotsDir = std::string());
