// One session of the driver for the fuzz targets that read what a session reads: a fresh
// system root, the framework's entry layer in this process (as the loader calls it) on
// virtual time with the simulated scanner, the source opened and enabled with its user
// interface. Made at the first use, kept for the process and taken down at its exit.
#pragma once
#include <string>

#include "TWAIN/TWAIN.h"

class FuzzSession {
 public:
  static FuzzSession& Get();
  // The session's host calls the source through the entry layer.
  TW_UINT16 Call(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, void* param);
  // Enables the source with its user interface again when a command took it down.
  bool Shown();
  // A path of the root, and a file written there: a file mirrored from the build's root is a
  // link, taken away first so that nothing is written through it.
  std::string Path(const std::string& relative) const;
  static void Write(const std::string& path, const void* bytes, size_t size);
  // The folder of the driver's files (the user's domain unless LOCAL), and an item of a
  // string list of the framework.
  static std::string DriverFolder(bool local);
  static std::string ItemText(short list, short index);

 private:
  FuzzSession();
  void End();
  static void EndAtExit();
  TW_IDENTITY mApp{};
};
