#include "RaisedError.h"

#include <limits>
#include <new>

#include "ShowMessage.h"
#include "UException.h"

short RaisedErrorCode() noexcept {
  try {
    throw;
  } catch (const LException& e) {
    const ExceptionCode code = e.GetErrorCode();
    const bool fits = code >= std::numeric_limits<short>::min() && code <= std::numeric_limits<short>::max();
    return fits ? short(code) : kErrRaisedGeneral;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  } catch (...) {
    return kErrRaisedGeneral;
  }
}

void ShowRaisedError() noexcept {
  const short code = RaisedErrorCode();
  try {
    ShowMessage(code, nullptr, 0);
  } catch (...) {
    // The alert itself failed (no memory left for its text): there is no one left to tell.
  }
}
