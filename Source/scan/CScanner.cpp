#include "CScanner.h"

#include <cstring>

bool CScanner::sIs2ndScanner = false;

CScanner::~CScanner() = default;

// The scanner object has no worker threads yet, so nothing is ever running.
void CScanner::WaitThreadClosed(bool) {}

void CScanner::SetCMProf(EProfileType type, const SCMMProfInfo* record, unsigned char flag) {
  if (!record) return;
  if (type == kProfileInput) {
    std::memcpy(mInputProfile, record, kCMMProfInfoSize);
  } else if (type == kProfileOutput) {
    std::memcpy(mOutputProfile, record, kCMMProfInfoSize);
    mMonitorMatching = flag;
  }
}

const unsigned char* CScanner::GetCMProf(EProfileType type) const {
  if (type == kProfileInput) return mInputProfile;
  if (type == kProfileOutput) return mOutputProfile;
  return nullptr;
}
