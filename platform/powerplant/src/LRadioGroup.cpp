/*
 * Keeps one button of a set turned on by listening to them all. Buttons are known by pane id and
 * looked up in mScope on each use, so LinkButtons or AddRadio must supply the view first.
 */
#include "LRadioGroup.h"

#include <algorithm>

#include "LControl.h"
#include "LStream.h"
#include "LView.h"

LRadioGroup::LRadioGroup(LStream* stream) : LAttachment(msg_Nothing) {
  UInt16 count = 0;
  *stream >> count;
  for (UInt16 i = 0; i < count; ++i) {
    PaneIDT id = 0;
    *stream >> id;
    mIDs.push_back(id);
  }
}

LControl* LRadioGroup::Find(PaneIDT id) const {
  return mScope && id ? dynamic_cast<LControl*>(mScope->FindPaneByID(id)) : nullptr;
}

void LRadioGroup::Take(LControl* radio) {
  radio->AddListener(this);
  if (!radio->GetValue()) return;
  // The first button found on becomes the current one; later ones that are on are turned off.
  if (!mCurrent) mCurrent = radio->GetPaneID();
  else if (mCurrent != radio->GetPaneID()) radio->SetValue(0);
}

void LRadioGroup::LinkButtons(LView* scope) {
  mScope = scope;
  for (PaneIDT id : mIDs)
    if (LControl* radio = Find(id)) Take(radio);
}

void LRadioGroup::AddRadio(LView* scope, LControl* radio) {
  if (!radio) return;
  mScope = scope;
  if (std::find(mIDs.begin(), mIDs.end(), radio->GetPaneID()) == mIDs.end()) mIDs.push_back(radio->GetPaneID());
  Take(radio);
}

void LRadioGroup::SetCurrentRadioID(PaneIDT id) {
  if (LControl* radio = Find(id)) radio->SetValue(1);
}

// A value message names no button (it is the control's own message): the button turned on is
// the one on that is not the current one.
void LRadioGroup::ListenToMessage(MessageT, void* ioParam) {
  const auto* value = static_cast<const SInt32*>(ioParam);
  if (!value || *value == 0) return;
  PaneIDT turnedOn = 0;
  for (PaneIDT id : mIDs) {
    LControl* radio = Find(id);
    if (radio && radio->GetValue() && id != mCurrent) {
      turnedOn = id;
      break;
    }
  }
  if (!turnedOn) return;
  const PaneIDT old = mCurrent;
  // Set before the old button goes off, whose zero message then returns early. With 10 current and
  // 20 turned on, the loop skips 10, finds 20 and turns 10 off.
  mCurrent = turnedOn;
  if (LControl* previous = Find(old)) previous->SetValue(0);
  // If turning the old button off led to another choice, that nested call has already announced
  // it.
  if (mCurrent == turnedOn) BroadcastMessage(turnedOn, this);
}
