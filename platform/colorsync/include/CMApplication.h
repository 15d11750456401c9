// ColorSync stand-in (version 2 interfaces) on Little CMS: profiles opened from files of the
// ColorSync profiles folders, their headers and descriptions, the system and display
// profile, profile searches with a filter, and colour worlds that match bitmaps of 8-bit
// RGB (24 or 32 bits a pixel) and 16-bit RGB (48 bits a pixel, either byte order).
//
// Profiles are looked for in the profiles folder of the local domain, then of the user and
// system domains. The system profile is "sRGB Profile.icc" from those folders; the display's
// profile is the system profile.
#pragma once
#include "Files.h"
#include "MacTypes.h"

typedef OSStatus CMError;
struct OpaqueCMProfileRef;
typedef OpaqueCMProfileRef* CMProfileRef;
struct OpaqueCMWorldRef;
typedef OpaqueCMWorldRef* CMWorldRef;
struct OpaqueCMProfileSearchRef;
typedef OpaqueCMProfileSearchRef* CMProfileSearchRef;
typedef UInt32 CMDisplayIDType;

constexpr CMError cmProfileError = -170;
constexpr CMError cmMethodError = -171;
constexpr CMError cmProfileNotFound = -176;
constexpr CMError cmCantConcatenateError = -178;
constexpr CMError cmUnsupportedDataType = -181;
constexpr CMError cmRangeOverFlow = -4214;

constexpr OSType cmMagicNumber = FOUR_CHAR("acsp");
constexpr UInt32 cmCS2ProfileVersion = 0x02000000;
constexpr OSType cmInputClass = FOUR_CHAR("scnr");
constexpr OSType cmDisplayClass = FOUR_CHAR("mntr");
constexpr OSType cmOutputClass = FOUR_CHAR("prtr");
constexpr OSType cmRGBData = FOUR_CHAR("RGB ");
constexpr OSType cmCMYKData = FOUR_CHAR("CMYK");
constexpr OSType cmGrayData = FOUR_CHAR("GRAY");
constexpr OSType cmXYZData = FOUR_CHAR("XYZ ");
constexpr OSType cmLabData = FOUR_CHAR("Lab ");

struct CMDateTime {
  UInt16 year;
  UInt16 month;
  UInt16 dayOfTheMonth;
  UInt16 hours;
  UInt16 minutes;
  UInt16 seconds;
};

struct CMFixedXYZColor {
  Fixed X;
  Fixed Y;
  Fixed Z;
};

// The ICC profile header of a version 2 profile, in host byte order.
struct CM2Header {
  UInt32 size;
  OSType CMMType;
  UInt32 profileVersion;
  OSType profileClass;
  OSType dataColorSpace;
  OSType profileConnectionSpace;
  CMDateTime dateTime;
  OSType CS2profileSignature;
  OSType platform;
  UInt32 flags;
  OSType deviceManufacturer;
  UInt32 deviceModel;
  UInt32 deviceAttributes[2];
  UInt32 renderingIntent;
  CMFixedXYZColor white;
  OSType creator;
  char reserved[44];
};
static_assert(sizeof(CM2Header) == 128, "the ICC header is 128 bytes");

union CMAppleProfileHeader {
  CM2Header cm2;
  UInt8 bytes[128];
};
static_assert(sizeof(CMAppleProfileHeader) == 128, "the ICC header is 128 bytes");

constexpr SInt16 cmNoProfileBase = 0;
constexpr SInt16 cmFileBasedProfile = 1;
constexpr SInt16 cmPathBasedProfile = 5;

struct CMFileLocation {
  FSSpec spec;
};
struct CMPathLocation {
  char path[256];
};
union CMProfLoc {
  CMFileLocation fileLoc;
  CMPathLocation pathLoc;
};
struct CMProfileLocation {
  SInt16 locType;
  CMProfLoc u;
};
constexpr UInt32 cmCurrentProfileLocationSize = sizeof(CMProfileLocation);

// Search: the header fields the mask names must equal; then the filter drops a profile by
// answering true.
typedef Boolean (*CMProfileFilterProcPtr)(CMProfileRef prof, void* refCon);
typedef CMProfileFilterProcPtr CMProfileFilterUPP;
inline CMProfileFilterUPP NewCMProfileFilterUPP(CMProfileFilterProcPtr p) { return p; }
inline void DisposeCMProfileFilterUPP(CMProfileFilterUPP) {}

