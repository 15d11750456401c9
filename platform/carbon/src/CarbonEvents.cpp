// Handlers, the queue and the timers are kept in process statics under one lock; no lock is
// held while a handler or a timer routine runs, since those may install, remove or run loops.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "CarbonEvents.h"
#include "EventInternals.h"
#include "KoraClock.h"
#include "Timer.h"

// Lives by its reference count: CreateEvent hands out the first reference, posting adds one for
// the queue, and ReleaseEvent deletes the event when the count reaches zero.
struct OpaqueEventRef {
  UInt32 eventClass;
  UInt32 kind;
  EventTime when;
  long refs = 1;
  // True while the event sits in gQueue. PostEventToQueue refuses it then, so one event cannot be
  // in the queue twice.
  bool posted = false;
  std::map<EventParamName, std::pair<EventParamType, std::vector<UInt8>>> params;
};

// Listed twice, in its target's handlers and in gHandlers, and must leave both before it is
// deleted. The target is kept so that RemoveEventHandler can find the first of those lists.
struct OpaqueEventHandlerRef {
  EventTargetRef target;
  EventHandlerUPP proc;
  void* userData;
  std::vector<EventTypeSpec> types;
};

struct OpaqueEventTargetRef {
  WindowRef window = nullptr;              // null: the application
  std::vector<EventHandlerRef> handlers;  // most recently installed first
};

// The state of one send, on the stack of SendEventToEventTarget, so a handler may use the pointer
// it is given only until it returns. The position is shared by the outer loop and by
// CallNextEventHandler, so no entry of the chain runs twice.
struct OpaqueEventHandlerCallRef {
  std::vector<EventHandlerRef> chain;
  size_t next = 0;
  bool restDone = false;
};

// A timer without an interval stays installed after it fires, only parked: it can be set again
// with SetEventLoopTimerNextFireTime and is freed by RemoveEventLoopTimer alone.
struct OpaqueEventLoopTimerRef {
  EventLoopTimerUPP proc;
  void* userData;
  UInt64 dueMicros;  // UINT64_MAX: parked
  UInt64 intervalMicros;
  // Set while the routine runs, so that an event loop run from inside the routine does not enter
  // it again.
  bool firing = false;
};

struct OpaqueEventLoopRef {
  int unused;
};
struct OpaqueEventQueueRef {
  int unused;
};

