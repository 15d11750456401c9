// The on-disk form of a resource map, shared by the Resource Manager and the resource compiler.
//   'KRES'  u32 count, then per resource:
//   u32 type, i16 id, u8 attributes, u8 name length, name, u32 size, data
// All numbers big-endian.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kora_res {

struct Resource {
  uint32_t type = 0;
  int16_t id = 0;
  uint8_t attributes = 0;
  std::string name;
  std::vector<uint8_t> data;
};

// False when the bytes are not a whole, well-formed map.
bool Parse(const std::vector<uint8_t>& bytes, std::vector<Resource>& out);
std::vector<uint8_t> Serialize(const std::vector<Resource>& resources);

}  // namespace kora_res
