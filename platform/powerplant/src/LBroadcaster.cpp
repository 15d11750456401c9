/*
 * Delivers messages from a broadcaster to its listeners. The link is held on both sides, and
 * adding, removing and destruction change both lists, so a listener keeps no pointer to a
 * broadcaster that is gone.
 */
#include "LBroadcaster.h"

#include <algorithm>

#include "LListener.h"

LBroadcaster::~LBroadcaster() {
  for (LListener* l : mListeners) {
    auto& v = l->mBroadcasters;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void LBroadcaster::AddListener(LListener* listener) {
  if (!listener || HasListener(listener)) return;
  mListeners.push_back(listener);
  listener->mBroadcasters.push_back(this);
}

void LBroadcaster::RemoveListener(LListener* listener) {
  if (!HasListener(listener)) return;
  mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
  auto& v = listener->mBroadcasters;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool LBroadcaster::HasListener(const LListener* listener) const {
  return std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end();
}

// A listener may stop listening, or go, while it hears a message.
void LBroadcaster::BroadcastMessage(MessageT message, void* ioParam) {
  if (!mIsBroadcasting) return;
  // The pass runs over a copy because a listener may change the live list. One removed meanwhile
  // is skipped before its pointer is followed; one added waits for the next message.
  std::vector<LListener*> pass = mListeners;
  for (LListener* l : pass)
    if (HasListener(l) && l->IsListening()) l->ListenToMessage(message, ioParam);
}
