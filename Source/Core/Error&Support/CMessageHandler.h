// Base of every receiver of deferred messages. Handlers register themselves for their whole
// life; a broadcast reaches each in construction order.
#pragma once
#include <cstdint>
#include <vector>

class CMessageHandler {
 public:
  CMessageHandler();
  // Unregisters, and takes the handler's queued messages out of the queue.
  virtual ~CMessageHandler();
  CMessageHandler(const CMessageHandler&) = delete;
  CMessageHandler& operator=(const CMessageHandler&) = delete;

  virtual void HandleMessage(long message, unsigned long p1, unsigned long p2) = 0;

  static const std::vector<CMessageHandler*>& GetMessageHandlers() { return sMessageHandlers; }
  // Whether this very handler (not a later one at the same address) is still registered.
  static bool IsRegistered(const CMessageHandler* handler, uint64_t serial);
  uint64_t GetSerial() const { return mSerial; }

 private:
  static std::vector<CMessageHandler*> sMessageHandlers;
  static uint64_t sNextSerial;
  uint64_t mSerial;
};
