// A timer task that calls a member function of an object.
#pragma once
#include "LTimerTask.h"

template <class T>
class TTimerTask : public LTimerTask {
 public:
  typedef void (T::*Method)(LTimerTask* task);

  OSStatus Install(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval, T* object,
                   Method method) {
    mObject = object;
    mMethod = method;
    return LTimerTask::Install(loop, delay, interval);
  }

 protected:
  void DoTask() override {
    if (mObject && mMethod) (mObject->*mMethod)(this);
  }

 private:
  T* mObject = nullptr;
  Method mMethod = nullptr;
};
