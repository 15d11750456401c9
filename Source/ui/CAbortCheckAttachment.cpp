/*
 * Turns messages into polling: an abort query lets Poll fetch one event, and a stop key goes
 * through StopRequest either to the button, whose broadcast comes back through ListenToMessage, or
 * straight to the flag. The flag is cleared by the begin message and not by the end message.
 */
#include "CAbortCheckAttachment.h"

#include "LEventDispatcher.h"
#include "UKeyFilters.h"

namespace {

constexpr SInt16 kButtonPart = 10;

}  // namespace

void CAbortCheckAttachment::ExecuteSelf(MessageT message, void* ioParam) {
  switch (message) {
    case msg_Begin:
      mAbortRequested = false;
      mPolling = true;
      mAbortButton = static_cast<LControl*>(ioParam);
      if (mAbortButton) mAbortButton->AddListener(this);
      break;
    case msg_ReturnKeys:
      if (ioParam) mReturnKeysAbort = *static_cast<bool*>(ioParam);
      break;
    case msg_Abort:
      // Outside polling the caller's bool is left as it was, so it must be set before the query.
      if (!mPolling || !ioParam) break;
      Poll();
      *static_cast<bool*>(ioParam) = mAbortRequested;
      break;
    case msg_End: mPolling = false; break;
    default: break;
  }
}

void CAbortCheckAttachment::Poll() {
  LEventDispatcher* dispatcher = LEventDispatcher::GetCurrentEventDispatcher();
  if (!dispatcher) return;
  EventRecord event = {};
  WaitNextEvent(everyEvent, &event, 0, nullptr);
  if (event.what == keyDown) {
    const UInt16 c = UInt16(event.message & 0xFF), keyCode = UInt16((event.message >> 8) & 0xFF);
    if (mReturnKeysAbort && (c == char_Enter || c == char_Return)) return StopRequest();
    // The Clear key yields the same character code as Escape, so the key code must agree as well.
    if ((c == char_Escape && keyCode == keyCode_Escape) || ((event.modifiers & cmdKey) && c == '.'))
      return StopRequest();
  }
  // Auto-key repeats of a held key come here too: one press is one stop.
  dispatcher->DispatchEvent(event);
}

void CAbortCheckAttachment::StopRequest() {
  if (mAbortButton)
    mAbortButton->SimulateHotSpotClick(kButtonPart);  // its broadcast sets the flag
  else
    mAbortRequested = true;
}

void CAbortCheckAttachment::ListenToMessage(MessageT message, void*) {
  if (mPolling && mAbortButton && message == mAbortButton->GetValueMessage()) mAbortRequested = true;
}
