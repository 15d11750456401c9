// Icons of the icon database put into controls.
#pragma once
#include "LView.h"

namespace UIcons {
// The pane's content becomes the database's icon; nothing for a pane that is no control, or
// without the database or the icon.
void SetIcon(LView* view, long paneID, long iconID);
}  // namespace UIcons
