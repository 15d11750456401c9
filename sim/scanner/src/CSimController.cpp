/*
 * Turns the driver's control and bulk transfers into changes of registers, memory, front end,
 * carriage and scan engine. Control writes select a register, store register and value pairs or
 * announce a bulk transfer; the selected register decides what a register read returns and which
 * memory a bulk transfer reaches. Writing FFh to 0Fh starts the motor, for a scan when bit 0 of
 * 01h is set and for a plain move otherwise. Tick sets the time the other methods work with, so it
 * has to run before a transfer that should see a new time.
 */
#include "CSimController.h"

#include <algorithm>
#include <cstdio>

#include "UByteOrder.h"

namespace {

// One of these four registers has to be selected when a bulk transfer is announced; it fixes the
// memory and the direction.
constexpr UInt8 kSelectSRAMWrite = 0x28;
constexpr UInt8 kSelectBufferWrite = 0x3C;
constexpr UInt8 kSelectBufferRead = 0x45;
constexpr UInt8 kSelectSRAMRead = 0x4E;
constexpr UInt8 kLeadingBytes = 2;  // every memory read starts with two bytes before the data

std::string Text(const char* format, unsigned a, unsigned b = 0, unsigned c = 0) {
  char s[160];
  std::snprintf(s, sizeof s, format, a, b, c);
  return s;
}

}  // namespace

CSimController::CSimController(CSimLog& log, CSimFaults& faults) : mLog(log), mFaults(faults) { Reset(); }

// The carriage is stopped where it stands rather than sent home, and the glass, the buttons and
// the list of scans are kept; Reset deals with those.
void CSimController::PowerOn() {
  for (UInt8& r : mRegs) r = 0;
  for (UInt8& r : mUSBRegs) r = 0;
  mSelected = 0;
  mWriteTaken = true;
  mMemory.Clear();
  mAFE.Clear();
  mBulk.Cancel();
  mCarriage.Stop(mNow);
  mEngine.Reset();
}

void CSimController::Reset() {
  PowerOn();
  mCarriage.Reset();
  mGlass.UseDefault();
  mScans.clear();
  mButtons = 0;
}

void CSimController::Tick(UInt64 now) {
  mNow = now;
  mCarriage.stuck = mFaults.motorStuck;
  mEngine.neverStarts = mFaults.scanNeverStarts;
  mEngine.stalled = mFaults.fifoStalled;
  mCarriage.Update(now);
}

// The list entry was copied from the engine when the scan started, so the final counts have to be
// fetched before the engine is reset or started again. Until then Scans puts the live record in
// its place.
void CSimController::SaveRecord() {
  if (mEngine.Started() && !mScans.empty()) mScans.back() = mEngine.Record();
}

std::vector<KoraSim::ScanRecord> CSimController::Scans() const {
  std::vector<KoraSim::ScanRecord> out = mScans;
  if (!out.empty() && mEngine.Started()) out.back() = mEngine.Record();
  return out;
}

bool CSimController::Refuse(const std::string& why) {
  mLog.ProtocolError(why);
  return false;
}

bool CSimController::Command(CommandBlock& b, KoraSim::Transaction& t) {
  auto* data = static_cast<UInt8*>(b.pData);
  if (b.bRequest != kUSBVendorRequest) return Refuse(Text("request %02Xh is not the vendor request", b.bRequest));
  if (b.wLength && !data) return Refuse(Text("command %02Xh without a data buffer", b.wValue));
  if (b.bmRequestType == kUSBVendorOut) {
    CSimLog::Keep(t, data, b.wLength);
    // A write the controller does not take changes nothing; the status register says so.
    if (CSimFaults::Take(mFaults.nakWrites)) {
      // The transfer itself still succeeds, so the driver learns of the loss only by reading
      // 8Eh/20h, which gives 00h until a later write is taken.
      mWriteTaken = false;
      return true;
    }
    mWriteTaken = VendorOut(b.wValue, b.wIndex, b.wLength, data);
    return mWriteTaken;
  }
  if (b.bmRequestType == kUSBVendorIn) {
    bool ok = VendorIn(b.wValue, b.wIndex, b.wLength, data);
    if (ok) CSimLog::Keep(t, data, b.wLength);
    return ok;
  }
  return Refuse(Text("request type %02Xh", b.bmRequestType));
}

