// The USB access bundle: the five entry points a scanner driver resolves by name, in front of
// the simulated scanner, each taking its time on the bus.
#include "KoraSim.h"
#include "USBBusTime.h"

using USBBusTime::StTransfer;

extern "C" {

KORA_EXPORT SScannerContext* OpenUSBScannerDriver(SScannerUSBDesc* desc, UInt16* version) {
  StTransfer bus(USBBusTime::kControlNanos);
  return KoraSim::BusOpen(desc, version);
}

KORA_EXPORT void CloseUSBScannerDriver(SScannerContext* context) { KoraSim::BusClose(context); }

KORA_EXPORT SInt32 SendCommand(SScannerContext* context, CommandBlock* block) {
  StTransfer bus(USBBusTime::kControlNanos);
  return KoraSim::BusCommand(context, block);
}

KORA_EXPORT SInt32 SendRead(SScannerContext* context, UInt8* buffer, UInt32* length) {
  StTransfer bus(USBBusTime::BulkNanos(length ? *length : 0));
  return KoraSim::BusRead(context, buffer, length);
}

KORA_EXPORT SInt32 SendWrite(SScannerContext* context, UInt8* buffer, UInt32 length) {
  StTransfer bus(USBBusTime::BulkNanos(length));
  return KoraSim::BusWrite(context, buffer, length);
}

}  // extern "C"
