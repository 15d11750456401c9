/*
 * Pauses a broadcaster for a scope; a nested scope finds it silent already and changes nothing.
 */
#include "StStopBroadcaster.h"

StStopBroadcaster::StStopBroadcaster(LBroadcaster* broadcaster) : mBroadcaster(broadcaster) {
  if (mBroadcaster && mBroadcaster->IsBroadcasting()) {
    mBroadcaster->StopBroadcasting();
    mStopped = true;
  }
}

StStopBroadcaster::~StStopBroadcaster() {
  if (mStopped) mBroadcaster->StartBroadcasting();
}
