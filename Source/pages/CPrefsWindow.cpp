/*
 * Turns a folder, picked in a dialog or typed as a colon-separated path, into mChosenFolder and
 * shows its path in the caption. The dialog's route filters what can be picked and tries the
 * folder with a probe file before taking it. The typed route walks down from the volume's root
 * and, if the user agrees, creates the levels that are absent. Both finish in DrowFullPathName,
 * which may itself replace mChosenFolder with the default folder, so the member has to be set
 * before that call and read after it.
 */
#include "CPrefsWindow.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CCommonRoutine.h"
#include "CIop.h"
#include "CLFEditText.h"
#include "CTestScanDlog.h"
#include "MacMemory.h"
#include "MoreFilesExtras.h"
#include "Quickdraw.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "UDrawingState.h"
#include "UNavServicesDialogs.h"
#include "UTextTraits.h"
#include "UUI.h"

namespace {
// A Pascal string: octal 014 is the length, 12 characters.
const unsigned char kCheckName[] = "\014~LFCheck.tmp";
constexpr OSType kUnknownType = FOUR_CHAR("????");
// Names tried for the probe when the usual one is taken: "~LFCheck1.tmp" and on.
constexpr int kProbeNames = 100;
constexpr short kFolderNotWritable = -20038;
constexpr short kNoVolume = -20005;
constexpr short kAskMakeFolders = -20033;
constexpr PaneIDT kLampOffField = FOUR_CHAR("OfEd");
constexpr UInt16 kIsAlias = 0x8000;

// Number 0 gives the fixed name; 7 gives "~LFCheck7.tmp" with a length byte of 13.
void ProbeName(int n, Str255 out) {
  if (n == 0) {
    std::memcpy(out, kCheckName, sizeof kCheckName);
    return;
  }
  const std::string name = "~LFCheck" + std::to_string(n) + ".tmp";
  out[0] = UInt8(name.size());
  std::memcpy(out + 1, name.data(), name.size());
}

// A level longer than 63 characters is cut to its first 63, so the length always fits the byte in
// front.
void LevelName(const std::string& level, Str255 out) {
  out[0] = UInt8(std::min<size_t>(level.size(), 63));
  std::memcpy(out + 1, level.data(), out[0]);
}

void SetCaption(LView* window, ConstStr255Param text) { UUI::SetDescriptor(window, CPrefsWindow::kFolderCaption, text, false); }
}  // namespace


// Finds the folder's own directory ID, creates a probe file there under the first free name, opens
// it for writing and deletes it. Once the probe exists, every path goes through the delete.
short CPrefsWindow::CheckFolderAccess(const FSSpec& folder) {
  FSSpec self;
  OSErr err = FSMakeFSSpec(folder.vRefNum, folder.parID, folder.name, &self);
  if (err != noErr) return err;
  SInt32 dirID = 0;
  Boolean isDirectory = false;
  // An FSSpec names a folder by its parent's ID. Creating a file inside needs the ID of the folder
  // itself.
  err = FSpGetDirectoryID(&self, &dirID, &isDirectory);
  if (err != noErr) return err;
  // A file that holds the probe's name is the user's: the probe takes another name.
  FSSpec check;
  // Starting from dupFNErr lets the loop run its first pass. It stops at the first success or at
  // any other error; if all 100 names are taken, dupFNErr is what the caller gets.
  err = dupFNErr;
  for (int n = 0; n < kProbeNames && err == dupFNErr; ++n) {
    Str255 name;
    ProbeName(n, name);
    // The result is ignored because a free name is reported as fnfErr although the spec is filled
    // in. FSpCreate then reports any real trouble.
    FSMakeFSSpec(self.vRefNum, dirID, name, &check);
    err = FSpCreate(&check, kUnknownType, kUnknownType, smSystemScript);
  }
  if (err != noErr) return err;
  SInt16 ref = 0;
  err = FSpOpenDF(&check, fsRdWrPerm, &ref);
  if (err == noErr) FSClose(ref);
  // opWrErr says that the file is already open for writing, which does not count against the
  // folder.
  if (err == opWrErr) err = noErr;
  // The probe is deleted even when opening failed. An error from opening takes precedence over one
  // from deleting.
  const OSErr deleted = FSpDelete(&check);
  return err != noErr ? err : deleted;
}

OSErr CPrefsWindow::FindDefaultFolder(FSSpec* out) {
  if (!out) return paramErr;
  // The folder's name is one of the driver's strings.
  StCurResAndSetLFResFile resources;
  short vRefNum;
  SInt32 dirID;
  OSErr err = kFindPrefDriverFolder(&vRefNum, &dirID, false);
  if (err != noErr) return err;
  static const unsigned char kNoName[1] = {0};
  FSSpec found;
  err = FSMakeFSSpec(vRefNum, dirID, kNoName, &found);
  // The local copy keeps the caller's spec untouched on failure.
  if (err == noErr) *out = found;
  return err;
}

