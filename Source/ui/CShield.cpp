/*
 * Lets the host act on an event unless messages are queued and the event is a click in the guarded
 * window's content or typing meant for the current target.
 */
#include "CShield.h"

#include "CMessageSender.h"
#include "LCommander.h"
#include "LMenuBar.h"
#include "LWindow.h"

void CShield::ExecuteSelf(MessageT, void* ioParam) {
  SetExecuteHost(true);
  CMessageSender* sender = CMessageSender::GetCurrentSender();
  if (!sender || sender->GetMsgQCount() == 0 || !ioParam) return;
  const auto& event = *static_cast<const EventRecord*>(ioParam);
  bool blocked = false;
  switch (event.what) {
    case keyDown:
      if (LMenuBar* bar = LMenuBar::GetCurrentMenuBar()) {
        SInt32 choice = 0;
        // A key that matches a menu command still passes; only a result of 0, no command, is
        // blocked.
        blocked = LCommander::GetTarget() && bar->FindKeyCommand(event, choice) == 0;
      }
      break;
    case autoKey: blocked = LCommander::GetTarget() != nullptr; break;
    case mouseDown: {
      WindowRef hit = nullptr;
      blocked = mWindow && FindWindow(event.where, &hit) == inContent && hit == mWindow->GetMacWindow();
      break;
    }
    default: break;
  }
  if (blocked) SetExecuteHost(false);
}
