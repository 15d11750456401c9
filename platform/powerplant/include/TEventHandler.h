// A Carbon event handler that calls a member function of an object.
#pragma once
#include "LEventHandlerFunctor.h"

// Install keeps an object and method and registers through the base class; Invoke passes events to
// that pair, which is held as a plain pointer, so the object must outlive the installation.
template <class T>
class TEventHandler : public LEventHandlerFunctor {
 public:
  typedef OSStatus (T::*Method)(EventHandlerCallRef call, EventRef event);

  OSStatus Install(EventTargetRef target, UInt32 eventClass, UInt32 eventKind, T* object, Method method) {
    // Set before registering, so the first event already finds its target.
    mObject = object;
    mMethod = method;
    return LEventHandlerFunctor::Install(target, eventClass, eventKind, nullptr, nullptr);
  }

 protected:
  OSStatus Invoke(EventHandlerCallRef call, EventRef event) override {
    // With no object or method, the event stays unhandled and Carbon can offer it to the next
    // handler.
    return mObject && mMethod ? (mObject->*mMethod)(call, event) : OSStatus(eventNotHandledErr);
  }

 private:
  T* mObject = nullptr;
  Method mMethod = nullptr;
};
