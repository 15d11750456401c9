/*
 * Resolves profile records and file names to open ColorSync references, and uses them to make a
 * colour world and match pixels. cmm_Open looks up both records through GetProfileReference, which
 * runs a filtered search and compares each hit with the record, then joins the two references in a
 * world and closes them. That world goes to cmm_MatchRows and in the end to cmm_Close. References
 * are closed here on every path except those that GetProfileReference and cmm_GetProfiles hand to
 * their callers.
 */
#include "ColorMatching.h"

#include <algorithm>
#include <cstring>

#include "CCapMgr.h"
#include "CCommonRoutine.h"
#include "CScanner.h"
#include "Folders.h"
#include "Resources.h"
#include "TWAIN/TWAIN.h"
#include "TextUtils.h"

namespace {

constexpr size_t kFileNameBytes = sizeof(FSSpec::name);  // an FSSpec's name field
constexpr short kScannerProfileItem = 5;
constexpr short kFilmProfileItem = 7;
constexpr short kFilmProfileItem2 = 9;

// The file name of a profile from its location. Only the name's own bytes are taken and the
// rest of the field is zero: the record goes to the host, and the bytes after a name are
// whatever the location's maker left there.
OSErr CopyFileName(CMProfileRef profile, SCMMProfInfo* record) {
  CMProfileLocation location = {};
  UInt32 size = cmCurrentProfileLocationSize;
  if (OSErr err = OSErr(NCMGetProfileLocation(profile, &location, &size))) return err;
  const unsigned char* name = location.u.fileLoc.spec.name;
  // The length byte is copied with the name, so a name of 8 characters takes 9 bytes; the cap is
  // the 64 bytes of the field.
  const size_t length = std::min(size_t(name[0]) + 1, kFileNameBytes);
  std::memset(record->fileName, 0, kFileNameBytes);
  std::memcpy(record->fileName, name, length);
  return noErr;
}

OSErr CopyDescriptionAndHeader(CMProfileRef profile, SCMMProfInfo* record) {
  ScriptCode script;
  if (OSErr err = OSErr(CMGetScriptProfileDescription(profile, record->description, &script))) return err;
  return OSErr(CMGetProfileHeader(profile, &record->header));
}

OSErr FileSpecInProfilesFolder(ConstStr255Param name, FSSpec* spec) {
  SInt16 volume;
  SInt32 directory;
  if (OSErr err = FindFolder(kOnSystemDisk, kColorSyncProfilesFolderType, kDontCreateFolder, &volume, &directory))
    return err;
  // For a name that is not in the folder this answers fnfErr, so callers learn of a missing file
  // before they try to open it.
  return FSMakeFSSpec(volume, directory, name, spec);
}

OSErr OpenFileProfile(const FSSpec& spec, CMProfileRef* profile) {
  CMProfileLocation location = {};
  location.locType = cmFileBasedProfile;
  location.u.fileLoc.spec = spec;
  return OSErr(CMOpenProfile(profile, &location));
}

// Takes the reference by address and nulls it, so closing a null or already closed one does
// nothing and cleanup paths can call it freely.
void Close(CMProfileRef& profile) {
  if (profile) CMCloseProfile(profile);
  profile = nullptr;
}

}  // namespace

OSErr GetProfileNameAndHeader(SCMMProfInfo* record, unsigned char system) {
  if (!record) return paramErr;
  CMProfileRef profile = nullptr;
  OSErr err;
  // For the system profile the file name is an output. In the other case it is the input that
  // locates the file, and it is left as it was.
  if (system) {
    err = OSErr(CMGetSystemProfile(&profile));
    if (!err) err = CopyFileName(profile, record);
  } else {
    FSSpec spec;
    err = FileSpecInProfilesFolder(record->fileName, &spec);
    if (!err) err = OpenFileProfile(spec, &profile);
  }
  if (!err) err = CopyDescriptionAndHeader(profile, record);
  Close(profile);
  return err;
}

bool EqualProfile(const SCMMProfInfo* a, const SCMMProfInfo* b) {
  if (!a || !b) return false;
  // The file name is left out, so a renamed copy of a profile still counts as equal. The text
  // comparison respects case and accents.
  return EqualString(a->description, b->description, true, true) &&
         std::memcmp(&a->header, &b->header, sizeof a->header) == 0;
}

bool EqualFileNameOnly(const SCMMProfInfo* a, const SCMMProfInfo* b) {
  if (!a || !b) return false;
  return EqualString(a->fileName, b->fileName, true, true);
}

Boolean CMMSearchFilterProc(CMProfileRef profile, void* refCon) {
  CMAppleProfileHeader header;
  // True drops a profile from the search, so one whose header cannot be read is passed over.
  if (!refCon || CMGetProfileHeader(profile, &header) != noErr) return true;
  const CM2Header& h = header.cm2;
  // The difference stays below 0x01000000 within major version 2: 2.4 gives 0x02400000 -
  // 0x02000000 = 0x00400000 and is kept, while 4.0 gives 0x02000000 and is dropped.
  if (h.profileVersion - cmCS2ProfileVersion >= 0x01000000) return true;  // version 2.x only
  if (*static_cast<const unsigned char*>(refCon)) return h.profileClass != cmInputClass;
  const bool rgbDevice = (h.profileClass == cmDisplayClass || h.profileClass == cmOutputClass) &&
                         h.dataColorSpace == cmRGBData;
  return !rgbDevice;
}

