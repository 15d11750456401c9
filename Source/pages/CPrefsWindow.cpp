#include "CPrefsWindow.h"

namespace {
const unsigned char kCheckName[] = "\014~LFCheck.tmp";
constexpr OSType kUnknownType = FOUR_CHAR("????");
}  // namespace

short CPrefsWindow::CheckFolderAccess(const FSSpec& folder) {
  FSSpec self;
  OSErr err = FSMakeFSSpec(folder.vRefNum, folder.parID, folder.name, &self);
  if (err != noErr) return err;
  SInt32 dirID = 0;
  Boolean isDirectory = false;
  err = FSpGetDirectoryID(&self, &dirID, &isDirectory);
  if (err != noErr) return err;
  FSSpec check;
  FSMakeFSSpec(self.vRefNum, dirID, kCheckName, &check);
  err = FSpCreate(&check, kUnknownType, kUnknownType, smSystemScript);
  if (err != noErr && err != dupFNErr) return err;
  SInt16 ref = 0;
  err = FSpOpenDF(&check, fsRdWrPerm, &ref);
  if (err == noErr) FSClose(ref);
  if (err == opWrErr) err = noErr;
  OSErr deleted = FSpDelete(&check);
  return err != noErr ? err : deleted;
}
