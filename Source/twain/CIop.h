// The driver controller: one per open session, top of the command chain.
#pragma once
#include "MacTypes.h"

class CIop {
 public:
  static CIop* GetIop() { return sIop; }

  // The folder of the temporary-folder setting; fails when it cannot be used.
  OSErr GetFolderMdata(short* vRefNum, SInt32* dirID);

 private:
  static CIop* sIop;
};