CMProfileRef GetProfileReference(const SCMMProfInfo* record, unsigned char scanner) {
  if (!record) {
    CMProfileRef system = nullptr;
    return CMGetSystemProfile(&system) == noErr ? system : nullptr;
  }
  CMSearchRecord search = {};
  CMProfileFilterUPP filter = NewCMProfileFilterUPP(CMMSearchFilterProc);
  search.filter = filter;
  // A local copy gives the filter an address to read the flag from; it outlives the search, which
  // is disposed of before the return.
  unsigned char flag = scanner;
  UInt32 count = 0;
  CMProfileSearchRef found = nullptr;
  if (CMNewProfileSearch(&search, &flag, &count, &found) != noErr) {
    DisposeCMProfileFilterUPP(filter);
    return nullptr;
  }
  CMProfileRef exact = nullptr, byName = nullptr;
  bool failed = false;
  // Search indexes start at 1. The loop ends early on an exact match or on the first profile that
  // cannot be read.
  for (UInt32 i = 1; i <= count && !exact && !failed; ++i) {
    CMProfileRef profile = nullptr;
    SCMMProfInfo candidate = {};
    failed = CMSearchGetIndProfile(found, i, &profile) != noErr || CopyFileName(profile, &candidate) != noErr ||
             CopyDescriptionAndHeader(profile, &candidate) != noErr;
    if (failed) {
      Close(profile);
    } else if (EqualProfile(&candidate, record)) {
      exact = profile;
    } else if (EqualFileNameOnly(&candidate, record)) {
      Close(byName);  // a later one of the name takes the place
      byName = profile;
    } else {
      Close(profile);
    }
  }
  CMDisposeProfileSearch(found);
  DisposeCMProfileFilterUPP(filter);
  // One unreadable profile fails the whole search, even when a match by name is already held.
  if (failed) {
    Close(exact);
    Close(byName);
    return nullptr;
  }
  if (exact) {
    Close(byName);
    return exact;
  }
  return byName;
}

short cmm_Open(const SCMMProfInfo* source, const SCMMProfInfo* destination, CMWorldRef* world) {
  if (!world) return kCMMNoWorld;
  *world = nullptr;
  CMProfileRef from = GetProfileReference(source, 1);
  CMProfileRef to = GetProfileReference(destination, 0);
  // This stands when either profile was not found; no world is then attempted and the caller gets
  // kCMMNoWorld.
  CMError err = cmProfileNotFound;
  if (from && to) err = NCWNewColorWorld(world, from, to);
  Close(from);
  Close(to);
  if (err == noErr) return 0;
  *world = nullptr;
  return kCMMNoWorld;
}

short cmm_Close(CMWorldRef world) {
  if (world) CWDisposeColorWorld(world);
  return 0;
}

short cmm_GetProfiles(CMProfileRef* source, CMProfileRef* destination) {
  if (!source || !destination) return kCMMCannotOpen;
  *source = *destination = nullptr;
  short item = kScannerProfileItem;
  // A light path of 0 keeps item 5. Any other value, including the -1 default, selects a film
  // item: 9 when ICAP_AUTOBRIGHT is 0, otherwise 7.
  if (CCapMgr::GetCapValue(ICAP_LIGHTPATH, -1) != 0)
    item = CCapMgr::GetCapValue(ICAP_AUTOBRIGHT, -1) != 0 ? kFilmProfileItem : kFilmProfileItem2;
  Str255 name;
  GetIndString(name, CScanner::Is2ndScanner() ? kDriverNamesList2nd : kDriverNamesList, item);
  FSSpec spec;
  if (name[0] == 0 || FileSpecInProfilesFolder(name, &spec) != noErr) return kCMMNoFolderOrFile;
  if (OpenFileProfile(spec, source) != noErr) return kCMMCannotOpen;
  if (CMGetSystemProfile(destination) != noErr) {
    // The source is already open at this point, so it is closed to leave the caller with either
    // both references or neither.
    Close(*source);
    return kCMMCannotOpen;
  }
  return 0;
}

CMError cmm_MatchRows(CMWorldRef world, unsigned char* rows, uint32_t width, uint32_t height, uint32_t rowBytes,
                      uint32_t bitsPerPixel) {
  const bool wide = bitsPerPixel == 48;
  const size_t pixelBytes = wide ? 6 : 3;
  for (uint32_t y = 0; y < height; ++y) {
    unsigned char* row = rows + size_t(y) * rowBytes;
    // A 24-bit row of 25000 pixels is matched as 10000, 10000 and 5000 pixels, starting at bytes
    // 0, 30000 and 60000. The null destination makes the matching write back over its source, so
    // after a failure the earlier chunks stay converted.
    for (long x = 0; x < long(width); x += kCMMMatchChunk) {
      const long n = std::min<long>(kCMMMatchChunk, long(width) - x);
      CMBitmap bitmap{reinterpret_cast<char*>(row + size_t(x) * pixelBytes), n, 1, long(rowBytes),
                      long(bitsPerPixel), wide ? cmRGB48LSpace : cmRGB24Space, 0, 0};
      if (const CMError err = CWMatchBitmap(world, &bitmap, nullptr, nullptr, nullptr)) return err;
    }
  }
  return noErr;
}
