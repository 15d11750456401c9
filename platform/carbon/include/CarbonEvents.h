// Carbon Event Manager stand-in: events with typed parameters, handlers installed on the
// application's target and on window targets, one event queue, event-loop timers, and the run
// loop that the host pumps (RunCurrentEventLoop). Events sent to a window target go on to the
// application target when the window's handlers leave them unhandled. The event dispatcher
// target hands an event to its post target, else to the window it names, else (a mouse
// button event) to the window under the mouse, else to the application; the run loop
// dispatches queued events through it, then sends a window update ('wind' 1) to every
// visible window that waits for one. Tests and the host program inject the user's input through the Kora hooks:
// the events go on the queue and reach the handlers when the run loop dispatches them.
#pragma once
#include "Events.h"
#include "MacWindows.h"

typedef const struct __CFAllocator* CFAllocatorRef;  // as Core Foundation declares it

struct OpaqueEventRef;
typedef OpaqueEventRef* EventRef;
struct OpaqueEventTargetRef;
typedef OpaqueEventTargetRef* EventTargetRef;
struct OpaqueEventHandlerRef;
typedef OpaqueEventHandlerRef* EventHandlerRef;
struct OpaqueEventHandlerCallRef;
typedef OpaqueEventHandlerCallRef* EventHandlerCallRef;
struct OpaqueEventLoopRef;
typedef OpaqueEventLoopRef* EventLoopRef;
struct OpaqueEventLoopTimerRef;
typedef OpaqueEventLoopTimerRef* EventLoopTimerRef;
struct OpaqueEventQueueRef;
typedef OpaqueEventQueueRef* EventQueueRef;

typedef double EventTime;
typedef EventTime EventTimeout;
typedef EventTime EventTimerInterval;
typedef UInt32 EventParamName;
typedef UInt32 EventParamType;
typedef UInt32 EventAttributes;
typedef SInt16 EventPriority;
typedef UInt32 ItemCount;

struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
};

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef call, EventRef event, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef timer, void* userData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = 0.001;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

constexpr EventAttributes kEventAttributeNone = 0;
constexpr EventPriority kEventPriorityLow = 0;
constexpr EventPriority kEventPriorityStandard = 1;
constexpr EventPriority kEventPriorityHigh = 2;

constexpr UInt32 kEventClassMouse = FOUR_CHAR("mous");
constexpr UInt32 kEventClassKeyboard = FOUR_CHAR("keyb");
constexpr UInt32 kEventClassApplication = FOUR_CHAR("appl");
constexpr UInt32 kEventClassWindow = FOUR_CHAR("wind");
constexpr UInt32 kEventClassCommand = FOUR_CHAR("cmds");
constexpr UInt32 kEventMouseDown = 1;
constexpr UInt32 kEventMouseUp = 2;
constexpr UInt32 kEventMouseMoved = 5;
constexpr UInt32 kEventRawKeyDown = 1;
constexpr UInt32 kEventRawKeyRepeat = 2;
constexpr UInt32 kEventRawKeyUp = 3;
constexpr UInt32 kEventClassControl = FOUR_CHAR("cntl");
constexpr UInt32 kEventWindowUpdate = 1;
constexpr UInt32 kEventWindowClickDragRgn = 32;
constexpr UInt32 kEventWindowClickCloseRgn = 35;
constexpr UInt32 kEventWindowClickZoomRgn = 36;
constexpr UInt32 kEventControlDraw = 4;
constexpr UInt32 kEventControlTrack = 51;
constexpr UInt32 kEventAppActivated = 1;
constexpr UInt32 kEventAppDeactivated = 2;

constexpr EventParamName kEventParamDirectObject = FOUR_CHAR("----");
constexpr EventParamName kEventParamPostTarget = FOUR_CHAR("ptrg");
constexpr EventParamName kEventParamKeyMacCharCodes = FOUR_CHAR("kchr");
constexpr EventParamName kEventParamKeyCode = FOUR_CHAR("kcod");
constexpr EventParamName kEventParamKeyModifiers = FOUR_CHAR("kmod");
constexpr EventParamName kEventParamMouseLocation = FOUR_CHAR("mloc");
constexpr EventParamName kEventParamWindowRef = FOUR_CHAR("wind");
constexpr EventParamType typeWildCard = FOUR_CHAR("****");
constexpr EventParamType typeChar = FOUR_CHAR("TEXT");
constexpr EventParamType typeUInt32 = FOUR_CHAR("magn");
constexpr EventParamType typeQDPoint = FOUR_CHAR("QDpt");
constexpr EventParamType typeWindowRef = FOUR_CHAR("wind");
constexpr EventParamType typeEventTargetRef = FOUR_CHAR("etrg");
constexpr EventParamType typeControlRef = FOUR_CHAR("ctrl");

