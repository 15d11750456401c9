// The class library's file: an FSSpec and its open data fork. Errors of the File
// Manager are thrown as the class library's exception.
#pragma once
#include "Files.h"
#include "UException.h"

class LFile {
 public:
  explicit LFile(const FSSpec& spec);
  virtual ~LFile();  // closes an open fork
  LFile(const LFile&) = delete;
  LFile& operator=(const LFile&) = delete;

  void GetSpecifier(FSSpec& spec) const { spec = mSpec; }
  void SetSpecifier(const FSSpec& spec);

  void CreateNewDataFile(OSType creator, OSType fileType, ScriptCode script = smSystemScript);
  SInt16 OpenDataFork(SInt8 privileges);
  void CloseDataFork();
  SInt16 GetDataForkRefNum() const { return mDataForkRefNum; }

 protected:
  FSSpec mSpec;
  SInt16 mDataForkRefNum = -1;  // -1: not open
};
