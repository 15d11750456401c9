// Keeping a window on the main screen.
#pragma once

class LWindow;

// Clamps the window's top left corner (h, v when both are given and not 0, else its current
// place) so that the whole window lies in the main screen's usable area below its title bar;
// moves it there when move is set and writes the position back through the given pointers.
void MoveWindowInsertInScreen(LWindow* window, short* h, short* v, unsigned char move);