bool CSimController::VendorOut(UInt16 value, UInt16 index, UInt16 length, const UInt8* data) {
  switch (value) {
    case 0x82:
      if (index != 0 || length != 8) return Refuse(Text("bulk set-up with index %u and %u bytes", index, length));
      return Announce(data);
    case 0x83:
      if (index != 0) return Refuse(Text("register command with index %u", index));
      if (length == 1) {
        if (data[0] >= kRegisters) return Refuse(Text("select of register %02Xh", data[0]));
        mSelected = data[0];
        return true;
      }
      if (length < 2 || length > 64 || length % 2)
        return Refuse(Text("register write of %u bytes", length));
      // Checks the whole block before storing anything, so a bad register number in the last pair
      // leaves the first pairs unwritten too.
      for (UInt16 i = 0; i < length; i += 2)
        if (data[i] >= kRegisters) return Refuse(Text("write of register %02Xh", data[i]));
      // Pairs take effect in order, so one block can set up a move and start it with 0Fh as its
      // last pair. If that start is refused, the pairs before it stay stored.
      for (UInt16 i = 0; i < length; i += 2)
        if (!StoreRegister(data[i], data[i + 1])) return false;
      return true;
    case 0x8C:
      if (length != 1 || index > 0xFF) return Refuse(Text("USB register %u write of %u bytes", index, length));
      mUSBRegs[index] = data[0];
      return true;
    case 0x8D:
      if (length != 0) return Refuse(Text("bulk cancel with %u bytes", length));
      mBulk.Cancel();
      return true;
    default:
      return Refuse(Text("unknown vendor write %02Xh", value));
  }
}

bool CSimController::VendorIn(UInt16 value, UInt16 index, UInt16 length, UInt8* data) {
  if (length != 1) return Refuse(Text("vendor read %02Xh of %u bytes", value, length));
  switch (value) {
    case 0x84:
      if (index != 0) return Refuse(Text("register read with index %u", index));
      data[0] = mFaults.lostController ? 0x84 : ReadRegister(mSelected);
      return true;
    case 0x86:
      data[0] = 0;
      return true;
    case 0x8E:
      switch (index) {
        case 0x00: data[0] = mConnection == 1 ? 0x08 : 0x00; return true;
        case 0x18: data[0] = CSimFaults::Take(mFaults.dmaBusyPolls) ? 0x0C : 0x00; return true;
        case 0x20: data[0] = mWriteTaken ? 0x01 : 0x00; return true;
        default: return Refuse(Text("status read of index %02Xh", index));
      }
    default:
      return Refuse(Text("unknown vendor read %02Xh", value));
  }
}

bool CSimController::Announce(const UInt8* setup) {
  UInt8 direction = setup[0], kind = setup[2];
  UInt32 count = UByteOrder::GetU32LE(setup + 4);
  if (direction > 1 || setup[1] || setup[3]) return Refuse("malformed bulk set-up block");
  bool write = direction == 1;
  if (write) {
    bool buffer = kind == 0x82 && mSelected == kSelectBufferWrite;
    bool sram = kind == 0x00 && mSelected == kSelectSRAMWrite;
    if (!buffer && !sram)
      return Refuse(Text("bulk write set-up %02Xh with register %02Xh selected", kind, mSelected));
  } else if (kind != 0x82 || (mSelected != kSelectBufferRead && mSelected != kSelectSRAMRead)) {
    return Refuse(Text("bulk read set-up %02Xh with register %02Xh selected", kind, mSelected));
  }
  // Whether the read drains the scan engine or buffer memory is settled here, so the address has
  // to be set before the announcement.
  bool image = !write && mSelected == kSelectBufferRead && BufferAddress() == KoraSim::kImageDataAddress;
  mBulk.Arm(write, mSelected, count, image);
  return true;
}

