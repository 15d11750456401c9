// Broadcasters tell their listeners of changes by message; either side may go first.
#pragma once
#include <vector>

#include "PP_Types.h"

class LListener;

class LBroadcaster {
 public:
  LBroadcaster() = default;
  virtual ~LBroadcaster();
  LBroadcaster(const LBroadcaster&) = delete;
  LBroadcaster& operator=(const LBroadcaster&) = delete;

  void AddListener(LListener* listener);
  void RemoveListener(LListener* listener);
  bool HasListener(const LListener* listener) const;
  virtual void BroadcastMessage(MessageT message, void* ioParam = nullptr);
  // A broadcaster that stopped sends nothing until it starts again.
  void StartBroadcasting() { mIsBroadcasting = true; }
  void StopBroadcasting() { mIsBroadcasting = false; }
  bool IsBroadcasting() const { return mIsBroadcasting; }

 private:
  friend class LListener;
  std::vector<LListener*> mListeners;
  bool mIsBroadcasting = true;
};
