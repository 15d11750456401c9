// Links the controls of a view to a listener as a 'RidL' resource lists them:
//   'RidL': u16 count, then count pane ids (u32).
#pragma once
#include "PP_Types.h"

class LListener;
class LView;

class UReanimator {
 public:
  UReanimator() = delete;
  static void LinkListenerToControls(LListener* listener, LView* view, ResIDT ridlID);
};
