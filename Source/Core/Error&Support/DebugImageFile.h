// Image bytes dumped to a file on the desktop, for looking at intermediate images.
#pragma once
#include "MacTypes.h"

// Starts the file afresh when it is missing or truncate is set, else appends width x height
// bytes of data.
OSErr Debug_MakeImageFile(const unsigned char* name, unsigned long width, unsigned long height, unsigned char* data,
                          bool truncate);
