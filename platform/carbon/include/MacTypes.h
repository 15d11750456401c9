// Basic types of the Carbon stand-in. Sizes are fixed so records keep their layout on 64-bit.
#pragma once
#include <cstddef>
#include <cstdint>

// Gives the other headers their common vocabulary: scalar types, Pascal string buffers, coordinate
// records, error numbers and four-character codes. Everything is a typedef, plain record or
// compile-time constant, so including it adds no state.
#define KORA_EXPORT __attribute__((visibility("default")))

typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;

typedef unsigned char Boolean;
typedef char* Ptr;
// Points to a pointer to the block, so a Ptr copied out of it goes stale once the block moves, as
// resizing may cause.
typedef Ptr* Handle;
// Follows the platform's long, 8 bytes on LP64, unlike the fixed-width types.
typedef long Size;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 FourCharCode;
typedef FourCharCode OSType;
typedef FourCharCode ResType;
typedef SInt16 ScriptCode;
typedef UInt32 ByteCount;
// The value times 65536: 1.5 is 0x00018000.
typedef SInt32 Fixed;  // 16.16

// Byte 0 holds the length, leaving 255 for text; no zero terminator is implied.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str32[33];
typedef unsigned char Str31[32];
typedef unsigned char Str27[28];
typedef unsigned char Str15[16];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;
typedef const unsigned char* ConstStr63Param;
typedef const unsigned char* ConstStr31Param;
typedef StringPtr* StringHandle;
// A reference constant wide enough for an address.
typedef uintptr_t URefCon;

// Vertical comes first, so {10, 20} means v = 10, h = 20.
struct Point {
  SInt16 v;
  SInt16 h;
};
struct Rect {
  SInt16 top;
  SInt16 left;
  SInt16 bottom;
  SInt16 right;
};
typedef Rect* RectPtr;

constexpr OSErr noErr = 0;
constexpr OSErr unimpErr = -4;
constexpr OSErr dskFulErr = -34;
constexpr OSErr nsvErr = -35;
constexpr OSErr ioErr = -36;
constexpr OSErr bdNamErr = -37;
constexpr OSErr fnOpnErr = -38;
// Shares -39 with noSuchIconErr in Icons.h; only the call that returned it tells them apart.
constexpr OSErr eofErr = -39;
constexpr OSErr posErr = -40;
constexpr OSErr tmfoErr = -42;
constexpr OSErr fnfErr = -43;
constexpr OSErr wPrErr = -44;
constexpr OSErr fLckdErr = -45;
constexpr OSErr fBsyErr = -47;
constexpr OSErr dupFNErr = -48;
constexpr OSErr opWrErr = -49;
constexpr OSErr paramErr = -50;
constexpr OSErr rfNumErr = -51;
constexpr OSErr permErr = -54;
constexpr OSErr wrPermErr = -61;
constexpr OSErr memFullErr = -108;
constexpr OSErr nilHandleErr = -109;
constexpr OSErr memWZErr = -111;
constexpr OSErr dirNFErr = -120;
constexpr OSErr userCanceledErr = -128;
constexpr OSErr resNotFound = -192;
constexpr OSErr resFNotFound = -193;
constexpr OSErr addResFailed = -194;
constexpr OSErr rmvResFailed = -196;
constexpr OSErr mapReadErr = -199;
constexpr OSErr afpAccessDenied = -5000;
constexpr OSErr errFSBadFSRef = -1401;

// Four-character codes written as 'abcd' in the code are multi-character literals.
constexpr OSType FOUR_CHAR(const char (&s)[5]) {
  // UInt8 stops characters above 0x7F sign-extending over their neighbours; "pref" gives
  // 0x70726566.
  return (OSType(UInt8(s[0])) << 24) | (OSType(UInt8(s[1])) << 16) | (OSType(UInt8(s[2])) << 8) |
         OSType(UInt8(s[3]));
}
