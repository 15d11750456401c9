/*
 * Answers settings queries from built-in tables, copying numbers, texts, register lists and slope
 * words into the caller's buffers. The settings and slope name queries return kITNotLoaded until
 * ReadDLLInitFile has been called; the two slope word queries work without it. IT_OpenKey stores a
 * key text that later selects the speed table in IT_GetBinaryRegisteryEntry, so it has to come
 * before that call. The key and the load flag are global state shared by all callers.
 */
#include "IT_Settings.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "SlopeTables.h"
#include "sttNxxxUINI.h"

// The sense is inverted: 1 means not loaded and 0 means loaded.
UInt8 ReadDLLInitFile_SW_flag = 1;

namespace {

// The size includes the terminator, so IT_OpenKey cuts a longer key to 199 characters.
constexpr size_t kKeyBytes = 200;
char OpenKeyCode[kKeyBytes] = "";
// Nothing sets the directory mode: slope and settings names never get a directory prefix.
constexpr SInt32 kDirectoryMode = 0;

bool Loaded() { return ReadDLLInitFile_SW_flag == 0; }

// Text after the prefix is ignored, and a null s matches nothing.
bool StartsWith(const char* s, const char* prefix) {
  return s && std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// A null out still gives kITOk once loaded, and a refused call leaves *out unchanged.
SInt32 Value(UInt32* out, UInt32 v) {
  if (!Loaded()) return kITNotLoaded;
  if (out) *out = v;
  return kITOk;
}

// On entry *size is the buffer's capacity, on success the number of bytes copied. A caller that
// reuses the variable must set it again: a 10-byte list turns 64 into 10. On failure buffer and
// *size stay as they were. The load flag is not looked at here, so the callers check it first.
template <size_t N>
SInt32 List(const SByteList<N>& list, UInt8* buffer, UInt32* size) {
  if (!buffer || !size) return kITNoRoom;
  if (list.count > *size) return kITNoRoom;
  std::memcpy(buffer, list.bytes, list.count);
  *size = list.count;
  return kITOk;
}

// Copies the characters without a terminator and sets *size to their number, so the caller has to
// end the string itself.
SInt32 Text(const char* text, char* buffer, UInt32* size) {
  if (!Loaded()) return kITNotLoaded;
  if (!buffer || !size) return kITNoRoom;
  size_t n = std::strlen(text);
  if (n > *size) return kITNoRoom;
  std::memcpy(buffer, text, n);
  *size = UInt32(n);
  return kITOk;
}

// Unlike Text, this counts the terminator and leaves *size alone. "USB2.0" needs 7 bytes; a
// smaller buffer receives only the bytes that fit, without a terminator.
SInt32 Identity(const char* text, char* buffer, UInt32* size) {
  if (!Loaded()) return kITNotLoaded;
  if (!buffer || !size) return kITNoRoom;
  size_t n = std::strlen(text) + 1;
  std::memcpy(buffer, text, n < *size ? n : *size);
  return kITOk;
}

// name minus its last five characters (extension and terminator), the suffix, those five.
SInt32 SlopeName(const char* file, const std::string& suffix, char* buffer, UInt32 size) {
  if (!buffer || size == 0) return kITNoRoom;
  std::string name = file;
  // l counts the terminator, so the last five are a dot, three letters and the terminator. For
  // "ab.tbl" l is 7, head is "ab" and tail ".tbl"; the suffix "_u2_b24" then gives
  // "ab_u2_b24.tbl", which needs 14 bytes.
  size_t l = name.size() + 1 < size ? name.size() + 1 : size;
  if (l < 5) return kITNoRoom;
  std::string head = name.substr(0, l - 5);
  std::string tail = name.substr(l - 5, 5);  // at the end of the name: the extension alone
  std::string result = head + suffix + tail;
  // When size has capped l, head and tail alone already fill size, so the call ends here and a
  // shortened name never reaches the buffer.
  if (result.size() + 1 > size) return kITNoRoom;
  std::memcpy(buffer, result.c_str(), result.size() + 1);
  return kITOk;
}

// The number in the name is one above the type: 1 gives "_t2" and 2 gives "_t3". Type 0 adds
// nothing, and other values give "_t0".
std::string TypePart(UInt32 type) {
  if (type == 0) return "";
  return "_t" + std::to_string(type == 1 ? 2 : type == 2 ? 3 : 0);
}

std::string Base(UInt32 connection, UInt32 bits) {
  return "_u" + std::to_string(connection) + "_b" + std::to_string(bits);
}

// Position of a depth within the slope tables. Depths other than 16, 24 and 48 share position 0.
UInt32 BitsIndex(UInt32 bits) {
  switch (bits) {
    case 16: return 1;
    case 24: return 2;
    case 48: return 3;
    default: return 0;
  }
}

// size counts words, not bytes. The result 0 stands for an empty entry as well as for a missing or
// too small buffer, and a table is never copied in part.
UInt32 CopyWords(const SlopeTableEntry& e, UInt16* words, UInt32 size) {
  if (!words || e.count > size) return 0;
  if (e.count) std::memcpy(words, e.words, e.count * sizeof(UInt16));
  return e.count;
}

}  // namespace

// The path is ignored and no file is read; the call only opens the built-in settings to the
// queries.
SInt32 ReadDLLInitFile(const char*) {
  ReadDLLInitFile_SW_flag = 0;
  return 0;
}

// A null path stores an empty key, the same state IT_CloseKey leaves.
SInt32 IT_OpenKey(const char* path) {
  std::snprintf(OpenKeyCode, kKeyBytes, "%s", path ? path : "");
  return 0;
}

SInt32 IT_CloseKey() {
  OpenKeyCode[0] = 0;
  return 0;
}

const char* IT_OpenKeyText() { return OpenKeyCode; }

// The second argument of these numeric queries is ignored; v has to point to a whole UInt32 or be
// null.
SInt32 IT_Get_API_SearchScanner(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.API_SearchScanner); }
SInt32 IT_GetMechanistic_Resolution(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Mechanistic_Resolution); }
SInt32 IT_GetMax_Width(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Max_Width); }
SInt32 IT_GetMax_Length(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Max_Length); }
SInt32 IT_GetLine_Difference(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Line_Difference); }
SInt32 IT_GetBGR_Line_Sequence(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.BGR_Line_Sequence); }
SInt32 IT_GetStagger_CCD(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Stagger_CCD); }
SInt32 IT_GetStagger_Difference(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Stagger_Difference); }
SInt32 IT_GetBegin_Pixel_Offset(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Begin_Pixel_Offset); }
SInt32 IT_GetBegin_ScanLine_Offset(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Begin_ScanLine_Offset); }
SInt32 IT_GetAFE_Offset_Start_Pixel(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Offset_Start_Pixel); }
SInt32 IT_GetAFE_Offset_Pixel_Width(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Offset_Pixel_Width); }
SInt32 IT_GetAFE_Offset_Target(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Offset_Target); }
SInt32 IT_GetAFE_Gain_Start_Pixel(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Gain_Start_Pixel); }
SInt32 IT_GetAFE_Gain_Pixel_Width(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Gain_Pixel_Width); }
SInt32 IT_GetAFE_Gain_Target(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Gain_Target); }
SInt32 IT_GetAFE_Led_Start_Pixel(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Led_Start_Pixel); }
SInt32 IT_GetAFE_Led_Pixel_Width(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Led_Pixel_Width); }
SInt32 IT_GetAFE_Led_Target(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Led_Target); }
SInt32 IT_GetDark_Shadding_Target(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Dark_Shadding_Target); }
SInt32 IT_GetWhite_Shadding_Target(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.White_Shadding_Target); }
SInt32 IT_GetShading_Pixel_Offset(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Shading_Pixel_Offset); }
SInt32 IT_GetShading_Enable(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.Shading_Enable); }
SInt32 IT_GetAFE_Enable(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.AFE_Enable); }
SInt32 IT_GetExternal_Crystal(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.External_Crystal); }
SInt32 IT_GetSystem_Clock_Speed(UInt32* v, UInt32*) { return Value(v, sttNxxxUINI.System_Clock_Speed); }
SInt32 IT_GetAPI_ImageType(UInt32* v, UInt32*) { return Value(v, kAPI_ImageType); }

