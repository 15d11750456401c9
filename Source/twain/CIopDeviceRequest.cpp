// The controller's device requests made by capabilities (calibration, interface speed).
#include <new>

#include "CIop.h"
#include "CScanner.h"
#include "PrivateCaps.h"
#include "StBMInit.h"

namespace {
}  // namespace

short CIop::DoUIOffDeviceProcessing(UInt32 capId, void* param) {
  // Outside an enabled session the companion is asked for the length of the request only.
  unsigned char connected = 1;
  StBMInit* companion = nullptr;
  if (!mBMInit) {
    connected = 0;
    companion = new (std::nothrow) StBMInit(&connected);
  }
  short result = -1;
  if (mScanner && connected) {
    if (capId == kCapDoCalibration)
      result = mScanner->DoForcedCalibration();
    else if (capId == kCapHighSpeedIf && param)
      result = mScanner->GetInterfaceMode(*static_cast<EInterfaceMode*>(param));
  }
  delete companion;
  return result;
}
