// The USB access bundle's interface: five C functions a scanner driver resolves by name, the
// descriptor that names the scanner, and the command block of a vendor control transfer.
// Everything on the wire is little-endian, like the host.
#pragma once
#include <cstddef>

#include "MacTypes.h"

// FFh FFh FFh, vendor id (LE16), product id (LE16), 00h.
struct SScannerUSBDesc {
  UInt8 reserved[3];
  UInt8 vendorID[2];
  UInt8 productID[2];
  UInt8 zero;
};
static_assert(sizeof(SScannerUSBDesc) == 8, "the descriptor is 8 bytes");

// Opaque to the driver: it only keeps the pointer and hands it back.
struct SScannerContext;

// A USB set-up packet followed by the data stage's buffer (a native pointer).
struct CommandBlock {
  UInt8 bmRequestType;  // 40h host to device, C0h device to host (vendor requests)
  UInt8 bRequest;       // always 0Ch
  UInt16 wValue;        // the command
  UInt16 wIndex;
  UInt16 wLength;       // bytes of the data stage
  void* pData;          // may be null when wLength is 0
};
static_assert(offsetof(CommandBlock, wValue) == 2 && offsetof(CommandBlock, wIndex) == 4 &&
                  offsetof(CommandBlock, wLength) == 6 && offsetof(CommandBlock, pData) == 8,
              "the set-up packet takes the first 8 bytes");

constexpr UInt8 kUSBVendorOut = 0x40;
constexpr UInt8 kUSBVendorIn = 0xC0;
constexpr UInt8 kUSBVendorRequest = 0x0C;
constexpr UInt32 kUSBMaxBulkPiece = 61440;  // the largest single SendRead / SendWrite

// The entry points, as the driver resolves them. Each returns 0 for success.
typedef SScannerContext* (*OpenUSBScannerDriverProc)(SScannerUSBDesc* desc, UInt16* version);
typedef void (*CloseUSBScannerDriverProc)(SScannerContext* context);
typedef SInt32 (*SendCommandProc)(SScannerContext* context, CommandBlock* block);
typedef SInt32 (*SendReadProc)(SScannerContext* context, UInt8* buffer, UInt32* length);
typedef SInt32 (*SendWriteProc)(SScannerContext* context, UInt8* buffer, UInt32 length);
