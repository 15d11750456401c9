/*
 * Converts between numbers and length-prefixed texts that use the system script's decimal point.
 * The number parts and the point are kept in statics once read, so a later change of the system's
 * settings is not seen. Reading swaps the localized point for '.' in a copy, writing does the
 * reverse in its own buffer, and CutZero looks for that same point.
 */
#include "LocalizedNumber.h"

#include <cstdio>
#include <cstring>

#include "CImageValue.h"
#include "MacMemory.h"
#include "Resources.h"
#include "Script.h"
#include "UException.h"

namespace {

constexpr size_t kDecPointByte = 28;
unsigned char sDecPoint = 0;
bool sNumberPartsLoaded = false;
NumberParts sNumberParts;

void LoadNumberParts() {
  if (sNumberPartsLoaded) return;
  Handle h = GetResource(kNumberPartsResType, kNumberPartsResID);
  if (!h) {
    OSErr err = ResError();
    Throw_(err != noErr ? err : resNotFound);
  }
  std::memset(&sNumberParts, 0, sizeof sNumberParts);
  Size size = GetHandleSize(h);
  // A shorter resource leaves the rest zero; a longer one is cut to the record.
  std::memcpy(&sNumberParts, *h, size_t(size < Size(sizeof sNumberParts) ? size : Size(sizeof sNumberParts)));
  ReleaseResource(h);
  sNumberPartsLoaded = true;
}

}  // namespace

unsigned char GetLocalizedDecPointChar() {
  if (sDecPoint) return sDecPoint;
  Handle table = nullptr;
  SInt32 offset = 0, length = 0;
  GetIntlResourceTable(smSystemScript, smNumberPartsTable, &table, &offset, &length);
  unsigned char c = 0;
  if (table && *table && length > SInt32(kDecPointByte)) c = UInt8((*table)[offset + kDecPointByte]);
  sDecPoint = c ? c : '.';
  return sDecPoint;
}

double StrToDouble(const unsigned char* text, unsigned char localized) {
  // Loaded before the text is looked at, so a missing resource throws even for a null text.
  LoadNumberParts();
  NumFormatString format;
  StringToFormatRec(reinterpret_cast<ConstStr255Param>("\0"), &sNumberParts, &format);
  if (!text) return 0;
  // A single character that is no digit, such as "-", gives 0 without conversion.
  if (text[0] == 1 && !(text[1] >= '0' && text[1] <= '9')) return 0;
  Str255 copy;
  std::memcpy(copy, text, size_t(text[0]) + 1);
  if (localized) {
    unsigned char point = GetLocalizedDecPointChar();
    if (void* at = std::memchr(copy + 1, point, copy[0])) *static_cast<unsigned char*>(at) = '.';
  }
  extended80 x;
  StringToExtended(copy, &format, &sNumberParts, &x);
  return x80tod(&x);
}

void DoubleToStr(double value, unsigned char* text, short decimals) {
  if (!text) return;
  char buffer[512];
  // A negative count gives six decimals: 1.5 becomes 1.500000. The text is then cut to 255
  // characters, the most a length byte can state.
  int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 6 : int(decimals), value);
  if (n < 0) n = 0;
  if (n > 255) n = 255;
  if (char* point = static_cast<char*>(std::memchr(buffer, '.', size_t(n)))) *point = char(GetLocalizedDecPointChar());
  text[0] = UInt8(n);
  std::memcpy(text + 1, buffer, size_t(n));
}

void CutZero(unsigned char* text) {
  if (!text) return;
  unsigned char point = GetLocalizedDecPointChar();
  const unsigned char* at = static_cast<const unsigned char*>(std::memchr(text + 1, point, text[0]));
  if (!at) return;
  // "2.500" has its point at 2 and shrinks to length 3, "2.5". "3.00" shrinks to 2, the point
  // itself, and the last step drops that too, leaving "3".
  size_t pointPos = size_t(at - text);  // 1-based position of the point
  size_t n = text[0];
  while (n > pointPos && text[n] == '0') --n;
  if (n == pointPos) --n;
  text[0] = UInt8(n);
}