bool CSimController::BulkRead(UInt8* buffer, UInt32* length, UInt32 limit, KoraSim::Transaction& t) {
  UInt32 asked = *length;
  *length = 0;
  t.asked = asked;
  if (!buffer && asked) return Refuse("bulk read without a buffer");
  if (!mBulk.Armed() || mBulk.Writing()) return Refuse(Text("bulk read of %u bytes nobody announced", asked));
  if (asked > kUSBMaxBulkPiece) return Refuse(Text("bulk read piece of %u bytes", asked));
  if (asked > mBulk.Remaining())
    return Refuse(Text("bulk read of %u bytes with %u announced bytes left", asked, mBulk.Remaining()));
  // A limit below the amount asked makes a short read that uses up only what was delivered: with
  // 512 bytes announced and asked for and a limit of 100, 412 stay announced for the next read.
  UInt32 n = asked < limit ? asked : limit;
  if (!Deliver(buffer, n)) return false;
  mBulk.Advance(n);
  *length = n;
  t.moved = n;
  CSimLog::Keep(t, buffer, n);
  return true;
}

bool CSimController::Deliver(UInt8* out, UInt32 n) {
  if (mBulk.ImageData()) return ReadImageData(out, n);
  UInt32 i = 0;
  // The two leading bytes belong to the announced count and are tracked across pieces: a first
  // read of 64 bytes gives 2 zeros and 62 bytes of memory, while a first read of 1 byte leaves one
  // zero for the next. Image data has no such bytes.
  for (; i < n && mBulk.Done() + i < kLeadingBytes; ++i) out[i] = 0;
  bool ok = mBulk.Port() == kSelectSRAMRead ? mMemory.ReadSRAM(out + i, n - i) : mMemory.ReadBuffer(out + i, n - i);
  return ok || Refuse(Text("read of %u bytes past the end of memory", n - i));
}

bool CSimController::BulkWrite(const UInt8* buffer, UInt32 length, KoraSim::Transaction& t) {
  t.asked = length;
  if (!buffer && length) return Refuse("bulk write without a buffer");
  CSimLog::Keep(t, buffer, length);
  if (!mBulk.Armed() || !mBulk.Writing()) return Refuse(Text("bulk write of %u bytes nobody announced", length));
  if (length > kUSBMaxBulkPiece) return Refuse(Text("bulk write piece of %u bytes", length));
  UInt32 remaining = mBulk.Remaining(), packet = PacketSize();
  UInt32 keep = length < remaining ? length : remaining;
  UInt32 padding = length - keep;
  // Only whole packets go out before the end; the last may be padded up to a whole packet.
  bool wholePackets = length % packet == 0;
  // With 1000 bytes announced and 512-byte packets, a first piece of 512 passes and one of 500 is
  // refused.
  if (keep < remaining && !wholePackets)
    return Refuse(Text("bulk write piece of %u bytes is not whole %u-byte packets", length, packet));
  // With 100 bytes left and 512-byte packets, 100 or 512 bytes pass, but 1024 would carry 924
  // bytes of padding, more than the last packet can hold, and is refused.
  if (padding && (!wholePackets || padding >= packet))
    return Refuse(Text("bulk write of %u bytes for %u announced bytes", length, remaining));
  bool ok = mBulk.Port() == kSelectSRAMWrite ? mMemory.WriteSRAM(buffer, keep) : mMemory.WriteBuffer(buffer, keep);
  if (!ok) return Refuse(Text("write of %u bytes past the end of memory", keep));
  t.padding = padding;
  for (UInt32 i = keep; i < length; ++i) t.paddingZero = t.paddingZero && buffer[i] == 0;
  mBulk.Advance(keep);
  t.moved = keep;
  return true;
}