namespace {

// The largest value there is, so a minimum over due times passes over parked timers and a deadline
// of this value is never reached in practice.
constexpr UInt64 kParked = ~UInt64(0);

std::recursive_mutex gLock;
OpaqueEventTargetRef gAppTarget;
OpaqueEventTargetRef gDispatcherTarget;
std::map<WindowRef, EventTargetRef> gWindowTargets;
// Lets a reference be checked by comparing pointers, without reading through one that may already
// be deleted. The timers in gTimers are checked the same way.
std::vector<EventHandlerRef> gHandlers;  // every installed handler
std::deque<EventRef> gQueue;
std::vector<EventLoopTimerRef> gTimers;
OpaqueEventLoopRef gLoop;
OpaqueEventQueueRef gMainQueue;
// A count, not a flag: each QuitEventLoop ends one run of the loop, so two calls end two nested
// runs. A quit asked for while no loop runs is kept for the next one.
int gQuit = 0;

UInt64 Now() { return KoraClockMicros(); }

// Seconds to microseconds, rounded to nearest: 0.0166667 becomes 16667. Negative times give 0, so
// callers for whom a negative time means "never" must test for it first.
UInt64 ToMicros(EventTime t) { return t <= 0 ? 0 : UInt64(t * 1e6 + 0.5); }

bool Installed(EventHandlerRef h) { return std::find(gHandlers.begin(), gHandlers.end(), h) != gHandlers.end(); }

bool TimerLive(EventLoopTimerRef t) { return std::find(gTimers.begin(), gTimers.end(), t) != gTimers.end(); }

// A handler installed with an empty type list matches nothing.
bool Wants(EventHandlerRef h, EventRef e) {
  for (const EventTypeSpec& s : h->types)
    if (s.eventClass == e->eventClass && s.eventKind == e->kind) return true;
  return false;
}

// The handlers an event meets at a target: the window's, then the application's.
std::vector<EventHandlerRef> Chain(EventRef e, EventTargetRef target) {
  std::vector<EventHandlerRef> out;
  // The application's handlers follow those of whatever target is given, a control's included. The
  // null stands in when the target is the application itself, whose handlers would otherwise be
  // listed twice. The caller holds the lock.
  for (EventTargetRef t : {target, target == &gAppTarget ? nullptr : &gAppTarget}) {
    if (!t) continue;
    for (EventHandlerRef h : t->handlers)
      if (Wants(h, e)) out.push_back(h);
  }
  return out;
}

// Calls handlers from the current position until one returns something other than
// eventNotHandledErr; an error counts as an answer too and ends the chain. Handlers reach this
// again through CallNextEventHandler, with the same call record.
OSStatus RunChain(OpaqueEventHandlerCallRef& call, EventRef e) {
  while (call.next < call.chain.size() && !call.restDone) {
    EventHandlerRef h = call.chain[call.next++];
    EventHandlerUPP proc;
    void* data;
    {
      std::lock_guard<std::recursive_mutex> g(gLock);
      // The chain was copied before the first handler ran, so an earlier handler may have removed
      // and deleted this one. The routine and its data are copied out under the lock because the
      // handler may also remove itself while it runs.
      if (!Installed(h)) continue;
      proc = h->proc;
      data = h->userData;
    }
    OSStatus err = proc(&call, e, data);
    if (err != eventNotHandledErr) return err;
  }
  return eventNotHandledErr;
}

// The caller holds the lock. Every handler of the target is deleted here, so references to them
// that clients still keep become unknown to RemoveEventHandler.
void RemoveHandlersOf(EventTargetRef t) {
  for (EventHandlerRef h : t->handlers) {
    gHandlers.erase(std::remove(gHandlers.begin(), gHandlers.end(), h), gHandlers.end());
    delete h;
  }
  t->handlers.clear();
}

// Works in two steps: the due timers are collected under the lock, then each is looked up again
// before its routine is called, since the routines run unlocked and can change gTimers.
void FireDueTimers() {
  std::vector<EventLoopTimerRef> due;
  {
    std::lock_guard<std::recursive_mutex> g(gLock);
    UInt64 now = Now();
    for (EventLoopTimerRef t : gTimers)
      if (!t->firing && t->dueMicros != kParked && t->dueMicros <= now) due.push_back(t);
  }
  for (EventLoopTimerRef t : due) {
    EventLoopTimerUPP proc;
    void* data;
    {
      std::lock_guard<std::recursive_mutex> g(gLock);
      // An earlier routine in this pass may have removed the timer, or run a loop that is still
      // inside this timer's routine.
      if (!TimerLive(t) || t->firing) continue;
      // The next due time is set before the routine runs, so a time the routine sets itself is not
      // overwritten afterwards. It counts from the old due time, not from the call: due at 1000
      // with an interval of 500 and fired at 1200, the timer is next due at 1500.
      UInt64 now = Now();
      // A repeating timer that fell behind fires once and keeps its rhythm from now.
      t->dueMicros = t->intervalMicros ? std::max(t->dueMicros + t->intervalMicros, now + 1) : kParked;
      t->firing = true;
      proc = t->proc;
      data = t->userData;
    }
    proc(t, data);
    std::lock_guard<std::recursive_mutex> g(gLock);
    // The routine may have removed its own timer, which is then deleted and must not be written
    // to.
    if (TimerLive(t)) t->firing = false;
  }
}

// Sends at most as many events as were queued on entry, so a handler that posts a new event each
// time cannot keep the loop from its timers, updates and quit check.
void DispatchQueued() {
  size_t n;
  {
    std::lock_guard<std::recursive_mutex> g(gLock);
    n = gQueue.size();
  }
  for (size_t i = 0; i < n; ++i) {
    EventRef e;
    {
      std::lock_guard<std::recursive_mutex> g(gLock);
      // A handler may have run a loop, received events or flushed the queue, leaving fewer than
      // were counted.
      if (gQueue.empty()) return;
      e = gQueue.front();
      gQueue.pop_front();
      // Cleared before the event is sent, so that a handler may post the same event again. The
      // queue's reference is held until after the send and given up by ReleaseEvent below.
      e->posted = false;
    }
    SendEventToEventTarget(e, &gDispatcherTarget);
    ReleaseEvent(e);
  }
}

// Windows that wait for an update are sent one; the class library's windows draw on it.
void UpdateWindows() {
  // The windows are gathered before any event is sent, because a handler can change the window
  // list while it is being walked.
  std::vector<WindowRef> waiting;
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    if (IsWindowVisible(w) && KoraWindowNeedsUpdate(w)) waiting.push_back(w);
  for (WindowRef w : waiting) {
    // The handler of an earlier window may have disposed of this one.
    if (!IsValidWindowPtr(w)) continue;
    EventRef e = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowUpdate, 0, kEventAttributeNone, &e);
    SetEventParameter(e, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    SendEventToEventTarget(e, GetWindowEventTarget(w));
    ReleaseEvent(e);
  }
}

// Gives kParked when nothing is scheduled. A timer whose routine is running is left out:
// FireDueTimers would skip it, so waking a nested loop for it would be useless.
UInt64 NextTimerDue() {
  std::lock_guard<std::recursive_mutex> g(gLock);
  UInt64 next = kParked;
  for (EventLoopTimerRef t : gTimers)
    if (!t->firing) next = std::min(next, t->dueMicros);
  return next;
}

}  // namespace

