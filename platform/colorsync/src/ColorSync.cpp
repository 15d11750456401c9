// Profiles are read whole from their files and opened with Little CMS; a colour world keeps
// its own copies of both profiles and makes one transform for each pair of bitmap layouts it
// is asked to match, with the source profile's rendering intent.
#include <dirent.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CMApplication.h"
#include "Folders.h"

// An open profile. The raw file bytes are kept beside the Little CMS handle because
// NCWNewColorWorld opens handles of its own from them. The header is already in host byte order.
struct OpaqueCMProfileRef {
  std::vector<UInt8> bytes;
  cmsHPROFILE lcms = nullptr;
  CMProfileLocation location = {};
  CM2Header header = {};
};

struct OpaqueCMProfileSearchRef {
  // File specs, not open profiles, so a search holds nothing open and CMSearchGetIndProfile opens
  // the file again.
  std::vector<FSSpec> found;
};

struct OpaqueCMWorldRef {
  cmsHPROFILE src = nullptr;
  cmsHPROFILE dst = nullptr;
  cmsUInt32Number intent = INTENT_PERCEPTUAL;
  // Set only once NCWNewColorWorld has succeeded, so disposing of a half-built world leaves gOpen
  // alone.
  bool counted = false;
  // Keyed by input and output layout, filled by CWMatchBitmap on first use and freed with the
  // world.
  std::map<std::pair<cmsUInt32Number, cmsUInt32Number>, cmsHTRANSFORM> transforms;
};

namespace {

const char kSystemProfileName[] = "sRGB Profile.icc";

std::mutex gLock;
// Profiles and counted worlds together; gLock guards it.
long gOpen = 0;

void Opened() {
  std::lock_guard<std::mutex> g(gLock);
  ++gOpen;
}
void Closed() {
  std::lock_guard<std::mutex> g(gLock);
  --gOpen;
}

// ICC numbers are big-endian. Building them by shifts gives the same value on either host: 00 00
// 02 0C becomes 524. Widening before the shift keeps a high first byte out of the sign bit of an
// int.
UInt32 U32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
UInt16 U16(const UInt8* p) { return UInt16(p[0] << 8 | p[1]); }

// Needs 128 readable bytes at p, which OpenPath checks first. Fields are read one by one at their
// ICC offsets since the file's byte order may differ from the host's.
CM2Header ParseHeader(const UInt8* p) {
  CM2Header h = {};
  h.size = U32(p);
  h.CMMType = U32(p + 4);
  h.profileVersion = U32(p + 8);
  h.profileClass = U32(p + 12);
  h.dataColorSpace = U32(p + 16);
  h.profileConnectionSpace = U32(p + 20);
  h.dateTime = {U16(p + 24), U16(p + 26), U16(p + 28), U16(p + 30), U16(p + 32), U16(p + 34)};
  h.CS2profileSignature = U32(p + 36);
  h.platform = U32(p + 40);
  h.flags = U32(p + 44);
  h.deviceManufacturer = U32(p + 48);
  h.deviceModel = U32(p + 52);
  h.deviceAttributes[0] = U32(p + 56);
  h.deviceAttributes[1] = U32(p + 60);
  h.renderingIntent = U32(p + 64);
  // The cast keeps the bits: ICC stores these as signed 16.16 numbers, as Fixed does, so
  // 0x00010000 is 1.0.
  h.white = {Fixed(U32(p + 68)), Fixed(U32(p + 72)), Fixed(U32(p + 76))};
  h.creator = U32(p + 80);
  std::memcpy(h.reserved, p + 84, sizeof h.reserved);
  return h;
}

bool ReadFile(const char* path, std::vector<UInt8>& bytes) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  UInt8 buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  // fread answers 0 both at the end of the file and on an error; only ferror tells them apart, and
  // it must be asked before the file is closed.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

cmsHPROFILE OpenLcms(const std::vector<UInt8>& bytes) {
  return cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
}

// The profile in a file, or an error: fnfErr when the file cannot be read, cmProfileError
// when it is not a profile.
CMError OpenPath(const char* path, const CMProfileLocation& location, CMProfileRef* prof) {
  auto* p = new OpaqueCMProfileRef();
  if (!ReadFile(path, p->bytes)) {
    delete p;
    return fnfErr;
  }
  // The order matters. The size test keeps the read at offset 36 and the later header parse inside
  // the buffer, and OpenLcms comes last so that lcms is still null whenever this branch is taken
  // and deleting p is enough.
  if (p->bytes.size() < 128 || U32(p->bytes.data() + 36) != cmMagicNumber || !(p->lcms = OpenLcms(p->bytes))) {
    delete p;
    return cmProfileError;
  }
  p->location = location;
  p->header = ParseHeader(p->bytes.data());
  // Counted only after the last step that can fail; CMCloseProfile takes it back.
  Opened();
  *prof = p;
  return noErr;
}

CMError OpenSpec(const FSSpec& spec, CMProfileRef* prof) {
  char path[1024];
  if (KoraPathOfSpec(&spec, path, sizeof path) != noErr) return fnfErr;
  CMProfileLocation loc = {};
  loc.locType = cmFileBasedProfile;
  loc.u.fileLoc.spec = spec;
  return OpenPath(path, loc, prof);
}

// The POSIX paths of the profiles folders that exist, local domain first.
std::vector<std::string> ProfileFolders() {
  std::vector<std::string> folders;
  // This order is the precedence: FindSystemProfile takes the first folder that has the file, and
  // searches list profiles in the same order.
  for (SInt16 domain : {kLocalDomain, kUserDomain, kSystemDomain}) {
    SInt16 v;
    SInt32 d;
    if (FindFolder(domain, kColorSyncProfilesFolderType, kDontCreateFolder, &v, &d) != noErr) continue;
    char path[1024];
    if (KoraPathOfDir(v, d, path, sizeof path) != noErr) continue;
    // Two domains may resolve to one directory; listing it twice would make a search find each of
    // its profiles twice.
    if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
  }
  return folders;
}

// The files of a folder in name order, without the companions of resource forks.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  ::closedir(d);
  // readdir promises no order, so sorting keeps search indexes repeatable. The comparison is by
  // bytes: "Z.icc" comes before "a.icc".
  std::sort(names.begin(), names.end());
  return names;
}

