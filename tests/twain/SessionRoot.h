// What a session driven through the entry layer needs in a test: a fresh system root with the
// shipped data, and the framework bundle known by its identifier, so tpm::Open finds its
// resources as it does when the loader has loaded it.
#pragma once
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "TestRoot.h"

class SessionRoot {
 public:
  SessionRoot() : mBundle(static_cast<CFBundleRef>(KoraBuildFrameworkBundle())) {}
  ~SessionRoot() {
    if (mBundle) CFRelease(mBundle);
  }
  SessionRoot(const SessionRoot&) = delete;
  SessionRoot& operator=(const SessionRoot&) = delete;

  const KoraTestRoot& Root() const { return mRoot; }
  std::string Path(const std::string& relative) const { return mRoot.Path() + "/" + relative; }

 private:
  KoraTestRoot mRoot;
  CFBundleRef mBundle = nullptr;
};
