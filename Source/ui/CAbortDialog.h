// A dialog that the work it stands for asks, now and then, whether the user wants to stop:
// each IsAbort takes one event (without sleeping) and dispatches what is not a stop key.
#pragma once
#include "LAttachable.h"
#include "ShowDlog.h"

class CAbortDialog : public ShowDlog, public LAttachable {
 public:
  // abortButtonID 0: no button; returnKeysAbort: Return and Enter stop too.
  CAbortDialog(short layoutID, short* outError, bool showNow, PaneIDT abortButtonID, bool returnKeysAbort);
  ~CAbortDialog() override;

  bool IsAbort();
};
