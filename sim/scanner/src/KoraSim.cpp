// The simulator's exported interface: each call takes the device's lock and delegates.
#include "KoraSim.h"

#include "CSimDevice.h"
#include "KoraClock.h"

namespace KoraSim {
namespace {

// Holds the device's lock for as long as the object lives. A temporary Held() lasts to the end of
// its full expression, so a one-line function keeps the lock through the call and while its return
// value is made. device must stay declared before guard, because members are initialised in that
// order and guard takes its mutex from device.
struct Held {
  Held() : device(CSimDevice::Instance()), guard(device.Lock()) {}
  CSimDevice& device;
  std::lock_guard<std::recursive_mutex> guard;
};

}  // namespace

void Reset(const Params& params) { Held().device.Reset(params); }
Params GetParams() { return Held().device.Params(); }
void SetControllerVersion(UInt16 version) { Held().device.SetControllerVersion(version); }
void SetConnection(UInt8 connection) { Held().device.SetConnection(connection); }
void PowerCycle() { Held().device.PowerCycle(); }
UInt32 OpenContexts() { return Held().device.OpenContexts(); }

void FailCommands(UInt32 nth, UInt32 count) { Held().device.Faults().failCommand.Arm(nth, count); }
void FailReads(UInt32 nth, UInt32 count) { Held().device.Faults().failRead.Arm(nth, count); }
void FailWrites(UInt32 nth, UInt32 count) { Held().device.Faults().failWrite.Arm(nth, count); }
// A named Held keeps one lock over both settings, so no other call can find the fault armed with
// the previous byte limit.
void ShortReads(UInt32 nth, UInt32 maxBytes, UInt32 count) {
  Held h;
  h.device.Faults().shortRead.Arm(nth, count);
  h.device.Faults().shortReadBytes = maxBytes;
}
void NakControlWrites(UInt32 count) { Held().device.Faults().nakWrites = count; }
void DMABusy(UInt32 polls) { Held().device.Faults().dmaBusyPolls = polls; }
void LoseController(bool lost) { Held().device.Faults().lostController = lost; }
void Unplug(bool unplugged) { Held().device.Faults().unplugged = unplugged; }
void MotorStuck(bool stuck) { Held().device.Faults().motorStuck = stuck; }
void CarriageNeverHome(bool never) { Held().device.Faults().neverHome = never; }
void ScanNeverStarts(bool never) { Held().device.Faults().scanNeverStarts = never; }
void FIFOStalled(bool stalled) { Held().device.Faults().fifoStalled = stalled; }
// Mask 0 repairs just this address; a new mask replaces the earlier one there rather than adding
// to it.
void StickMemoryBits(bool sram, UInt32 byteAddress, UInt8 mask) {
  Held().device.Controller().Memory().StickBits(sram, byteAddress, mask);
}
// The 600 is in 12-bit counts, against a nominal dark level of about 6 plus period / 1500. It is
// added to the dark level of every pixel, the nominal one included.
void SensorOutOfRange(bool out) { Held().device.Controller().Sensor().extraDarkCounts = out ? 600 : 0; }
// The cast carries the number across, so the two enumerations must keep matching values.
void SetStrip(Strip strip) { Held().device.Controller().Glass().strip = CSimStrip(strip); }
// Stuck bits, the extra dark level and the strip are kept outside Faults(), so each is put back
// separately; a new fault stored elsewhere needs its own line here. Repair drops only the stuck
// masks, and the bytes stored beneath them then read back as written.
void ClearFaults() {
  Held h;
  h.device.Faults().Clear();
  h.device.Controller().Memory().Repair();
  h.device.Controller().Sensor().extraDarkCounts = 0;
  h.device.Controller().Glass().strip = CSimStrip::Normal;
}

void PressButtons(UInt8 mask) { Held().device.Controller().PressButtons(mask); }
bool SetGlass(const std::string& path, std::string* why) { return Held().device.Controller().Glass().Load(path, why); }
// Takes three bytes per pixel, row data as given, and builds the image before taking the lock, so
// other calls wait only for the final Set.
void SetGlassImage(UInt32 width, UInt32 height, UInt32 dpi, const std::vector<UInt8>& rgb) {
  auto image = std::make_shared<CSimImage>();
  image->width = width;
  image->height = height;
  image->dpi = dpi ? dpi : kDefaultGlassDPI;
  // Filled with the lid's value first, so an rgb that is too short leaves the rest as lid; surplus
  // bytes are ignored by the loop below.
  image->rgb.assign(size_t(width) * height * 3, UInt16(kLidValue * 257));
  // Times 257 spreads 8 bits over the full 16-bit range: 0 stays 0 and 255 becomes 65535.
  for (size_t i = 0; i < rgb.size() && i < image->rgb.size(); ++i) image->rgb[i] = UInt16(rgb[i] * 257);
  Held().device.Controller().Glass().Set(image);
}
bool UseDefaultGlass() { return Held().device.Controller().Glass().UseDefault(); }
UInt16 GlassReflectance(UInt8 channel, SInt32 x, SInt32 y) {
  return Held().device.Controller().Glass().Reflectance(channel, x, y);
}
// Undoes the factor of 257 with rounding to nearest: 32896 gives 128 and 65535 gives 255. The lock
// is taken inside GlassReflectance.
UInt8 GlassValue(UInt8 channel, SInt32 x, SInt32 y) { return UInt8((GlassReflectance(channel, x, y) + 128) / 257); }
UInt16 SensorValue(UInt8 channel, UInt8 reflectance, SInt32 x, UInt32 width) {
  return Held().device.Controller().Optics().Sample(channel, UInt16(reflectance * 257), x, width);
}
UInt16 ScanSample(UInt8 channel, SInt32 x, SInt32 y) { return Held().device.Controller().ScanSample(channel, x, y); }
SInt32 CarriagePosition() {
  Held h;
  // The controller is brought to the device's present time before the position is read, and one
  // Held covers both steps.
  h.device.Controller().Tick(h.device.Now());
  return h.device.Controller().Carriage().Position();
}
bool CarriageMoving() {
  Held h;
  h.device.Controller().Tick(h.device.Now());
  return h.device.Controller().Carriage().Moving();
}
std::vector<ScanRecord> Scans() { return Held().device.Controller().Scans(); }

UInt8 Register(UInt8 reg) { return Held().device.Controller().Stored(reg); }
void PokeRegister(UInt8 reg, UInt8 value) { Held().device.Controller().Poke(reg, value); }
UInt8 SelectedRegister() { return Held().device.Controller().Selected(); }
UInt16 AFERegister(UInt8 address) { return Held().device.Controller().AFE().Read(address); }
UInt8 USBRegister(UInt8 reg) { return Held().device.Controller().USBRegister(reg); }
// The flag passed on picks the memory: false for buffer memory, true for the SRAM. These four
// leave the running transfer positions alone and return false for a null pointer or a range past
// the end. A peek shows stuck bits as set, even straight after a poke that wrote them as 0.
bool PeekMemory(UInt32 a, void* out, UInt32 n) { return Held().device.Controller().Memory().Peek(false, a, out, n); }
bool PokeMemory(UInt32 a, const void* d, UInt32 n) { return Held().device.Controller().Memory().Poke(false, a, d, n); }
bool PeekSRAM(UInt32 a, void* out, UInt32 n) { return Held().device.Controller().Memory().Peek(true, a, out, n); }
bool PokeSRAM(UInt32 a, const void* d, UInt32 n) { return Held().device.Controller().Memory().Poke(true, a, d, n); }

std::vector<Transaction> Log() { return Held().device.Log().Entries(); }
// The log and the controller's scans are cleared under one lock, so no other call can add to one
// between the two steps.
void ClearLog() {
  Held h;
  h.device.Log().Clear();
  h.device.Controller().ClearScans();
}
std::string FormatLog(size_t last) { return Held().device.Log().Format(last); }
std::vector<std::string> ProtocolErrors() { return Held().device.Log().Errors(); }

// The bus calls hold the same lock as the test controls above, so a fault or register cannot be
// changed from another thread halfway through a transfer.
SScannerContext* BusOpen(const SScannerUSBDesc* desc, UInt16* version) { return Held().device.Open(desc, version); }
void BusClose(SScannerContext* context) { Held().device.Close(context); }
SInt32 BusCommand(SScannerContext* c, CommandBlock* b) { return Held().device.Command(c, b); }
SInt32 BusRead(SScannerContext* c, UInt8* buffer, UInt32* length) { return Held().device.Read(c, buffer, length); }
SInt32 BusWrite(SScannerContext* c, const UInt8* buffer, UInt32 length) { return Held().device.Write(c, buffer, length); }

}  // namespace KoraSim
