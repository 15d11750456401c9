/*
 * Moves the driver's settings between the capabilities and a fixed 1648-byte record, and turns
 * that record between host order and big-endian file order. One field table drives filling and
 * swapping, and supplies the offsets for checking and applying. Filling, checking and applying all
 * work on a record in host order. A stored record is therefore swapped to host order first, then
 * checked, then applied; a new one is filled first and swapped to file order last.
 */
#include "SettingsRecord.h"

#include <cstring>

#include "CCapEnum.h"
#include "CCapMgr.h"
#include "UByteOrder.h"

namespace {

enum EFieldKind : uint8_t {
  kWord,      // 32 bits
  kFix32,     // two 16-bit halves
  kHalf,      // 16 bits
  kFileSpec,  // 70 bytes: i16, i32, name
  kProfile,   // 640 bytes: names, then a header
};

// Ties a place in the record to the capability kept there. Rows with id 0 are still byte-swapped
// by their kind, but no capability is read or set for them.
struct SField {
  uint16_t offset;
  EFieldKind kind;
  uint32_t capID;  // 0: magic, version or reserved
};

// Record order.
constexpr SField kFields[] = {
    {0, kWord, 0},  // magic
    {4, kWord, 0},  // version
    {8, kWord, 0x8001},
    {12, kFix32, ICAP_XRESOLUTION},
    {16, kFix32, ICAP_YRESOLUTION},
    {20, kWord, ICAP_SUPPORTEDSIZES},
    {24, kWord, 0x8023},
    {28, kWord, 0x8417},
    {32, kWord, 0x8418},
    {36, kWord, 0x8012},
    {40, kWord, 0x8013},
    {44, kWord, 0x8020},
    {48, kWord, 0x802F},
    {52, kWord, 0x800E},
    {56, kWord, 0x800F},
    {60, kWord, 0x8010},
    {64, kWord, 0x8011},
    {68, kWord, 0x801A},
    {72, kWord, 0x8014},
    {76, kFix32, ICAP_THRESHOLD},
    {80, kWord, ICAP_LIGHTPATH},
    {84, kWord, ICAP_AUTOBRIGHT},
    {88, kWord, 0x801B},
    {92, kWord, 0x8021},
    {96, kWord, 0x8022},
    {100, kWord, 0x8032},
    {104, kWord, 0x801E},
    {108, kWord, 0x801F},
    {112, kWord, 0x841D},
    {116, kWord, 0x841E},
    {120, kWord, 0x8025},
    {124, kFileSpec, 0x8026},
    {194, kHalf, 0},
    {196, kWord, 0x8027},
    {200, kFileSpec, 0},
    {270, kFileSpec, 0x8028},
    {340, kWord, 0x802B},
    {344, kWord, 0x802C},
    {348, kProfile, 0x802D},
    {988, kProfile, 0x802E},
    {1628, kWord, 0},
    {1632, kWord, 0},
    {1636, kWord, 0x8030},
    {1640, kWord, 0x8031},
    {1644, kWord, 0x8084},
};

// The order the driver sets them in.
constexpr uint32_t kApplyOrder[] = {
    0x8001, ICAP_XRESOLUTION, ICAP_YRESOLUTION, ICAP_SUPPORTEDSIZES, 0x8023, 0x8417, 0x8418, 0x8012,
    0x8013, 0x8020, 0x802F, 0x800E, 0x800F, 0x8010, 0x8011, 0x801A, 0x8014, ICAP_THRESHOLD, ICAP_LIGHTPATH,
    ICAP_AUTOBRIGHT, 0x801B, 0x8032, 0x801E, 0x801F, 0x8021, 0x8022, 0x802B, 0x8025, 0x802C, 0x8026,
    0x8027, 0x8028, 0x841D, 0x841E, 0x802D, 0x802E, 0x8030, 0x8031, 0x8084};

constexpr size_t kFileSpecSize = 70;
constexpr size_t kProfileSize = 640;
constexpr size_t kProfileHeaderAt = 512;

// Gives the number of bytes to copy for a field. FieldsCoverTheRecord repeats these sizes because
// this function is not constexpr, so a new kind must be added to both.
size_t FieldSize(EFieldKind kind) {
  switch (kind) {
    case kHalf: return 2;
    case kFileSpec: return kFileSpecSize;
    case kProfile: return kProfileSize;
    default: return 4;
  }
}

// Walks the rows and demands that each starts where the last one ended, so a gap, an overlap or a
// wrong size stops the build. For example, the file item at 124 takes 70 bytes and the next row
// must be at 194.
constexpr bool FieldsCoverTheRecord() {
  size_t at = 0;
  for (const SField& f : kFields) {
    if (f.offset != at) return false;
    at += f.kind == kHalf ? 2 : f.kind == kFileSpec ? kFileSpecSize : f.kind == kProfile ? kProfileSize : 4;
  }
  return at == kSettingsRecordSize;
}
static_assert(FieldsCoverTheRecord(), "the fields lie end to end over the 1648-byte record");

// Returns null for an id without a row. Do not pass 0: it would match the magic's row.
const SField* FieldOf(uint32_t capID) {
  for (const SField& f : kFields)
    if (f.capID == capID) return &f;
  return nullptr;
}

// One 16- or 32-bit value between host and file order.
void Word(unsigned char* p, bool toHost) {
  // The copies go through memcpy because a field need not be aligned: the parent directory of the
  // item at 124 lies at 126.
  uint32_t v;
  if (toHost) {
    v = UByteOrder::GetU32BE(p);
    std::memcpy(p, &v, 4);
  } else {
    std::memcpy(&v, p, 4);
    UByteOrder::PutU32BE(p, v);
  }
}

void Half(unsigned char* p, bool toHost) {
  uint16_t v;
  if (toHost) {
    v = UByteOrder::GetU16BE(p);
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(&v, p, 2);
    UByteOrder::PutU16BE(p, v);
  }
}

// Header layouts: runs of 32-bit and 16-bit fields from a header offset.
struct SRun {
  // Counted from the start of the header, which fills the last 128 bytes of the profile record, so
  // 8 bits are enough.
  uint8_t offset;
  uint8_t count;
  uint8_t width;
};
constexpr SRun kColorSync1Header[] = {{0, 13, 4}, {52, 6, 2}};
constexpr SRun kICCHeader[] = {{0, 6, 4}, {24, 6, 2}, {36, 12, 4}};
constexpr SRun kOtherHeader[] = {{0, 3, 4}, {20, 4, 4}};

// Picks the layout from the version, which must be passed in host order. The caller reads it
// beforehand because the version field, at offset 8, lies inside the first run of each layout and
// is swapped with it. Bytes outside the runs stay as they are.
void SwapHeader(unsigned char* header, uint32_t version, bool toHost) {
  const SRun* runs = kOtherHeader;
  size_t n = sizeof kOtherHeader / sizeof *kOtherHeader;
  // The top byte is the major version: 0x04200000 gives 4.
  uint32_t major = version >> 24;
  if (version == 0x00000100) {
    runs = kColorSync1Header;
    n = sizeof kColorSync1Header / sizeof *kColorSync1Header;
  } else if (major == 2 || major == 4) {
    // Every version 2 and 4 header has the ICC layout, minor versions included.
    runs = kICCHeader;
    n = sizeof kICCHeader / sizeof *kICCHeader;
  }
  for (size_t r = 0; r < n; ++r)
    for (uint8_t i = 0; i < runs[r].count; ++i) {
      unsigned char* p = header + runs[r].offset + i * runs[r].width;
      runs[r].width == 4 ? Word(p, toHost) : Half(p, toHost);
    }
}

// Swaps the volume and the parent directory; the name is bytes and has no order to change.
void FileSpec(unsigned char* p, bool toHost) {
  Half(p, toHost);
  Word(p + 2, toHost);
}

// Applies one direction to the whole record in place. The record does not note which order it is
// in, so the caller must keep track: on a little-endian host a wrong extra call reverses the
// fields again.
void Swap(unsigned char* record, bool toHost) {
  for (const SField& f : kFields) {
    unsigned char* p = record + f.offset;
    switch (f.kind) {
      case kWord: Word(p, toHost); break;
      case kFix32: toHost ? Fix32_SwapBigToHost(p) : Fix32_SwapHostToBig(p); break;
      case kHalf: Half(p, toHost); break;
      case kFileSpec: FileSpec(p, toHost); break;
      case kProfile: toHost ? CmmSwapBigToHost(p) : CmmSwapHostToBig(p); break;
    }
  }
}

uint32_t HostWord(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

void SettingsRecordSwapBigToHost(unsigned char* record) { Swap(record, true); }
void SettingsRecordSwapHostToBig(unsigned char* record) { Swap(record, false); }

// Swaps each half by itself and keeps the whole part in the low 16 bits. The file bytes 01 2C 80
// 00, which are 300.5, become 0x8000012C; a plain 32-bit swap would give 0x012C8000, with the
// halves exchanged.
void Fix32_SwapBigToHost(unsigned char* field) {
  uint32_t whole = UByteOrder::GetU16BE(field), frac = UByteOrder::GetU16BE(field + 2);
  uint32_t image = whole | frac << 16;
  std::memcpy(field, &image, 4);
}

void Fix32_SwapHostToBig(unsigned char* field) {
  uint32_t image = HostWord(field);
  UByteOrder::PutU16BE(field, uint16_t(image));
  UByteOrder::PutU16BE(field + 2, uint16_t(image >> 16));
}

void CmmSwapBigToHost(unsigned char* profileRecord) {
  unsigned char* header = profileRecord + kProfileHeaderAt;
  SwapHeader(header, UByteOrder::GetU32BE(header + 8), true);
}

void CmmSwapHostToBig(unsigned char* profileRecord) {
  unsigned char* header = profileRecord + kProfileHeaderAt;
  SwapHeader(header, HostWord(header + 8), false);
}

// Expects host order, sets nothing, and refuses a null record. Each id of the apply order must
// have both a field and a capability. Only enumerations have their value checked against the list
// they hold; values for other container types pass unchecked.
bool SettingsRecordIsValid(const unsigned char* record) {
  if (!record || HostWord(record) != kSettingsMagic || HostWord(record + 4) != kSettingsVersion) return false;
  CCapMgr* mgr = CCapMgr::GetCapMgr();
  if (!mgr) return false;
  for (uint32_t id : kApplyOrder) {
    const SField* f = FieldOf(id);
    CCapability* cap = mgr->GetCapability(id, false);
    if (!f || !cap) return false;
    if (cap->GetContainerType() != TWON_ENUMERATION) continue;
    if (!static_cast<const CCapEnum*>(cap)->Contains(HostWord(record + f->offset))) return false;
  }
  return true;
}

// Relies on each id in kApplyOrder having a row in kFields, since the result of FieldOf is used
// without a test. Run SettingsRecordIsValid first, as no value is checked here.
void SettingsRecordApply(const unsigned char* record) {
  for (uint32_t id : kApplyOrder) {
    const SField* f = FieldOf(id);
    const unsigned char* p = record + f->offset;
    // Files and profiles are handed over as an address inside the record, other fields as their
    // 32-bit value.
    bool bytes = f->kind == kFileSpec || f->kind == kProfile;
    CCapMgr::SetCapValue(id, bytes ? reinterpret_cast<unsigned long>(p) : HostWord(p), -1);
  }
}

void SettingsRecordFill(unsigned char* record) {
  // Clearing first gives the reserved fields, and any file or profile without a value, defined
  // zero bytes.
  std::memset(record, 0, kSettingsRecordSize);
  std::memcpy(record, &kSettingsMagic, 4);
  std::memcpy(record + 4, &kSettingsVersion, 4);
  for (const SField& f : kFields) {
    if (!f.capID) continue;
    unsigned long value = CCapMgr::GetCapValue(f.capID, -1);
    unsigned char* p = record + f.offset;
    if (f.kind == kFileSpec || f.kind == kProfile) {
      if (value) std::memcpy(p, reinterpret_cast<const void*>(value), FieldSize(f.kind));
    } else {
      uint32_t word = uint32_t(value);
      // Four bytes fit each field that gets here: the one 16-bit row has id 0 and was skipped
      // above.
      std::memcpy(p, &word, 4);
    }
  }
}
