// Time Manager stand-in. Installed tasks fire from KoraRunTimeTasks, which the event loop calls.
#pragma once
#include "MacTypes.h"

struct TMTask;
typedef TMTask* TMTaskPtr;
typedef void (*TimerProcPtr)(TMTaskPtr tmTaskPtr);
typedef TimerProcPtr TimerUPP;

struct TMTask {
  void* qLink;
  SInt16 qType;
  TimerUPP tmAddr;
  SInt32 tmCount;
  SInt32 tmWakeUp;
  SInt32 tmReserved;
};
typedef TMTask* QElemPtr;

extern "C" {
KORA_EXPORT TimerUPP NewTimerUPP(TimerProcPtr proc);
KORA_EXPORT void DisposeTimerUPP(TimerUPP upp);
KORA_EXPORT OSErr InsTime(QElemPtr task);
KORA_EXPORT OSErr InsXTime(QElemPtr task);
KORA_EXPORT OSErr PrimeTime(QElemPtr task, SInt32 count);  // count in milliseconds
KORA_EXPORT OSErr RmvTime(QElemPtr task);
KORA_EXPORT void KoraRunTimeTasks(void);
KORA_EXPORT long KoraTimeTasksInstalled(void);
}
