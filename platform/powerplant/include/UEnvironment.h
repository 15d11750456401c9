// What the system offers the class library, asked of the system once at start-up: its
// version (0 until asked, or when the system does not say).
#pragma once
#include "MacTypes.h"

class UEnvironment {
 public:
  UEnvironment() = delete;
  static void InitEnvironment();
  static SInt32 GetSystemVersion() { return sSystemVersion; }

 private:
  static SInt32 sSystemVersion;
};