SInt32 IT_GetAvailable_Resolution(char* buffer, UInt32* size) {
  if (!Loaded()) return kITNotLoaded;
  if (!buffer || !size) return kITNoRoom;
  // strncpy fills the rest of the buffer with zeros up to *size, so that many bytes must be
  // writable. Text of *size characters or more leaves no terminator, and *size does not report the
  // length.
  std::strncpy(buffer, sttNxxxUINI.Available_Resolutions, *size);
  return kITOk;
}

SInt32 IT_GetAvailibleSpeeds(char* buffer, UInt32* size) {
  return Text(sttNxxxUINI.Available_Speeds, buffer, size);
}

SInt32 IT_GetScanAcceleratedSpeed(char* buffer, UInt32* size) {
  return Text(sttNxxxUINI.Available_Resolutions_Accelated_Speed, buffer, size);
}

SInt32 IT_GetRegisterSetting(const char* name, UInt8* buffer, UInt32* size) {
  if (!Loaded()) return kITNotLoaded;
  if (StartsWith(name, "Normal Register Setting")) return List(sttNxxxUINI.Normal_Register_Setting, buffer, size);
  if (StartsWith(name, "FastGray Register Setting"))
    return List(sttNxxxUINI.FastGray_Register_Setting, buffer, size);
  return kITUnknownName;
}

