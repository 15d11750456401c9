// Basic types of the class library.
#pragma once
#include "MacTypes.h"

typedef SInt32 MessageT;
typedef SInt32 CommandT;
typedef SInt32 PaneIDT;
typedef SInt16 ResIDT;
typedef UInt32 ClassIDT;

constexpr MessageT msg_Nothing = 0;
constexpr PaneIDT PaneIDT_Undefined = -1;