namespace kora_events {

// The counterpart of GetWindowEventTarget: the target made there is owned by gWindowTargets and is
// deleted here with its handlers. A window that was never asked for its target has no entry, and
// nothing happens.
void ForgetWindowTarget(WindowRef window) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  auto it = gWindowTargets.find(window);
  if (it == gWindowTargets.end()) return;
  RemoveHandlersOf(it->second);
  delete it->second;
  gWindowTargets.erase(it);
}

}  // namespace kora_events

extern "C" {

EventTime GetCurrentEventTime(void) { return EventTime(Now()) / 1e6; }

OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 kind, EventTime when, EventAttributes,
                     EventRef* outEvent) {
  if (!outEvent) return paramErr;
  auto* e = new OpaqueEventRef();
  e->eventClass = eventClass;
  e->kind = kind;
  // A time of 0 means now, which is how the events made in this library are stamped.
  e->when = when ? when : GetCurrentEventTime();
  *outEvent = e;
  return noErr;
}

EventRef RetainEvent(EventRef event) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (event) ++event->refs;
  return event;
}

void ReleaseEvent(EventRef event) {
  if (!event) return;
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (--event->refs == 0) delete event;
}

UInt32 GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
UInt32 GetEventKind(EventRef event) { return event ? event->kind : 0; }

// Copies the bytes, so the caller's data need not outlive the call. Setting a name again replaces
// both its type and its value.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data) {
  if (!event || (!data && size)) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  const UInt8* b = static_cast<const UInt8*>(data);
  event->params[name] = {type, std::vector<UInt8>(b, b + size)};
  return noErr;
}

// A parameter that is absent and one of another type give the same error, and in both cases the
// caller's variables keep their values. Callers here rely on that by putting a default in the
// variable first.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, ByteCount bufferSize, ByteCount* actualSize, void* data) {
  if (!event) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  auto it = event->params.find(name);
  if (it == event->params.end()) return eventParameterNotFoundErr;
  if (desiredType != typeWildCard && desiredType != it->second.first) return eventParameterNotFoundErr;
  const auto& bytes = it->second.second;
  if (actualType) *actualType = it->second.first;
  // The full length is reported even when the buffer is shorter: for 8 stored bytes and a buffer
  // of 4, the size is 8, 4 bytes are copied and the result is still noErr.
  if (actualSize) *actualSize = ByteCount(bytes.size());
  if (data && bufferSize) std::memcpy(data, bytes.data(), std::min<size_t>(bufferSize, bytes.size()));
  return noErr;
}

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) { return proc; }
void DisposeEventHandlerUPP(EventHandlerUPP) {}

EventTargetRef GetApplicationEventTarget(void) { return &gAppTarget; }

EventTargetRef KoraNewEventTarget(void) { return new OpaqueEventTargetRef(); }

// Meant for targets made by KoraNewEventTarget. The application and dispatcher targets are statics
// and cannot be deleted, and a window's target would leave its pointer behind in gWindowTargets.
void KoraDisposeEventTarget(EventTargetRef target) {
  if (!target) return;
  std::lock_guard<std::recursive_mutex> g(gLock);
  RemoveHandlersOf(target);
  delete target;
}

