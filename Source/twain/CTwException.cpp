#include "CTwException.h"

#include "TWAIN/TWAIN.h"

CTwException::~CTwException() = default;

void CTwException::Throw(unsigned short result, unsigned short condition) { throw CTwException(result, condition); }

void ThrowIfTwNil_(const void* p) {
  if (!p) CTwException::Throw(TWRC_FAILURE, TWCC_LOWMEMORY);
}

void ThrowIfTwNot_(unsigned char ok, unsigned short result, unsigned short condition) {
  if (!ok) CTwException::Throw(result, condition);
}
