// The class library's standard event filter for modal dialogs and alerts.
#pragma once
#include "Dialogs.h"

namespace UModalAlerts {
inline Boolean EventFilter_ModalDialog(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
  return StdFilterProc(dialog, event, itemHit);
}
}  // namespace UModalAlerts
