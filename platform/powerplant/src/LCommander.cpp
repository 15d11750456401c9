#include "LCommander.h"

#include <algorithm>

LCommander::LCommander(LCommander* super) { SetSuperCommander(super); }

LCommander::~LCommander() {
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
