// What the host sees of the source's windows through the Window Manager: the driver windows
// (window kind 19999) by their layout id, their panes by id with the frames and states the
// class library publishes, and their offscreen pixels as PNG.
#pragma once
#include <string>

#include "KoraPaneState.h"
#include "MacWindows.h"

constexpr SInt16 kDriverWindowKind = 19999;

// The frontmost visible driver window made from the layout, null when none shows.
WindowRef FindDriverWindow(SInt32 layoutID);
SInt32 LayoutOf(WindowRef window);
// A pane named by its four-character id or its number (four digits are a number unless a pane of
// the window has them as its id); 0 when the name is neither.
OSType PaneNamed(WindowRef window, const std::string& name);
// The pane's frame in global coordinates; false when the window publishes no such pane.
bool PaneGlobalFrame(WindowRef window, OSType pane, Rect& frame);
bool PaneState(WindowRef window, OSType pane, KoraPaneState& state);
// Tab INDEX (from 1) of a tab control: of the visible panes 'tb1 ' to 'tb99' inside the
// control's frame, in the strip's order (top to bottom, then left to right); its global
// frame, false when there is no such tab.
bool TabGlobalFrame(WindowRef window, OSType control, long index, Rect& frame);

// The name of the pane of a visible driver window whose global frame this is (quoted when it
// holds a space, a number when it is no four characters); "?" when none has it.
std::string PaneAtFrame(const Rect& frame);
// Writes the window's offscreen as an RGB PNG; false when it has none or the file cannot be
// written, with the reason in error (else on stderr).
bool WriteWindowShot(WindowRef window, const std::string& path, std::string* error = nullptr);
// Every visible driver window to DIR/PREFIX-LAYOUT.png; false when one could not be written.
bool WriteDriverWindowShots(const std::string& dir, const std::string& prefix, std::string* error = nullptr);
