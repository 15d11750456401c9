// The settings accessors: the raw answers of the settings getters turned into the lists and
// tables the driver keeps. Every accessor takes a settings handle, which none examines.
//
// Entry points: GetIntegerList, GetAvailableResolution, GetRegisterSetting,
// GetScannerParameter, GetAFEInitializeSetting, GetProgramType, GetAFEScanConfig,
// GetAvailibleSpeeds, GetScanAcceleratedSpeed, GetBinaryRegisteryEntry, and the uncalled
// GetAccelerationConfig and CreateSlopeTable.
//
// Lists an accessor allocates are made with new[] and belong to the caller (delete[]); sizes
// are in bytes. Integer lists are comma or blank separated decimal texts.
#pragma once
#include "DeviceTypes.h"

// Parses text (changed in place) into at most size / 4 values; the number stored, 0 for a
// text with anything but digits, commas and blanks.
SInt32 GetIntegerList(char* text, SInt32* values, UInt32 size);
// The resolutions, highest first, then a terminating 0, all within size bytes; the number of
// entries including the 0, or 0 when the settings refuse.
SInt32 GetAvailableResolution(void* handle, SInt32* values, UInt32 size);
// "Normal Register Setting" or "FastGray Register Setting" into records (size bytes); the
// number of records, 0 on failure.
SInt32 GetRegisterSetting(void* handle, const char* name, RegRecord* records, UInt32 size);
// 1 when all seven were read; on failure the values read before it stay stored.
SInt32 GetScannerParameter(void* handle, UInt32* width, UInt32* length, UInt32* verticalResolution,
                           UInt32* lineDifference, UInt32* bgrOrder, UInt32* staggered, UInt32* staggerDifference);
// The front end's initialisation pairs (allocated); the pair count, 0 on failure.
SInt32 GetAFEInitializeSetting(void* handle, AFE_Reg** pairs, UInt32* count);
// The settings' result code, with the program type on success.
SInt32 GetProgramType(void* handle, UInt32* type);
// One list per comma-separated name (allocated table and pair arrays); the number of entries.
// An unknown name leaves its entry empty, the next entry takes the next name, and the answer
// is 0; the table is still handed back and the caller releases it as on success. Allocation
// failure leaves no table and answers 0.
SInt32 GetAFEScanConfig(void* handle, const char* names, AFE_Reg_Tbl** tables, UInt32* count);
// The speed numbers; 0 when the settings refuse, -1 without work memory.
SInt32 GetAvailibleSpeeds(void* handle, SInt32* values, UInt32 size);
// The acceleration of each resolution index; 0 on any failure.
SInt32 GetScanAcceleratedSpeed(void* handle, SInt32* values, UInt32 size);
// A copy (allocated) of a speed table's list for the open key; 1 when a non-empty list was copied.
SInt32 GetBinaryRegisteryEntry(void* handle, const char* name, UInt8** bytes, UInt32* size);

struct SlopeRecord {
  UInt32 count;
  UInt16* words;
};
SInt32 GetAccelerationConfig(void* handle, SInt32 speed, SInt32 count, RegTable* registers, AFE_Reg_Tbl* afe);
// Word i = b x curve[i] x d / a / c, in double precision, truncated; 1, or 0 without memory.
SInt32 CreateSlopeTable(SlopeRecord* slope, double a, double b, double c, const double* curve, double d,
                        UInt32 count);
