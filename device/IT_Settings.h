// Key access to the built-in settings, shaped like a settings registry: a key is opened by its
// path, values are fetched through one getter each, and every getter answers a result code.
//
// Entry points: ReadDLLInitFile, IT_OpenKey, IT_CloseKey; the one-value getters; the text and
// byte-list getters; the identity getters; IT_GetSlopeName, IT_GetSlopeWordData,
// IT_GetSpecialSlopeName, IT_GetSpecialSlopeWordData.
//
// Until ReadDLLInitFile has run once every getter but the slope word getters and the key
// operations answers kITNotLoaded and writes nothing. Value names match as prefixes: the name
// given must begin with the known name. Every getter honours the caller's buffer size: a value
// that does not fit is refused with kITNoRoom and nothing is written (identity texts are cut,
// without terminator, as their callers expect).
#pragma once
#include "MacTypes.h"

constexpr SInt32 kITOk = 0;
constexpr SInt32 kITNotLoaded = 1;
constexpr SInt32 kITUnknownName = 2;
constexpr SInt32 kITNoRoom = 3;

// 1 until the settings are loaded.
extern UInt8 ReadDLLInitFile_SW_flag;

SInt32 ReadDLLInitFile(const char* name);
SInt32 IT_OpenKey(const char* path);
SInt32 IT_CloseKey();
const char* IT_OpenKeyText();  // the open key, "" when none

// One 32-bit value each; the size is neither read nor written.
SInt32 IT_Get_API_SearchScanner(UInt32* value, UInt32* size);
SInt32 IT_GetMechanistic_Resolution(UInt32* value, UInt32* size);
SInt32 IT_GetMax_Width(UInt32* value, UInt32* size);
SInt32 IT_GetMax_Length(UInt32* value, UInt32* size);
SInt32 IT_GetLine_Difference(UInt32* value, UInt32* size);
SInt32 IT_GetBGR_Line_Sequence(UInt32* value, UInt32* size);
SInt32 IT_GetStagger_CCD(UInt32* value, UInt32* size);
SInt32 IT_GetStagger_Difference(UInt32* value, UInt32* size);
SInt32 IT_GetBegin_Pixel_Offset(UInt32* value, UInt32* size);
SInt32 IT_GetBegin_ScanLine_Offset(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Offset_Start_Pixel(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Offset_Pixel_Width(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Offset_Target(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Gain_Start_Pixel(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Gain_Pixel_Width(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Gain_Target(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Led_Start_Pixel(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Led_Pixel_Width(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Led_Target(UInt32* value, UInt32* size);
SInt32 IT_GetDark_Shadding_Target(UInt32* value, UInt32* size);
SInt32 IT_GetWhite_Shadding_Target(UInt32* value, UInt32* size);
SInt32 IT_GetShading_Pixel_Offset(UInt32* value, UInt32* size);
SInt32 IT_GetShading_Enable(UInt32* value, UInt32* size);
SInt32 IT_GetAFE_Enable(UInt32* value, UInt32* size);
SInt32 IT_GetExternal_Crystal(UInt32* value, UInt32* size);
SInt32 IT_GetSystem_Clock_Speed(UInt32* value, UInt32* size);
SInt32 IT_GetAPI_ImageType(UInt32* value, UInt32* size);

// The resolution text, at most *size bytes, the rest of them zero; *size is not changed.
SInt32 IT_GetAvailable_Resolution(char* buffer, UInt32* size);
// The speed texts without terminator; *size: room in, characters copied out.
SInt32 IT_GetAvailibleSpeeds(char* buffer, UInt32* size);
SInt32 IT_GetScanAcceleratedSpeed(char* buffer, UInt32* size);
// Byte lists; *size: room in, bytes copied out.
SInt32 IT_GetRegisterSetting(const char* name, UInt8* buffer, UInt32* size);
SInt32 IT_GetAFE_Initialize_Setting(UInt8* buffer, UInt32* size);
SInt32 IT_GetAFEScanConfig(const char* name, UInt8* buffer, UInt32* size);
// The open key "Speed 1".."Speed 4" chooses the speed table (any other key: speed 1).
SInt32 IT_GetBinaryRegisteryEntry(void* handle, const char* name, UInt8* buffer, UInt32* size);

// Identity texts: the smaller of *size and the text with its terminator is copied.
SInt32 IT_GetAPI_VendorName(char* buffer, UInt32* size);
SInt32 IT_GetAPI_ModelName(char* buffer, UInt32* size);
SInt32 IT_GetAPI_FirmwareVersion(char* buffer, UInt32* size);
SInt32 IT_GetAPI_PortType(char* buffer, UInt32* size, UInt32 connection);  // 1: "USB1.1"
SInt32 IT_GetAPI_PortAddress(char* buffer, UInt32* size);
SInt32 IT_GetAPI_SensorType(char* buffer, UInt32* size);

// Slope file names for a resolution key ("Slope 2400" ... "Slope 75", any other: resolution 0),
// into a buffer of size bytes.
SInt32 IT_GetSlopeName(const char* key, char* buffer, UInt32 size, UInt32 connection, UInt32 bits, UInt32 type);
SInt32 IT_GetSpecialSlopeName(const char* fileName, char* buffer, UInt32 size, UInt32 connection, UInt32 bits,
                              UInt32 type, UInt32 index);
// The words of a slope table into room for size words; the word count, 0 when refused (a slope
// type above 2, a slot past the tables, or too little room). Unknown resolutions, depths and
// connection types fall back to 2400 dpi, 8 bits and USB 1.1.
UInt32 IT_GetSlopeWordData(UInt32 resolution, UInt32 connection, UInt32 bits, UInt32 type, UInt16* words,
                           UInt32 size);
// kind 0: the 600 x 300 dpi slope; kind 1: chipset slots 0-3; other kinds: chipset slots 4-6.
UInt32 IT_GetSpecialSlopeWordData(UInt32 ignored, UInt32 connection, UInt32 bits, UInt32 type, UInt16* words,
                                  UInt32 size, UInt32 kind, UInt32 slot);

// Facilities of the settings layer that nothing calls.
SInt32 GetDLLVersionInfo(void* a, void* b, void* c, void* d);
SInt32 Get_OSVersion();
SInt32 Get_OSDirectory(char* out);
