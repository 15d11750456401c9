// The receiving side of LBroadcaster.
#pragma once
#include <vector>

#include "PP_Types.h"

class LBroadcaster;

class LListener {
 public:
  LListener() = default;
  virtual ~LListener();
  LListener(const LListener&) = delete;
  LListener& operator=(const LListener&) = delete;

  virtual void ListenToMessage(MessageT message, void* ioParam) = 0;
  // A listener that stopped hears nothing until it starts again.
  void StartListening() { mIsListening = true; }
  void StopListening() { mIsListening = false; }
  bool IsListening() const { return mIsListening; }

 private:
  friend class LBroadcaster;
  std::vector<LBroadcaster*> mBroadcasters;
  bool mIsListening = true;
};
