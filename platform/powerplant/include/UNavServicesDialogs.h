// The class library's Navigation Services dialogs: the file chooser (open one or more files,
// choose one file, choose a folder). Dialog errors other than a cancel are raised as the
// class library's exception; the class library's windows are deactivated while it runs.
#pragma once
#include "Navigation.h"

// The file types a chooser lists; none (the default) lists every type.
class LFileTypeList {
 public:
  LFileTypeList() = default;
  explicit LFileTypeList(OSType type) : mType(type) {}
  // Null for every type.
  NavTypeListHandle TypeListHandle() const { return nullptr; }
  OSType Type() const { return mType; }

 private:
  OSType mType = 0;
};

namespace UNavServicesDialogs {

class LFileChooser {
 public:
  LFileChooser();
  ~LFileChooser();
  LFileChooser(const LFileChooser&) = delete;
  LFileChooser& operator=(const LFileChooser&) = delete;

  // The options the next dialog runs with: title, flags, format popup.
  NavDialogOptions* GetDialogOptions() { return &mOptions; }
  void SetObjectFilterProc(NavObjectFilterProcPtr filter) { mFilter = filter; }
  // The dialog opens there; select marks the location in the browser.
  void SetDefaultLocation(const FSSpec& spec, bool select);

  // True when the user chose; the choice is then GetFileSpec's.
  bool AskOpenFile(const LFileTypeList& types);
  bool AskChooseOneFile(const LFileTypeList& types, FSSpec& outSpec);
  bool AskChooseFolder(FSSpec& outSpec, SInt32& outFolderDirID);

  bool IsValid() const { return mReply.validRecord; }
  SInt32 GetNumberOfFiles() const;
  void GetFileSpec(SInt32 index, FSSpec& outSpec) const;
  const NavReplyRecord& GetNavReply() const { return mReply; }

 private:
  bool Finish(OSErr err);
  void DisposeReply();

  NavDialogOptions mOptions;
  NavObjectFilterProcPtr mFilter = nullptr;
  AEDesc mDefaultLocation;
  NavReplyRecord mReply;
};

}  // namespace UNavServicesDialogs
