/*
 * Alert texts arrive as length-prefixed strings and are rewritten in place: a copy is scanned, its
 * placeholders are replaced by arguments, and the result is stored back. Arguments carry their own
 * kind, so one that does not match its placeholder is converted, not misread. SetParamToString
 * first repeats or drops placeholders to suit the number of values, then hands over to
 * FormatAlertText. SetString stands apart and works on plain C buffers.
 */
#include "AlertText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMaxText = 255;
constexpr size_t kMaxSetString = 252;
constexpr size_t kMaxPlaceholders = 10;

std::string Pascal(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void StorePascal(Str255 out, const std::string& s) {
  // The length byte can hold no more than 255, so a longer result loses its tail.
  size_t n = s.size() < kMaxText ? s.size() : kMaxText;
  out[0] = UInt8(n);
  std::memcpy(out + 1, s.data(), n);
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

std::string AsInteger(const SAlertArg& a) {
  if (a.kind == SAlertArg::kText) return a.text;
  return Printf("%lld", a.kind == SAlertArg::kInteger ? a.integer : (long long)a.real);
}

std::string AsReal(const SAlertArg& a, int precision) {
  if (a.kind == SAlertArg::kText) return a.text;
  return Printf("%.*f", precision, a.kind == SAlertArg::kReal ? a.real : double(a.integer));
}

std::string AsText(const SAlertArg& a) {
  if (a.kind == SAlertArg::kText) return a.text;
  return a.kind == SAlertArg::kInteger ? Printf("%lld", a.integer) : Printf("%g", a.real);
}

// The length of the placeholder that starts at s[i] ('%'), and its kind: 'd' a number, 'f' a
// fraction (with its precision), 's' a text, '%' a percent sign; 0 when it is none of these.
size_t Placeholder(const std::string& s, size_t i, char* kind, int* precision) {
  size_t j = i + 1;
  *kind = 0;
  *precision = 6;
  if (j >= s.size()) return 0;
  if (s[j] == '%') {
    *kind = '%';
    return 2;
  }
  if (s[j] == 's') {
    *kind = 's';
    return 2;
  }
  if (s[j] == 'l') ++j;
  if (j < s.size() && (s[j] == 'd' || s[j] == 'i' || s[j] == 'u')) {
    *kind = 'd';
    return j + 1 - i;
  }
  // None of the number forms fitted, so the scan restarts right after the percent sign; the step
  // over an 'l' may have moved j.
  j = i + 1;
  if (s[j] == '.') {
    // At most two digits are read: "%.02f" gives precision 2 and length 5, while "%.123f" has a
    // '3' where the 'f' must be and is no placeholder.
    size_t k = j + 1;
    int p = 0;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9' && k - j <= 2) p = p * 10 + (s[k++] - '0');
    if (k == j + 1) return 0;
    j = k;
    *precision = p;
  }
  if (j < s.size() && s[j] == 'f') {
    *kind = 'f';
    return j + 1 - i;
  }
  return 0;
}

// Positions of the "%d" placeholders of a text, at most kMaxPlaceholders.
std::vector<size_t> NumberPlaceholders(const std::string& s) {
  std::vector<size_t> at;
  for (size_t i = 0; i + 1 < s.size() && at.size() < kMaxPlaceholders; ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == '%') {
      // Both percent signs are skipped, so the "%d" inside "%%d" is not counted.
      ++i;
      continue;
    }
    if (s[i + 1] == 'd') at.push_back(i);
  }
  return at;
}

}  // namespace

void FormatAlertText(Str255 text, const std::vector<SAlertArg>& args) {
  std::string in = Pascal(text), out;
  size_t next = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out += in[i];
      continue;
    }
    char kind;
    int precision;
    size_t n = Placeholder(in, i, &kind, &precision);
    if (kind == '%') {
      out += '%';
    } else if (!kind || next >= args.size()) {
      // An unknown form copies just the percent sign, and the rest follows as plain characters.
      // With no argument left the whole placeholder is copied: "%d of %d" with the single value 3
      // gives "3 of %d".
      out.append(in, i, n ? n : 1);
    } else {
      const SAlertArg& a = args[next++];
      out += kind == 'd' ? AsInteger(a) : kind == 'f' ? AsReal(a, precision) : AsText(a);
    }
    i += (n ? n : 1) - 1;
  }
  StorePascal(text, out);
}

void SetParamToString(Str255 message, const SResParam* param) {
  std::string s = Pascal(message);
  std::vector<size_t> at = NumberPlaceholders(s);
  if (at.empty()) return;
  size_t values = param ? param->count : 0;
  if (at.size() != values && at.size() >= 2) {
    // The segment: the second placeholder and the separator after it, up to the third
    // placeholder or the end. Copies of it are added or removed right after it.
    size_t segStart = at[1];
    size_t segEnd = at.size() > 2 ? at[2] : s.size();
    std::string segment = s.substr(segStart, segEnd - segStart);
    size_t count = at.size();
    // For "%d/%d/%d" and four values the segment is "%d/", from 3 up to 6; one copy inserted at 6
    // gives "%d/%d/%d/%d". Growth stops before the text would outgrow 255 characters.
    while (count < values && s.size() + segment.size() <= kMaxText) {
      s.insert(segEnd, segment);
      ++count;
    }
    while (count > values && s.size() - segEnd >= segment.size()) {
      s.erase(segEnd, segment.size());
      --count;
    }
    at = NumberPlaceholders(s);
  }
  StorePascal(message, s);
  size_t count = at.size();
  // Texts with three to six placeholders are filled here; others are stored with theirs still in
  // place.
  if (count < 3 || count > 6 || !param || !param->values) return;
  std::vector<SAlertArg> args;
  // Values are stored unsigned but printed signed: 0xFFFFFFFF comes out as -1.
  for (size_t i = 0; i < count && i < values; ++i) args.push_back(SAlertArg::Integer(int32_t(param->values[i])));
  FormatAlertText(message, args);
}

void SetString(char* buffer, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The limit includes the terminating zero, so at most 251 characters are kept and the buffer
  // must have room for 252 bytes.
  std::vsnprintf(buffer, kMaxSetString, format, ap);
  va_end(ap);
}
