#include "CIop.h"

CIop* CIop::sIop = nullptr;

OSErr CIop::GetFolderMdata(short*, SInt32*) { return fnfErr; }
