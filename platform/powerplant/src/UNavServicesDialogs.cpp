/*
 * Wraps the Navigation Services dialogs for opening files and choosing a file or folder. Each
 * request drops the previous reply, runs the dialog with the desktop deactivated and lets Finish
 * turn the error into a result. The chosen items stay in mReply until the next request or the
 * destructor.
 */
#include "UNavServicesDialogs.h"

#include <cstring>

#include "UDesktop.h"
#include "UException.h"

namespace UNavServicesDialogs {

namespace {

// The class library's own event procedure: nothing to do for the driver's windows, which
// the event stand-in updates itself.
void NavEventProc(NavEventCallbackMessage, NavCBRecPtr, void*) {}

// The class library's windows stay inactive while its dialog runs.
class StDeactivateDesktop {
 public:
  // Tied to a scope, so the desktop comes back however the dialog call ends. Copies are forbidden
  // because each would activate it again.
  StDeactivateDesktop() { UDesktop::Deactivate(); }
  ~StDeactivateDesktop() { UDesktop::Activate(); }
  StDeactivateDesktop(const StDeactivateDesktop&) = delete;
  StDeactivateDesktop& operator=(const StDeactivateDesktop&) = delete;
};

}  // namespace

LFileChooser::LFileChooser() {
  NavGetDefaultDialogOptions(&mOptions);
  AEInitializeDesc(&mDefaultLocation);
  std::memset(&mReply, 0, sizeof mReply);
  // The destructor and each request look at the reply, so it must be empty from the start.
  AEInitializeDesc(&mReply.selection);
}

LFileChooser::~LFileChooser() {
  DisposeReply();
  AEDisposeDesc(&mDefaultLocation);
}

void LFileChooser::DisposeReply() {
  if (mReply.validRecord || mReply.selection.dataHandle) NavDisposeReply(&mReply);
}

void LFileChooser::SetDefaultLocation(const FSSpec& spec, bool select) {
  AEDisposeDesc(&mDefaultLocation);
  AECreateDesc(typeFSS, &spec, sizeof spec, &mDefaultLocation);
  if (select)
    mOptions.dialogOptionFlags |= kNavSelectDefaultLocation;
  else
    mOptions.dialogOptionFlags &= ~kNavSelectDefaultLocation;
}

// Cancelling returns false; any other error is thrown.
bool LFileChooser::Finish(OSErr err) {
  if (err != noErr && err != userCanceledErr) Throw_(err);
  return err == noErr && mReply.validRecord;
}

bool LFileChooser::AskOpenFile(const LFileTypeList& types) {
  DisposeReply();
  OSErr err;
  {
    // This block closes before Finish, so the windows are active again even if Finish throws.
    StDeactivateDesktop inactive;
    // Without a default location a null is passed, and Navigation Services picks the folder.
    err = NavGetFile(mDefaultLocation.dataHandle ? &mDefaultLocation : nullptr, &mReply, &mOptions, NavEventProc,
                     nullptr, mFilter, types.TypeListHandle(), nullptr);
  }
  return Finish(err);
}

bool LFileChooser::AskChooseOneFile(const LFileTypeList& types, FSSpec& outSpec) {
  DisposeReply();
  // Works on a copy, so forbidding multiple files here leaves mOptions unchanged for AskOpenFile.
  NavDialogOptions options = mOptions;
  options.dialogOptionFlags &= ~kNavAllowMultipleFiles;
  OSErr err;
  {
    StDeactivateDesktop inactive;
    err = NavChooseFile(mDefaultLocation.dataHandle ? &mDefaultLocation : nullptr, &mReply, &options, NavEventProc,
                        nullptr, mFilter, types.TypeListHandle(), nullptr);
  }
  if (!Finish(err)) return false;
  // Items in an Apple event list count from 1.
  GetFileSpec(1, outSpec);
  return true;
}

bool LFileChooser::AskChooseFolder(FSSpec& outSpec, SInt32& outFolderDirID) {
  DisposeReply();
  OSErr err;
  {
    StDeactivateDesktop inactive;
    err = NavChooseFolder(mDefaultLocation.dataHandle ? &mDefaultLocation : nullptr, &mReply, &mOptions, NavEventProc,
                          mFilter, nullptr);
  }
  if (!Finish(err)) return false;
  GetFileSpec(1, outSpec);
  Boolean isFolder = false;
  outFolderDirID = 0;
  FSpGetDirectoryID(&outSpec, &outFolderDirID, &isFolder);
  return true;
}

SInt32 LFileChooser::GetNumberOfFiles() const {
  long count = 0;
  // Without a valid reply the count stays 0.
  if (mReply.validRecord) AECountItems(&mReply.selection, &count);
  return SInt32(count);
}

void LFileChooser::GetFileSpec(SInt32 index, FSSpec& outSpec) const {
  std::memset(&outSpec, 0, sizeof outSpec);
  AEKeyword keyword;
  DescType type;
  Size size;
  ThrowIfOSErr_(AEGetNthPtr(&mReply.selection, index, typeFSS, &keyword, &type, &outSpec, sizeof outSpec, &size));
}

}  // namespace UNavServicesDialogs
