// Shared by the Window Manager and Carbon Event Manager stand-ins.
#pragma once
#include "MacWindows.h"

namespace kora_events {
// Drops a disposed window's event target and the handlers on it.
void ForgetWindowTarget(WindowRef window);
}
