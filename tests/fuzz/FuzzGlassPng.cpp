// The simulated scanner's glass image, read from a file as --glass reads it.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "KoraSim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kora-fuzz-glass-" + std::to_string(getpid()) + ".png";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  std::string why;
  KoraSim::SetGlass(path, &why);
  unlink(path.c_str());
  return 0;
}
