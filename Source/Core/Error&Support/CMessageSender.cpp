/*
 * Messages wait in one vector in posting order until SpendTime, called at idle time, takes out the
 * first one due and passes it to SendMessage. SendMessage can also be called directly and then
 * delivers at once. The newest sender is the current one, and handlers reach it through that
 * static pointer to withdraw their messages.
 */
#include "CMessageSender.h"

#include <algorithm>
#include <utility>

#include "CMessageHandler.h"

CMessageSender* CMessageSender::sCurrent = nullptr;

CMessageSender::CMessageSender() {
  // The old queue is deleted, so senders must be created with new.
  if (sCurrent && sCurrent != this) delete sCurrent;
  sCurrent = this;
  StartIdling();
}

CMessageSender::~CMessageSender() {
  if (sCurrent == this) sCurrent = nullptr;
}

long CMessageSender::PostMessage(CMessageHandler* target, long message, unsigned long p1, unsigned long p2,
                                 unsigned long delay) {
  if (mQueue.size() >= kMaxMessages) return 0;
  // Ids and parameters are kept in 32 bits, so anything wider, such as a 64-bit pointer, does not
  // survive posting.
  mQueue.push_back({target, int32_t(message), uint32_t(p1), uint32_t(p2), uint32_t(TickCount() + delay)});
  return long(mQueue.size());
}

void CMessageSender::SendMessage(CMessageHandler* target, long message, unsigned long p1, unsigned long p2) {
  if (target) {
    target->HandleMessage(message, p1, p2);
    return;
  }
  // Handlers may come and go while a broadcast runs: each hears it only while still registered.
  std::vector<std::pair<CMessageHandler*, uint64_t>> pass;
  // The pass is fixed here, so a handler created during the broadcast does not hear it.
  for (CMessageHandler* h : CMessageHandler::GetMessageHandlers()) pass.emplace_back(h, h->GetSerial());
  for (auto& [h, serial] : pass)
    if (CMessageHandler::IsRegistered(h, serial)) h->HandleMessage(message, p1, p2);
}

void CMessageSender::SpendTime(const EventRecord&) {
  // A handler that runs its own event loop can bring idle time back in here; nothing more is
  // delivered until it returns.
  if (mDelivering) return;
  mDelivering = 1;
  uint32_t now = TickCount();
  auto due = std::find_if(mQueue.begin(), mQueue.end(),
                          [now](const SMessageParam& m) { return int32_t(m.due - now) <= 0; });
  if (due != mQueue.end()) {
    SMessageParam m = *due;
    // The message is copied and erased before delivery because the handler may post or remove
    // messages and so move the vector's contents.
    mQueue.erase(due);
    SendMessage(m.target, m.message, m.p1, m.p2);
  }
  // A handler may have ended the session, and this queue with it.
  if (sCurrent == this) mDelivering = 0;
}

bool CMessageSender::ContainsMessage(long message, unsigned long* p1, unsigned long* p2) const {
  for (const SMessageParam& m : mQueue) {
    // The oldest match wins, whatever its target. A message being delivered has already left the
    // queue and is not found.
    if (m.message != int32_t(message)) continue;
    if (p1) *p1 = m.p1;
    if (p2) *p2 = m.p2;
    return true;
  }
  return false;
}

void CMessageSender::RemoveMessage(long message, unsigned char all) {
  if (mQueue.empty()) return;
  // Without the flag, -1 is matched like any other id; for other ids the flag changes nothing.
  if (message == -1 && all) {
    mQueue.clear();
    return;
  }
  mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(),
                              [message](const SMessageParam& m) { return m.message == int32_t(message); }),
               mQueue.end());
}

void CMessageSender::RemoveMessagesFor(const CMessageHandler* target) {
  // Broadcasts have a null target and stay queued.
  mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(), [target](const SMessageParam& m) { return m.target == target; }),
               mQueue.end());
}
