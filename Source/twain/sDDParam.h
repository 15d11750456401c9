// The device parameter-database descriptors of the model, registered when the source is
// enabled: kind, id, resolution, mode and flag bits of each record, its file as string list
// and item, its offset, length and byte-order word.
#pragma once
#include "MacTypes.h"

struct SDDParam {
  UInt32 kind;
  SInt16 id;
  UInt32 resolution;
  UInt8 mode;
  UInt32 flags;
  UInt16 list;
  UInt16 item;
  UInt32 offset;
  UInt32 length;
  UInt32 lastWord;
};

extern const SDDParam sDDParam[];
extern const UInt32 sNumOfTargetDDP;
