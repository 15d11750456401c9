// Threshold files of the block selection.
//
//   GetStrToValue, GetFileThreshold, GetBinalizeData, Create_GammaThreshold
//
// Each file is plain text: decimal values, each followed by a carriage return, the last one
// perhaps not. The file is read whole from the driver folder (the local domain's first) but
// only its first 254 characters count. Values are taken in file order; a value missing or -1
// ends the reading with -43 and leaves what was read before. A byte keeps the low 8 bits of
// its value. The user's threshold file 2 overrides bytes 2 to 5 of threshold file 1 as far
// as it goes; whatever goes wrong with it is ignored.
#include "ThresholdFiles.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CCommonRoutine.h"
#include "Files.h"
#include "MacMemory.h"
#include "Resources.h"
#include "UException.h"

namespace {

constexpr size_t kTextLength = 254;
constexpr char kEndOfValue = '\r';

// The counted text of a file of the driver folder, NUL-terminated; 0 or the error.
OSErr ReadValueText(short item, bool localFirst, char (&text)[kTextLength + 1]) {
  text[0] = 0;
  short v;
  SInt32 d;
  OSErr err = kFindPrefDriverFolder(&v, &d, localFirst);
  if (err != noErr) return err;
  Str255 name;
  GetIndString(name, kMultiFileNamesList, item);
  if (name[0] == 0) return resNotFound;
  FSSpec spec;
  err = FSMakeFSSpec(v, d, name, &spec);
  if (err != noErr) return err;
  SInt16 ref;
  err = FSpOpenDF(&spec, fsRdPerm, &ref);
  if (err != noErr) return err;
  SInt32 size = 0;
  err = GetEOF(ref, &size);
  Handle whole = err == noErr ? NewHandle(size) : nullptr;
  if (err == noErr && !whole) err = MemError() ? MemError() : memFullErr;
  if (err == noErr) err = FSRead(ref, &size, *whole);
  const OSErr closed = FSClose(ref);
  if (err == noErr) err = closed;
  if (err == noErr) {
    const size_t n = size_t(size) < kTextLength ? size_t(size) : kTextLength;
    if (n) std::memcpy(text, *whole, n);
    text[n] = 0;
  }
  if (whole) DisposeHandle(whole);
  return err;
}

// Reads count values of a text through store(index, value); a failure is thrown.
template <typename Store>
void ReadValues(char* text, int count, Store store) {
  char* cursor = text;
  for (int i = 0; i < count; ++i) store(i, GetStrToValue(cursor));
}

// A failure's code: the driver's own, or -108 for anything else.
template <typename Work>
short Caught(Work work) {
  try {
    work();
    return noErr;
  } catch (const LException& e) {
    return short(e.GetErrorCode());
  } catch (...) {
    return memFullErr;
  }
}

}  // namespace

int32_t GetStrToValue(char*& cursor) {
  // Nothing left to read is a missing value, as -1 is.
  if (!cursor || !*cursor) {
    cursor = nullptr;
    Throw_(fnfErr);
  }
  char* end = std::strchr(cursor, kEndOfValue);
  if (end) *end = 0;
  char text[256];
  std::strncpy(text, cursor, 255);
  text[255] = 0;
  cursor = end ? end + 1 : nullptr;
  long long n = std::strtoll(text, nullptr, 10);
  if (n > INT32_MAX) n = INT32_MAX;
  if (n < INT32_MIN) n = INT32_MIN;
  if (n == -1) Throw_(fnfErr);
  return int32_t(n);
}

short GetFileThreshold(STHRESHOLD_DATA& record) {
  std::memset(&record, 0, sizeof record);
  short err = Caught([&] {
    char text[kTextLength + 1];
    ThrowIfOSErr_(ReadValueText(kThresholdFileItem, true, text));
    ReadValues(text, 12, [&](int i, int32_t value) { record.bytes[i] = uint8_t(value); });
  });
  if (err != noErr) return err;
  // The user's own thresholds replace bytes 2 to 5 as far as they go.
  Caught([&] {
    char text[kTextLength + 1];
    ThrowIfOSErr_(ReadValueText(kUserThresholdFileItem, false, text));
    ReadValues(text, 4, [&](int i, int32_t value) { record.bytes[2 + i] = uint8_t(value); });
  });
  return noErr;
}

short GetBinalizeData(SBinalizeThrData& data) {
  data = SBinalizeThrData{};
  int32_t* const fields[] = {&data.edgeThreshold,    &data.gammaEdgeThreshold, &data.saturationThreshold,
                             &data.luminanceThreshold, &data.minComponentSize, &data.topMargin,
                             &data.leftMargin,       &data.bottomMargin,       &data.rightMargin};
  return Caught([&] {
    char text[kTextLength + 1];
    ThrowIfOSErr_(ReadValueText(kBinarizeFileItem, true, text));
    ReadValues(text, 9, [&](int i, int32_t value) { *fields[i] = value; });
  });
}

void Create_GammaThreshold(STHRESHOLD_DATA& record, double gamma) {
  if (!(gamma > 0) || !std::isfinite(gamma)) return;
  for (int i = 2; i <= 10; ++i)
    record.bytes[i] = uint8_t(std::trunc(255.0 * std::pow(record.bytes[i] / 255.0, 1.0 / gamma)));
}
