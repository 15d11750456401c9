// The class library's exception: a 16-bit error code thrown inside the framework.
#pragma once
#include <exception>

#include "MacTypes.h"

typedef SInt32 ExceptionCode;

class LException : public std::exception {
 public:
  explicit LException(ExceptionCode err) : mErrorCode(err) {}
  ExceptionCode GetErrorCode() const { return mErrorCode; }
  const char* what() const noexcept override { return "LException"; }

 private:
  ExceptionCode mErrorCode;
};

constexpr ExceptionCode err_NilPointer = 0x6E696C50;  // 'nilP': a call made nothing and said no error

inline void Throw_(ExceptionCode err) { throw LException(err); }
inline void ThrowIfOSErr_(OSErr err) {
  if (err != noErr) throw LException(err);
}
inline void ThrowIfOSStatus_(OSStatus err) {
  if (err != noErr) throw LException(err);
}
inline void ThrowIfNil_(const void* p) {
  if (!p) throw LException(memFullErr);
}
inline void ThrowIf_(bool cond) {
  if (cond) throw LException(-1);
}
inline void ThrowIfNot_(bool cond) {
  if (!cond) throw LException(-1);
}
