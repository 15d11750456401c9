/*
 * Builds item descriptors, fits their names into a 64-byte field and converts them to and from the
 * big-endian image. In the image the name starts at byte 8, the three eight-byte values at 72, 80
 * and 88, and the extra word at 96. One bit of the id decides how the first two values are stored,
 * so a reader needs the id first.
 */
#include "SSimItemDesc.h"

#include <cstring>

#include "UByteOrder.h"
#include "USimLanguage.h"

namespace {
constexpr UInt32 kOutputSizeCategory = 0x40000000;

void PutValue(UInt8* p, const UDataType& v, bool isDouble) {
  if (isDouble) {
    UByteOrder::PutF64BE(p, v.d);
  } else {
    // The word fills the first four bytes; the other four are zeroed so that no old buffer
    // contents reach the image.
    UByteOrder::PutU32BE(p, v.u);
    std::memset(p + 4, 0, 4);
  }
}

UDataType GetValue(const UInt8* p, bool isDouble) {
  if (isDouble) return UDataType(UByteOrder::GetF64BE(p));
  return UDataType(UInt32(UByteOrder::GetU32BE(p)));
}
}  // namespace

// Leaves id, nameIndex, name and extra unset.
SSimItemDesc::SSimItemDesc() : first(UInt32(0)), second(UInt32(0)), third(UInt32(0)) {}

SSimItemDesc::SSimItemDesc(UInt32 id_, SInt32 nameIndex_, ConstStr255Param name_, UDataType first_,
                           UDataType second_, UDataType third_, UInt32 extra_)
    : id(id_), nameIndex(nameIndex_), name(), first(first_), second(second_), third(third_), extra(extra_) {
  // The language is asked only for a name that must be cut: the tables are built before any
  // resource file is open.
  SetSimItemDescName(name, name_, name_ && name_[0] > kSimItemNameMax && USimLanguage::IsJapanese());
}

bool IsTwoByteLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void SetSimItemDescName(unsigned char field[64], ConstStr255Param name, bool twoByteScript) {
  std::memset(field, 0, 64);
  if (!name) return;
  UInt8 length = name[0] > kSimItemNameMax ? kSimItemNameMax : name[0];
  if (twoByteScript && length < name[0]) {
    // Walk the characters so that a cut through a two-byte one drops its lead byte too.
    UInt8 whole = 0;
    // Walks from the start because a trail byte can have a lead byte's value. With 62 one-byte
    // characters and then a two-byte one, whole stops at 62, since 64 would pass 63.
    while (whole < length) {
      const UInt8 step = IsTwoByteLead(name[1 + whole]) ? 2 : 1;
      if (whole + step > length) break;
      whole = UInt8(whole + step);
    }
    length = whole;
  }
  field[0] = length;
  std::memcpy(field + 1, name + 1, length);
}

void PutSimItemDesc(const SSimItemDesc& desc, UInt8* out) {
  const bool size = (desc.id & kOutputSizeCategory) != 0;
  UByteOrder::PutU32BE(out, desc.id);
  UByteOrder::PutU32BE(out + 4, UInt32(desc.nameIndex));
  std::memcpy(out + 8, desc.name, 64);
  PutValue(out + 72, desc.first, size);
  PutValue(out + 80, desc.second, size);
  PutValue(out + 88, desc.third, false);
  UByteOrder::PutU32BE(out + 96, desc.extra);
}

void GetSimItemDesc(const UInt8* in, SSimItemDesc& desc) {
  desc.id = UByteOrder::GetU32BE(in);
  const bool size = (desc.id & kOutputSizeCategory) != 0;
  desc.nameIndex = SInt32(UByteOrder::GetU32BE(in + 4));
  std::memcpy(desc.name, in + 8, 64);
  // A stored length of 200 becomes 63, keeping later reads inside the field.
  if (desc.name[0] > kSimItemNameMax) desc.name[0] = kSimItemNameMax;
  desc.first = GetValue(in + 72, size);
  desc.second = GetValue(in + 80, size);
  desc.third = GetValue(in + 88, false);
  desc.extra = UByteOrder::GetU32BE(in + 96);
}
