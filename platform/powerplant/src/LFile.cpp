/*
 * Manages a file's data fork through its reference number, where -1 means closed. Errors from
 * creating, opening and an explicit close are thrown.
 */
#include "LFile.h"

LFile::LFile(const FSSpec& spec) : mSpec(spec) {}

LFile::~LFile() {
  // The close result is dropped here, since a destructor should not throw.
  if (mDataForkRefNum != -1) FSClose(mDataForkRefNum);
}

void LFile::SetSpecifier(const FSSpec& spec) {
  CloseDataFork();
  mSpec = spec;
}

void LFile::CreateNewDataFile(OSType creator, OSType fileType, ScriptCode script) {
  ThrowIfOSErr_(FSpCreate(&mSpec, creator, fileType, script));
}

SInt16 LFile::OpenDataFork(SInt8 privileges) {
  // A fork that is already open keeps its first privileges; those passed now are ignored.
  if (mDataForkRefNum != -1) return mDataForkRefNum;
  SInt16 ref = -1;
  ThrowIfOSErr_(FSpOpenDF(&mSpec, privileges, &ref));
  mDataForkRefNum = ref;
  return ref;
}

void LFile::CloseDataFork() {
  if (mDataForkRefNum == -1) return;
  const OSErr err = FSClose(mDataForkRefNum);
  // Cleared before the throw, so a failed close is not repeated with the same number.
  mDataForkRefNum = -1;
  ThrowIfOSErr_(err);
}