// The error is dropped, so a caller has to clear the spec beforehand and look at its name
// afterwards, as DrowFullPathName does.
void CPrefsWindow::LoadDefultPrefsFolder(FSSpec* out) { FindDefaultFolder(out); }

// The loop makes at most two passes: one for the given folder and, if its path cannot be formed,
// one for the default folder. The path handle belongs to this method and is disposed of on each
// way out.
void CPrefsWindow::DrowFullPathName(FSSpec folder) {
  LPane* caption = FindPaneByID(kFolderCaption);
  bool fellBack = false;
  for (;;) {
    SInt16 length = 0;
    Handle path = nullptr;
    const OSErr err = FSpGetFullPath(&folder, &length, &path);
    if (err == noErr && path) {
      Str255 text;
      const Size size = GetHandleSize(path);
      // The trailing colon goes.
      const size_t n = size_t(size > 0 ? std::min<Size>(size - 1, 255) : 0);
      // The length byte can hold no more than 255: a path of 21 bytes gives 20 characters, one of
      // 400 gives 255.
      text[0] = UInt8(n);
      std::memcpy(text + 1, *path, n);
      DisposeHandle(path);
      if (!caption) return;
      StGrafPortSaver port;
      StTextState traits;
      caption->FocusDraw();
      // TruncString measures with the current port's font, so the caption's port and text traits
      // must be set before it. The two savers above put the previous state back.
      UTextTraits::SetPortTextTraits(kPathTraits);
      Rect frame;
      caption->CalcPortFrameRect(frame);
      TruncString(SInt16(frame.right - frame.left - 6), text, truncMiddle);
      SetCaption(this, text);
      return;
    }
    if (path) DisposeHandle(path);
    FSSpec fallback = {};
    FSSpec made;
    if (!fellBack) {
      LoadDefultPrefsFolder(&fallback);
      fellBack = true;
      // The member changes along with the local copy, so the folder saved on OK is the one shown.
      if (fallback.name[0] && FSMakeFSSpec(fallback.vRefNum, fallback.parID, fallback.name, &made) == noErr) {
        folder = made;
        mChosenFolder = made;
        continue;
      }
    }
    // Not even the default folder's path can be formed.
    static const unsigned char kEmpty[1] = {0};
    SetCaption(this, kEmpty);
    return;
  }
}

// The folder is stored only after the write test passes. Cancelling the dialog or failing the test
// leaves the previous choice and its caption alone.
void CPrefsWindow::OnTempFileSaveButton() {
  UNavServicesDialogs::LFileChooser chooser;
  chooser.GetDialogOptions()->windowTitle[0] = 0;
  chooser.SetObjectFilterProc(&TempFileFilter);
  if (mChosenFolder.name[0] != 0) chooser.SetDefaultLocation(mChosenFolder, true);
  FSSpec folder;
  SInt32 dirID = 0;
  if (!chooser.AskChooseFolder(folder, dirID)) return;
  const short err = CheckFolderAccess(folder);
  if (err != noErr) {
    ShowMessage(kFolderNotWritable, reinterpret_cast<void*>(intptr_t(err)), 0);
    return;
  }
  mChosenFolder = folder;
  DrowFullPathName(mChosenFolder);
}

// Returning true lets an item be shown and false hides it. Anything that cannot be examined is
// shown, and so are files, since the tests concern folders alone.
Boolean CPrefsWindow::TempFileFilter(AEDesc* item, void* info, void*, NavFilterModes mode) {
  if (mode != kNavFilteringBrowserList && mode != kNavFilteringFavorites && mode != kNavFilteringRecents) return true;
  const auto* about = static_cast<const NavFileOrFolderInfo*>(info);
  if (!item || item->descriptorType != typeFSS || !about || !about->isFolder) return true;
  FSSpec spec;
  if (AEGetDescData(item, &spec, sizeof spec) != noErr) return true;
  DirInfo pb = {};
  if (GetCatInfoNoName(spec.vRefNum, spec.parID, spec.name, &pb) != noErr) return true;
  if (pb.ioDrUsrWds.frFlags & kIsAlias) return false;
  GetVolParmsInfoBuffer volume;
  SInt32 size = sizeof volume;
  // A non-zero server address marks a network volume, so its folders are hidden at every depth.
  if (HGetVolParms(nullptr, pb.ioVRefNum, &volume, &size) == noErr && volume.vMServerAdr != 0) return false;
  // The remaining tests are for a volume's root directory; an ordinary folder on a local volume is
  // accepted here.
  if (pb.ioDrDirID != fsRtDirID) return true;
  size = sizeof volume;
  if (HGetVolParms(nullptr, pb.ioVRefNum, &volume, &size) == noErr) {
    if (volIsEjectable(&volume)) return false;
    if (!about->fileAndFolder.folderInfo.writeable) return false;
  }
  return !about->fileAndFolder.folderInfo.mounted;
}

