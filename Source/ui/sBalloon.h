// The main window's tip table: the help text of each of its panes.
#pragma once
#include "SBalloonTip.h"

constexpr short kBalloonCount = 95;
extern const SBalloonTip sBalloon[kBalloonCount];
