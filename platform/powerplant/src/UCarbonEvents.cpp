/*
 * Passes mouse moves to the current dispatcher for the cursor, and reports them unhandled so other
 * handlers see them.
 */
#include "UCarbonEvents.h"

#include "LEventDispatcher.h"

OSStatus UCarbonEvents::DoMouseMoved(EventHandlerCallRef, EventRef event, void*) {
  EventRecord record;
  ConvertEventRefToEventRecord(event, &record);
  if (LEventDispatcher* dispatcher = LEventDispatcher::GetCurrentEventDispatcher()) dispatcher->AdjustCursor(record);
  return eventNotHandledErr;
}