void CPrefsWindow::OnTestScanner() { CTestScanDlog::OpenTestScanDlog(this); }

// The two helpers report in opposite senses: OnLampOffEdit returns true when it corrected the
// text, OnReferToEdit when it accepted the path. The negation makes handled mean the same for both
// fields, that the text did not stand as typed.
void CPrefsWindow::OnConfirmDescriptor(SConfParam* param) {
  if (!param || !param->field) return;
  const PaneIDT id = param->field->GetPaneID();
  if (id == kLampOffField) param->handled = OnLampOffEdit();
  else if (id == kFolderCaption) param->handled = !OnReferToEdit();
}

OSErr CPrefsWindow::CreateFolder(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
  if (err == noErr) return noErr;
  // Only fnfErr means that the parent exists and the name is free; any other error goes back
  // unchanged.
  if (err != fnfErr) return err;
  SInt32 created = 0;
  return FSpDirCreate(&spec, smSystemScript, &created);
}

// Takes "Disk:Scans:Temp" apart into the volume "Disk" and the levels "Scans" and "Temp", then
// follows the levels from the root, keeping the ID of the folder reached so far.
bool CPrefsWindow::OnReferToEdit() {
  Str255 typed = {0};
  UUI::GetDescriptor(this, kFolderCaption, typed);
  if (typed[0] == 0) {
    ShowMessage(paramErr, nullptr, 0);
    DrowFullPathName(mChosenFolder);
    return false;
  }
  Ptr buffer = NewPtr(256);
  if (!buffer) {
    ShowMessage(memFullErr, nullptr, 0);
    CIop::SetExitDriverFlag(false);
    return false;
  }
  DisposePtr(buffer);
  std::string path(reinterpret_cast<const char*>(typed + 1), typed[0]);
  // The closing colon guarantees that each search below finds one, so the last level is cut like
  // the others.
  if (path.back() != ':') path += ':';
  // The volume's name, then a folder a level.
  std::vector<std::string> levels;
  for (size_t at = 0; at < path.size();) {
    const size_t colon = path.find(':', at);
    levels.push_back(path.substr(at, colon - at));
    at = colon + 1;
  }
  FSSpec root;
  static const unsigned char kNoName[1] = {0};
  // Only this one volume is accepted, and the comparison is exact: a different letter case in the
  // first level is refused.
  const bool onVolume = FSMakeFSSpec(kKoraVolumeRefNum, fsRtDirID, kNoName, &root) == noErr &&
                        !levels.empty() && levels[0] == std::string(reinterpret_cast<const char*>(root.name + 1), root.name[0]);
  if (!onVolume) {
    ShowMessage(kNoVolume, nullptr, 0);
    DrowFullPathName(mChosenFolder);
    return false;
  }
  SInt32 dirID = fsRtDirID;
  size_t level = 1;
  // The walk stops at the first level that is not an existing folder. Both level and dirID keep
  // their place, and creation goes on from there.
  for (; level < levels.size(); ++level) {
    Str255 name;
    LevelName(levels[level], name);
    SInt32 sub = 0;
    Boolean isDirectory = false;
    if (GetDirectoryID(root.vRefNum, dirID, name, &sub, &isDirectory) != noErr || !isDirectory) break;
    dirID = sub;
  }
  if (level < levels.size()) {
    // An answer of 0 declines, before anything has been created.
    if (ShowMessage(kAskMakeFolders, nullptr, 0) == 0) {
      DrowFullPathName(mChosenFolder);
      return false;
    }
    for (; level < levels.size(); ++level) {
      Str255 name;
      LevelName(levels[level], name);
      SInt32 sub = 0;
      Boolean isDirectory = false;
      // Each new folder's ID is looked up at once because it is the parent of the next level.
      // Levels made before a failure stay on the disk.
      if (CreateFolder(root.vRefNum, dirID, name) != noErr ||
          GetDirectoryID(root.vRefNum, dirID, name, &sub, &isDirectory) != noErr) {
        ShowMessage(kNoVolume, nullptr, 0);
        DrowFullPathName(mChosenFolder);
        return false;
      }
      dirID = sub;
    }
  }
  FSSpec chosen;
  if (FSMakeFSSpec(root.vRefNum, dirID, kNoName, &chosen) != noErr) return false;
  mChosenFolder = chosen;
  DrowFullPathName(mChosenFolder);
  return true;
}
