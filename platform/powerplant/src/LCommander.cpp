#include "LCommander.h"

#include <algorithm>

LCommander* LCommander::sTopCommander = nullptr;
LCommander* LCommander::sTarget = nullptr;

LCommander::LCommander(LCommander* super) { SetSuperCommander(super); }

LCommander::~LCommander() {
  if (sTarget == this) sTarget = nullptr;
  if (sTopCommander == this) sTopCommander = nullptr;
  SetSuperCommander(nullptr);
  while (!mSubs.empty()) delete mSubs.back();  // each sub leaves the list as it goes
}

Boolean LCommander::ObeyCommand(CommandT command, void* ioParam) {
  if (command == msg_TabSelect) return true;
  return mSuper ? mSuper->ObeyCommand(command, ioParam) : false;
}

void LCommander::SetSuperCommander(LCommander* super) {
  if (mSuper) mSuper->mSubs.erase(std::remove(mSuper->mSubs.begin(), mSuper->mSubs.end(), this), mSuper->mSubs.end());
  mSuper = super;
  if (mSuper) mSuper->mSubs.push_back(this);
}

Boolean LCommander::SwitchTarget(LCommander* commander) {
  if (sTarget == commander) return true;
  LCommander* old = sTarget;
  sTarget = commander;
  if (old) old->DontBeTarget();
  if (commander && sTarget == commander) commander->BeTarget();
  return true;
}

Boolean LCommander::ProcessKeyPress(const EventRecord& event) {
  EventRecord copy = event;
  if (!ExecuteAttachments(814, &copy)) return true;
  return HandleKeyPress(event);
}
