// File Manager stand-in over POSIX paths. One volume holds the whole file system; directory
// ids are handed out per process. A file's resource fork and Finder information live in a
// companion file "._name" beside it; directory listings never show those companions.
#pragma once
#include "MacTypes.h"

constexpr SInt16 kKoraVolumeRefNum = -100;
constexpr SInt32 fsRtParID = 1;
constexpr SInt32 fsRtDirID = 2;
constexpr SInt8 fsCurPerm = 0;
constexpr SInt8 fsRdPerm = 1;
constexpr SInt8 fsWrPerm = 2;
constexpr SInt8 fsRdWrPerm = 3;
constexpr SInt8 fsRdWrShPerm = 4;
constexpr UInt16 fsAtMark = 0;
constexpr UInt16 fsFromStart = 1;
constexpr UInt16 fsFromLEOF = 2;
constexpr UInt16 fsFromMark = 3;
constexpr UInt16 kHasCustomIcon = 0x0400;
constexpr UInt16 kIsInvisible = 0x4000;
constexpr ScriptCode smSystemScript = -1;
constexpr ScriptCode smCurrentScript = -2;
constexpr ScriptCode smRoman = 0;

struct FSSpec {
  SInt16 vRefNum;
  SInt32 parID;
  Str63 name;
};
typedef FSSpec* FSSpecPtr;

struct FSRef {
  UInt8 hidden[80];
};
typedef FSRef* FSRefPtr;

struct FInfo {
  OSType fdType;
  OSType fdCreator;
  UInt16 fdFlags;
  Point fdLocation;
  SInt16 fdFldr;
};

typedef SInt16 FSIORefNum;

// The catalogue listing by index: only the fields a folder listing fills.
constexpr SInt8 kioFlAttribDirMask = 0x10;
struct HFileInfo {
  StringPtr ioNamePtr;  // in: a buffer of 64 bytes; out: the entry's name
  SInt16 ioVRefNum;
  SInt16 ioFDirIndex;   // in: 1-based entry of the folder ioDirID
  SInt8 ioFlAttrib;     // out: kioFlAttribDirMask for a folder
  SInt32 ioDirID;       // in: the folder listed
  SInt32 ioFlParID;     // out: the entry's folder
};
union CInfoPBRec {
  HFileInfo hFileInfo;
};
typedef CInfoPBRec* CInfoPBPtr;

// The control block of an open file, asked by its reference number (index 0): its volume,
// folder and name.
struct FCBPBRec {
  OSErr ioResult;
  StringPtr ioNamePtr;
  SInt16 ioVRefNum;
  SInt16 ioRefNum;
  SInt16 ioFCBIndx;
  SInt32 ioFCBParID;
};
typedef FCBPBRec* FCBPBPtr;

extern "C" {
KORA_EXPORT OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
KORA_EXPORT OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
KORA_EXPORT OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
KORA_EXPORT OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
KORA_EXPORT OSErr FSGetCatalogInfoSpec(const FSRef* ref, FSSpec* spec);  // FSSpec of an FSRef

KORA_EXPORT OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode script);
KORA_EXPORT OSErr FSpDirCreate(const FSSpec* spec, ScriptCode script, SInt32* createdDirID);
KORA_EXPORT OSErr FSpDelete(const FSSpec* spec);
KORA_EXPORT OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName);
KORA_EXPORT OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest);
KORA_EXPORT OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
KORA_EXPORT OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info);
KORA_EXPORT OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
KORA_EXPORT OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
KORA_EXPORT OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, SInt8 perm, SInt16* refNum);

KORA_EXPORT OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer);
KORA_EXPORT OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer);
KORA_EXPORT OSErr FSClose(SInt16 refNum);
KORA_EXPORT OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
KORA_EXPORT OSErr SetEOF(SInt16 refNum, SInt32 logEOF);
KORA_EXPORT OSErr GetFPos(SInt16 refNum, SInt32* filePos);
KORA_EXPORT OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff);
// Entries in name order, companions left out; fnfErr past the last one.
KORA_EXPORT OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);
// Open resource files only here: fnOpnErr for a number that is none.
KORA_EXPORT OSErr PBGetFCBInfoSync(FCBPBPtr paramBlock);
KORA_EXPORT OSErr FlushVol(ConstStr63Param volName, SInt16 vRefNum);

// MoreFiles: directory id of a folder named by an FSSpec, and the POSIX path of an FSSpec.
KORA_EXPORT OSErr FSpGetDirectoryID(const FSSpec* spec, SInt32* theDirID, Boolean* isDirectory);
KORA_EXPORT OSErr GetDirectoryID(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, SInt32* theDirID,
                                 Boolean* isDirectory);
KORA_EXPORT OSErr FSpGetFullPath(const FSSpec* spec, SInt16* fullPathLength, Handle* fullPath);
}

// Stand-in extras (not on the platform): POSIX paths of folders and files, for tools and tests.
extern "C" {
KORA_EXPORT OSErr KoraPathOfDir(SInt16 vRefNum, SInt32 dirID, char* path, UInt32 size);
KORA_EXPORT OSErr KoraPathOfSpec(const FSSpec* spec, char* path, UInt32 size);
KORA_EXPORT OSErr KoraSpecOfPath(const char* path, FSSpec* spec);
KORA_EXPORT OSErr KoraDirIDOfPath(const char* path, SInt16* vRefNum, SInt32* dirID);
// Make the next data writes fail with dskFulErr after this many more bytes (-1: never); a
// resource fork that does not fit whole is not written.
KORA_EXPORT void KoraFilesSetDiskSpace(SInt64 bytes);
KORA_EXPORT long KoraFilesOpenCount(void);
// Data reads and writes (FSRead, FSWrite) made so far by the process.
KORA_EXPORT long KoraFilesTransferCount(void);
}
