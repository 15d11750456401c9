/*
 * Links commanders into a tree in which an unhandled command climbs from sub to super, and keeps
 * the one target shared by all. Switching the target rewrites the mLatentSub links that mark the
 * path on duty, then notifies the old target and the new one.
 */
#include "LCommander.h"

#include <algorithm>
#include <utility>

LCommander* LCommander::sTopCommander = nullptr;
LCommander* LCommander::sTarget = nullptr;

LCommander::LCommander(LCommander* super) { SetSuperCommander(super); }

LCommander::~LCommander() {
  if (sTarget == this) sTarget = nullptr;
  if (sTopCommander == this) sTopCommander = nullptr;
  // Must come before SetSuperCommander(nullptr), which loses the way to the super.
  if (mSuper && mSuper->mLatentSub == this) mSuper->mLatentSub = nullptr;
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

namespace {

// A commander counts as above itself; with a null below the answer is false.
bool IsAtOrAbove(const LCommander* c, const LCommander* below) {
  for (; below; below = below->GetSuperCommander())
    if (below == c) return true;
  return false;
}

}  // namespace

Boolean LCommander::SwitchTarget(LCommander* commander) {
  if (sTarget == commander) return true;
  LCommander* old = sTarget;
  // Each commander remembers the one below it on the chain on duty; the part of the old chain
  // that leaves duty goes off.
  for (LCommander* c = old; c && !IsAtOrAbove(c, commander); c = c->mSuper)
    if (c->mSuper && c->mSuper->mLatentSub == c) c->mSuper->mLatentSub = nullptr;
  for (LCommander* c = commander; c && c->mSuper; c = c->mSuper) c->mSuper->mLatentSub = c;
  sTarget = commander;
  if (old) old->DontBeTarget();
  // DontBeTarget may itself have switched the target, in which case this commander is no longer
  // the one to notify.
  if (commander && sTarget == commander) commander->BeTarget();
  return true;
}

Boolean LCommander::ProcessKeyPress(const EventRecord& event) {
  EventRecord copy = event;
  // The attachments get a copy, so what they change in it does not reach HandleKeyPress. A refusal
  // from them counts as the key being handled.
  if (!ExecuteAttachments(814, &copy)) return true;
  return HandleKeyPress(event);
}

ETriState LCommander::GetOnDuty() const {
  if (IsAtOrAbove(this, sTarget)) return triState_On;
  // Latent means off the chain but remembered by a super that is itself on duty or latent, and so
  // on upwards.
  if (mSuper && mSuper->mLatentSub == this && mSuper->GetOnDuty() != triState_Off) return triState_Latent;
  return triState_Off;
}

void LCommander::SwitchTargetKeepingLatent(LCommander* commander) {
  std::vector<std::pair<LCommander*, LCommander*>> chain;
  // Collected first because SwitchTarget clears these links. With target C under B under A,
  // switching to A saves B to C and A to B; once put back, B and C are latent instead of off.
  for (LCommander* c = sTarget; c && c->mSuper && !IsAtOrAbove(c, commander); c = c->mSuper)
    chain.emplace_back(c->mSuper, c);
  SwitchTarget(commander);
  // The notifications may have moved the target elsewhere, and the saved links then no longer fit.
  if (sTarget != commander) return;
  for (auto& [super, sub] : chain) super->mLatentSub = sub;
}
