// The calibration cache files: the per-mode calibration results kept between uses of the
// driver, and the dark levels measured at a second line period (black offsets).
//
// Entry points: ChooseCalibrationFileNames, CheckShadingDataSub, ScanCounterUp,
// GetShadingDataSub, SetShadingDataSub; and the pieces the calibration builds its records with:
// OpenCacheFile, CreateCacheFile, CloseCacheFile, ReadCacheHeader, SearchCacheRecords,
// ReadCaliDataHead, WriteRecordHeads, WriteEndRecord, ReadWords, WriteWordsAt.
//
// Both files lie in the driver's folder of the Preferences folder. A file is a 40-byte header
// (vendor, model and firmware strings, the count of scans since it was written), then records,
// each a DATA_HEAD (mode keys and data size), in the cache a CALI_DATA_HEAD (LED windows and
// front-end codes), and the coefficient arrays; an end record closes the file and new records
// are written over it. Every number is big-endian and every field is read and written one by
// one. A read never grows a file: a file cut short fails the read that runs past its end, and
// every walk over the records stops after a bounded number of them.
#pragma once
#include "MacTypes.h"

// A record head: the keys of the mode it holds and the size of its data.
struct DATA_HEAD {
  UInt16 wConnection;   // 1 USB 1.1, 2 USB 2.0
  UInt16 wColorMode;    // the scan's colour mode (4 colour)
  UInt16 wXResolution;  // of the coefficients
  UInt16 wTimingMode;   // of the shading scans
  UInt16 wLinePeriod;   // of the calibration scans (black offsets: of the dark measurement)
  UInt32 dwDataSize;    // bytes of the arrays
  UInt32 dwEndFlag;     // 1 for the end record
};

// The calibration's own values that travel with a cache record.
struct CALI_DATA_HEAD {
  UInt16 wLampOffReg[6];  // red start, red end, green start, green end, blue start, blue end
  UInt8 bStaticOffReg[3];
  UInt8 bStaticGainReg[3];
};

constexpr UInt32 kCacheHeaderBytes = 40;
constexpr UInt32 kDataHeadBytes = 18;
constexpr UInt32 kCaliDataHeadBytes = 20;
constexpr UInt32 kRecordDataOffset = kDataHeadBytes + kCaliDataHeadBytes;
constexpr UInt8 kScanCountLimit = 99;
constexpr int kCacheRecordLimit = 15;
constexpr int kBlackOffsetRecordLimit = 10;

// The calibration cache and black-offset file names (length-prefixed partial paths).
extern unsigned char CaliFileName[256];
extern unsigned char BkOfFileName[256];
// The open cache file (-1 when none) and where its next record goes (its end record).
extern SInt16 hCaliFile;
extern UInt32 DataTopAddress;
// The identity the files are written with and checked against.
extern const char bVenderName[];       // "ORVIN"
extern const char bFirmwareVersion[];  // "1.00"

void ChooseCalibrationFileNames(UInt32 sensorType, UInt32 connection);
// The record keys of the mode being calibrated or scanned.
DATA_HEAD CurrentMode();

// status 0 valid, 1 expired (the count reset in the file), 2 missing, foreign or incomplete;
// the result 0 or 252.
int CheckShadingDataSub(UInt8* status);
int ScanCounterUp();
// One array of the current mode's record: kind 0 the dark levels, kind 1 the gains of channel
// 1-3 (0 counts as 1). 0, 151 (no bytes, another kind, more bytes than the array) or 252.
int GetShadingDataSub(UInt16* buffer, UInt8 kind, UInt8 channel, UInt16, UInt16 bytes, UInt8);
int SetShadingDataSub(const UInt16* buffer, UInt8 kind, UInt8 channel, UInt16, UInt32 bytes, UInt8);

// ---- Pieces of the calibration's record handling -----------------------------------------
// The file's reference, -1 when it does not exist or cannot be opened.
SInt16 OpenCacheFile(const unsigned char* name);
// A new file with a header (count 0) and an end record; the reference or -1.
SInt16 CreateCacheFile(const unsigned char* name);
void CloseCacheFile(SInt16* ref);

enum class ECacheHeader { Ours, Foreign, Unreadable };
ECacheHeader ReadCacheHeader(SInt16 ref, UInt8* scanCount = nullptr);

// A walk over the records after the header, for the first whose keys equal want's (connection,
// colour mode, resolution, timing mode and, when asked, line period). Found leaves the file
// after the DATA_HEAD; End leaves *at on the end record; the others are failures.
enum class ESearch { Found, End, Unreadable, TooMany };
ESearch SearchCacheRecords(SInt16 ref, const DATA_HEAD& want, bool compareLinePeriod, bool caliHeads, int limit,
                           DATA_HEAD* found, UInt32* at);

// Each 1 on success, 0 on a failed transfer.
int ReadCaliDataHead(SInt16 ref, CALI_DATA_HEAD* head);
// At the position: the DATA_HEAD, and the CALI_DATA_HEAD when one is given.
int WriteRecordHeads(SInt16 ref, UInt32 position, const DATA_HEAD& head, const CALI_DATA_HEAD* cali);
// An end record at the current position.
int WriteEndRecord(SInt16 ref);
int ReadWords(SInt16 ref, UInt16* words, UInt32 count);
int WriteWordsAt(SInt16 ref, UInt32 position, const UInt16* words, UInt32 count);