constexpr OSStatus eventAlreadyPostedErr = -9860;
constexpr OSStatus eventParameterNotFoundErr = -9870;
constexpr OSStatus eventNotHandledErr = -9874;
constexpr OSStatus eventLoopTimedOutErr = -9875;
constexpr OSStatus eventLoopQuitErr = -9876;

extern "C" {
KORA_EXPORT EventTime GetCurrentEventTime(void);

KORA_EXPORT OSStatus CreateEvent(CFAllocatorRef alloc, UInt32 eventClass, UInt32 kind, EventTime when,
                                 EventAttributes flags, EventRef* outEvent);
KORA_EXPORT EventRef RetainEvent(EventRef event);
KORA_EXPORT void ReleaseEvent(EventRef event);
KORA_EXPORT UInt32 GetEventClass(EventRef event);
KORA_EXPORT UInt32 GetEventKind(EventRef event);
KORA_EXPORT OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                                       const void* data);
KORA_EXPORT OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                                       EventParamType* actualType, ByteCount bufferSize, ByteCount* actualSize,
                                       void* data);

KORA_EXPORT EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc);
KORA_EXPORT void DisposeEventHandlerUPP(EventHandlerUPP upp);
KORA_EXPORT EventTargetRef GetApplicationEventTarget(void);
KORA_EXPORT EventTargetRef GetWindowEventTarget(WindowRef window);
KORA_EXPORT OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                                         const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
KORA_EXPORT OSStatus RemoveEventHandler(EventHandlerRef handler);
KORA_EXPORT OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event);
KORA_EXPORT OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
KORA_EXPORT EventTargetRef GetEventDispatcherTarget(void);
// Mouse down and up, raw keys (message (key code << 8) | character) and mouse moved (a null
// event) as classic records; false for other events.
KORA_EXPORT Boolean ConvertEventRefToEventRecord(EventRef event, EventRecord* outEvent);

KORA_EXPORT EventQueueRef GetMainEventQueue(void);
KORA_EXPORT EventQueueRef GetCurrentEventQueue(void);
KORA_EXPORT OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
KORA_EXPORT ItemCount GetNumEventsInQueue(EventQueueRef queue);
KORA_EXPORT OSStatus FlushEventQueue(EventQueueRef queue);
// The first queued event of the given types (any with none given); it waits up to the timeout
// for one without running timers. A pulled event is the caller's to release.
KORA_EXPORT OSStatus ReceiveNextEvent(ItemCount numTypes, const EventTypeSpec* list, EventTimeout timeout,
                                      Boolean pullEvent, EventRef* outEvent);

KORA_EXPORT EventLoopRef GetCurrentEventLoop(void);
KORA_EXPORT EventLoopRef GetMainEventLoop(void);
KORA_EXPORT EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc);
KORA_EXPORT void DisposeEventLoopTimerUPP(EventLoopTimerUPP upp);
KORA_EXPORT OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay,
                                           EventTimerInterval interval, EventLoopTimerUPP proc, void* userData,
                                           EventLoopTimerRef* outTimer);
KORA_EXPORT OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// kEventDurationForever parks the timer until it is set again.
KORA_EXPORT OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);
// Fires due timers and Time Manager tasks and dispatches queued events until the timeout has
// passed (eventLoopTimedOutErr) or QuitEventLoop was called (eventLoopQuitErr). With the
// virtual clock, waiting moves the clock on to the next timer instead of sleeping.
KORA_EXPORT OSStatus RunCurrentEventLoop(EventTimeout timeout);
KORA_EXPORT OSStatus QuitEventLoop(EventLoopRef loop);

// A target of its own for another manager's objects (controls); disposing removes its handlers.
KORA_EXPORT EventTargetRef KoraNewEventTarget(void);
KORA_EXPORT void KoraDisposeEventTarget(EventTargetRef target);

// Test hooks: installed handlers and timers.
KORA_EXPORT long KoraEventHandlersInstalled(void);
KORA_EXPORT long KoraEventTimersInstalled(void);
// The user's input, posted to the main queue: the mouse moving to a global point (which moves
// the mouse at once), a raw key down (1), repeat (2) or up (3) with its character, key code
// and modifiers, and the application coming to the front (true) or going behind (false).
KORA_EXPORT OSStatus KoraPostMouseMoved(Point where);
KORA_EXPORT OSStatus KoraPostRawKey(UInt32 kind, char character, UInt32 keyCode, UInt32 modifiers);
KORA_EXPORT OSStatus KoraPostAppActivation(Boolean activated);
// A mouse down (1) or up (2) at a global point with the modifiers it carries; the mouse is
// not moved (set it, or give a path, as the test needs).
KORA_EXPORT OSStatus KoraPostMouseButton(UInt32 kind, Point where, UInt32 modifiers);
// A click (mouse down, then up) at a global point.
KORA_EXPORT OSStatus KoraPostMouseClick(Point where);
}