bool CSimController::StoreRegister(UInt8 reg, UInt8 value) {
  UInt8 before = mRegs[reg];
  mRegs[reg] = value;
  switch (reg) {
    case 0x01:
      // Only the change of bit 0 from set to clear ends a scan. The move home asks for 56928
      // steps, more than the 28564 between the two stops, so the home stop ends it from anywhere.
      if ((before & 0x01) && !(value & 0x01)) {
        mEngine.Disable(mNow);
        // Auto go home: the carriage returns at the end of a scan.
        if ((mRegs[0x02] & 0x20) && !mCarriage.Moving()) mCarriage.Start(-1, 2 * KoraSim::kTravel, mNow);
      }
      break;
    case 0x02:
      if (!(value & 0x10) && mCarriage.Moving()) mCarriage.Stop(mNow);
      break;
    case 0x0D:
      // The record is saved first because the reset would lose the scan's counts. While a scan is
      // enabled this write leaves the engine alone.
      if (!mEngine.Enabled()) {
        SaveRecord();
        mEngine.Reset();
      }
      break;
    case 0x0F:
      if (value == 0xFF) return StartMotor();
      break;
    case 0x2A:
    // Either half passes on the whole address, so the two bytes may be written in either order;
    // the address is right once both are in.
    case 0x2B: mMemory.SetBufferAddress(BufferAddress()); break;
    case 0x5B:
    case 0x5C: mMemory.SetSRAMAddress(SRAMAddress()); break;
    case 0x3B:
      // This write commits the value, so 51h and 3Ah have to be set beforehand: 3Ah = 01h followed
      // by 3Bh = 05h stores 0105h.
      if (!mAFE.Write(mRegs[0x51], UInt16(mRegs[0x3A] << 8 | value)))
        mLog.ProtocolError(Text("write of front end register %02Xh", mRegs[0x51]));
      break;
    default: break;
  }
  return true;
}

UInt8 CSimController::ReadRegister(UInt8 reg) {
  switch (reg) {
    case 0x6D: {
      // Pins not driven as outputs read their input level: buttons pull bits 0-3 low.
      UInt8 outputs = mRegs[0x6F];
      UInt8 inputs = UInt8(~(mButtons & 0x0F));
      // With 6Dh = A0h, 6Fh = F0h and button 0 held, the outputs give A0h and the inputs FEh & 0Fh
      // = 0Eh, so AEh is read.
      return UInt8((mRegs[0x6D] & outputs) | (inputs & ~outputs));
    }
    case 0x40: return 0;
    case 0x41: return DeviceStatus();
    case 0x42: return UInt8(ImageBytesAvailable() >> 16);
    case 0x43: return UInt8(ImageBytesAvailable() >> 8);
    case 0x44: return UInt8(ImageBytesAvailable());
    case 0x46: return UInt8(mAFE.Read(mRegs[0x50]) >> 8);
    case 0x47: return UInt8(mAFE.Read(mRegs[0x50]));
    default: return mRegs[reg];
  }
}

UInt8 CSimController::DeviceStatus() const {
  UInt8 v = 0;
  if (mCarriage.Moving() || mFaults.motorStuck) v |= 0x01;
  if (mRegs[0x03] & 0x10) v |= 0x04;
  if (mCarriage.AtHome() && !mFaults.neverHome) v |= 0x08;
  if (mCarriage.FeedFinished()) v |= 0x20;
  if (mEngine.Starting(mNow)) v |= 0x40;
  return v;
}

UInt32 CSimController::ImageBytesAvailable() const { return mEngine.Available(mNow); }

bool CSimController::ReadImageData(UInt8* out, UInt32 n) {
  std::string why;
  if (mEngine.Read(out, n, mCarriage, mGlass, mNow, &why)) return true;
  return Refuse(why);
}

UInt16 CSimController::MemoryWord(UInt32 byteAddress) const {
  UInt8 b[2] = {};
  mMemory.Peek(false, byteAddress, b, 2);
  return UInt16(b[0] | b[1] << 8);
}

CSimOptics CSimController::Optics() const {
  CSimOptics o;
  o.lampOn = mRegs[0x03] & 0x10;
  o.period = Twi(0x38);
  for (int c = 0; c < 3; ++c) {
    // The end of the exposure cannot lie beyond the line period: an end of 1000 in a period of 900
    // counts as 900 and gives an on time of 877. An end of 23 or less gives 0 instead of wrapping
    // round.
    UInt32 end = std::min<UInt32>(Twi(UInt8(0x10 + 2 * c)), o.period);
    o.onTime[c] = end > 23 ? end - 23 : 0;
    SInt32 magnitude = mAFE.Read(UInt8(0x20 + c)) & 0xFF;
    // The offset is kept as sign and magnitude in two registers: 5 in the first with bit 0 of the
    // second set means -5.
    o.offset16[c] = mAFE.Read(UInt8(0x24 + c)) & 1 ? -magnitude : magnitude;
    o.gain[c] = mAFE.Read(UInt8(0x28 + c)) & 0xFF;
  }
  UInt8 bits = mRegs[0x05] >> 4 & 3;
  o.adcBits = bits == 1 ? 14 : bits == 2 ? 16 : 12;
  return o;
}