SInt32 IT_GetAFE_Initialize_Setting(UInt8* buffer, UInt32* size) {
  if (!Loaded()) return kITNotLoaded;
  return List(sttNxxxUINI.AFE_Initialize_Setting, buffer, size);
}

SInt32 IT_GetAFEScanConfig(const char* name, UInt8* buffer, UInt32* size) {
  if (!Loaded()) return kITNotLoaded;
  if (StartsWith(name, "AFE Line Art Setting")) return List(sttNxxxUINI.AFE_Line_Art_Setting, buffer, size);
  if (StartsWith(name, "AFE Color Setting")) return List(sttNxxxUINI.AFE_Color_Setting, buffer, size);
  if (StartsWith(name, "AFE Calibration Setting")) return List(sttNxxxUINI.AFE_Calibration_Setting, buffer, size);
  return kITUnknownName;
}

// The first argument is unused; the speed comes from the key text last given to IT_OpenKey.
SInt32 IT_GetBinaryRegisteryEntry(void*, const char* name, UInt8* buffer, UInt32* size) {
  if (!Loaded()) return kITNotLoaded;
  static const char* const kSpeedKeys[kSpeedTables] = {"Speed 1", "Speed 2", "Speed 3", "Speed 4"};
  // The first table also serves when no key is open or the key matches none of the names. "Speed
  // 3" selects index 2.
  size_t speed = 0;
  for (size_t i = 0; i < kSpeedTables; ++i) {
    if (!StartsWith(OpenKeyCode, kSpeedKeys[i])) continue;
    speed = i;
    break;
  }
  const sttSpdTable_frm& t = sttNxxxUINI.SpeedTable[speed];
  if (StartsWith(name, "AFE Color Setting")) return List(t.AFE_Color_Setting, buffer, size);
  if (StartsWith(name, "AFE Line Art Setting")) return List(t.AFE_Line_Art_Setting, buffer, size);
  if (StartsWith(name, "CCD Color Setting")) return List(t.CCD_Color_Setting, buffer, size);
  if (StartsWith(name, "CCD Line Art Setting")) return List(t.CCD_Line_Art_Setting, buffer, size);
  return kITUnknownName;
}

SInt32 IT_GetAPI_VendorName(char* buffer, UInt32* size) { return Identity(kAPI_VendorName, buffer, size); }
SInt32 IT_GetAPI_ModelName(char* buffer, UInt32* size) { return Identity(kAPI_ModelName, buffer, size); }
SInt32 IT_GetAPI_FirmwareVersion(char* buffer, UInt32* size) { return Identity(kAPI_FirmwareVersion, buffer, size); }
SInt32 IT_GetAPI_PortType(char* buffer, UInt32* size, UInt32 connection) {
  return Identity(connection == 1 ? "USB1.1" : "USB2.0", buffer, size);
}
SInt32 IT_GetAPI_PortAddress(char* buffer, UInt32* size) { return Identity(kAPI_PortAddress, buffer, size); }
SInt32 IT_GetAPI_SensorType(char* buffer, UInt32* size) { return Identity(kAPI_SensorType, buffer, size); }

