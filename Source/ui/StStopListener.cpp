/*
 * Pauses a listener for a scope; null, or one already deaf, is left alone.
 */
#include "StStopListener.h"

StStopListener::StStopListener(LListener* listener) : mListener(listener) {
  if (mListener && mListener->IsListening()) {
    mListener->StopListening();
    mStopped = true;
  }
}

StStopListener::~StStopListener() {
  if (mStopped) mListener->StartListening();
}
