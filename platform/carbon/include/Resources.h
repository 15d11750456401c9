// Resource Manager stand-in: resource files with types, ids and names, the chain of open maps
// and the current file. A resource file is our own big-endian format ("KRES"), read into
// memory when opened and written back on update or close.
#pragma once
#include "Files.h"

typedef SInt16 ResFileRefNum;
typedef SInt16 ResID;
typedef SInt16 ResAttributes;
typedef SInt16 RsrcChainLocation;
constexpr RsrcChainLocation kRsrcChainBelowSystemMap = 0;
constexpr RsrcChainLocation kRsrcChainBelowApplicationMap = 1;
constexpr RsrcChainLocation kRsrcChainAboveApplicationMap = 2;
constexpr RsrcChainLocation kRsrcChainAboveAllMaps = 4;
constexpr ResAttributes resChanged = 2;
constexpr ResAttributes resPreload = 4;
constexpr ResAttributes resProtected = 8;
constexpr ResAttributes resLocked = 16;
constexpr ResAttributes resPurgeable = 32;

struct HFSUniStr255 {
  UInt16 length;
  UInt16 unicode[255];
};

extern "C" {
KORA_EXPORT ResFileRefNum CurResFile(void);
KORA_EXPORT void UseResFile(ResFileRefNum refNum);
KORA_EXPORT OSErr ResError(void);
KORA_EXPORT ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission);
KORA_EXPORT void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode script);
KORA_EXPORT OSErr FSOpenResourceFile(const FSRef* ref, UInt32 forkNameLength, const UInt16* forkName,
                                     SInt8 permissions, ResFileRefNum* refNum);
KORA_EXPORT OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
KORA_EXPORT OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);
KORA_EXPORT void CloseResFile(ResFileRefNum refNum);
KORA_EXPORT void UpdateResFile(ResFileRefNum refNum);
KORA_EXPORT OSErr InsertResourceFile(ResFileRefNum refNum, RsrcChainLocation where);
KORA_EXPORT OSErr DetachResourceFile(ResFileRefNum refNum);

KORA_EXPORT Handle GetResource(ResType type, ResID id);
KORA_EXPORT Handle Get1Resource(ResType type, ResID id);
KORA_EXPORT Handle GetNamedResource(ResType type, ConstStr255Param name);
KORA_EXPORT Handle Get1IndResource(ResType type, SInt16 index);
KORA_EXPORT SInt16 Count1Resources(ResType type);
KORA_EXPORT void ReleaseResource(Handle resource);
KORA_EXPORT void DetachResource(Handle resource);
KORA_EXPORT void LoadResource(Handle resource);
KORA_EXPORT void AddResource(Handle data, ResType type, ResID id, ConstStr255Param name);
KORA_EXPORT void RemoveResource(Handle resource);
KORA_EXPORT void ChangedResource(Handle resource);
KORA_EXPORT void WriteResource(Handle resource);
KORA_EXPORT void GetResInfo(Handle resource, ResID* id, ResType* type, Str255 name);
KORA_EXPORT ResFileRefNum HomeResFile(Handle resource);
KORA_EXPORT long GetResourceSizeOnDisk(Handle resource);
KORA_EXPORT void SetResLoad(Boolean load);
KORA_EXPORT void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);

// The host's own map: InsertResourceFile places maps relative to it.
KORA_EXPORT void KoraResSetApplicationMap(ResFileRefNum refNum);
KORA_EXPORT long KoraResOpenMaps(void);
// How many resources of a type GetResource has found.
KORA_EXPORT long KoraResourceLoads(ResType type);
}
