// A Carbon event handler for one event class and kind on one target, installed and removed by
// the object; it is removed when the object goes.
#pragma once
#include "CarbonEvents.h"

class LEventHandlerFunctor {
 public:
  typedef OSStatus (*HandlerProc)(EventHandlerCallRef call, EventRef event, void* data);

  LEventHandlerFunctor() = default;
  virtual ~LEventHandlerFunctor() { Remove(); }
  LEventHandlerFunctor(const LEventHandlerFunctor&) = delete;
  LEventHandlerFunctor& operator=(const LEventHandlerFunctor&) = delete;

  OSStatus Install(EventTargetRef target, UInt32 eventClass, UInt32 eventKind, HandlerProc proc, void* data) {
    Remove();
    mProc = proc;
    mData = data;
    EventTypeSpec spec = {eventClass, eventKind};
    return InstallEventHandler(target, NewEventHandlerUPP(Trampoline), 1, &spec, this, &mHandler);
  }
  void Remove() {
    if (mHandler) RemoveEventHandler(mHandler);
    mHandler = nullptr;
  }
  bool IsInstalled() const { return mHandler != nullptr; }

 protected:
  virtual OSStatus Invoke(EventHandlerCallRef call, EventRef event) {
    return mProc ? mProc(call, event, mData) : OSStatus(eventNotHandledErr);
  }

 private:
  static OSStatus Trampoline(EventHandlerCallRef call, EventRef event, void* self) {
    return static_cast<LEventHandlerFunctor*>(self)->Invoke(call, event);
  }

  EventHandlerRef mHandler = nullptr;
  HandlerProc mProc = nullptr;
  void* mData = nullptr;
};
