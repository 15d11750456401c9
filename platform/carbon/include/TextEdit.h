// TextEdit stand-in: the edit record of a field as key filters see it (its text, its length
// and the selection, from start up to but not including end). Fields keep it up to date.
#pragma once
#include "MacMemory.h"
#include "Quickdraw.h"

struct TERec {
  Rect destRect;
  Rect viewRect;
  SInt16 selStart;
  SInt16 selEnd;
  SInt16 teLength;
  Handle hText;
};
typedef TERec* TEPtr;
typedef TEPtr* TEHandle;
