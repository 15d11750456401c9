// Script Manager stand-in: the number-parts table of the system script and the reading of
// number texts with a number format and a parts table. A single-byte symbol sits in the
// first byte of its WideChar entry.
#pragma once
#include "MacTypes.h"

union WideChar {
  char a[2];
  SInt16 b;
};
struct WideCharArr {
  SInt16 size;
  WideChar data[10];
};
struct NumberParts {
  SInt16 version;
  WideChar data[31];  // indexed by token - 1
  WideCharArr pePlus;
  WideCharArr peMinus;
  WideCharArr peMinusPlus;
  WideCharArr altNumTable;
  char reserved[20];
};
typedef NumberParts* NumberPartsPtr;
static_assert(sizeof(NumberParts) == 172, "the number-parts layout is 172 bytes");

struct NumFormatString {
  UInt8 fLength;
  UInt8 fVersion;
  char data[254];
};
typedef NumFormatString NumFormatStringRec;

// An 80-bit extended number: sign and biased exponent, then the 64-bit mantissa (explicit
// integer bit), most significant word first.
struct extended80 {
  UInt16 exp;
  UInt16 man[4];
};

typedef SInt16 FormatStatus;
typedef SInt8 FormatResultType;
constexpr FormatResultType fFormatOK = 0;
constexpr FormatResultType fBestGuess = 1;
constexpr FormatResultType fOutOfSynch = 2;
constexpr FormatResultType fSpuriousChars = 3;
constexpr FormatResultType fMissingDelimiter = 4;
constexpr FormatResultType fExtraDecimal = 5;
constexpr FormatResultType fMissingLiteral = 6;
constexpr FormatResultType fExtraExp = 7;
constexpr FormatResultType fFormatOverflow = 8;
constexpr FormatResultType fFormStrIsNAN = 9;
constexpr FormatResultType fBadPartsTable = 10;
constexpr FormatResultType fExtraPercent = 11;
constexpr FormatResultType fExtraSeparator = 12;
constexpr FormatResultType fEmptyFormatString = 13;

// Tokens of the parts table used here.
constexpr SInt16 tokPlusSign = 8;
constexpr SInt16 tokMinusSign = 9;
constexpr SInt16 tokThousands = 10;
constexpr SInt16 tokDecPoint = 14;

constexpr SInt16 smNumberPartsTable = 1;

extern "C" {
// An empty format string makes the free form: sign, digits, the parts table's decimal point,
// digits, an exponent after 'E'. Other formats read the same way.
KORA_EXPORT FormatStatus StringToFormatRec(ConstStr255Param inString, const NumberParts* partsTable,
                                           NumFormatString* outString);
// Reads as much of the text as forms a number (0 when none); fSpuriousChars when text is left.
KORA_EXPORT FormatResultType StringToExtended(ConstStr255Param source, const NumFormatString* myCanonical,
                                              const NumberParts* partsTable, extended80* x);
// The table of a script; the number-parts table lies at offset within the handle, which the
// Script Manager keeps.
KORA_EXPORT void GetIntlResourceTable(ScriptCode script, SInt16 tableCode, Handle* itlHandle, SInt32* offset,
                                      SInt32* length);
KORA_EXPORT double x80tod(const extended80* x80);
KORA_EXPORT void dtox80(const double* x, extended80* x80);

// Test hook: the decimal point and thousands separator of the system script.
KORA_EXPORT void KoraScriptSetNumberParts(char decimalPoint, char thousands);
}
