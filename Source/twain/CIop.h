// The driver controller: one per open session, top of the command chain.
#pragma once
#include "MacTypes.h"

class CIop {
 public:
  static CIop* GetIop() { return sIop; }

  // The folder of the temporary-folder setting; fails when it cannot be used.
  OSErr GetFolderMdata(short* vRefNum, SInt32* dirID);
  // The window layout of the main window.
  SInt16 GetMainUIWindowID() const { return 128; }

 private:
  friend struct CIopTestAccess;  // tests stand in for a session's controller
  static CIop* sIop;
};
