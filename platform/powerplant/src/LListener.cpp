/*
 * Unregisters a dying listener from its broadcasters, looping over a copy because removal may
 * change the list.
 */
#include "LListener.h"

#include "LBroadcaster.h"

LListener::~LListener() {
  std::vector<LBroadcaster*> from = mBroadcasters;
  for (LBroadcaster* b : from) b->RemoveListener(this);
}
