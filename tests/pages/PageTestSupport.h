// What the in-process session tests of the pages share: the framework's language string
// changed in memory for a test, and the texts of the alerts shown.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "MacMemory.h"
#include "Resources.h"
#include "StBundleRes.h"

// Item 1 of the framework's string list 17000, changed until Restore or the end of the scope.
class FrameworkLanguage {
 public:
  FrameworkLanguage() = default;
  ~FrameworkLanguage() { Restore(); }
  FrameworkLanguage(const FrameworkLanguage&) = delete;
  FrameworkLanguage& operator=(const FrameworkLanguage&) = delete;

  // False when the framework's list cannot be had.
  bool Set(const char* language) {
    Restore();
    const ResFileRefNum saved = CurResFile();
    UseResFile(StBundleRes::GetBundleRes());
    mList = Get1Resource(FOUR_CHAR("STR#"), 17000);
    UseResFile(saved);
    if (!mList) return false;
    mSaved.assign(*mList, *mList + GetHandleSize(mList));
    const size_t n = std::strlen(language);
    SetHandleSize(mList, Size(3 + n));
    (*mList)[0] = 0;
    (*mList)[1] = 1;
    (*mList)[2] = char(n);
    std::memcpy(*mList + 3, language, n);
    return true;
  }
  void Restore() {
    if (!mList) return;
    SetHandleSize(mList, Size(mSaved.size()));
    std::memcpy(*mList, mSaved.data(), mSaved.size());
    mList = nullptr;
  }

 private:
  Handle mList = nullptr;
  std::vector<char> mSaved;
};

// The messages of the alerts logged since the log was last cleared.
inline std::vector<std::string> AlertMessages() {
  std::vector<std::string> out;
  KoraAlertRecord r;
  for (long i = 0; i < KoraAlertCount(); ++i)
    if (KoraAlertGet(i, &r)) out.push_back(r.message);
  return out;
}
