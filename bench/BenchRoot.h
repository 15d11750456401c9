// What the end-to-end benchmarks share: a system root mirrored from the build's into a
// temporary folder (real folders, linked files), so a run writes nothing into the build, with
// the USB access bundle swapped for the counting one; the process's processor time.
#pragma once
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "MacTypes.h"

inline std::string KoraBenchMirrorRoot(const char* buildRoot, const char* prefix) {
  namespace fs = std::filesystem;
  std::string path = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(path.data())) return "";
  const fs::path from = buildRoot;
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    const fs::path to = fs::path(path) / entry.path().lexically_relative(from);
    if (entry.is_symlink())
      fs::create_symlink(fs::canonical(entry.path()), to);
    else if (entry.is_directory())
      fs::create_directories(to);
    else
      fs::create_symlink(entry.path(), to);
  }
  return path;
}

// The mirrored root with the USB access bundle's executable replaced by the counting one.
inline std::string KoraBenchTimedRoot(const char* buildRoot, const char* prefix, const char* usbExecutable,
                                      const char* timedUSB) {
  namespace fs = std::filesystem;
  const std::string path = KoraBenchMirrorRoot(buildRoot, prefix);
  if (path.empty()) return path;
  const fs::path usb = fs::path(path) / usbExecutable;
  fs::remove(usb);
  fs::create_symlink(timedUSB, usb);
  return path;
}

inline double KoraBenchProcessSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The framework bundle of a root made known by its identifier; the caller releases it.
inline CFBundleRef KoraBenchFrameworkBundle(const std::string& root, const char* framework) {
  const std::string folder = root + framework;
  CFStringRef path = CFStringCreateWithCString(nullptr, folder.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(path);
  return bundle;
}
