/*
 * Registers icon families from one resource file with Icon Services and finds their references by
 * id. The constructor turns the file's reference number into the file spec that RegisterIcons
 * loads from, and the destructor unregisters what was added.
 */
#include "CIconDB.h"

#include <cstring>

#include "Resources.h"

CIconDB* CIconDB::sIconDB = nullptr;

CIconDB::CIconDB(unsigned long creator, short resFile) : mCreator(OSType(creator)) {
  FCBPBRec pb = {};
  Str255 name = {};
  pb.ioNamePtr = name;
  pb.ioRefNum = resFile == -1 ? CurResFile() : resFile;
  pb.ioFCBIndx = 0;
  // Without the file's place the name stays empty and nothing registers.
  if (PBGetFCBInfoSync(&pb) == noErr && FSMakeFSSpec(pb.ioVRefNum, pb.ioFCBParID, name, &mSpec) != noErr)
    mSpec.name[0] = 0;
  sIconDB = this;
}

CIconDB::~CIconDB() {
  if (sIconDB == this) sIconDB = nullptr;
  for (ArrayIndexT i = 1; i <= mIcons.GetCount(); ++i) UnregisterIconRef(mCreator, OSType(mIcons[i].id));
}

void CIconDB::RegisterIcons(long count, const long* ids) {
  for (long i = 0; ids && i < count; ++i) {
    IconRef icon = nullptr;
    // The id serves twice: as the icon type and, cut to 16 bits, as the resource ID.
    if (RegisterIconRefFromResource(mCreator, OSType(ids[i]), &mSpec, SInt16(ids[i]), &icon) == noErr && icon)
      mIcons.AddItem(SIconData{SInt32(ids[i]), icon});
  }
}

IconRef CIconDB::GetIcon(long id) const {
  for (ArrayIndexT i = 1; i <= mIcons.GetCount(); ++i)
    if (mIcons[i].id == id) return mIcons[i].icon;
  return nullptr;
}
