// Colour-matching helpers: profile records and the colour worlds made from them.
//
// Entry points:
//   GetProfileNameAndHeader   fill a profile record from a named or the system profile
//   GetProfileReference       find the installed profile a record names
//   CMMSearchFilterProc       the filter of that search
//   EqualProfile, EqualFileNameOnly   the two comparisons of records
//   cmm_Open, cmm_Close       a colour world from a scanner record to a destination record
//   cmm_GetProfiles           the scanner's own profile file and the system profile
//   cmm_MatchRows             rows of 24 or 48-bit pixels matched in place
//
// A record names a profile by its file name, its description and its header. A search of
// the installed profiles keeps version 2 profiles of the scanner class (for a source) or of
// the display and printer classes in RGB (for a destination); a profile whose description
// and header both equal the record's is the one meant, else the last one of the same file
// name stands in for it (a changed profile kept under its old name).
#pragma once
#include <cstddef>
#include <cstdint>

#include "CMApplication.h"

// Kept inside the settings record, so its layout is a file layout too (the header is in host
// order in memory; the settings record converts it).
struct SCMMProfInfo {
  Str255 fileName;     // at most 63 characters as filled here
  Str255 description;
  CMAppleProfileHeader header;
};
static_assert(sizeof(SCMMProfInfo) == 640, "a profile record is 640 bytes");
static_assert(offsetof(SCMMProfInfo, description) == 256 && offsetof(SCMMProfInfo, header) == 512,
              "profile record layout");

// Result codes.
constexpr short kCMMNoFolderOrFile = 1281;
constexpr short kCMMCannotOpen = 1282;
constexpr short kCMMNoWorld = 1283;

OSErr GetProfileNameAndHeader(SCMMProfInfo* record, unsigned char system);
short cmm_Open(const SCMMProfInfo* source, const SCMMProfInfo* destination, CMWorldRef* world);
short cmm_Close(CMWorldRef world);
constexpr long kCMMMatchChunk = 10000;  // pixels a matching call at most
// Matches 24-bit or 48-bit (16-bit samples in the machine's order) rows in place, a row at a
// time in chunks the matching takes; answers the first failing call's result, else 0.
CMError cmm_MatchRows(CMWorldRef world, unsigned char* rows, uint32_t width, uint32_t height, uint32_t rowBytes,
                      uint32_t bitsPerPixel);
// A null record stands for the system profile. The caller closes the reference.
CMProfileRef GetProfileReference(const SCMMProfInfo* record, unsigned char scanner);
// refCon points at the scanner flag; answers false for a profile the search keeps.
Boolean CMMSearchFilterProc(CMProfileRef profile, void* refCon);
bool EqualProfile(const SCMMProfInfo* a, const SCMMProfInfo* b);
bool EqualFileNameOnly(const SCMMProfInfo* a, const SCMMProfInfo* b);
short cmm_GetProfiles(CMProfileRef* source, CMProfileRef* destination);