// What the registers program, checked as a controller would: a scan needs a line length, a
// scan length that is whole lines, a resolution, and when the carriage moves a slope table.
bool CSimController::BuildScanSetup(CSimScanSetup& s, std::string* why) {
  if (!(mRegs[0x01] & 0x80)) return *why = "scan with a sensor other than the contact sensor", false;
  const UInt8 r04 = mRegs[0x04];
  const bool lineArt = r04 & 0x80, wide = (r04 & 0x40) && !lineArt;
  s.oneChannel = lineArt || (r04 & 0x08);
  s.rowsPerLine = s.oneChannel ? 1 : 3;
  s.bitsPerSample = lineArt ? 1 : wide ? 16 : 8;
  // For line art this register counts pixels of one bit, otherwise bytes: 2400 gives 300 bytes in
  // line art, while 6000 in 16-bit colour gives three rows of 2000 bytes, or 1000 samples each.
  UInt32 words = Tri(0x35);
  s.bytesPerLine = lineArt ? words / 8 : words;
  if (s.bytesPerLine == 0 || s.bytesPerLine % s.rowsPerLine) return *why = "scan of a line of " + std::to_string(s.bytesPerLine) + " bytes", false;
  UInt32 rowBytes = s.bytesPerLine / s.rowsPerLine;
  s.samplesPerRow = lineArt ? rowBytes * 8 : rowBytes / (wide ? 2 : 1);
  // The scan length counts rows, so 300 in colour is 100 lines and 301 is refused.
  UInt32 length = Tri(0x25);
  s.lines = length / s.rowsPerLine;
  if (s.lines == 0 || length % s.rowsPerLine) return *why = "scan length of " + std::to_string(length) + " rows", false;
  // GPIO pin 16 selects the sensor's 1200-dpi mode (set) or its 600-dpi mode: the pixel window
  // counts sensor pixels, and samples lie 1200 x sensor pixel / scan resolution apart.
  const UInt32 pixel = mRegs[0x6C] & 0x80 ? 1 : 2, dpi = Twi(0x2C);
  // Samples have to lie a whole number of optical pixels apart. In the 600-dpi mode a setting of
  // 600 gives 2400 / 600 = 4, while 500 leaves a remainder and is refused.
  if (dpi == 0 || (KoraSim::kOpticalDPI * pixel) % dpi)
    return *why = "scan resolution " + std::to_string(dpi) + " in the sensor's " + std::to_string(1200 / pixel) + "-dpi mode", false;
  s.step = KoraSim::kOpticalDPI * pixel / dpi;
  // Worked out in signed numbers, so a window that begins too early gives a negative position
  // instead of a huge one. A start of 101 with 34h = 50 in the 600-dpi mode gives (101 - 50 - 1) *
  // 2 = 100.
  s.left = (SInt32(Twi(0x30)) - mRegs[0x34] - 1) * SInt32(pixel);
  s.optics = Optics();
  s.bgrRows = mBGRRows;
  s.motion = mRegs[0x02] & 0x10;
  UInt32 scanType = mRegs[0x67] >> 6;
  UInt32 half = mRegs[0x21];
  const UInt8 a = mRegs[0x05] >> 6 & 3;
  const UInt32 slope = a == 0 ? 0x0800 : a == 2 ? 0x2000 : 0x1000;
  if (s.motion) {
    // The last entry of the slope table is the step time at full speed. With 21h = 32 the table
    // has 64 words and the last lies 126 bytes in. A zero entry is refused, which also keeps the
    // division below from dividing by zero.
    UInt32 last = half ? MemoryWord(slope * 32 + 2 * (2 * half - 1)) : 0;
    if (!last) return *why = "moving scan without a scan slope table", false;
    UInt64 d = UInt64(scanType + 1) * last;
    // Rounds 2 * rows * period / d to the nearest whole step by adding half the divisor: 3 rows, a
    // period of 10000 and d = 3200 make 18.75, and (120000 + 3200) / 6400 gives 19.
    s.stepsPerLine = UInt32((UInt64(4) * s.rowsPerLine * s.optics.period + d) / (2 * d));
    // Feed and ramp are converted to 2400ths of an inch by the step type: a feed of 100 with 21h =
    // 32 is (100 + 64) * 2 = 328 steps for type 0 and 164 for type 1.
    s.preLine = SInt32((Tri(0x3D) & 0x3FFFF) + 2 * half) * 2 / SInt32(scanType + 1);
  }
  s.microsPerLine = s.rowsPerLine * s.optics.period / 10;
  s.shading = mRegs[0x01] & 0x20;
  s.shadingUnity = mRegs[0x06] & 0x08 ? 0x4000 : 0x2000;
  s.shadingDivisor = pixel;
  if (s.shading) {
    // Table addresses in units of 32 bytes, one row for each memory layout and one column for each
    // channel. Layout 3 uses the row of layout 1, just as it shares its slope address above.
    static const UInt16 kShading[3][3] = {{0x0000, 0x02A0, 0x0540}, {0x0000, 0x0550, 0x0AA0}, {0x0000, 0x0A80, 0x1500}};
    const UInt32 entries = 11000;
    for (int c = 0; c < 3; ++c) {
      std::vector<UInt8> raw(entries * 4);
      mMemory.Peek(false, UInt32(kShading[a < 3 ? a : 1][c]) * 32, raw.data(), UInt32(raw.size()));
      s.shading3[c][0].resize(entries);
      s.shading3[c][1].resize(entries);
      for (UInt32 i = 0; i < entries; ++i) {
        // Each entry is two little-endian words, split here into two arrays. The set-up holds
        // copies, so memory written after the start does not alter them.
        s.shading3[c][0][i] = UInt16(raw[4 * i] | raw[4 * i + 1] << 8);
        s.shading3[c][1][i] = UInt16(raw[4 * i + 2] | raw[4 * i + 3] << 8);
      }
    }
  }
  s.gamma = (mRegs[0x05] & 0x08) && !wide;
  s.gammaControl = mRegs[0x08];
  for (int c = 0; c < 3; ++c) {
    UInt8 raw[512];
    mMemory.Peek(true, UInt32(c) * 512, raw, sizeof raw);
    for (int k = 0; k < 256; ++k) s.gammaTable[c][k] = UInt16(raw[2 * k] | raw[2 * k + 1] << 8);
  }
  s.threshold = mRegs[0x2E];
  return true;
}

