// What the test plug-in does, set by a test before it binds: a shared library of its own, so the
// script outlives the plug-in's code being loaded and unloaded.
#pragma once
#include <string>
#include <vector>

#include "MacTypes.h"

struct TestPlugInScript {
  bool noInterface = false;  // the factory's object answers the driver interface with null
  bool noTable = false;      // the interface object has no table
  bool noFactory = false;    // the factory makes nothing
  int busyCalls = 0;         // the next driver calls fail busy (150)
  bool failSilently = false; // driver calls fail and leave no failure code
  UInt8 failCode = 0;        // when nonzero, driver calls fail with this code
  std::string failEntry;     // when given, only this entry fails with it
  UInt8 calibrationState = 0;      // answered by GetCalibrationStatus
  UInt32 bytesPerLine = 100, lines = 10;  // answered by GetDataStatus
  std::vector<int> gammaChannels;  // the channel of each SetSecondGamma
  std::vector<std::string> calls;  // driver entries called, in order (GetScannerStatus left out)
  std::vector<UInt32> ticks;       // the tick count at each of those calls
  int interfaces = 0;              // interface objects alive
};

extern "C" KORA_EXPORT TestPlugInScript* KoraTestPlugInScript(void);
// A fresh script.
extern "C" KORA_EXPORT void KoraTestPlugInReset(void);
