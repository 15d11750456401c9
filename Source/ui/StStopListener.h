// Keeps a listener deaf for a scope; only the scope that stopped it starts it again.
#pragma once
#include "LListener.h"

class StStopListener {
 public:
  explicit StStopListener(LListener* listener);
  ~StStopListener();
  StStopListener(const StStopListener&) = delete;
  StStopListener& operator=(const StStopListener&) = delete;

 private:
  LListener* mListener;
  bool mStopped = false;
};
