// The driver's language string (string list 17000, item 1), which picks the regional print
// sizes, the units of print sizes and how names are cut and trimmed.
#pragma once

namespace USimLanguage {
enum ELanguage { kJapanese, kEnglish, kOther };
ELanguage Get();
inline bool IsJapanese() { return Get() == kJapanese; }
}  // namespace USimLanguage
