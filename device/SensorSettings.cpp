/*
 * Loads the calibration targets one integer at a time and the register sets speed by speed.
 * GetSensorSetting reads the speed list first, since it names the settings keys to open and fixes
 * how many sets there are, then opens each key in turn and copies four lists from it. The tables
 * own the copied bytes; ClearSensorSetting releases them before a new load and again when a load
 * breaks off, so no half-filled collection is kept.
 */
#include "SensorSettings.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "IT_Settings.h"
#include "SettingsAccessors.h"

UInt32 api_iAfeOffsetPos, api_iAfeOffsetWidth, api_iAfeOffsetTarget;
UInt32 api_iAfeGainPos, api_iAfeGainWidth, api_iAfeGainTarget;
UInt32 api_iAfeLedPos, api_iAfeLedWidth, api_iAfeLedTarget;
UInt32 api_iDarkShaddingTarget, api_iWhiteShaddingTarget;
SInt32 api_iAcceleratedSpeed[8];
SInt32 api_iAcceleratedMode;
SInt32 api_iScanAcceleration[16];
RegTable api_AFEConfig[kSensorConfigurations][2];
RegTable api_CCDConfig[kSensorConfigurations][2];

namespace {

typedef SInt32 (*Getter)(UInt32*, UInt32*);

// The getter writes to a local, so a refusal yields 0 whatever it left behind. A null out skips
// the getter altogether.
void Take(Getter get, UInt32* out) {
  if (!out) return;
  UInt32 size = 4, v = 0;
  *out = get(&v, &size) == kITOk ? v : 0;
}

// Overwrites the entry without releasing what it held, so the tables must have been cleared first.
// A list of 10 bytes gives a count of 5 pairs.
SInt32 Fetch(void* handle, const char* name, RegTable& entry) {
  UInt8* bytes = nullptr;
  UInt32 size = 0;
  SInt32 result = GetBinaryRegisteryEntry(handle, name, &bytes, &size);
  entry.pairs = bytes;
  entry.count = UInt16(size / 2);
  return result;
}

}  // namespace

void GetAFETestSetting(void*, UInt32* offsetStart, UInt32* offsetWidth, UInt32* offsetTarget, UInt32* gainStart,
                       UInt32* gainWidth, UInt32* gainTarget, UInt32* ledStart, UInt32* ledWidth, UInt32* ledTarget) {
  Take(IT_GetAFE_Offset_Start_Pixel, offsetStart);
  Take(IT_GetAFE_Offset_Pixel_Width, offsetWidth);
  Take(IT_GetAFE_Offset_Target, offsetTarget);
  Take(IT_GetAFE_Gain_Start_Pixel, gainStart);
  Take(IT_GetAFE_Gain_Pixel_Width, gainWidth);
  Take(IT_GetAFE_Gain_Target, gainTarget);
  Take(IT_GetAFE_Led_Start_Pixel, ledStart);
  Take(IT_GetAFE_Led_Pixel_Width, ledWidth);
  Take(IT_GetAFE_Led_Target, ledTarget);
}

void GetShaddingTestSetting(void*, UInt32* dark, UInt32* white) {
  Take(IT_GetDark_Shadding_Target, dark);
  Take(IT_GetWhite_Shadding_Target, white);
}

SInt32 GetSensorSetting(void* handle) {
  api_iAcceleratedMode = GetAvailibleSpeeds(handle, api_iAcceleratedSpeed, sizeof api_iAcceleratedSpeed);
  if (api_iAcceleratedMode == 0) return 0;
  SInt32 result = GetScanAcceleratedSpeed(handle, api_iScanAcceleration, sizeof api_iScanAcceleration);
  if (result == 0) return 0;
  ClearSensorSetting();
  // The speed list has room for 32 / 4 = 8 values, the same as kSensorConfigurations, so s stays
  // inside the tables.
  for (SInt32 s = 0; s < api_iAcceleratedMode && result; ++s) {
    char key[32];
    std::snprintf(key, sizeof key, "Speed %d", int(api_iAcceleratedSpeed[s]));
    if (IT_OpenKey(key) != 0) {
      result = 0;
      break;
    }
    result = Fetch(handle, "AFE Color Setting", api_AFEConfig[s][0]) &&
                     Fetch(handle, "AFE Line Art Setting", api_AFEConfig[s][1]) &&
                     Fetch(handle, "CCD Color Setting", api_CCDConfig[s][0]) &&
                     Fetch(handle, "CCD Line Art Setting", api_CCDConfig[s][1])
                 ? 1
                 : 0;
    // Reached whether or not the four lists were copied, so an opened key is closed before the
    // loop ends.
    IT_CloseKey();
  }
  if (result == 0) ClearSensorSetting();
  return result;
}

void ClearSensorSetting() {
  for (auto* table : {api_AFEConfig, api_CCDConfig}) {
    for (size_t c = 0; c < kSensorConfigurations; ++c) {
      for (RegTable& entry : table[c]) {
        delete[] entry.pairs;
        entry.pairs = nullptr;
        entry.count = 0;
      }
    }
  }
}
