// The framework's own resource map, opened from the built bundle, as a session would have it.
#pragma once
#include <string>

#include "Files.h"
#include "Resources.h"
#include "TestRoot.h"

class FrameworkResources {
 public:
  FrameworkResources() {
    std::string p = KoraTestRoot::BuildRoot() + "/Library/Frameworks/Telvane.framework/Contents/Resources/Telvane.rsrc";
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(p.c_str()), &ref, nullptr) == noErr)
      FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &mRef);
  }
  ~FrameworkResources() { CloseResFile(mRef); }
  FrameworkResources(const FrameworkResources&) = delete;
  FrameworkResources& operator=(const FrameworkResources&) = delete;
  bool Open() const { return mRef != -1; }

 private:
  ResFileRefNum mRef = -1;
};
