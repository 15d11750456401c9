/*
 * Finds the driver's folders through the File Manager and reads or writes files and resources in
 * them. The folder functions yield a volume and directory ID, on which GetPrefFileSpec and kFSOpen
 * build their file access. Work on a resource fork follows one pattern: StCurResFile remembers the
 * current resource file, opening the fork makes it current, the one-file calls act on it, and the
 * fork is closed before the old file becomes current again. A new preferences file also gets its
 * icon through this path.
 */
#include "CCommonRoutine.h"

#include <cstring>

#include "CIop.h"
#include "CScanner.h"
#include "Folders.h"
#include "MacMemory.h"
#include "Resources.h"
#include "ShowMessage.h"
#include "UResourceMgr.h"

namespace {

constexpr OSType kUnknownType = FOUR_CHAR("????");
const OSType kIconTypes[] = {FOUR_CHAR("ICN#"), FOUR_CHAR("icl4"), FOUR_CHAR("icl8"),
                             FOUR_CHAR("ics#"), FOUR_CHAR("ics4"), FOUR_CHAR("ics8")};

// Opens a file's resource fork for writing, creating the fork when it has none.
ResFileRefNum OpenForkForWriting(const FSSpec& file, OSType creator, OSType type) {
  ResFileRefNum ref = FSpOpenResFile(&file, fsRdWrPerm);
  if (ref != -1) return ref;
  FSpCreateResFile(&file, creator, type, smCurrentScript);
  return FSpOpenResFile(&file, fsRdWrPerm);
}

// Every resource of that type and id goes: a damaged fork may hold several, and the one
// written next must be the one read back.
void RemoveExisting(ResType type, short id) {
  // Get1Resource searches the current resource file alone, so the target fork must be current when
  // this is called, as it is right after opening.
  while (Handle old = Get1Resource(type, id)) {
    RemoveResource(old);
    // A resource that cannot be removed would be found again on the next turn, so the loop must
    // end here. After a successful removal the handle no longer belongs to the file and has to be
    // disposed of.
    if (ResError() != noErr) return;
    DisposeHandle(old);
  }
}

}  // namespace

OSErr kFindPrefDriverFolder(short* vRefNum, SInt32* dirID, bool localFirst) {
  SInt16 v = 0;
  SInt32 d = 0;
  OSErr err = fnfErr;
  if (localFirst) err = FindFolder(kLocalDomain, kPreferencesFolderType, kCreateFolder, &v, &d);
  if (!localFirst || err != noErr) err = FindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &v, &d);
  CIop* iop = CIop::GetIop();
  // Without a CIop object the Preferences folder itself is the answer, with noErr if it was found.
  if (!iop || err != noErr) {
    *vRefNum = v;
    *dirID = d;
    return err;
  }
  Str255 name;
  GetIndString(name, CScanner::Is2ndScanner() ? kDriverNamesList2nd : kDriverNamesList, 2);
  FSSpec spec;
  if (FSMakeFSSpec(v, d, name, &spec) != noErr) {
    SInt32 created;
    FSpDirCreate(&spec, smSystemScript, &created);
  }
  Boolean isDir = false;
  // The ID is looked up for an existing folder and a newly made one alike, so a failed creation
  // surfaces here as the returned error.
  err = FSpGetDirectoryID(&spec, &d, &isDir);
  *vRefNum = v;
  *dirID = d;
  return err;
}

OSErr kFindTempFolder(short* vRefNum, SInt32* dirID) {
  if (CIop* iop = CIop::GetIop()) {
    if (iop->GetFolderMdata(vRefNum, dirID) == noErr) return noErr;
  }
  return kFindPrefDriverFolder(vRefNum, dirID, false);
}

