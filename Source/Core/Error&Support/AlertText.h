// Filling the texts of alerts.
//
//   FormatAlertText   fill the placeholders of a text taken from the resources
//   SetParamToString  fit the "%d" placeholders of a message to a value list, then fill them
//   SetString         printf into a buffer of at most 252 bytes (formats written in code only)
//
// Texts from the resources are never handed to printf: FormatAlertText reads the text once and
// replaces only the placeholders alerts use ("%d" and its "%ld", "%u" kin for numbers, "%s"
// for texts, "%f" or "%.02f" for fractions, "%%" for a percent sign). Each placeholder takes
// the next argument in turn, printed in the placeholder's form; a placeholder without an
// argument, and anything else after a "%", stays as it is. The result is cut to 255 characters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "MacTypes.h"

// The value list of codes -20009 and -20026.
struct SResParam {
  uint32_t count;
  uint32_t* values;
};

struct SAlertArg {
  enum Kind { kInteger, kReal, kText } kind;
  long long integer;
  double real;
  std::string text;

  static SAlertArg Integer(long long v) { return {kInteger, v, 0, {}}; }
  static SAlertArg Real(double v) { return {kReal, 0, v, {}}; }
  static SAlertArg Text(std::string v) { return {kText, 0, 0, std::move(v)}; }
  static SAlertArg Text(ConstStr255Param p) { return Text(std::string(reinterpret_cast<const char*>(p + 1), p[0])); }
};

void FormatAlertText(Str255 text, const std::vector<SAlertArg>& args);
void SetParamToString(Str255 message, const SResParam* param);
void SetString(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
