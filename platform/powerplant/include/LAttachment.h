// An attachment: behaviour added to a host for one message (or every message). ExecuteSelf does
// the work and SetExecuteHost says whether the host's own behaviour still runs.
#pragma once
#include "PP_Types.h"

class LAttachable;

constexpr MessageT msg_AnyMessage = -2;

class LAttachment {
 public:
  explicit LAttachment(MessageT message = msg_AnyMessage, Boolean executeHost = true)
      : mMessage(message), mExecuteHost(executeHost) {}
  virtual ~LAttachment();
  LAttachment(const LAttachment&) = delete;
  LAttachment& operator=(const LAttachment&) = delete;

  // Runs ExecuteSelf for a message it attends to; answers whether the host runs too.
  virtual Boolean Execute(MessageT message, void* ioParam);
  MessageT GetMessage() const { return mMessage; }
  Boolean GetExecuteHost() const { return mExecuteHost; }
  void SetExecuteHost(Boolean executeHost) { mExecuteHost = executeHost; }
  LAttachable* GetOwnerHost() const { return mOwnerHost; }
  void SetOwnerHost(LAttachable* host) { mOwnerHost = host; }

 protected:
  virtual void ExecuteSelf(MessageT message, void* ioParam) = 0;

  MessageT mMessage;
  Boolean mExecuteHost;
  LAttachable* mOwnerHost = nullptr;
};