// The target is made on the first request and the same one is returned until ForgetWindowTarget.
// An invalid window gives null, which SendEventToEventTarget refuses with paramErr.
EventTargetRef GetWindowEventTarget(WindowRef window) {
  if (!IsValidWindowPtr(window)) return nullptr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  EventTargetRef& t = gWindowTargets[window];
  if (!t) {
    t = new OpaqueEventTargetRef();
    t->window = window;
  }
  return t;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  if (!target || !handler || (numTypes && !list)) return paramErr;
  auto* h = new OpaqueEventHandlerRef{target, handler, userData, std::vector<EventTypeSpec>(list, list + numTypes)};
  std::lock_guard<std::recursive_mutex> g(gLock);
  // Going in at the front makes the latest handler run first, so it can override the older ones or
  // pass the event on to them with CallNextEventHandler.
  target->handlers.insert(target->handlers.begin(), h);
  gHandlers.push_back(h);
  if (outRef) *outRef = h;
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  // Only the pointer is compared before it is known to be good, so removing a handler twice gives
  // paramErr.
  if (!Installed(handler)) return paramErr;
  auto& v = handler->target->handlers;
  v.erase(std::remove(v.begin(), v.end(), handler), v.end());
  gHandlers.erase(std::remove(gHandlers.begin(), gHandlers.end(), handler), gHandlers.end());
  delete handler;
  return noErr;
}

// Runs the rest of the chain for a handler that wants to act before or after the others. The
// result goes to that handler alone; what the sender sees is the value the handler itself returns.
OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event) {
  if (!call || !event) return paramErr;
  OSStatus err = RunChain(*call, event);
  // By now the rest of the chain has been offered the event. Without this mark, a handler that
  // calls on and then returns eventNotHandledErr would let the outer loop go on to handlers the
  // nested run had not reached.
  call->restDone = true;
  return err;
}

// Runs the handlers before returning, without the queue. The caller must hold a reference to the
// event throughout, as none is taken here.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (!event || !target) return paramErr;
  // The dispatcher stands for "wherever this event belongs". A target given in the event wins,
  // then a window given in it, then for mouse events other than moves the window under the mouse;
  // everything else goes to the application.
  if (target == &gDispatcherTarget) {
    target = &gAppTarget;
    WindowRef window = nullptr;
    Point where;
    if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof target, nullptr,
                          &target) == noErr) {
    } else if (GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof window, nullptr,
                                 &window) == noErr) {
      if (window) target = GetWindowEventTarget(window);
    } else if (event->eventClass == kEventClassMouse && event->kind != kEventMouseMoved &&
               GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr,
                                 &where) == noErr) {
      // A click goes to the window under it.
      if (FindWindow(where, &window) != inDesk && window) target = GetWindowEventTarget(window);
    }
    // Reached with null when the event names a window that is no longer valid, or carries a null
    // target.
    if (!target) target = &gAppTarget;
  }
  OpaqueEventHandlerCallRef call;
  {
    std::lock_guard<std::recursive_mutex> g(gLock);
    // Only the copying needs the lock; the chain then runs unlocked, and handlers installed during
    // this send do not see the event.
    call.chain = Chain(event, target);
  }
  return RunChain(call, event);
}

EventTargetRef GetEventDispatcherTarget(void) { return &gDispatcherTarget; }

// Fills the record even when it returns false; the event code is then still zero, but the time,
// place and modifiers are set.
Boolean ConvertEventRefToEventRecord(EventRef event, EventRecord* outEvent) {
  if (!event || !outEvent) return false;
  EventRecord r{};
  // Event times are in seconds and the record counts sixtieths: 2.5 seconds become 150.
  r.when = UInt32(event->when * 60);
  GetGlobalMouse(&r.where);
  // The current mouse position set above is the fallback, used when the event has no location of
  // its own. The modifiers below work the same way.
  GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof r.where, nullptr, &r.where);
  UInt32 modifiers = GetCurrentKeyModifiers();
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
  r.modifiers = EventModifiers(modifiers);
  bool known = true;
  if (event->eventClass == kEventClassMouse && event->kind == 1) {
    r.what = mouseDown;
  } else if (event->eventClass == kEventClassMouse && event->kind == 2) {
    r.what = mouseUp;
  } else if (event->eventClass == kEventClassMouse && event->kind == kEventMouseMoved) {
    r.what = nullEvent;
  } else if (event->eventClass == kEventClassKeyboard && event->kind >= kEventRawKeyDown &&
             event->kind <= kEventRawKeyUp) {
    r.what = event->kind == kEventRawKeyDown ? keyDown : event->kind == kEventRawKeyRepeat ? autoKey : keyUp;
    char c = 0;
    UInt32 code = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
    GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof code, nullptr, &code);
    // The character is in the low byte and the key code in the byte above it: code 0x24 with
    // character 0x0D gives 0x240D. The cast to UInt8 keeps a character above 0x7F from being
    // sign-extended into the key code.
    r.message = (code << 8) + UInt8(c);
  } else {
    known = false;
  }
  *outEvent = r;
  return known;
}

