// What the controller uses of the image utilities, the colour-matching helpers and the device
// parameter database, in one place.
#pragma once
#include "MacTypes.h"

namespace ImagingSeam {

// The shared default curves, for the controller's lifetime.
void Initialize();
void Terminate();
// An identity curve of entries 16-bit values.
void MakeLinearCurve(unsigned short* table, unsigned long entries);
// Completes a 640-byte profile record: mode 0 the profile named at its start, in the local
// ColorSync profiles folder; mode 1 the system profile, whose name is written too.
OSErr GetProfileNameAndHeader(void* record, unsigned char mode);
// Deletes the current device parameter database, if any.
void DeleteParamDB();

}  // namespace ImagingSeam
