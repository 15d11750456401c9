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

 private:
  friend class LBroadcaster;
  std::vector<LBroadcaster*> mBroadcasters;
};
