#include "CSimController.h"

#include <cstdio>

#include "UByteOrder.h"

namespace {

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

CSimController::CSimController(CSimLog& log, CSimFaults& faults) : mLog(log), mFaults(faults) { PowerOn(); }

void CSimController::PowerOn() {
  for (UInt8& r : mRegs) r = 0;
  for (UInt8& r : mUSBRegs) r = 0;
  mSelected = 0;
  mWriteTaken = true;
  mMemory.Clear();
  mAFE.Clear();
  mBulk.Cancel();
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
      for (UInt16 i = 0; i < length; i += 2)
        if (data[i] >= kRegisters) return Refuse(Text("write of register %02Xh", data[i]));
      for (UInt16 i = 0; i < length; i += 2) StoreRegister(data[i], data[i + 1]);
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
  if (keep < remaining && !wholePackets)
    return Refuse(Text("bulk write piece of %u bytes is not whole %u-byte packets", length, packet));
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

void CSimController::StoreRegister(UInt8 reg, UInt8 value) {
  mRegs[reg] = value;
  switch (reg) {
    case 0x2A:
    case 0x2B: mMemory.SetBufferAddress(BufferAddress()); break;
    case 0x5B:
    case 0x5C: mMemory.SetSRAMAddress(SRAMAddress()); break;
    case 0x3B:
      if (!mAFE.Write(mRegs[0x51], UInt16(mRegs[0x3A] << 8 | value)))
        mLog.ProtocolError(Text("write of front end register %02Xh", mRegs[0x51]));
      break;
    default: break;
  }
}

UInt8 CSimController::ReadRegister(UInt8 reg) const {
  switch (reg) {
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

// Until the carriage is modelled it rests at home with the motor idle.
UInt8 CSimController::DeviceStatus() const { return 0x08; }

// Until the scan engine is modelled nothing produces image data.
UInt32 CSimController::ImageBytesAvailable() const { return 0; }

bool CSimController::ReadImageData(UInt8*, UInt32 n) {
  return Refuse(Text("image data read of %u bytes with no scan producing", n));
}
