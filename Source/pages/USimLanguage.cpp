/*
 * Reads the language string afresh on each call; text other than the two known names gives kOther.
 */
#include "USimLanguage.h"

#include <cstring>

#include "Resources.h"

namespace {
constexpr short kLanguageList = 17000;

bool Reads(const unsigned char* s, const char* text) {
  const size_t n = std::strlen(text);
  // The length byte must match too, so a longer name fails.
  return s[0] == n && std::memcmp(s + 1, text, n) == 0;
}
}  // namespace

USimLanguage::ELanguage USimLanguage::Get() {
  Str255 language = {};
  GetIndString(language, kLanguageList, 1);
  if (Reads(language, "Japanese")) return kJapanese;
  if (Reads(language, "English")) return kEnglish;
  return kOther;
}
