// Folder Manager stand-in. Every folder lies under the system root: $KORA_ROOT, else
// $XDG_DATA_HOME/kora60, else ~/.local/share/kora60.
//   system domain  <root>/System/Library      local domain  <root>/Library
//   user domain    <root>/User/Library        temporary     <root>/tmp
//   desktop        <root>/User/Desktop        documents     <root>/User/Documents
#pragma once
#include "Files.h"

constexpr SInt16 kOnSystemDisk = -32768;
constexpr SInt16 kOnAppropriateDisk = -32767;
constexpr SInt16 kSystemDomain = -32766;
constexpr SInt16 kLocalDomain = -32765;
constexpr SInt16 kNetworkDomain = -32764;
constexpr SInt16 kUserDomain = -32763;
constexpr SInt16 kClassicDomain = -32762;
constexpr Boolean kDontCreateFolder = 0;
constexpr Boolean kCreateFolder = 1;
constexpr OSType kPreferencesFolderType = FOUR_CHAR("pref");
constexpr OSType kFrameworksFolderType = FOUR_CHAR("fram");
constexpr OSType kTemporaryFolderType = FOUR_CHAR("temp");
constexpr OSType kDesktopFolderType = FOUR_CHAR("desk");
constexpr OSType kDocumentsFolderType = FOUR_CHAR("docs");
constexpr OSType kColorSyncProfilesFolderType = FOUR_CHAR("prof");
constexpr OSType kApplicationSupportFolderType = FOUR_CHAR("asup");
constexpr OSType kSystemFolderType = FOUR_CHAR("macs");
constexpr OSType kDomainLibraryFolderType = FOUR_CHAR("dlib");
constexpr OSType kKoraDataSourcesFolderType = FOUR_CHAR("twds");
constexpr OSType kSystemSoundsFolderType = FOUR_CHAR("ssnd");  // <domain library>/Sounds

extern "C" {
KORA_EXPORT OSErr FindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, SInt16* foundVRefNum,
                             SInt32* foundDirID);
KORA_EXPORT OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
// The POSIX path of the system root (no trailing slash).
KORA_EXPORT void KoraSystemRoot(char* path, UInt32 size);
}
