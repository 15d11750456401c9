// The descriptor of one simple-mode item: in memory in host order (the constant tables and the
// items' own flattening), on disk as a 100-byte big-endian image (the custom-size slots).
#pragma once
#include <cstddef>

#include "MacTypes.h"
#include "UDataType.h"

constexpr size_t kSimItemDescSize = 100;
constexpr UInt8 kSimItemNameMax = 63;  // what the 64-byte name field holds after its length byte

struct SSimItemDesc {
  UInt32 id;
  SInt32 nameIndex;
  unsigned char name[64];
  UDataType first;
  UDataType second;
  UDataType third;
  UInt32 extra;

  // Only the first word of each value is set; callers clear the whole record first.
  SSimItemDesc();
  // The name is cut to the field as SetSimItemDescName does under the driver's language.
  SSimItemDesc(UInt32 id, SInt32 nameIndex, ConstStr255Param name, UDataType first, UDataType second,
               UDataType third, UInt32 extra);
};

// Copies a length-prefixed name into a descriptor's field, cut to 63 bytes. Under a two-byte
// script the cut never leaves the lead byte of a character last.
void SetSimItemDescName(unsigned char field[64], ConstStr255Param name, bool twoByteScript);
// Whether a byte opens a two-byte character of the regional script.
bool IsTwoByteLead(unsigned char c);

// The big-endian image. An output size (id bit 30) carries two doubles and a 32-bit unit; the
// other categories carry 32-bit words in the first half of each value.
void PutSimItemDesc(const SSimItemDesc& desc, UInt8* out);
// The image of one slot back in host order; a name length past the field is cut to it.
void GetSimItemDesc(const UInt8* in, SSimItemDesc& desc);
