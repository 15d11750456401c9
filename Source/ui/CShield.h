// While deferred messages wait in the queue, holds back clicks into the guarded window's
// content and typed keys, so nothing reaches the window between a request and its handling.
#pragma once
#include "LAttachment.h"

class LWindow;

class CShield : public LAttachment {
 public:
  explicit CShield(LWindow* window) : LAttachment(810, true), mWindow(window) {}

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  LWindow* mWindow;
};
