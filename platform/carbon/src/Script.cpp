/*
 * Reads numbers out of Pascal strings into 80-bit extended values and converts those to and from
 * double. The sign and decimal symbols come from a NumberParts table. A shared table is built on
 * first use, handed out by GetIntlResourceTable and altered by KoraScriptSetNumberParts, both
 * under gLock. StringToExtended reads whichever table its caller passes, takes no lock, and stores
 * its result through dtox80.
 */
#include "Script.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "MacMemory.h"

namespace {

std::mutex gLock;
Handle gSystemParts = nullptr;

// Tokens count from 1, so token t sits at data[t - 1].
char Symbol(const NumberParts* parts, SInt16 token) { return parts->data[token - 1].a[0]; }

void SetSymbol(NumberParts& parts, SInt16 token, char c) {
  parts.data[token - 1].a[0] = c;
  parts.data[token - 1].a[1] = 0;
}

// Call with gLock held. The first call creates the handle and later ones return the same block, so
// a changed symbol also reaches callers that already hold the handle.
NumberParts* SystemParts() {
  if (gSystemParts) return reinterpret_cast<NumberParts*>(*gSystemParts);
  gSystemParts = NewHandleClear(sizeof(NumberParts));
  auto* parts = reinterpret_cast<NumberParts*>(*gSystemParts);
  parts->version = 1;
  SetSymbol(*parts, tokPlusSign, '+');
  SetSymbol(*parts, tokMinusSign, '-');
  SetSymbol(*parts, tokThousands, ',');
  SetSymbol(*parts, tokDecPoint, '.');
  return parts;
}

bool IsDigit(UInt8 c) { return c >= '0' && c <= '9'; }

}  // namespace

extern "C" {

FormatStatus StringToFormatRec(ConstStr255Param inString, const NumberParts* partsTable, NumFormatString* outString) {
  if (!outString || !partsTable) return fBadPartsTable;
  std::memset(outString, 0, sizeof *outString);
  size_t n = inString ? inString[0] : 0;
  // The text is kept as it stands, without parsing, and cut to the size of data.
  if (n > sizeof outString->data) n = sizeof outString->data;
  outString->fLength = UInt8(n);
  outString->fVersion = 1;
  if (n) std::memcpy(outString->data, inString + 1, n);
  return fFormatOK;
}

FormatResultType StringToExtended(ConstStr255Param source, const NumFormatString* myCanonical,
                                  const NumberParts* partsTable, extended80* x) {
  if (!x) return fBadPartsTable;
  double zero = 0;
  // Zero goes in first so that x is defined even when another argument is refused.
  dtox80(&zero, x);
  if (!source || !myCanonical || !partsTable) return fBadPartsTable;
  const UInt8* s = source + 1;
  size_t n = source[0], i = 0;
  const char dec = Symbol(partsTable, tokDecPoint);
  // Gather the number in plain form, then convert it exactly.
  std::string plain;
  if (i < n && s[i] == UInt8(Symbol(partsTable, tokMinusSign))) {
    plain += '-';
    ++i;
  } else if (i < n && s[i] == UInt8(Symbol(partsTable, tokPlusSign))) {
    ++i;
  }
  size_t digits = 0;
  for (; i < n && IsDigit(s[i]); ++i, ++digits) plain += char(s[i]);
  // A zero symbol means there is no decimal point. from_chars reads only '.', so with ',' as the
  // symbol "-3,5" is gathered as "-3.5".
  if (i < n && dec && s[i] == UInt8(dec)) {
    plain += '.';
    for (++i; i < n && IsDigit(s[i]); ++i, ++digits) plain += char(s[i]);
  }
  if (digits && i + 1 < n && (s[i] == 'E' || s[i] == 'e')) {
    // The exponent counts only if a digit follows: "5e+" stops at the 'e' and gives 5 with
    // fSpuriousChars.
    size_t j = i + 1;
    std::string e = "e";
    if (s[j] == '+' || s[j] == '-') e += char(s[j++]);
    if (j < n && IsDigit(s[j])) {
      for (; j < n && IsDigit(s[j]); ++j) e += char(s[j]);
      plain += e;
      i = j;
    }
  }
  double value = 0;
  if (digits) std::from_chars(plain.data(), plain.data() + plain.size(), value);
  dtox80(&value, x);
  // The number read so far is stored even when text is left over: "12.5kg" gives 12.5 and
  // fSpuriousChars.
  return digits && i == n ? fFormatOK : fSpuriousChars;
}

void GetIntlResourceTable(ScriptCode, SInt16 tableCode, Handle* itlHandle, SInt32* offset, SInt32* length) {
  std::lock_guard<std::mutex> g(gLock);
  bool parts = tableCode == smNumberPartsTable;
  if (parts) SystemParts();
  if (itlHandle) *itlHandle = parts ? gSystemParts : nullptr;
  if (offset) *offset = 0;
  if (length) *length = parts ? SInt32(sizeof(NumberParts)) : 0;
}

double x80tod(const extended80* x80) {
  if (!x80) return 0;
  UInt64 mant = 0;
  for (UInt16 w : x80->man) mant = (mant << 16) | w;
  bool negative = x80->exp & 0x8000;
  int biased = x80->exp & 0x7FFF;
  double v;
  // The shift drops the explicit integer bit; a fraction bit left over makes a NaN, none an
  // infinity.
  if (biased == 0x7FFF)
    v = (mant << 1) ? std::nan("") : INFINITY;
  else
    v = std::ldexp(double(mant), biased - 16383 - 63);
  return negative ? -v : v;
}

void dtox80(const double* x, extended80* x80) {
  if (!x || !x80) return;
  double d = *x;
  UInt16 sign = std::signbit(d) ? 0x8000 : 0;
  UInt64 mant = 0;
  int biased = 0;
  if (std::isnan(d)) {
    biased = 0x7FFF;
    mant = 0xC000000000000000ull;
  } else if (std::isinf(d)) {
    biased = 0x7FFF;
    mant = 0x8000000000000000ull;
  } else if (d != 0) {
    int e;
    double m = std::frexp(std::fabs(d), &e);  // m in [0.5, 1)
    mant = UInt64(std::ldexp(m, 64));
    // For 1.0, frexp gives m = 0.5 and e = 1, so mant is 2^63, its integer bit set, and biased is
    // 16383.
    biased = e - 1 + 16383;
  }
  x80->exp = UInt16(sign | biased);
  for (int i = 3; i >= 0; --i, mant >>= 16) x80->man[i] = UInt16(mant & 0xFFFF);
}

void KoraScriptSetNumberParts(char decimalPoint, char thousands) {
  std::lock_guard<std::mutex> g(gLock);
  NumberParts* parts = SystemParts();
  SetSymbol(*parts, tokDecPoint, decimalPoint);
  SetSymbol(*parts, tokThousands, thousands);
}

}  // extern "C"