constexpr UInt32 cmMatchAnyProfile = 0;
constexpr UInt32 cmMatchProfileCMMType = 1u << 0;
constexpr UInt32 cmMatchProfileClass = 1u << 1;
constexpr UInt32 cmMatchDataColorSpace = 1u << 2;
constexpr UInt32 cmMatchProfileConnectionSpace = 1u << 3;
constexpr UInt32 cmMatchManufacturer = 1u << 4;
constexpr UInt32 cmMatchModel = 1u << 5;
constexpr UInt32 cmMatchAttributes = 1u << 6;
constexpr UInt32 cmMatchProfileFlags = 1u << 7;

struct CMSearchRecord {
  OSType CMMType;
  OSType profileClass;
  OSType dataColorSpace;
  OSType profileConnectionSpace;
  UInt32 deviceManufacturer;
  UInt32 deviceModel;
  UInt32 deviceAttributes[2];
  UInt32 profileFlags;
  UInt32 searchMask;
  CMProfileFilterUPP filter;
};

// Bitmaps: the space is a colour space and a packing.
typedef UInt32 CMBitmapColorSpace;
constexpr CMBitmapColorSpace cmRGBSpace = 1;
constexpr CMBitmapColorSpace cmLong8ColorPacking = 0x0800;
constexpr CMBitmapColorSpace cmAlphaFirstPacking = 0x1000;
constexpr CMBitmapColorSpace cm24_8ColorPacking = 0x2100;
constexpr CMBitmapColorSpace cm48_16ColorPacking = 0x2900;
constexpr CMBitmapColorSpace cmLittleEndianPacking = 0x4000;
constexpr CMBitmapColorSpace cmRGB24Space = cmRGBSpace | cm24_8ColorPacking;
constexpr CMBitmapColorSpace cmRGB32Space = cmRGBSpace | cmLong8ColorPacking;  // first byte not matched
constexpr CMBitmapColorSpace cmARGB32Space = cmRGBSpace | cmLong8ColorPacking | cmAlphaFirstPacking;
constexpr CMBitmapColorSpace cmRGB48Space = cmRGBSpace | cm48_16ColorPacking;  // big-endian samples
constexpr CMBitmapColorSpace cmRGB48LSpace = cmRGB48Space | cmLittleEndianPacking;

struct CMBitmap {
  char* image;
  long width;
  long height;
  long rowBytes;
  long pixelSize;
  CMBitmapColorSpace space;
  long user1;
  long user2;
};

// Answers true to stop matching; progress counts down the rows left.
typedef Boolean (*CMBitmapCallBackProcPtr)(SInt32 progress, void* refCon);
typedef CMBitmapCallBackProcPtr CMBitmapCallBackUPP;

extern "C" {
KORA_EXPORT CMError CMOpenProfile(CMProfileRef* prof, const CMProfileLocation* theProfile);
KORA_EXPORT CMError CMCloseProfile(CMProfileRef prof);
KORA_EXPORT CMError CMGetProfileHeader(CMProfileRef prof, CMAppleProfileHeader* header);
KORA_EXPORT CMError CMGetScriptProfileDescription(CMProfileRef prof, Str255 name, ScriptCode* code);
// locationSize: the room at theProfile on entry, the location's size on return.
KORA_EXPORT CMError NCMGetProfileLocation(CMProfileRef prof, CMProfileLocation* theProfile, UInt32* locationSize);

KORA_EXPORT CMError CMGetSystemProfile(CMProfileRef* prof);
KORA_EXPORT CMError CMGetProfileByAVID(CMDisplayIDType theID, CMProfileRef* prof);

KORA_EXPORT CMError CMNewProfileSearch(CMSearchRecord* searchSpec, void* refCon, UInt32* count,
                                       CMProfileSearchRef* searchResult);
KORA_EXPORT CMError CMSearchGetIndProfile(CMProfileSearchRef search, UInt32 index, CMProfileRef* prof);
KORA_EXPORT void CMDisposeProfileSearch(CMProfileSearchRef search);

// A null profile stands for the system profile. The world keeps what it needs of both.
KORA_EXPORT CMError NCWNewColorWorld(CMWorldRef* cw, CMProfileRef src, CMProfileRef dst);
KORA_EXPORT void CWDisposeColorWorld(CMWorldRef cw);
// Without a matched bitmap the bitmap is matched in place.
KORA_EXPORT CMError CWMatchBitmap(CMWorldRef cw, CMBitmap* bitmap, CMBitmapCallBackUPP progressProc, void* refCon,
                                  CMBitmap* matchedBitmap);

// Test hook: the profiles and worlds open.
KORA_EXPORT long KoraColorSyncOpenCount(void);
}
