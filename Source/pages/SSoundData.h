// The end-of-scan sound choice as the sound window and the preferences window exchange it.
#pragma once
#include "Files.h"

struct SSoundData {
  UInt8 play;   // non-zero: a sound is played when a scan ends
  FSSpec file;  // an empty name: none chosen
};
