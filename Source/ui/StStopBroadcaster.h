// Keeps a broadcaster silent for a scope; only the scope that stopped it starts it again.
#pragma once
#include "LBroadcaster.h"

class StStopBroadcaster {
 public:
  explicit StStopBroadcaster(LBroadcaster* broadcaster);
  ~StStopBroadcaster();
  StStopBroadcaster(const StStopBroadcaster&) = delete;
  StStopBroadcaster& operator=(const StStopBroadcaster&) = delete;

 private:
  LBroadcaster* mBroadcaster;
  bool mStopped = false;
};