bool CSimController::StartMotor() {
  // This also covers the automatic return after a scan, so the driver has to wait for bit 0 of 41h
  // to clear before the next start.
  if (mCarriage.Moving() || mFaults.motorStuck)
    return Refuse("motor started while it is running");
  const bool power = mRegs[0x02] & 0x10;
  if (mRegs[0x01] & 0x01) {
    CSimScanSetup setup;
    std::string why;
    // The set-up is checked before anything changes, so a refused scan leaves the engine and the
    // earlier record as they were. The earlier record is then saved before Start replaces it, and
    // the new one is appended.
    if (!BuildScanSetup(setup, &why)) return Refuse(why);
    SaveRecord();
    mEngine.Start(setup, mCarriage, mNow);
    mScans.push_back(mEngine.Record());
    return true;
  }
  if (!power) return true;
  UInt32 fastType = mRegs[0x68] >> 6;
  UInt32 ramps = 4u * mRegs[0x5F];
  // As with a scan's lead-in, the step type sets the scale: a feed of 1000 with 5Fh = 32 is (1000
  // + 128) * 2 = 2256 steps for type 0 and 1128 for type 1.
  SInt32 steps = SInt32(((Tri(0x3D) & 0x3FFFF) + ramps) * 2 / (fastType + 1));
  mCarriage.Start(mRegs[0x02] & 0x04 ? -1 : 1, steps, mNow);
  return true;
}
