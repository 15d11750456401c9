/*
 * Raises a TWAIN return code and condition together as one exception when a check fails, and sorts
 * Mac and device error codes into the conditions a host is told.
 */
#include "CTwException.h"

#include "MacTypes.h"
#include "TWAIN/TWAIN.h"

CTwException::~CTwException() = default;

void CTwException::Throw(unsigned short result, unsigned short condition) { throw CTwException(result, condition); }

void ThrowIfTwNil_(const void* p) {
  if (!p) CTwException::Throw(TWRC_FAILURE, TWCC_LOWMEMORY);
}

void ThrowIfTwNot_(unsigned char ok, unsigned short result, unsigned short condition) {
  if (!ok) CTwException::Throw(result, condition);
}

unsigned short ConditionOfError(long err) {
  constexpr long kDeviceNoMemory = 152, kDeviceCalibrationCache = 252;
  switch (err) {
    case memFullErr:
    case kDeviceNoMemory: return TWCC_LOWMEMORY;
    case dskFulErr:
    case ioErr:
    case wrPermErr:
    case wPrErr:
    case fLckdErr:
    case permErr:
    case kDeviceCalibrationCache: return TWCC_FILEWRITEERROR;
    // Zero lands here too, so a transfer that fails with no stored scan error still reports a
    // condition.
    default: return TWCC_OPERATIONERROR;
  }
}
