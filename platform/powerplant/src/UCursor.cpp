/*
 * Sets the standard arrow cursor at the start through QuickDraw.
 */
#include "UCursor.h"

#include "Quickdraw.h"

void UCursor::InitTheCursor() { InitCursor(); }
