// The records the framework and the plug-in exchange through the driver entry points, byte
// for byte (little-endian, like the host), and the device status codes. The framework
// allocates every record and passes it for the duration of one call.
#pragma once
#include <cstddef>

#include "MacTypes.h"

// Filled by GetScannerAbilityEx: bytes 0 to 139; the reserved bytes are left as the caller had them.
struct SCANNERABILITYEX {
  char szVendorName[12];      // "Orvin"
  char szModelName[20];       // "RT-51300K"
  char szFirmwareVersion[4];  // "1.00"
  UInt8 bFirmwareEnd;         // 0
  UInt8 reserved37[3];
  char szInterfaceType[12];  // "USB1.1" or "USB2.0"
  char szPortAddress[8];     // "UNKNOWN"
  char szSensorType[12];     // "CCI00"
  UInt32 dwReserved72;       // 0
  UInt32 dwReserved76;       // 0
  UInt8 reserved80[4];
  UInt16 wMaxScanWidth;   // pixels at the optical resolution
  UInt16 wMaxScanLength;  // lines at the optical resolution
  UInt16 wReserved88;     // 0
  UInt16 wReserved90;     // 0
  UInt16 wOpticalXResolution;
  UInt16 wOpticalYResolution;
  UInt16 wMotorResolution;  // twice the vertical resolution setting
  UInt16 wOpticalYResolution2;
  UInt16 wMotorResolution2;
  UInt16 wImageType;  // 32
  UInt16 w128;        // 128
  UInt8 reserved106[3];
  UInt8 bConstants109[9];  // 17, 1, 1, 8, 1, 1, 8, 8, 2
  UInt8 reserved118[2];
  UInt32 dwReserved120;  // 0
  UInt32 dwReserved124;  // 0
  UInt8 reserved128[4];
  UInt16 wOpticalYResolution3;
  UInt16 wMotorResolution3;
  UInt16 w144;         // 144
  UInt16 wReserved138;  // 0
};
static_assert(sizeof(SCANNERABILITYEX) == 140, "the ability record is 140 bytes");
static_assert(offsetof(SCANNERABILITYEX, szInterfaceType) == 40 && offsetof(SCANNERABILITYEX, szSensorType) == 60 &&
                  offsetof(SCANNERABILITYEX, wMaxScanWidth) == 84 &&
                  offsetof(SCANNERABILITYEX, wOpticalXResolution) == 92 &&
                  offsetof(SCANNERABILITYEX, wImageType) == 102 && offsetof(SCANNERABILITYEX, bConstants109) == 109 &&
                  offsetof(SCANNERABILITYEX, dwReserved120) == 120 &&
                  offsetof(SCANNERABILITYEX, wOpticalYResolution3) == 132,
              "the framework reads the ability record by these offsets");

// The plug-in's own shorter ability record (not part of the interface).
struct SCANNERABILITY {
  char szModelName[8];
  char szFirmwareVersion[4];
  UInt16 wOpticalXResolution;
  UInt16 wOpticalYResolution;
  UInt16 wMotorResolution;  // twice the vertical resolution setting
  UInt8 b3;                 // 3
  UInt8 b0;                 // 0
  UInt8 bImageType;         // low byte of the settings' image type
  UInt16 wMaxScanWidth;
  UInt16 wMaxScanLength;
  UInt16 wReserved1;
  UInt16 wReserved2;
  UInt8 bLineArtThreshold;
  UInt8 b1;  // 1
  UInt8 bReserved1;
  UInt8 bReserved2;
};

// Filled by GetDataStatus.
struct tagDataStatus {
  UInt32 dwBytesPerLine;
  UInt32 dwLines;
  UInt32 dwTotalBytes;
};
static_assert(sizeof(tagDataStatus) == 12, "the data status record is 12 bytes");

// The film unit record: byte 0 is 1 when a film unit is connected; the rest is the framework's.
struct tagTPUParameter {
  UInt8 bConnected;
  UInt8 bFilmSettings[12];
};
static_assert(sizeof(tagTPUParameter) == 13, "the film unit record is 13 bytes");

// The framework's record that SetAGData and GetAGData accept without reading it.
struct tagsAgData;

// Colour masking coefficients handed to SetMaskingTable, which accepts and ignores them.
constexpr size_t kMaskingTableWords = 27;
typedef UInt16 MaskingTable[kMaskingTableWords];

// Filled by InitialButton.
struct SButtonRecord {
  UInt32 dwButtons;  // 3
  UInt16 wMode1;     // 4
  UInt16 wMode2;     // 4
};
static_assert(sizeof(SButtonRecord) == 8, "the button record is 8 bytes");

// Filled by ReadPushButton.
struct SButtonReport {
  UInt8 bNewPress;  // 80h when a newly pressed button is reported, else 0
  UInt8 bCode;      // 8, 1, 2 or 4, else 0
};
static_assert(sizeof(SButtonReport) == 2, "the button report is 2 bytes");

// Device status codes handed out by GetScannerStatus.
constexpr UInt8 kStatusNone = 0;
constexpr UInt8 kStatusOpenFailed = 1;          // USB access bundle missing or no scanner answered
constexpr UInt8 kStatusSelfCheckTable = 4;      // shading or motor table read back wrong
constexpr UInt8 kStatusTableLookUp = 7;         // an internal table look-up failed
constexpr UInt8 kStatusSensorCheck = 10;        // dark level too high or white level too low
constexpr UInt8 kStatusNoBackup = 101;          // no usable backup record in the scanner's memory
constexpr UInt8 kStatusBusy = 150;              // another entry in progress or a scan open
constexpr UInt8 kStatusBadParameter = 151;
constexpr UInt8 kStatusNoMemory = 152;
constexpr UInt8 kStatusNoSettings = 153;        // settings missing, or the image buffer refused
constexpr UInt8 kStatusFirstStart = 154;        // controller not initialised since power-up
constexpr UInt8 kStatusIOFailed = 155;          // a USB transfer or device command failed
constexpr UInt8 kStatusNotSupported = 161;      // gamma not monotonic, or a motor move refused
constexpr UInt8 kStatusSelfCheckGamma = 175;    // gamma table read back wrong
constexpr UInt8 kStatusNotHome = 176;           // the carriage is not at home
constexpr UInt8 kStatusNoStartPosition = 177;   // no bright line in the start-position band
constexpr UInt8 kStatusLEDTuning = 178;         // LED tuning or edge detection failed
constexpr UInt8 kStatusMotor = 180;             // no slope table, or a move did not end in time
constexpr UInt8 kStatusCalibrationCache = 252;  // calibration cache missing, unreadable or foreign
