// The USB access bundle: the five entry points a scanner driver resolves by name, in front of
// the simulated scanner.
#include "KoraSim.h"

extern "C" {

KORA_EXPORT SScannerContext* OpenUSBScannerDriver(SScannerUSBDesc* desc, UInt16* version) {
  return KoraSim::BusOpen(desc, version);
}

KORA_EXPORT void CloseUSBScannerDriver(SScannerContext* context) { KoraSim::BusClose(context); }

KORA_EXPORT SInt32 SendCommand(SScannerContext* context, CommandBlock* block) {
  return KoraSim::BusCommand(context, block);
}

KORA_EXPORT SInt32 SendRead(SScannerContext* context, UInt8* buffer, UInt32* length) {
  return KoraSim::BusRead(context, buffer, length);
}

KORA_EXPORT SInt32 SendWrite(SScannerContext* context, UInt8* buffer, UInt32 length) {
  return KoraSim::BusWrite(context, buffer, length);
}

}  // extern "C"
