// kora-layout's reading of a page file: the PNG made into the one-bit page it hands the
// layout library.
#include <cstdint>
#include <string>

#include "PageImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PageImage page;
  std::string error;
  ReadPageImage(data, size, &page, &error);
  return 0;
}