OSErr GetPrefFileSpec(FSSpec& spec, unsigned char create) {
  short v;
  SInt32 d;
  OSErr err = kFindPrefDriverFolder(&v, &d, false);
  if (err != noErr) return err;
  Str255 name;
  GetIndString(name, kDriverFileNamesList, 2);
  err = FSMakeFSSpec(v, d, name, &spec);
  // Without the create flag a missing file returns fnfErr, and spec still names the place where it
  // would be.
  if (err == fnfErr && create) {
    err = FSpCreate(&spec, kUnknownType, kUnknownType, smRoman);
    if (err != noErr) return err;
    // The result is dropped on purpose of the return value below: a file that got no icon still
    // counts as created.
    SetCustomIcon(spec, kDriverIconFamily);
    return noErr;
  }
  return err;
}

bool SetResource(const FSSpec& file, unsigned long type, short id, void* data, unsigned long size) {
  StCurResFile saver;
  ResFileRefNum ref = OpenForkForWriting(file, kUnknownType, kUnknownType);
  if (ref == -1) return false;
  RemoveExisting(ResType(type), id);
  Handle h = NewHandle(Size(size));
  bool ok = h != nullptr;
  if (ok) {
    std::memcpy(*h, data, size);
    AddResource(h, ResType(type), id, reinterpret_cast<ConstStr255Param>("\0"));
    ok = ResError() == noErr;
    // After a successful AddResource the handle belongs to the open file and is freed when that
    // closes; after a failed one it is still ours to dispose of.
    if (!ok) DisposeHandle(h);
  }
  if (ok) {
    WriteResource(h);
    ok = ResError() == noErr;
  }
  CloseResFile(ref);
  // Closing writes out the resource map, so an error at that point also makes the call fail.
  return ok && ResError() == noErr;
}

bool GetResource(const FSSpec& file, unsigned long type, short id, void* buffer, unsigned long size) {
  StCurResFile saver;
  ResFileRefNum ref = FSpOpenResFile(&file, fsRdWrPerm);
  if (ref == -1) return false;
  Handle h = Get1Resource(ResType(type), id);
  // A stored resource shorter than asked is damaged: nothing is copied.
  bool ok = h && GetHandleSize(h) >= Size(size);
  // The handle belongs to the open fork and is freed with it, so the copy must come before the
  // close. Of a longer resource just the first size bytes are taken.
  if (ok) std::memcpy(buffer, *h, size);
  CloseResFile(ref);
  return ok;
}

// The data goes into a new file beside the target, whose data fork then takes the new one's
// place: a failed write leaves the old contents and nothing beside them, and the target keeps
// its name, type, icon and resource fork.
OSErr WriteDataForkBeside(const FSSpec& target, const void* data, SInt32 size) {
  FSSpec temp;
  Str255 name;
  std::memcpy(name, target.name, size_t(target.name[0]) + 1);
  // An FSSpec name holds at most 63 characters, and the temporary name needs one more than the
  // target's: "Prefs" with length 5 becomes "Prefs~" with length 6.
  if (name[0] >= 63) return bdNamErr;
  name[++name[0]] = '~';
  OSErr err = FSMakeFSSpec(target.vRefNum, target.parID, name, &temp);
  if (err == noErr) FSpDelete(&temp);  // left over from an earlier failure
  if (err != noErr && err != fnfErr) return err;
  if ((err = FSpCreate(&temp, kUnknownType, kUnknownType, smSystemScript)) != noErr) return err;
  SInt16 ref = 0;
  SInt32 count = size;
  err = FSpOpenDF(&temp, fsWrPerm, &ref);
  if (err == noErr) {
    err = FSWrite(ref, &count, data);
    // The file is closed whatever the write gave, since an open file would hinder the exchange and
    // the deletion. The earliest error is the one reported.
    OSErr closed = FSClose(ref);
    if (err == noErr && count != size) err = ioErr;
    if (err == noErr) err = closed;
  }
  if (err == noErr) err = FSpExchangeFiles(&temp, &target);
  // After a successful exchange the temporary file holds the target's former data, after a failure
  // the unfinished new data; either way it goes, and err keeps the earlier result.
  FSpDelete(&temp);
  return err;
}

