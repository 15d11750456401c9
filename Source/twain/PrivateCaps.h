// The driver's private capabilities that several parts of the controller read, and the
// readers they share. The description table (sCapDesc.cpp) holds their rows.
#pragma once
#include "CCapMgr.h"
#include "EColorMode.h"
#include "MacTypes.h"

// Ids from 0x8000 upward are the range TWAIN leaves to a source's own capabilities. The tables of
// the settings record spell many of these ids as plain numbers, so a value changed here must be
// changed there too.
constexpr UInt32 kCapColorMode = 0x8001;
constexpr UInt32 kCapMirror = 0x8002;
constexpr UInt32 kCapUIOff = 0x800A;
constexpr UInt32 kCapColorDocument = 0x800E;
constexpr UInt32 kCapPreviewType = 0x800F;
constexpr UInt32 kCapAutoQuit = 0x8011;
constexpr UInt32 kCapRemoveDust = 0x8012;
constexpr UInt32 kCapColorSetting = 0x8013;
constexpr UInt32 kCapNegaPosi = 0x8014;
constexpr UInt32 kCapSingleScan = 0x8015;
// The edges run top, left, bottom, right, while a TW_FRAME runs left, top, right, bottom, so the
// two cannot be copied across in sequence. The settings record has no field for them.
constexpr UInt32 kCapFrameTop = 0x8016;
constexpr UInt32 kCapFrameLeft = 0x8017;
constexpr UInt32 kCapFrameBottom = 0x8018;
constexpr UInt32 kCapFrameRight = 0x8019;
constexpr UInt32 kCapStadProcessing = 0x801A;
constexpr UInt32 kCapCalibEveryScan = 0x801B;
constexpr UInt32 kCapScale = 0x801C;
constexpr UInt32 kCapTempColorSetting = 0x8020;
constexpr UInt32 kCapUnits = 0x8023;
// The value is the address of a 70-byte item, not a number.
constexpr UInt32 kCapSoundFile = 0x8026;
constexpr UInt32 kCapSoundAtEnd = 0x8027;
constexpr UInt32 kCapTempFolder = 0x8028;
constexpr UInt32 kCapMonitorMatching = 0x802C;
constexpr UInt32 kCapInputProfile = 0x802D;
constexpr UInt32 kCapOutputProfile = 0x802E;
constexpr UInt32 kCapGrayColorSetting = 0x802F;
constexpr UInt32 kCapPreviewCropType = 0x8032;
constexpr UInt32 kCapSilentMode = 0x8033;
constexpr UInt32 kCapFilmType = 0x8067;
constexpr UInt32 kCapFilmProfileAuto = 0x8081;
constexpr UInt32 kCapFilmProfile = 0x8082;
constexpr UInt32 kCapInputResolution = 0x8084;
constexpr UInt32 kCapHostColorSetting = 0x83ED;
constexpr UInt32 kCapMultiScan = 0x8414;
constexpr UInt32 kCapDescreen = 0x8417;
constexpr UInt32 kCapUnsharpMask = 0x8418;
constexpr UInt32 kCapFilmMode = 0x841A;
constexpr UInt32 kCapDoCalibration = 0x841B;
constexpr UInt32 kCapVexaC = 0x841D;
constexpr UInt32 kCapVexaG = 0x841E;
constexpr UInt32 kCapCustomGamma = 0x8420;
constexpr UInt32 kCapHighSpeedIf = 0x8421;

// The current value; a double's is its address.
inline unsigned long Cap(UInt32 id) { return CCapMgr::GetCapValue(id, -1); }
inline EColorMode ColorMode() { return EColorMode(Cap(kCapColorMode)); }
// Only for a capability whose value is held as a double: a plain number such as 300 would be taken
// for an address. A null address reads as 0, so a caller that divides by the result must rule out
// 0 first.
inline double CapDouble(UInt32 id) {
  const double* p = reinterpret_cast<const double*>(Cap(id));
  return p ? *p : 0;
}
