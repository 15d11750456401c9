// MoreFiles' catalogue and volume queries over the File Manager stand-in, and the volume
// model that tests shape: a folder may be made the root of a volume of its own kind, and a
// folder may carry Finder flags. Items below such a root report its reference number in
// their catalogue information and the root the root's directory id; a read-only volume
// refuses every change below its root with vLckdErr.
#pragma once
#include "Files.h"

constexpr OSErr vLckdErr = -46;

// A folder's catalogue information: its volume, its own id, its Finder flags (bit 15: an
// alias).
struct DInfo {
  UInt16 frFlags;
};
struct DirInfo {
  SInt16 ioVRefNum;
  SInt8 ioFlAttrib;
  DInfo ioDrUsrWds;
  SInt32 ioDrDirID;
  SInt32 ioDrParID;
};

// The parameters of a volume: a network volume has a server address.
constexpr UInt32 bIsEjectable = 0;
struct GetVolParmsInfoBuffer {
  SInt16 vMVersion;
  SInt32 vMAttrib;
  Handle vMLocalHand;
  SInt32 vMServerAdr;
  SInt32 vMVolumeGrade;
  SInt16 vMForeignPrivID;
  SInt32 vMExtendedAttributes;
};
inline bool volIsEjectable(const GetVolParmsInfoBuffer* p) {
  return p && (p->vMExtendedAttributes & (1L << bIsEjectable)) != 0;
}

extern "C" {
// The catalogue information of the item named, its name not returned.
KORA_EXPORT OSErr GetCatInfoNoName(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, DirInfo* pb);
// The parameters of the volume of a reference number; nsvErr for none.
KORA_EXPORT OSErr HGetVolParms(ConstStr255Param volName, SInt16 vRefNum, GetVolParmsInfoBuffer* volParmsInfo,
                               SInt32* infoSize);
}

// Stand-in extras: the volume model.
struct KoraVolumeInfo {
  SInt32 serverAddress;  // not 0: a network volume
  Boolean ejectable;
  Boolean readOnly;
  Boolean mounted;  // the browser marks the root as a mount point
};
extern "C" {
// The new volume's reference number.
KORA_EXPORT SInt16 KoraFilesAddVolume(const char* rootPath, const KoraVolumeInfo* info);
KORA_EXPORT void KoraFilesSetFolderFlags(const char* path, UInt16 finderFlags);
// Every added volume and folder flag forgotten.
KORA_EXPORT void KoraFilesResetVolumes(void);
// False for a path on the file system's own volume; else its volume and whether the path is
// the root.
KORA_EXPORT Boolean KoraFilesVolumeOf(const char* path, SInt16* vRefNum, KoraVolumeInfo* info, Boolean* isRoot);
}
