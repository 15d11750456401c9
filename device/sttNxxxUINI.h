// The built-in settings record: every model-dependent constant of the scanner, as the settings
// getters (IT_Settings.h) hand them out. Texts are zero-terminated inside their width; byte
// lists hold a count of the bytes in use and a fixed-capacity array.
#pragma once
#include <cstddef>

#include "MacTypes.h"

template <size_t N>
struct SByteList {
  static constexpr size_t kCapacity = N;
  UInt16 count;
  UInt8 bytes[N];
};

struct sttSpdTable_frm {
  SByteList<40> AFE_Line_Art_Setting;  // front end pairs
  SByteList<40> AFE_Color_Setting;
  SByteList<100> CCD_Color_Setting;  // controller register pairs
  SByteList<100> CCD_Line_Art_Setting;
};

constexpr size_t kSlopeFileNames = 7;
constexpr size_t kSpeedTables = 4;

struct sttNxxxUINI_frm {
  char Available_Resolutions[200];
  char SlopeFileName[kSlopeFileNames][20];  // one per resolution, then resolution 0
  UInt32 Max_Width;
  UInt32 Max_Length;
  UInt32 Line_Difference;
  SByteList<40> AFE_Initialize_Setting;
  SByteList<40> AFE_Color_Setting;
  SByteList<40> AFE_Calibration_Setting;
  SByteList<40> AFE_Line_Art_Setting;
  SByteList<420> FastGray_Register_Setting;  // RegRecord triples
  UInt32 API_SearchScanner;
  UInt32 BGR_Line_Sequence;
  SByteList<420> Normal_Register_Setting;
  UInt32 Stagger_CCD;
  UInt32 Stagger_Difference;
  char Available_Speeds[200];
  char Available_Resolutions_Accelated_Speed[200];
  UInt32 Begin_Pixel_Offset;
  UInt32 Begin_ScanLine_Offset;
  UInt32 AFE_Offset_Start_Pixel;
  UInt32 AFE_Offset_Pixel_Width;
  UInt32 AFE_Gain_Start_Pixel;
  UInt32 AFE_Gain_Pixel_Width;
  UInt32 AFE_Led_Start_Pixel;
  UInt32 AFE_Led_Pixel_Width;
  UInt32 AFE_Led_Target;
  UInt32 AFE_Gain_Target;
  UInt32 AFE_Offset_Target;
  UInt32 Dark_Shadding_Target;
  UInt32 White_Shadding_Target;
  UInt32 Shading_Pixel_Offset;
  UInt32 Shading_Enable;
  UInt32 AFE_Enable;
  UInt32 External_Crystal;
  UInt32 System_Clock_Speed;
  UInt32 Mechanistic_Resolution;
  sttSpdTable_frm SpeedTable[kSpeedTables];  // speeds 1 to 4
};

// The one record; the settings text readers may refill it.
extern sttNxxxUINI_frm sttNxxxUINI;

// Identity texts built in beside the record.
extern const char kAPI_VendorName[];       // "Orvin"
extern const char kAPI_ModelName[];        // "RT-51300K"
extern const char kAPI_FirmwareVersion[];  // "0.0000"
extern const char kAPI_PortAddress[];      // "UNKNOWN"
extern const char kAPI_SensorType[];       // "CCI00"
constexpr UInt32 kAPI_ImageType = 32;
