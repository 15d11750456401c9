// The host program's reading of the driver's picture files (native and file transfers).
#include <cstdint>
#include <vector>

#include "PictReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadPict(std::vector<uint8_t>(data, data + size));
  return 0;
}
