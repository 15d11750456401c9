// What the simple page keeps of its selections and of the advanced settings it overrides, and
// how it fills and takes the simple-mode record from it.
#pragma once
#include "MacTypes.h"
#include "TRect.h"

class COutputSizeItem;

// The capabilities a record falls back on, as they stand when it is taken.
struct SSimCapValues {
  UInt32 descreen;   // 0x8417
  UInt32 unsharpMask;  // 0x8418
  UInt32 colorMode;  // 0x8001
  UInt32 lightPath;  // ICAP_LIGHTPATH
  UInt32 unit;       // 0x8023

  static SSimCapValues Read();  // from the capability registry
};

// What the record reads of the main window and of the output-size popup when it is filled.
struct SSimWindowFacts {
  bool simpleMode = false;
  bool cropModeAvailable = false;
  TRect<double> viewCrop;                            // the crop of the image view
  const COutputSizeItem* selectedOutputSize = nullptr;  // the popup's current item, if any
};

struct SSimPageState {
  static constexpr UInt32 kDefaultImageSource = 0x11000001;
  static constexpr UInt32 kDefaultPurpose = 0xA0000002;
  static constexpr UInt32 kDefaultOutputSize = 0x4B000001;

  UInt8 descreenToRestore = 0;
  UInt8 unsharpMaskToRestore = 0;
  UInt32 colorModeAtEntry = 0;
  UInt32 lightPathAtStart = 0;
  TRect<double> savedCrop;
  UInt32 imageSourceID = 0;
  UInt32 purposeID = 0;
  UInt32 purposeOtherID = 0;
  UInt32 outputSizeID = 0;
  UInt32 outputSizeOtherID = 0;
  UInt8 filmSourcesAvailable = 1;
  SInt16 savedSwapMode = -1;
  UInt8 cropForgotten = 0;
  UInt32 unitToRestore = 0;
  UInt32 recordUnit = 0;

  // The record in host order, the handle grown to 76 bytes; false when that fails.
  bool GetUIInfo(char** handle, const SSimWindowFacts& window) const;
  // A null record or one of another version gives the defaults.
  void SetUIInfo(const char* record, bool simpleMode, const SSimCapValues& caps);
  // A stored 'uInf' 1 as read: converted and taken; one shorter than the record counts as absent.
  void SetUIInfoFromResource(Handle stored, bool simpleMode, const SSimCapValues& caps);
};
