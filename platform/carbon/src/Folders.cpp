/*
 * Turns classic folder types and domains into paths under one root directory, and hands them back
 * as a volume and directory ID or as an FSRef. FindFolder gets the path from FolderPath, creates
 * the directory if asked to, and looks up its ID; FSFindFolder runs FindFolder and carries the
 * result on through an FSSpec. An empty path is the internal sign for a folder that cannot be had,
 * which FindFolder reports as fnfErr. The root is worked out afresh from the environment at each
 * use.
 */
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "FileInternals.h"
#include "Folders.h"

namespace {

// An empty variable counts as unset, so the next one is tried. KORA_ROOT is used as it stands;
// with nothing set the result is /tmp/.local/share/kora60.
std::string Root() {
  if (const char* r = std::getenv("KORA_ROOT"); r && *r) return r;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/kora60";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/kora60";
}

// The domain's Library folder, or "" for a domain this system does not have.
std::string DomainLibrary(SInt16 domain, OSType type) {
  std::string root = Root();
  switch (domain) {
    case kSystemDomain: return root + "/System/Library";
    case kLocalDomain: return root + "/Library";
    case kUserDomain: return root + "/User/Library";
    case kNetworkDomain:
    case kClassicDomain: return "";
    default:
      // A volume, or "on the system disk": the user's folders where the user has them; the
      // frameworks, data sources and ColorSync profiles are the machine's.
      return type == kFrameworksFolderType || type == kKoraDataSourcesFolderType ||
                     type == kColorSyncProfilesFolderType
                 ? root + "/Library"
                 : root + "/User/Library";
  }
}

std::string FolderPath(SInt16 domain, OSType type) {
  std::string root = Root();
  // These types ignore the domain, so they are settled before DomainLibrary can answer with an
  // empty string: the temporary folder resolves even for kNetworkDomain.
  switch (type) {
    case kTemporaryFolderType: return root + "/tmp";
    case kDesktopFolderType: return root + "/User/Desktop";
    case kDocumentsFolderType: return root + "/User/Documents";
    case kSystemFolderType: return root + "/System";
    default: break;
  }
  std::string lib = DomainLibrary(domain, type);
  if (lib.empty()) return "";
  switch (type) {
    case kPreferencesFolderType: return lib + "/Preferences";
    case kFrameworksFolderType: return lib + "/Frameworks";
    case kColorSyncProfilesFolderType: return lib + "/ColorSync/Profiles";
    case kApplicationSupportFolderType: return lib + "/Application Support";
    case kDomainLibraryFolderType: return lib;
    case kKoraDataSourcesFolderType: return lib + "/Image Capture/TWAIN Data Sources";
    case kSystemSoundsFolderType: return lib + "/Sounds";
    default: return "";
  }
}

}  // namespace

extern "C" {

OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                 SInt32* foundDirID) {
  std::string path = FolderPath(vRefNum, folderType);
  if (path.empty()) return fnfErr;
  if (!kora_files::IsDirectory(path)) {
    if (!createFolder) return fnfErr;
    if (!kora_files::MakeDirs(path)) return permErr;
  }
  if (foundVRefNum) *foundVRefNum = kKoraVolumeRefNum;
  if (foundDirID) *foundDirID = kora_files::DirIDOf(path);
  return noErr;
}

OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
  SInt16 v;
  SInt32 d;
  OSErr err = FindFolder(vRefNum, folderType, createFolder, &v, &d);
  // v and d are filled only when FindFolder succeeds, so this return must come before their use.
  if (err) return err;
  FSSpec spec;
  err = FSMakeFSSpec(v, d, nullptr, &spec);
  return err ? err : FSpMakeFSRef(&spec, foundRef);
}

void KoraSystemRoot(char* path, UInt32 size) {
  std::string r = Root();
  if (!path || size == 0) return;
  // A path that is too long is cut but still terminated: size 5 leaves four characters.
  std::snprintf(path, size, "%s", r.c_str());
}

}  // extern "C"
