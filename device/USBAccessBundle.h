// The binding to the outside USB access bundle: load_driver resolves its five functions by
// name, and the forwarders of the same names call them with their arguments unchanged.
#pragma once
#include "USBScannerDriver.h"

// 1 when the bundle at the path (a folder) was loaded and all five functions were found.
int load_driver(const char* path);
// Unloads what load_driver made, also after a failed load.
void unload_driver();
bool USBDriverLoaded();

SScannerContext* OpenUSBScannerDriver(SScannerUSBDesc* desc, UInt16* version);
void CloseUSBScannerDriver(SScannerContext* context);  // only for a context
SInt32 SendCommand(SScannerContext* context, CommandBlock* block);
SInt32 SendRead(SScannerContext* context, UInt8* buffer, UInt32* length);
SInt32 SendWrite(SScannerContext* context, UInt8* buffer, UInt32 length);

// The descriptor of the scanner this plug-in drives.
extern SScannerUSBDesc gScannerUSBDesc;
