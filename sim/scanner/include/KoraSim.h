// The simulated scanner: a strict model of the scanner's USB controller behind the USB access
// bundle. One device per process; its state (registers, memory) lives in this shared library,
// so it outlives an unload and reload of the driver and of the bundle. Only a power cycle or a
// Reset clears it.
//
// Tests set the device's parameters and fault knobs here and read its transaction log. The
// simulator is deterministic: nothing depends on the real time or on chance beyond the seed.
// Each transfer takes simulated time, and the device's mechanics run on that time alone; when
// the tick clock is virtual the simulator advances it, so the driver's time-outs run out in
// milliseconds of real time.
#pragma once
#include <string>
#include <vector>

#include "USBScannerDriver.h"

namespace KoraSim {

// The scanner's USB identity.
constexpr UInt16 kVendorID = 0x4B52;
constexpr UInt16 kProductID = 0x0060;
constexpr UInt32 kForever = 0xFFFFFFFFu;

// The scanner's mechanics and optics, in the units the driver uses: x in pixels of the
// 1200-dpi sensor counted from its first pixel, y in motor steps (2400 an inch) counted from
// where the carriage leaves the home sensor. Along y lie the home zone (y < 0, the carriage
// rests at kHomeStop), a dark frame, the white calibration strip, the frame again and, from
// kGlassOrigin on, the document on the glass.
//
// The document's top edge lies where the plug-in's own arithmetic puts a scan's top of 0: 566
// steps past the boundary it finds, plus the 2-step feed before a scan's first line. It counts
// the boundary from the first line of its start-position band, which begins 30 steps after the
// carriage stopped off the home sensor (that scan's 2-step feed and 28-step ramp), to the
// first band line whose green row sees the strip, 3 steps into the line; the band's 8-step
// lines round the carriage's stop and the strip's edge away, and the document's edge takes the
// middle of that rounding. The strip starts where the carriage's usual stop, 6 or 7 steps past
// the release edge, falls in the middle of a band line.
constexpr UInt32 kStepsPerInch = 2400;
constexpr UInt32 kOpticalDPI = 1200;
constexpr SInt32 kHomeStop = -100;
constexpr SInt32 kStripStart = 99;
constexpr SInt32 kStripLength = 450;
constexpr SInt32 kStartPositionSteps = 566;
constexpr SInt32 kBoundaryLeadIn = 30 + 3 - 2;  // steps the boundary misses, less a scan's first feed
constexpr SInt32 kBandLine = 8;
constexpr SInt32 kGlassOrigin = kStripStart + kStartPositionSteps - kBoundaryLeadIn + kBandLine / 2;
constexpr SInt32 kTravel = 28064 + 400;  // forward moves stop here
constexpr UInt8 kFrameValue = 8;         // reflectance of the dark frame, of 255
constexpr UInt8 kStripValue = 255;
constexpr UInt8 kLidValue = 240;         // beyond the document image
// The strip's knobs: a stain across part of its width, or no strip, the housing showing.
constexpr SInt32 kStainFrom = 4000, kStainWidth = 400;
constexpr UInt8 kStainValue = 40;
constexpr UInt8 kHousingValue = 150, kHousingRibValue = 70;
constexpr SInt32 kHousingRibPitch = 64, kHousingRibWidth = 8;
// Pixels of the sensor at 1200 dpi; each has its own dark level and sensitivity (from the seed).
constexpr SInt32 kSensorPixels = 10208;
constexpr SInt32 kNominalPixel = -1;
constexpr UInt32 kDefaultGlassDPI = 300;  // for an image that does not say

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
  UInt32 seed = 1;  // draws the sensor's pixels
  bool bgrRows = false;  // the sensor delivers colour rows blue, green, red
};

// One scan as the controller ran it, for tests that check what the driver received.
struct ScanRecord {
  UInt32 lines = 0;          // lines programmed (scan length / rows per line)
  UInt32 rowsPerLine = 1;    // 3 for colour on the contact sensor
  UInt32 bytesPerLine = 0;
  UInt32 samplesPerRow = 0;
  UInt8 bitsPerSample = 8;  // 1, 8 or 16
  SInt32 leftOptical = 0;   // x of the first sample
  UInt32 stepOptical = 1;   // x between samples
  SInt32 firstLineY = 0;    // y of line 0 (row 0)
  UInt32 stepsPerLine = 0;  // 0 when the carriage stood still
  bool lampOn = false;
  bool shading = false;
  bool gamma = false;
  UInt32 linesDelivered = 0;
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
// The motor reports busy and the carriage does not move.
KORA_EXPORT void MotorStuck(bool stuck);
// The home sensor never sees the carriage.
KORA_EXPORT void CarriageNeverHome(bool never);
// A started scan never clears 41h bit 6; the image FIFO never fills.
KORA_EXPORT void ScanNeverStarts(bool never);
KORA_EXPORT void FIFOStalled(bool stalled);
// A stuck cell: the bits of mask at the byte address of SRAM or buffer memory read back set.
KORA_EXPORT void StickMemoryBits(bool sram, UInt32 byteAddress, UInt8 mask);
// The sensor's dark level far above its range (each pixel about 600 counts more).
KORA_EXPORT void SensorOutOfRange(bool out);
enum class Strip : UInt8 { Normal, Stained, Missing };
KORA_EXPORT void SetStrip(Strip strip);
// Every knob off, the memory repaired, the sensor in range and the strip as made.
KORA_EXPORT void ClearFaults();

// ---- The outside world ---------------------------------------------------------------------
// Push buttons on 6Dh bits 0-3 (active low on the wire); a set bit is a button held down.
KORA_EXPORT void PressButtons(UInt8 mask);
// The document on the glass: a PNG (resolution from its pHYs chunk, else kDefaultGlassDPI),
// its values decoded to reflectance by its ICC profile, sRGB or gamma chunk, else as sRGB; or
// an RGB image of reflectances (of 255, linear) given here. The default is the test chart
// shipped in data/. False, and why, when the file cannot be read or is larger than the glass
// at 1200 dpi (the glass is left as it was).
KORA_EXPORT bool SetGlass(const std::string& pngPath, std::string* why = nullptr);
KORA_EXPORT void SetGlassImage(UInt32 width, UInt32 height, UInt32 dpi, const std::vector<UInt8>& rgb);
KORA_EXPORT bool UseDefaultGlass();
// The reflectance the sensor sees at (x, y) in channel 0 red, 1 green, 2 blue: of 65535, and
// rounded to 255.
KORA_EXPORT UInt16 GlassReflectance(UInt8 channel, SInt32 x, SInt32 y);
KORA_EXPORT UInt8 GlassValue(UInt8 channel, SInt32 x, SInt32 y);
// The raw 16-bit sample of a spot of that reflectance under the current registers (lamp,
// exposure, line period, front end), before shading and gamma: seen by the optical pixels
// [x, x + width) of the sensor, or by a nominal pixel (sensitivity 1, the mean dark level).
KORA_EXPORT UInt16 SensorValue(UInt8 channel, UInt8 reflectance, SInt32 x = kNominalPixel, UInt32 width = 1);
// The 16-bit sample the last scan made, or would make, at optical (x, y): its optics and
// footprint, shading when it had shading on; before gamma.
KORA_EXPORT UInt16 ScanSample(UInt8 channel, SInt32 x, SInt32 y);
KORA_EXPORT SInt32 CarriagePosition();
KORA_EXPORT bool CarriageMoving();
// The scans since the last Reset or ClearLog, oldest first.
KORA_EXPORT std::vector<ScanRecord> Scans();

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
