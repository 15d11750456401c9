/*
 * Adds one listener to the panes listed in a RidL resource, which is read as a 16-bit count
 * followed by that many 32-bit pane IDs.
 */
#include "UReanimator.h"

#include "LControl.h"
#include "LDataStream.h"
#include "LListener.h"
#include "MacMemory.h"
#include "Resources.h"

void UReanimator::LinkListenerToControls(LListener* listener, LView* view, ResIDT ridlID) {
  if (!listener || !view) return;
  Handle h = GetResource(FOUR_CHAR("RidL"), ridlID);
  if (!h) return;
  LDataStream in(*h, SInt32(GetHandleSize(h)));
  ReleaseResource(h);
  UInt16 count = 0;
  in >> count;
  for (UInt16 i = 0; i < count; ++i) {
    UInt32 id = 0;
    in >> id;
    LPane* pane = view->FindPaneByID(PaneIDT(id));
    // An ID that finds no pane is skipped, since both casts of a null pointer give null.
    if (auto* control = dynamic_cast<LControl*>(pane))
      control->AddListener(listener);
    else if (auto* broadcaster = dynamic_cast<LBroadcaster*>(pane))  // control views
      broadcaster->AddListener(listener);
  }
}