// Looks for the first queued event of a listed type, or of any type when the list is empty, and
// leaves the others in place. Nothing is dispatched and no timer is fired while it waits.
OSStatus ReceiveNextEvent(ItemCount numTypes, const EventTypeSpec* list, EventTimeout timeout, Boolean pullEvent,
                          EventRef* outEvent) {
  if (!outEvent || (numTypes && !list)) return paramErr;
  *outEvent = nullptr;
  UInt64 deadline = Now() + ToMicros(timeout);
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> g(gLock);
      for (auto it = gQueue.begin(); it != gQueue.end(); ++it) {
        EventRef e = *it;
        bool wanted = numTypes == 0;
        for (ItemCount i = 0; i < numTypes && !wanted; ++i)
          wanted = list[i].eventClass == e->eventClass && list[i].eventKind == e->kind;
        if (!wanted) continue;
        // A pulled event must be released by the caller. One left in the queue still belongs to
        // the queue, and the caller gets no reference of its own.
        if (pullEvent) {
          gQueue.erase(it);
          e->posted = false;  // the queue's reference is the caller's now
        }
        *outEvent = e;
        return noErr;
      }
    }
    UInt64 now = Now();
    if (timeout == 0 || now >= deadline) return eventLoopTimedOutErr;
    // Virtual time jumps straight to the deadline, and the queue is searched once more before
    // giving up. Real time is slept in pieces of at most a millisecond, so an event posted by
    // another thread is noticed soon.
    if (KoraClockIsVirtual())
      KoraClockAdvanceMicros(deadline - now);
    else
      std::this_thread::sleep_for(std::chrono::microseconds(std::min<UInt64>(deadline - now, 1000)));
  }
}

EventQueueRef GetMainEventQueue(void) { return &gMainQueue; }
EventQueueRef GetCurrentEventQueue(void) { return &gMainQueue; }

// The queue takes its own reference, so the poster still has to release the one it holds. A
// high-priority event goes ahead of everything already waiting.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
  if (!queue || !event) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (event->posted) return eventAlreadyPostedErr;
  event->posted = true;
  ++event->refs;
  if (priority == kEventPriorityHigh) gQueue.push_front(event);
  else gQueue.push_back(event);
  return noErr;
}

ItemCount GetNumEventsInQueue(EventQueueRef queue) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return queue ? ItemCount(gQueue.size()) : 0;
}

OSStatus FlushEventQueue(EventQueueRef queue) {
  if (!queue) return paramErr;
  std::deque<EventRef> drop;
  {
    std::lock_guard<std::recursive_mutex> g(gLock);
    drop.swap(gQueue);
  }
  // Only the queue's reference is dropped: an event its creator still holds survives and can be
  // posted again.
  for (EventRef e : drop) {
    e->posted = false;
    ReleaseEvent(e);
  }
  return noErr;
}

EventLoopRef GetCurrentEventLoop(void) { return &gLoop; }
EventLoopRef GetMainEventLoop(void) { return &gLoop; }
EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
  if (!loop || !proc || !outTimer) return paramErr;
  // A negative delay installs the timer parked, to be started later by
  // SetEventLoopTimerNextFireTime.
  UInt64 due = fireDelay < 0 ? kParked : Now() + ToMicros(fireDelay);
  auto* t = new OpaqueEventLoopTimerRef{proc, userData, due, interval > 0 ? ToMicros(interval) : 0, false};
  std::lock_guard<std::recursive_mutex> g(gLock);
  gTimers.push_back(t);
  *outTimer = t;
  return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!TimerLive(timer)) return paramErr;
  gTimers.erase(std::find(gTimers.begin(), gTimers.end(), timer));
  delete timer;
  return noErr;
}

