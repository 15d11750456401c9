/*
 * Builds dump file names and formats register values as text lines. Each line writer reads one
 * value through the controller, formats it into a local buffer and hands it to a shared helper
 * that writes it to the caller's stream. The name builders neither open a file nor touch the
 * device.
 */
#include "RegisterDump.h"

#include "ScanCtrl.h"

namespace {

constexpr size_t kNameLimit = 199;

// A null or empty tag adds no underscore: "RegTemp" alone gives RegTemp.txt, and with the tag "a"
// RegTemp_a.txt.
std::string Name(const char* stem, const char* tag) {
  std::string name = stem;
  if (tag && *tag) name += std::string("_") + tag;
  name += ".txt";
  if (name.size() > kNameLimit) name.resize(kNameLimit);
  return name;
}

int Put(std::FILE* stream, const char* text, int n) {
  // A formatting error arrives here as a negative n and counts as nothing written.
  if (!stream || n <= 0) return 0;
  return int(std::fwrite(text, 1, size_t(n), stream));
}

}  // namespace

std::string GetRegisterData(const char* tag) { return Name("RegTemp", tag); }
std::string GetAFERegisterData(const char* tag) { return Name("AFERegTemp", tag); }

// A failed read shows as 0.
int SaveRegisterData(ScanCtrl& device, UInt8 reg, std::FILE* stream) {
  UInt8 v = 0;
  device.ReadRegister(reg, &v);
  char line[32];
  return Put(stream, line, std::snprintf(line, sizeof line, "Reg %02x    : %02x\n", reg, v));
}

int SaveTwiRegisterData(ScanCtrl& device, UInt8 reg, std::FILE* stream) {
  UInt16 v = 0;
  device.ReadTwiRegister(reg, &v);
  char line[40];
  return Put(stream, line, std::snprintf(line, sizeof line, "Reg %02x-%02x : %04x\n", reg, unsigned(reg + 1), v));
}

int SaveTriRegisterData(ScanCtrl& device, UInt8 reg, std::FILE* stream) {
  UInt32 v = 0;
  device.ReadTriRegister(reg, &v);
  char line[40];
  return Put(stream, line,
             std::snprintf(line, sizeof line, "Reg %02x-%02x : %06lx\n", reg, unsigned(reg + 2), (unsigned long)v));
}

int SaveAFERegisterData(ScanCtrl& device, UInt8 reg, std::FILE* stream) {
  UInt16 v = 0;
  device.ReadAFERegister(reg, &v);
  char line[32];
  return Put(stream, line, std::snprintf(line, sizeof line, "AFE Reg %02x : %04x\n", reg, v));
}
