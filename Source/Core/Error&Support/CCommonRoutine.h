// Folders, files and resources of the framework: the driver folder inside Preferences, the
// temporary folder, the preferences file, single resources in a file's resource fork and
// the custom icon of the files the driver writes.
#pragma once
#include "Files.h"

constexpr short kDriverNamesList = 16060;      // item 1 parameter file, item 2 driver folder
constexpr short kDriverNamesList2nd = 16061;   // the same for the second scanner model
constexpr short kDriverFileNamesList = 16062;  // item 2 preferences file, item 5 document-type data
constexpr short kDriverIconFamily = 18000;
constexpr short kCustomIconResID = -16455;

OSErr kFindPrefDriverFolder(short* vRefNum, SInt32* dirID, bool localFirst);
OSErr kFindTempFolder(short* vRefNum, SInt32* dirID);
OSErr GetPrefFileSpec(FSSpec& spec, unsigned char create);

bool SetResource(const FSSpec& file, unsigned long type, short id, void* data, unsigned long size);
bool GetResource(const FSSpec& file, unsigned long type, short id, void* buffer, unsigned long size);
bool SetCustomIcon(const FSSpec& file, short iconId);
// Replaces an existing file's data fork only once the new contents are written in full.
OSErr WriteDataForkBeside(const FSSpec& target, const void* data, SInt32 size);

// Thin file wrappers over the driver folder. Reads and writes give -1 when fewer bytes than
// asked were moved; an open that fails shows code -43 and gives 0.
unsigned short kFSOpen(unsigned short* unused, unsigned char* name, bool localFirst);
OSErr kFSRead(unsigned char* buffer, unsigned long& count, unsigned short refNum);
OSErr kFSWrite(unsigned char* buffer, unsigned long count, unsigned short refNum);
OSErr kFSClose(unsigned short refNum);
