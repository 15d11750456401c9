// The preferences as the correction page hands them to the preferences window and takes them
// back: zero-filled, then filled from the capabilities; copied by value.
#pragma once
#include "CImage.h"
#include "ColorMatching.h"
#include "EColorMode.h"
#include "Files.h"
#include "SSoundData.h"

// Bits of the change flags.
constexpr UInt32 kPrefsSoundChosen = 0x1;
constexpr UInt32 kPrefsConfirmed = 0x2;

struct SPrefsData {
  EColorMode colorMode;      // read by the window, never written back
  UInt8 colorDocument;       // 'aCoD'
  SInt32 previewAtStart;     // 0 preview at once, 1 the kept preview, 2 neither
  UInt8 autoTone;            // 'aATA'
  UInt8 autoQuit;            // 'aAuQ'
  SInt32 cropChoice;         // 0, 1 or 2
  UInt8 whiteFrame;          // 'Whit'
  SInt32 lampOffMinutes;     // the page never fills it and never writes it
  FSSpec tempFolder;
  UInt8 lampOffInUse;        // the window reads the lamp-off field instead of 'aCoD'
  UInt8 highBit;             // 'pBit'
  UInt32 changeFlags;
  SSoundData sound;
  UInt8 highBitAllowed;
  UInt8 silentAllowed;
  EColorSetting colorSetting;
  UInt8 monitor;             // 'aMni'
  SCMMProfInfo source;
  SCMMProfInfo target;
  UInt8 vexaCInUse;
  UInt8 silent;              // 'SiCk'
};