SInt32 IT_GetSlopeName(const char* key, char* buffer, UInt32 size, UInt32 connection, UInt32 bits, UInt32 type) {
  if (!Loaded()) return kITNotLoaded;
  static const char* const kKeys[] = {"Slope 2400", "Slope 1200", "Slope 600", "Slope 300", "Slope 150", "Slope 75"};
  // The last file name is the fallback for a key that matches none of the names. kKeys needs at
  // least kSlopeFileNames - 1 entries, in the same order as SlopeFileName.
  size_t slot = kSlopeFileNames - 1;
  for (size_t i = 0; i < kSlopeFileNames - 1; ++i) {
    if (!StartsWith(key, kKeys[i])) continue;
    slot = i;
    break;
  }
  // Connection 2 with 24 bits and type 1 gives the suffix "_u2_b24_t2".
  return SlopeName(sttNxxxUINI.SlopeFileName[slot], Base(connection, bits) + TypePart(type), buffer, size);
}

SInt32 IT_GetSpecialSlopeName(const char* fileName, char* buffer, UInt32 size, UInt32 connection, UInt32 bits,
                              UInt32 type, UInt32 index) {
  if (!Loaded()) return kITNotLoaded;
  if (!fileName) return kITUnknownName;
  std::string suffix = Base(connection, bits) + TypePart(type);
  // Index 0 adds nothing; the number written is one higher, so index 1 gives "_e2".
  if (index) suffix += "_e" + std::to_string(index + 1);
  return SlopeName(fileName, suffix, buffer, size);
}

UInt32 IT_GetSlopeWordData(UInt32 resolution, UInt32 connection, UInt32 bits, UInt32 type, UInt16* words,
                           UInt32 size) {
  // A larger type would run into the entries of the next depth, or past the last one.
  if (type > 2) return 0;
  static const UInt32 kResolutions[] = {2400, 1200, 600, 300, 150, 75, 0};
  // A resolution that is not listed uses position 0, the tables for 2400; resolution 0 has a
  // position of its own, 6.
  UInt32 res = 0;
  for (UInt32 i = 0; i < 7; ++i)
    if (kResolutions[i] == resolution) res = i;
  // Seven resolutions make a type, three types (21) a depth and four depths (84) a connection.
  // Connection 2, 24 bits, type 1 and 600 give 84 + 42 + 7 + 2 = 135; the highest index is 167.
  UInt32 entry = (connection == 2 ? 84 : 0) + BitsIndex(bits) * 21 + type * 7 + res;
  return CopyWords(structSlopeTableData()[entry], words, size);
}

// The resolution is ignored. Kind 0 selects by connection, depth and type, while the other kinds
// use only type and slot.
UInt32 IT_GetSpecialSlopeWordData(UInt32, UInt32 connection, UInt32 bits, UInt32 type, UInt16* words, UInt32 size,
                                  UInt32 kind, UInt32 slot) {
  if (type > 2) return 0;
  // Three types per depth and four depths make 12 entries per connection. Connection 2, 48 bits
  // and type 2 give 12 + 9 + 2 = 23, the highest index.
  if (kind == 0)
    return CopyWords(structSpecialSlopeTableData()[(connection == 2 ? 12 : 0) + BitsIndex(bits) * 3 + type], words,
                     size);
  // Each type has seven entries: kind 1 counts from the first, other kinds from the fifth. Kind 2
  // with slot 1 gives 5, and with type 1 index 7 + 5 = 12. The check below keeps a slot from
  // reaching the next type.
  UInt32 effective = kind == 1 ? slot : slot + 4;
  if (effective > 6) return 0;
  return CopyWords(structSiSchipSlopeTableData()[type * 7 + effective], words, size);
}

SInt32 GetDLLVersionInfo(void*, void*, void*, void*) { return 0; }
SInt32 Get_OSVersion() { return kDirectoryMode; }
// The buffer is not written, and with the mode fixed at 0 the result is 0.
SInt32 Get_OSDirectory(char*) { return kDirectoryMode == 1 ? 1 : 0; }
