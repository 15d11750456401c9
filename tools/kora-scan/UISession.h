// The user-interface road of the host: the source is enabled with its user interface shown and
// the host pumps the run loop, handing the source its events, while a script plays the user,
// one command a line (blank lines and lines from # are skipped):
//   scan    clicks the main window's Scan button; the image the source announces is transferred
//   cancel  clicks Scan and cancels the transfer at the source's first check
//   close   clicks the main window's close box; the host disables the source when asked to
#pragma once
#include <functional>
#include <string>

#include "TWAIN/TWAIN.h"

// Transfers the announced image (counted from 1) and answers the source's result.
typedef std::function<TW_UINT16(int image)> SUITransfer;

// True when every command did what it says and the source asked to be closed at the end.
bool RunUISession(TW_IDENTITY* app, TW_IDENTITY* source, const std::string& scriptPath, const SUITransfer& transfer);
