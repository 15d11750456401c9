// The device-independent scanner object.
#pragma once

class CScanner {
 public:
  // True when the session opened the second scanner model.
  static bool Is2ndScanner() { return sIs2ndScanner; }

 protected:
  static bool sIs2ndScanner;
};
