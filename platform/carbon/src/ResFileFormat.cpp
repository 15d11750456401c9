#include "ResFileFormat.h"

namespace kora_res {
namespace {

constexpr uint32_t kMagic = 0x4B524553;  // 'KRES'

struct Cursor {
  const std::vector<uint8_t>& b;
  size_t pos = 0;
  bool ok = true;
  bool Need(size_t n) {
    if (!ok || b.size() - pos < n) ok = false;
    return ok;
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = uint32_t(b[pos]) << 24 | uint32_t(b[pos + 1]) << 16 | uint32_t(b[pos + 2]) << 8 | b[pos + 3];
    pos += 4;
    return v;
  }
  uint16_t U16() {
    if (!Need(2)) return 0;
    uint16_t v = uint16_t(b[pos] << 8 | b[pos + 1]);
    pos += 2;
    return v;
  }
  uint8_t U8() { return Need(1) ? b[pos++] : 0; }
};

void Put32(std::vector<uint8_t>& o, uint32_t v) {
  o.push_back(uint8_t(v >> 24));
  o.push_back(uint8_t(v >> 16));
  o.push_back(uint8_t(v >> 8));
  o.push_back(uint8_t(v));
}

}  // namespace

bool Parse(const std::vector<uint8_t>& bytes, std::vector<Resource>& out) {
  out.clear();
  Cursor c{bytes};
  if (c.U32() != kMagic) return false;
  uint32_t count = c.U32();
  for (uint32_t i = 0; i < count && c.ok; ++i) {
    Resource r;
    r.type = c.U32();
    r.id = int16_t(c.U16());
    r.attributes = c.U8();
    uint8_t nameLen = c.U8();
    if (!c.Need(nameLen)) break;
    r.name.assign(reinterpret_cast<const char*>(&bytes[c.pos]), nameLen);
    c.pos += nameLen;
    uint32_t size = c.U32();
    if (!c.Need(size)) break;
    r.data.assign(bytes.begin() + long(c.pos), bytes.begin() + long(c.pos + size));
    c.pos += size;
    out.push_back(std::move(r));
  }
  return c.ok && c.pos == bytes.size();
}

std::vector<uint8_t> Serialize(const std::vector<Resource>& resources) {
  std::vector<uint8_t> o;
  Put32(o, kMagic);
  Put32(o, uint32_t(resources.size()));
  for (const Resource& r : resources) {
    Put32(o, r.type);
    o.push_back(uint8_t(uint16_t(r.id) >> 8));
    o.push_back(uint8_t(r.id));
    o.push_back(r.attributes);
    size_t n = r.name.size() > 255 ? 255 : r.name.size();
    o.push_back(uint8_t(n));
    o.insert(o.end(), r.name.begin(), r.name.begin() + long(n));
    Put32(o, uint32_t(r.data.size()));
    o.insert(o.end(), r.data.begin(), r.data.end());
  }
  return o;
}

}  // namespace kora_res