bool SetCustomIcon(const FSSpec& file, short iconId) {
  FInfo info;
  if (FSpGetFInfo(&file, &info) != noErr) {
    info = FInfo{};
    info.fdType = kUnknownType;
    info.fdCreator = kUnknownType;
  }
  Handle icons[6] = {};
  // This two-argument GetResource is the Resource Manager's and searches the chain of open files.
  // It runs before the target's fork is opened, because that fork would then be searched first and
  // could supply its own old icons.
  for (int i = 0; i < 6; ++i) icons[i] = GetResource(kIconTypes[i], iconId);

  bool ok = false;
  {
    StCurResFile saver;
    ResFileRefNum ref = OpenForkForWriting(file, info.fdCreator, info.fdType);
    if (ref != -1) {
      ok = true;
      for (int i = 0; i < 6; ++i) {
        RemoveExisting(kIconTypes[i], kCustomIconResID);
        if (!icons[i]) continue;
        Handle copy = icons[i];
        // AddResource refuses a handle that is already a resource, so a plain duplicate is added.
        // One failed copy does not stop the other icon types, but the result becomes false.
        if (HandToHand(&copy) != noErr) {
          ok = false;
          continue;
        }
        AddResource(copy, kIconTypes[i], kCustomIconResID, reinterpret_cast<ConstStr255Param>("\0"));
        if (ResError() != noErr) {
          DisposeHandle(copy);
          ok = false;
        }
      }
      CloseResFile(ref);
      ok = ok && ResError() == noErr;
    }
  }
  // The Finder information is read again because the file may have been created just above. The
  // flag is set only after the icons went in without error, as it tells the Finder to look for
  // them.
  if (ok && FSpGetFInfo(&file, &info) == noErr) {
    info.fdFlags |= kHasCustomIcon;
    ok = FSpSetFInfo(&file, &info) == noErr;
  }
  for (Handle h : icons)
    if (h) ReleaseResource(h);
  return ok;
}

unsigned short kFSOpen(unsigned short*, unsigned char* name, bool localFirst) {
  short v;
  SInt32 d;
  if (kFindPrefDriverFolder(&v, &d, localFirst) != noErr) return 0;
  SInt16 ref = 0;
  if (HOpenDF(v, d, name, fsRdPerm, &ref) != noErr) {
    // Any failure to open is shown as fnfErr, whatever the real code; a folder that cannot be
    // found gives 0 without a message.
    ShowMessage(fnfErr, nullptr, false);
    return 0;
  }
  return static_cast<unsigned short>(ref);
}

namespace {
// The File Manager moves at most 2 GB a call; more counts as a short transfer.
SInt32 Asked(unsigned long count) { return count > 0x7FFFFFFFul ? 0x7FFFFFFF : SInt32(count); }
}  // namespace

OSErr kFSRead(unsigned char* buffer, unsigned long& count, unsigned short refNum) {
  SInt32 n = Asked(count);
  OSErr err = FSRead(static_cast<SInt16>(refNum), &n, buffer);
  // The comparison needs the count asked for, so it precedes the overwrite. Asking for 100 bytes
  // with 60 left gives -1 and sets count to 60, and the File Manager's own code is lost.
  bool shortRead = static_cast<unsigned long>(n) < count;
  count = static_cast<unsigned long>(n);
  return shortRead ? OSErr(-1) : err;
}

OSErr kFSWrite(unsigned char* buffer, unsigned long count, unsigned short refNum) {
  SInt32 n = Asked(count);
  OSErr err = FSWrite(static_cast<SInt16>(refNum), &n, buffer);
  // Unlike kFSRead, the caller is not told how many bytes were moved.
  return static_cast<unsigned long>(n) < count ? OSErr(-1) : err;
}

OSErr kFSClose(unsigned short refNum) { return FSClose(static_cast<SInt16>(refNum)); }
