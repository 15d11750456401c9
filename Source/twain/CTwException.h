// A TWAIN return code and condition code, thrown inside triplet handlers.
#pragma once
#include <exception>

class CTwException : public std::exception {
 public:
  CTwException(unsigned short result, unsigned short condition) : mResult(result), mCondition(condition) {}
  CTwException(const CTwException&) = default;
  ~CTwException() override;

  unsigned short GetResult() const { return mResult; }
  unsigned short GetCondition() const { return mCondition; }
  [[noreturn]] static void Throw(unsigned short result, unsigned short condition);

 private:
  unsigned short mResult;
  unsigned short mCondition;
};

// (TWRC_FAILURE, TWCC_LOWMEMORY) for a null pointer or handle.
void ThrowIfTwNil_(const void* p);
void ThrowIfTwNot_(unsigned char ok, unsigned short result, unsigned short condition);

// The condition a host is told for a failure that a driver error code caused: memory, a file
// that cannot be written, or else the operation itself (the driver has reported it).
unsigned short ConditionOfError(long err);
