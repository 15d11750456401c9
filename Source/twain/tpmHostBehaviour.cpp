// The host behaviour questions. Without a known host identity, questions 0 and 4 are true.
#include "tpm.h"

namespace tpm {

bool IsPermitted(ETwainAskMode question, void*) {
  return question == kAskNotTwainBridge || question == kAskNotAdobeNorImageCapture;
}

}  // namespace tpm
