// The deferred message queue of the main thread. Senders post a message for one handler or,
// with no target, for all; at each idle pass the first message that is due (in posting order)
// is delivered, one per pass. The queue does not merge duplicates: senders that want one
// message ask ContainsMessage or RemoveMessage first.
#pragma once
#include <cstdint>
#include <vector>

#include "LPeriodical.h"

class CMessageHandler;

struct SMessageParam {
  CMessageHandler* target;  // null: every handler
  int32_t message;
  uint32_t p1;
  uint32_t p2;
  uint32_t due;  // tick
};

class CMessageSender : public LPeriodical {
 public:
  // Deletes any other current queue and becomes the current one.
  CMessageSender();
  ~CMessageSender() override;

  void SpendTime(const EventRecord& event) override;

  static CMessageSender* GetCurrentSender() { return sCurrent; }

  // The new message's position (from 1), or 0 when the queue is full.
  long PostMessage(CMessageHandler* target, long message, unsigned long p1, unsigned long p2, unsigned long delay);
  void SendMessage(CMessageHandler* target, long message, unsigned long p1, unsigned long p2);
  bool ContainsMessage(long message, unsigned long* p1, unsigned long* p2) const;
  // Removes every queued message with this id; id -1 with the flag set empties the queue.
  void RemoveMessage(long message, unsigned char all);
  long GetMsgQCount() const { return long(mQueue.size()); }
  // Drops the messages addressed to a handler that goes.
  void RemoveMessagesFor(const CMessageHandler* target);

  // Positions are 8-bit: the queue holds at most this many messages.
  static constexpr size_t kMaxMessages = 255;

 private:
  std::vector<SMessageParam> mQueue;
  uint8_t mDelivering = 0;
  static CMessageSender* sCurrent;
};
