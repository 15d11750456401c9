// The simulated scanner: a strict model of the scanner's USB controller behind the USB access
// bundle. One device per process; its state (registers, memory) lives in this shared library,
// so it outlives an unload and reload of the driver and of the bundle. Only a power cycle or a
// Reset clears it.
//
// Tests set the device's parameters and fault knobs here and read its transaction log. The
// simulator is deterministic: nothing depends on the real time or on chance beyond the seed.
// Each transfer takes simulated time: when the tick clock is virtual the simulator advances it,
// so the driver's time-outs run out in milliseconds of real time.
#pragma once
#include <string>
#include <vector>

#include "USBScannerDriver.h"

namespace KoraSim {

// The scanner's USB identity.
constexpr UInt16 kVendorID = 0x4B52;
constexpr UInt16 kProductID = 0x0060;
constexpr UInt32 kForever = 0xFFFFFFFFu;

constexpr UInt32 kBufferMemoryBytes = 0x10000u * 32;  // addressed in 32-byte units by 2Ah/2Bh
constexpr UInt32 kSRAMBytes = 1024 * 2;               // addressed in words by 5Bh/5Ch
constexpr UInt32 kImageDataAddress = 0x1100;          // reads through 45h here drain the image FIFO

struct Params {
  UInt16 vendorID = kVendorID;
  UInt16 productID = kProductID;
  UInt16 controllerVersion = 0x0300;  // reported by OpenUSBScannerDriver
  UInt8 connection = 2;               // 1: USB 1.1 (64-byte packets), 2: USB 2.0 (512)
  UInt32 controlMicros = 1000;        // simulated time of one control transfer
  UInt32 bulkMicrosPerKiB = 40;       // and of each KiB of bulk data
  UInt32 seed = 1;
};

enum class Kind : UInt8 { Open, Close, Command, Read, Write };

struct Transaction {
  UInt32 serial = 0;
  Kind kind = Kind::Command;
  bool ok = false;
  UInt8 requestType = 0;
  UInt8 request = 0;
  UInt16 value = 0;
  UInt16 index = 0;
  UInt16 length = 0;
  UInt8 selected = 0;   // the selected register when the transfer ran
  UInt32 asked = 0;     // bulk: bytes asked for (read) or sent (write)
  UInt32 moved = 0;     // bulk: bytes delivered (read) or kept (write)
  UInt32 padding = 0;   // write: bytes sent beyond the announced count
  bool paddingZero = true;
  UInt64 micros = 0;    // tick clock time when it ran
  std::vector<UInt8> data;  // the data stage, or the first bulk bytes
};

// ---- Device ------------------------------------------------------------------------------
// A fresh device with these parameters: powered on, memory and registers cleared, knobs off,
// log and protocol errors empty.
KORA_EXPORT void Reset(const Params& params = Params());
KORA_EXPORT Params GetParams();
KORA_EXPORT void SetControllerVersion(UInt16 version);
KORA_EXPORT void SetConnection(UInt8 connection);
// Power off and on: registers and memory cleared; the device stays plugged in.
KORA_EXPORT void PowerCycle();
KORA_EXPORT UInt32 OpenContexts();

// ---- Fault knobs (counted from the call that sets them) ------------------------------------
// The nth SendCommand fails, and the count - 1 after it (kForever: all from there on).
KORA_EXPORT void FailCommands(UInt32 nth, UInt32 count = 1);
KORA_EXPORT void FailReads(UInt32 nth, UInt32 count = 1);
KORA_EXPORT void FailWrites(UInt32 nth, UInt32 count = 1);
// The nth SendRead delivers at most maxBytes (0: an empty read), and the count - 1 after it.
KORA_EXPORT void ShortReads(UInt32 nth, UInt32 maxBytes, UInt32 count = 1);
// The next count control writes are not taken: dropped, and reported so by 8Eh/20h.
KORA_EXPORT void NakControlWrites(UInt32 count);
// The DMA status reports busy for the next polls reads of 8Eh/18h.
KORA_EXPORT void DMABusy(UInt32 polls);
// A lost controller answers every register read with the read command's code 84h.
KORA_EXPORT void LoseController(bool lost);
// Unplugged: every transfer fails and the device cannot be opened.
KORA_EXPORT void Unplug(bool unplugged);
KORA_EXPORT void ClearFaults();

// ---- State, without traffic ----------------------------------------------------------------
KORA_EXPORT UInt8 Register(UInt8 reg);
KORA_EXPORT void PokeRegister(UInt8 reg, UInt8 value);
KORA_EXPORT UInt8 SelectedRegister();
KORA_EXPORT UInt16 AFERegister(UInt8 address);
KORA_EXPORT UInt8 USBRegister(UInt8 reg);
KORA_EXPORT bool PeekMemory(UInt32 byteAddress, void* out, UInt32 count);
KORA_EXPORT bool PokeMemory(UInt32 byteAddress, const void* data, UInt32 count);
KORA_EXPORT bool PeekSRAM(UInt32 byteAddress, void* out, UInt32 count);
KORA_EXPORT bool PokeSRAM(UInt32 byteAddress, const void* data, UInt32 count);

// ---- Transaction log ---------------------------------------------------------------------
// The most recent transfers (at most 100000), oldest first.
KORA_EXPORT std::vector<Transaction> Log();
// Empties the log and the protocol errors.
KORA_EXPORT void ClearLog();
// The last transfers as text, one a line, for a failing test's message.
KORA_EXPORT std::string FormatLog(size_t last = 40);
// Requests a real controller would refuse or that break the protocol (a bulk read nobody
// announced, an unknown request, a write past memory); each also fails its transfer.
KORA_EXPORT std::vector<std::string> ProtocolErrors();

// ---- The bus, as the USB access bundle forwards it ----------------------------------------
KORA_EXPORT SScannerContext* BusOpen(const SScannerUSBDesc* desc, UInt16* version);
KORA_EXPORT void BusClose(SScannerContext* context);
KORA_EXPORT SInt32 BusCommand(SScannerContext* context, CommandBlock* block);
KORA_EXPORT SInt32 BusRead(SScannerContext* context, UInt8* buffer, UInt32* length);
KORA_EXPORT SInt32 BusWrite(SScannerContext* context, const UInt8* buffer, UInt32 length);

}  // namespace KoraSim
