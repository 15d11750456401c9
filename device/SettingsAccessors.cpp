/*
 * Calls the IT_ getters with a buffer and its size, and reshapes what comes back. Texts of numbers
 * pass through GetIntegerList; byte answers land in a scratch buffer and are copied into an array
 * of the right length for the caller. Scratch memory sits in a unique_ptr, so each early return
 * frees it, while results are handed over as bare pointers.
 */
#include "SettingsAccessors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "IT_Settings.h"

namespace {

constexpr char kListCharacters[] = "0123456789, ";

bool Separator(char c) { return c == ',' || c == ' '; }

// strtol stops at the limits of long, which may be wider than 32 bits, so the result is clamped as
// well: 3000000000 becomes 2147483647.
SInt32 Decimal(const char* token) {
  errno = 0;
  long v = std::strtol(token, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return SInt32(v);
}

// The trailing () zeroes the elements. GetAFEScanConfig relies on that for the entries of refused
// names, and the text readers for the 0 behind a 127-character answer. Null, not an exception,
// reports lack of memory.
template <typename T>
T* NewArray(size_t n) {
  return new (std::nothrow) T[n]();
}

}  // namespace

SInt32 GetIntegerList(char* text, SInt32* values, UInt32 size) {
  if (!text || !values || !*text) return 0;
  for (size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n) text[n - 1] = 0;
  // The whole text is checked before a value is stored: "600,x" answers 0 and leaves values alone.
  if (text[std::strspn(text, kListCharacters)] != 0) return 0;
  UInt32 room = size / 4, stored = 0;
  char* p = text;
  while (stored < room) {
    while (*p && Separator(*p)) ++p;
    if (!*p) break;
    char* token = p;
    while (*p && !Separator(*p)) ++p;
    if (*p) *p++ = 0;
    SInt32 v = Decimal(token);
    if (v == 0 && token[0] != '0') break;
    values[stored++] = v;
  }
  return SInt32(stored);
}

SInt32 GetAvailableResolution(void*, SInt32* values, UInt32 size) {
  // The size test also keeps size - 4 from wrapping below. With 80 bytes, up to 19 values are
  // stored and the 0 takes the twentieth place.
  if (!values || size < 4) return 0;
  char text[128] = {};
  UInt32 limit = 127;
  if (IT_GetAvailable_Resolution(text, &limit) != kITOk) return 0;
  // One entry is kept for the terminating 0.
  SInt32 n = GetIntegerList(text, values, size - 4);
  values[n] = 0;
  return n + 1;
}

SInt32 GetRegisterSetting(void*, const char* name, RegRecord* records, UInt32 size) {
  if (!records) return 0;
  UInt32 bytes = size;
  if (IT_GetRegisterSetting(name, reinterpret_cast<UInt8*>(records), &bytes) != kITOk) return 0;
  return SInt32(bytes / sizeof(RegRecord));
}

SInt32 GetScannerParameter(void*, UInt32* width, UInt32* length, UInt32* verticalResolution, UInt32* lineDifference,
                           UInt32* bgrOrder, UInt32* staggered, UInt32* staggerDifference) {
  UInt32 size = 4;
  // Read in this order, not that of the parameters: when the width is refused, verticalResolution
  // has already been stored.
  return IT_GetMechanistic_Resolution(verticalResolution, &size) == kITOk && IT_GetMax_Width(width, &size) == kITOk &&
                 IT_GetMax_Length(length, &size) == kITOk && IT_GetLine_Difference(lineDifference, &size) == kITOk &&
                 IT_GetBGR_Line_Sequence(bgrOrder, &size) == kITOk && IT_GetStagger_CCD(staggered, &size) == kITOk &&
                 IT_GetStagger_Difference(staggerDifference, &size) == kITOk
             ? 1
             : 0;
}

SInt32 GetAFEInitializeSetting(void*, AFE_Reg** pairs, UInt32* count) {
  if (!pairs || !count) return 0;
  std::unique_ptr<UInt8[]> work(NewArray<UInt8>(64));
  if (!work) return 0;
  UInt32 bytes = 64;
  if (IT_GetAFE_Initialize_Setting(work.get(), &bytes) != kITOk) return 0;
  UInt32 n = bytes / sizeof(AFE_Reg);
  // At least one element is allocated, so an empty answer also hands back an array to release,
  // although the returned count is 0.
  AFE_Reg* list = NewArray<AFE_Reg>(n ? n : 1);
  if (!list) return 0;
  std::memcpy(list, work.get(), n * sizeof(AFE_Reg));
  *pairs = list;
  *count = n;
  return SInt32(n);
}

SInt32 GetProgramType(void*, UInt32* type) {
  UInt32 size = 4;
  return IT_Get_API_SearchScanner(type, &size);
}

SInt32 GetAFEScanConfig(void*, const char* names, AFE_Reg_Tbl** tables, UInt32* count) {
  if (!names || !tables || !count) return 0;
  size_t length = std::strlen(names);
  std::unique_ptr<char[]> work(NewArray<char>(length + 1));
  if (!work) return 0;
  std::memcpy(work.get(), names, length + 1);
  UInt32 entries = 0;
  // Counts the names while cutting the copy at its commas. "a,b" and "a,b," both give 2, "a,,b"
  // gives 3 with an empty name in the middle.
  for (char* p = work.get(); *p;) {
    ++entries;
    char* comma = std::strchr(p, ',');
    if (!comma) break;
    *comma = 0;
    p = comma + 1;
  }
  if (entries == 0) return 0;
  AFE_Reg_Tbl* table = NewArray<AFE_Reg_Tbl>(entries);
  if (!table) return 0;
  bool allKnown = true;
  const char* name = work.get();
  for (UInt32 i = 0; i < entries; ++i, name += std::strlen(name) + 1) {
    UInt8 buffer[64];
    UInt32 bytes = sizeof buffer;
    if (IT_GetAFEScanConfig(name, buffer, &bytes) != kITOk) {
      allKnown = false;
      continue;
    }
    UInt32 n = bytes / sizeof(AFE_Reg);
    AFE_Reg* pairs = NewArray<AFE_Reg>(n ? n : 1);
    if (!pairs) {
      // Refused names left null pointers here, which delete[] accepts.
      for (UInt32 k = 0; k < i; ++k) delete[] table[k].pairs;
      delete[] table;
      *tables = nullptr;
      *count = 0;
      return 0;
    }
    std::memcpy(pairs, buffer, n * sizeof(AFE_Reg));
    table[i].pairs = pairs;
    table[i].count = n;
  }
  *tables = table;
  *count = entries;
  return allKnown ? SInt32(entries) : 0;
}

SInt32 GetAvailibleSpeeds(void*, SInt32* values, UInt32 size) {
  std::unique_ptr<char[]> work(NewArray<char>(128));
  if (!work) return -1;
  UInt32 length = 127;
  if (IT_GetAvailibleSpeeds(work.get(), &length) != kITOk) return 0;
  return GetIntegerList(work.get(), values, size);
}

SInt32 GetScanAcceleratedSpeed(void*, SInt32* values, UInt32 size) {
  std::unique_ptr<char[]> work(NewArray<char>(128));
  if (!work) return 0;
  UInt32 length = 127;
  if (IT_GetScanAcceleratedSpeed(work.get(), &length) != kITOk) return 0;
  return GetIntegerList(work.get(), values, size);
}

SInt32 GetBinaryRegisteryEntry(void* handle, const char* name, UInt8** bytes, UInt32* size) {
  if (!bytes || !size) return 0;
  *size = 0;
  std::unique_ptr<UInt8[]> work(NewArray<UInt8>(1024));
  if (!work) return 0;
  UInt32 n = 1024;
  if (IT_GetBinaryRegisteryEntry(handle, name, work.get(), &n) == kITOk && n > 0) {
    UInt8* copy = NewArray<UInt8>(n);
    if (copy) {
      std::memcpy(copy, work.get(), n);
      *bytes = copy;
      *size = n;
    }
  }
  // The size, cleared on entry, doubles as the success mark; *bytes is written only together with
  // it.
  return *size ? 1 : 0;
}

SInt32 GetAccelerationConfig(void*, SInt32, SInt32, RegTable*, AFE_Reg_Tbl*) {
  std::unique_ptr<UInt8[]> work(NewArray<UInt8>(256));
  return 0;
}

SInt32 CreateSlopeTable(SlopeRecord* slope, double a, double b, double c, const double* curve, double d,
                        UInt32 count) {
  if (!slope || !curve || a == 0 || c == 0) return 0;
  UInt16* words = NewArray<UInt16>(count ? count : 1);
  if (!words) return 0;
  for (UInt32 i = 0; i < count; ++i) {
    double v = b * curve[i] * d / a / c;
    // The limits come before the conversion, since a double outside the range of UInt16 has no
    // defined result. With b = 2, curve[i] = 100, d = 3, a = 4 and c = 5 the word is 600 / 4 / 5 =
    // 30.
    words[i] = v >= 65535.0 ? 65535 : v > 0 ? UInt16(v) : 0;
  }
  slope->count = count;
  slope->words = words;
  return 1;
}
