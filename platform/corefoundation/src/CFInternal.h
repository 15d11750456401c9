// Object model of the Core Foundation stand-in.
#pragma once
#include <atomic>
#include <string>

#include "CoreFoundation/CFBase.h"

// The values tag objects at run time: Equal checks them before casting to the concrete type.
enum : CFTypeID { kKoraCFString = 7, kKoraCFURL = 29, kKoraCFBundle = 31, kKoraCFUUID = 35, kKoraCFPlugIn = 36 };

// Common header of the object types. The virtual destructor lets CFRelease delete through this
// base and still run the derived clean-up.
struct KoraCFObject {
  explicit KoraCFObject(CFTypeID t);
  virtual ~KoraCFObject();
  // Identity is the default; strings and URLs override it to compare content.
  virtual bool Equal(const KoraCFObject& other) const { return this == &other; }
  std::atomic<long> refCount{1};
  // When set, retain and release leave refCount alone, so the object is not deleted by them.
  bool immortal = false;
  CFTypeID typeID;
};

struct __CFString : KoraCFObject {
  explicit __CFString(std::string s) : KoraCFObject(kKoraCFString), text(std::move(s)) {}
  bool Equal(const KoraCFObject& o) const override {
    return o.typeID == kKoraCFString && static_cast<const __CFString&>(o).text == text;
  }
  std::string text;
};

struct __CFURL : KoraCFObject {
  __CFURL(std::string p, bool dir) : KoraCFObject(kKoraCFURL), path(std::move(p)), isDirectory(dir) {}
  bool Equal(const KoraCFObject& o) const override {
    // Only the path counts; isDirectory does not affect equality.
    return o.typeID == kKoraCFURL && static_cast<const __CFURL&>(o).path == path;
  }
  std::string path;  // POSIX, no trailing slash
  bool isDirectory;
};

// Requires a non-null string.
inline const std::string& TextOf(CFStringRef s) { return s->text; }
CFStringRef MakeString(const std::string& s);
CFURLRef MakeURL(const std::string& path, bool isDirectory);
