// Until the colour-matching helpers and the parameter database are built, a profile cannot
// be read, so the default profiles cannot be set and a session does not open.
#include "ImagingSeam.h"

namespace ImagingSeam {

void Initialize() {}
void Terminate() {}

void MakeLinearCurve(unsigned short* table, unsigned long entries) {
  for (unsigned long i = 0; i < entries; ++i) table[i] = static_cast<unsigned short>(i);
}

OSErr GetProfileNameAndHeader(void*, unsigned char) { return unimpErr; }

void DeleteParamDB() {}

}  // namespace ImagingSeam
