// Errors raised by the work of one event, caught where the host's event enters the driver.
//
//   ShowRaisedError   inside a catch block: shows the error being handled
//   RaisedErrorCode   inside a catch block: the code it shows
//   CatchEventError   runs the work of one event; what it raises is shown and goes no further
//
// The host owns the event loop and cannot take an exception: each place where an event enters
// the driver (the controller's handlers and idle pass, each window's dispatch) runs its work
// through CatchEventError. The error reaches the user through ShowMessage like any other, and
// the session goes on in the state the work left. A class-library exception carries its code;
// a failed allocation shows the out-of-memory text; a code that is no 16-bit error, a TWAIN
// exception or any other shows the driver's general error.
#pragma once
#include <utility>

#include "MacTypes.h"

constexpr short kErrRaisedGeneral = -20005;

short RaisedErrorCode() noexcept;
void ShowRaisedError() noexcept;

// True when the work ran to its end.
template <class Work>
bool CatchEventError(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (...) {
    ShowRaisedError();
    return false;
  }
}