bool FindSystemProfile(FSSpec& spec) {
  for (const std::string& folder : ProfileFolders()) {
    const std::string path = folder + "/" + kSystemProfileName;
    // Opening the file only tests that it is there and readable.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
      return KoraSpecOfPath(path.c_str(), &spec) == noErr;
    }
  }
  return false;
}

// Only fields whose mask bit is set are compared. A mask of 6 checks the class (2) and the data
// colour space (4); a mask of 0 accepts any header.
bool Matches(const CM2Header& h, const CMSearchRecord& s) {
  const UInt32 m = s.searchMask;
  if ((m & cmMatchProfileCMMType) && h.CMMType != s.CMMType) return false;
  if ((m & cmMatchProfileClass) && h.profileClass != s.profileClass) return false;
  if ((m & cmMatchDataColorSpace) && h.dataColorSpace != s.dataColorSpace) return false;
  if ((m & cmMatchProfileConnectionSpace) && h.profileConnectionSpace != s.profileConnectionSpace) return false;
  if ((m & cmMatchManufacturer) && h.deviceManufacturer != s.deviceManufacturer) return false;
  if ((m & cmMatchModel) && h.deviceModel != s.deviceModel) return false;
  if ((m & cmMatchAttributes) &&
      (h.deviceAttributes[0] != s.deviceAttributes[0] || h.deviceAttributes[1] != s.deviceAttributes[1]))
    return false;
  if ((m & cmMatchProfileFlags) && h.flags != s.profileFlags) return false;
  return true;
}

constexpr bool kLittleEndianHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The Little CMS layout of a bitmap space with its pixel size, or 0.
cmsUInt32Number FormatOf(CMBitmapColorSpace space, long pixelSize) {
  // Space and pixel size must agree: cmRGB24Space with 32 bits a pixel gives 0, which
  // CWMatchBitmap reports as cmUnsupportedDataType.
  switch (space) {
    case cmRGB24Space: return pixelSize == 24 ? TYPE_RGB_8 : 0;
    case cmRGB32Space:
    case cmARGB32Space: return pixelSize == 32 ? TYPE_ARGB_8 : 0;
    // Little CMS reads 16-bit samples in host order and the _SE layouts swap the bytes. On a
    // little-endian host the big-endian bytes 12 34 load as 0x3412, and the swap restores 0x1234.
    case cmRGB48Space: return pixelSize == 48 ? (kLittleEndianHost ? TYPE_RGB_16_SE : TYPE_RGB_16) : 0;
    case cmRGB48LSpace: return pixelSize == 48 ? (kLittleEndianHost ? TYPE_RGB_16 : TYPE_RGB_16_SE) : 0;
    default: return 0;
  }
}

