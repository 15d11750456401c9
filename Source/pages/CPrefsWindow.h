// The preferences window. What the driver controller needs of it so far: the write test of a
// folder chosen for the temporary files.
#pragma once
#include "Files.h"

class CPrefsWindow {
 public:
  CPrefsWindow() = delete;
  // 0 when a file can be created, opened for writing and deleted in the folder, else the
  // code of the step that failed.
  static short CheckFolderAccess(const FSSpec& folder);
};
