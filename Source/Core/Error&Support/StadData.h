// The document-type data file: a 768-byte record, then three gamma tables of 65536 16-bit
// entries, in the driver folder of the user domain. Nothing in the driver uses it.
#pragma once
#include "MacTypes.h"

constexpr long kStadRecordSize = 768;
constexpr long kStadGammaSize = 3 * 65536 * 2;

// Either part may be null: a null record is skipped (Save sets the file to the record's
// length first). 0 on success, -1 for a short transfer, else the file system's error.
OSErr SaveStadData(const unsigned char* record, const unsigned short* gamma);
OSErr LoadStadData(unsigned char* record, unsigned short* gamma);
OSErr DeleteStadData();
