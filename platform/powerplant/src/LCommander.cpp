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
  return mSuper ? mSuper->ObeyCommand(command, ioParam) : false;
}

void LCommander::SetSuperCommander(LCommander* super) {
  if (mSuper) mSuper->mSubs.erase(std::remove(mSuper->mSubs.begin(), mSuper->mSubs.end(), this), mSuper->mSubs.end());
  mSuper = super;
  if (mSuper) mSuper->mSubs.push_back(this);
}