void Quiet(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

extern "C" {

CMError CMOpenProfile(CMProfileRef* prof, const CMProfileLocation* theProfile) {
  if (!prof || !theProfile) return paramErr;
  *prof = nullptr;
  cmsSetLogErrorHandler(Quiet);
  switch (theProfile->locType) {
    case cmFileBasedProfile: return OpenSpec(theProfile->u.fileLoc.spec, prof);
    case cmPathBasedProfile: {
      // The caller's path may fill all 256 bytes without a terminator, so one more byte is
      // reserved for it.
      char path[257];
      std::memcpy(path, theProfile->u.pathLoc.path, 256);
      path[256] = 0;
      return OpenPath(path, *theProfile, prof);
    }
    default: return paramErr;
  }
}

// Colour worlds made from this profile stay usable, as they hold their own handles.
CMError CMCloseProfile(CMProfileRef prof) {
  if (!prof) return paramErr;
  cmsCloseProfile(prof->lcms);
  delete prof;
  Closed();
  return noErr;
}

CMError CMGetProfileHeader(CMProfileRef prof, CMAppleProfileHeader* header) {
  if (!prof || !header) return paramErr;
  header->cm2 = prof->header;
  return noErr;
}

CMError CMGetScriptProfileDescription(CMProfileRef prof, Str255 name, ScriptCode* code) {
  if (!prof || !name) return paramErr;
  // Zeroed so that a profile without a usable description yields an empty name.
  char text[256] = {0};
  cmsGetProfileInfoASCII(prof->lcms, cmsInfoDescription, "en", "US", text, sizeof text);
  // Str255 is a Pascal string with its length in the first byte, so 255 characters is the limit:
  // "sRGB" is stored as 4 followed by the four letters.
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  name[0] = UInt8(n);
  std::memcpy(name + 1, text, n);
  if (code) *code = smRoman;
  return noErr;
}

CMError NCMGetProfileLocation(CMProfileRef prof, CMProfileLocation* theProfile, UInt32* locationSize) {
  if (!prof || !locationSize) return paramErr;
  // A null theProfile only asks for the size, so a caller can learn the room needed before
  // fetching the location.
  if (theProfile) {
    if (*locationSize < sizeof(CMProfileLocation)) return paramErr;
    *theProfile = prof->location;
  }
  *locationSize = sizeof(CMProfileLocation);
  return noErr;
}

CMError CMGetSystemProfile(CMProfileRef* prof) {
  if (!prof) return paramErr;
  *prof = nullptr;
  FSSpec spec;
  if (!FindSystemProfile(spec)) return cmProfileNotFound;
  cmsSetLogErrorHandler(Quiet);
  // Every call opens a separate profile, which the caller must close.
  return OpenSpec(spec, prof);
}

CMError CMGetProfileByAVID(CMDisplayIDType, CMProfileRef* prof) { return CMGetSystemProfile(prof); }

CMError CMNewProfileSearch(CMSearchRecord* searchSpec, void* refCon, UInt32* count,
                           CMProfileSearchRef* searchResult) {
  if (!searchSpec || !searchResult) return paramErr;
  *searchResult = nullptr;
  cmsSetLogErrorHandler(Quiet);
  auto* search = new OpaqueCMProfileSearchRef();
  for (const std::string& folder : ProfileFolders()) {
    for (const std::string& name : FilesIn(folder)) {
      FSSpec spec;
      if (KoraSpecOfPath((folder + "/" + name).c_str(), &spec) != noErr) continue;
      CMProfileRef prof = nullptr;
      if (OpenSpec(spec, &prof) != noErr) continue;  // not a profile
      // The filter sees each profile that opens, before the mask is applied. The profile is closed
      // right after the tests, so the filter must neither keep nor close it.
      const bool dropped = searchSpec->filter && searchSpec->filter(prof, refCon);
      const bool keep = Matches(prof->header, *searchSpec) && !dropped;
      CMCloseProfile(prof);
      if (keep) search->found.push_back(spec);
    }
  }
  if (count) *count = UInt32(search->found.size());
  *searchResult = search;
  return noErr;
}

CMError CMSearchGetIndProfile(CMProfileSearchRef search, UInt32 index, CMProfileRef* prof) {
  if (!search || !prof) return paramErr;
  *prof = nullptr;
  // Indexes start at 1: with three profiles found, 1 to 3 are valid, while 0 and 4 are out of
  // range.
  if (index < 1 || index > search->found.size()) return cmRangeOverFlow;
  return OpenSpec(search->found[index - 1], prof);
}

void CMDisposeProfileSearch(CMProfileSearchRef search) { delete search; }

CMError NCWNewColorWorld(CMWorldRef* cw, CMProfileRef src, CMProfileRef dst) {
  if (!cw) return paramErr;
  *cw = nullptr;
  CMProfileRef system = nullptr;
  if (!src || !dst) {
    // One system profile serves for both ends when both are null. Nothing else has been allocated
    // yet, so returning here leaks nothing.
    if (CMError err = CMGetSystemProfile(&system)) return err;
  }
  const CMProfileRef from = src ? src : system, to = dst ? dst : system;
  auto* world = new OpaqueCMWorldRef();
  // Fresh handles made from the bytes let the caller close both profiles as soon as this returns.
  world->src = OpenLcms(from->bytes);
  world->dst = OpenLcms(to->bytes);
  // ICC defines intents 0 to 3; a larger value in the header falls back to perceptual.
  world->intent = from->header.renderingIntent <= 3 ? from->header.renderingIntent : INTENT_PERCEPTUAL;
  // Must wait until the bytes and the intent have been read, since from or to may be this profile.
  if (system) CMCloseProfile(system);
  // The two profiles must be able to meet.
  cmsHTRANSFORM probe = nullptr;
  // The trial formats follow each profile's own colour space at 16 bits, so a CMYK profile can
  // pass here; CWMatchBitmap is what insists on RGB.
  if (world->src && world->dst)
    probe = cmsCreateTransform(world->src, cmsFormatterForColorspaceOfProfile(world->src, 2, FALSE), world->dst,
                               cmsFormatterForColorspaceOfProfile(world->dst, 2, FALSE), world->intent, 0);
  if (!probe) {
    // Works on a partly built world because disposal skips null handles and counted is still
    // false.
    CWDisposeColorWorld(world);
    return cmCantConcatenateError;
  }
  cmsDeleteTransform(probe);
  Opened();
  world->counted = true;
  *cw = world;
  return noErr;
}

void CWDisposeColorWorld(CMWorldRef cw) {
  if (!cw) return;
  // Read before the delete, as it is needed after it.
  const bool counted = cw->counted;
  for (auto& kv : cw->transforms) cmsDeleteTransform(kv.second);
  if (cw->src) cmsCloseProfile(cw->src);
  if (cw->dst) cmsCloseProfile(cw->dst);
  delete cw;
  if (counted) Closed();
}

CMError CWMatchBitmap(CMWorldRef cw, CMBitmap* bitmap, CMBitmapCallBackUPP progressProc, void* refCon,
                      CMBitmap* matchedBitmap) {
  if (!cw || !bitmap || !bitmap->image) return paramErr;
  CMBitmap* out = matchedBitmap ? matchedBitmap : bitmap;
  // Only width and height must agree; row bytes and layout may differ between the two bitmaps.
  if (!out->image || out->width != bitmap->width || out->height != bitmap->height || bitmap->width < 0 ||
      bitmap->height < 0)
    return paramErr;
  const cmsUInt32Number inFormat = FormatOf(bitmap->space, bitmap->pixelSize);
  const cmsUInt32Number outFormat = FormatOf(out->space, out->pixelSize);
  if (!inFormat || !outFormat || cmsGetColorSpace(cw->src) != cmsSigRgbData ||
      cmsGetColorSpace(cw->dst) != cmsSigRgbData)
    return cmUnsupportedDataType;
  // A reference into the map, so the transform created below is stored for later calls with the
  // same pair of layouts.
  cmsHTRANSFORM& t = cw->transforms[{inFormat, outFormat}];
  // Between two 32-bit layouts the flag copies the unmatched first byte, which Little CMS would
  // otherwise leave unwritten in the output.
  if (!t) t = cmsCreateTransform(cw->src, inFormat, cw->dst, outFormat, cw->intent, cmsFLAGS_COPY_ALPHA);
  if (!t) return cmCantConcatenateError;
  for (long row = 0; row < bitmap->height; ++row) {
    // Asked before each row: a height of 3 reports 3, 2, 1. Rows finished before a stop stay
    // matched, so an in-place bitmap is then partly converted.
    if (progressProc && progressProc(SInt32(bitmap->height - row), refCon)) return userCanceledErr;
    // Going row by row steps over padding: 5 pixels of 24 bits use 15 bytes, and with 16 row bytes
    // the last one is not touched.
    cmsDoTransform(t, bitmap->image + row * bitmap->rowBytes, out->image + row * out->rowBytes,
                   cmsUInt32Number(bitmap->width));
  }
  return noErr;
}

long KoraColorSyncOpenCount(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gOpen;
}

}  // extern "C"