// Changes only the next firing; a repeating timer goes on with its interval from the new time. A
// negative time parks it.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!TimerLive(timer)) return paramErr;
  timer->dueMicros = nextFire < 0 ? kParked : Now() + ToMicros(nextFire);
  return noErr;
}

// Each pass runs Time Manager tasks, timers, queued events and window updates, and only then looks
// for a quit or the deadline. Even a timeout of 0 therefore does one full pass, and a negative one
// runs until QuitEventLoop.
OSStatus RunCurrentEventLoop(EventTimeout timeout) {
  UInt64 start = Now();
  UInt64 deadline = timeout < 0 ? kParked : start + ToMicros(timeout);
  for (;;) {
    KoraRunTimeTasks();
    FireDueTimers();
    DispatchQueued();
    UpdateWindows();
    {
      std::lock_guard<std::recursive_mutex> g(gLock);
      if (gQuit) {
        // Uses up one request, leaving any others for the loops that enclose this one.
        --gQuit;
        return eventLoopQuitErr;
      }
    }
    UInt64 now = Now();
    if (timeout == 0 || now >= deadline) return eventLoopTimedOutErr;
    UInt64 wake = std::min(NextTimerDue(), deadline);
    // Handlers and routines of this pass may have posted events; these are dispatched at once
    // instead of after a wait.
    if (GetNumEventsInQueue(&gMainQueue)) continue;
    if (KoraClockIsVirtual()) {
      // Time Manager tasks are not seen here; step by a millisecond at most so they still fire.
      KoraClockAdvanceMicros(std::min<UInt64>(wake > now ? wake - now : 1, 1000));
    } else {
      // The wait is cut to a millisecond here too: with the next timer 40 ms away it sleeps 1000
      // microseconds and goes round again, with 250 microseconds left it sleeps 250.
      std::this_thread::sleep_for(std::chrono::microseconds(std::min<UInt64>(wake > now ? wake - now : 0, 1000)));
    }
  }
}

OSStatus QuitEventLoop(EventLoopRef loop) {
  if (!loop) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  ++gQuit;
  return noErr;
}

long KoraEventHandlersInstalled(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return long(gHandlers.size());
}

long KoraEventTimersInstalled(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return long(gTimers.size());
}

namespace {

// Gives up the creator's reference whatever the outcome: after a successful post the queue holds
// the only one, and after a failed one the event is deleted.
OSStatus PostNew(EventRef e) {
  OSStatus err = PostEventToQueue(&gMainQueue, e, kEventPriorityStandard);
  ReleaseEvent(e);
  return err;
}

}  // namespace

OSStatus KoraPostMouseMoved(Point where) {
  // The recorded mouse moves at once, before the event is dispatched, and the button keeps its
  // state.
  KoraSetMouse(where, Button());
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassMouse, kEventMouseMoved, 0, kEventAttributeNone, &e);
  SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
  return PostNew(e);
}

OSStatus KoraPostRawKey(UInt32 kind, char character, UInt32 keyCode, UInt32 modifiers) {
  // Relies on the key-down, repeat and key-up kinds being consecutive, as
  // ConvertEventRefToEventRecord does.
  if (kind < kEventRawKeyDown || kind > kEventRawKeyUp) return paramErr;
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassKeyboard, kind, 0, kEventAttributeNone, &e);
  SetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, 1, &character);
  SetEventParameter(e, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
  SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  return PostNew(e);
}

OSStatus KoraPostMouseButton(UInt32 kind, Point where, UInt32 modifiers) {
  if (kind != kEventMouseDown && kind != kEventMouseUp) return paramErr;
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassMouse, kind, 0, kEventAttributeNone, &e);
  SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
  SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
  return PostNew(e);
}

OSStatus KoraPostMouseClick(Point where) {
  KoraSetMouse(where, false);
  OSStatus err = noErr;
  // Button down, then up; ConvertEventRefToEventRecord reads the same two numbers.
  for (UInt32 kind : {1u, 2u}) {
    EventRef e = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kind, 0, kEventAttributeNone, &e);
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    if (err == noErr) err = PostNew(e);
    else ReleaseEvent(e);
  }
  return err;
}

OSStatus KoraPostAppActivation(Boolean activated) {
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassApplication, activated ? kEventAppActivated : kEventAppDeactivated, 0,
              kEventAttributeNone, &e);
  return PostNew(e);
}

}  // extern "C"
