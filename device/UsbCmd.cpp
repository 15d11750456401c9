/*
 * Turns vendor requests and bulk transfers into calls on the USB access bundle, giving 1 for
 * success where the bundle gives 0. Command reads and writes meet in Send, while bulk data is cut
 * into pieces of at most kBulkPiece bytes. GetDeviceFeatures decides from mVersion and the
 * connection whether WriteCommand confirms its writes with the controller, so it has to run after
 * mVersion is set. mContext must be set before anything is sent.
 */
#include "UsbCmd.h"

#include <cstring>

#include "UByteOrder.h"
#include "USBAccessBundle.h"

UInt32 WriteCmdRetry_Def = 10;
UInt32 WriteCmdRetry_Scanning = 10;
UInt32 WriteCmdRetry_SetBulkRead = 10;
UInt32 WriteCmdRetry_ReadPushBtn = 1;
UInt32 CtrlWriteRetrySize = 10;

namespace {

constexpr int kStatusReadAttempts = 10;

// Staging for bulk writes: a piece goes out in whole packets, the tail zeroed.
UInt8 gStaging[kBulkPiece];

// With 64-byte packets 100 becomes 128. kBulkPiece is a multiple of both 64 and 512, so a padded
// piece never outgrows gStaging.
UInt32 RoundUp(UInt32 n, UInt32 unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

BulkSetup BulkSetup::Make(bool write, bool sram, UInt32 count) {
  BulkSetup b{};
  b.bytes[0] = write ? 1 : 0;
  b.bytes[2] = sram ? 0x00 : 0x82;
  b.SetCount(count);
  return b;
}

void BulkSetup::SetCount(UInt32 count) { UByteOrder::PutU32LE(bytes + 4, count); }

UsbCmd::UsbCmd() : mStatus(0), mContext(nullptr), mVersion(0), mFeatures(0), mPacketSize(64), mConnectionType(1) {}

UsbCmd::~UsbCmd() {
  if (mStatus & kBulkReading) CancelBulkRead();
}

int UsbCmd::Send(UInt8 requestType, UInt16 value, UInt16 index, UInt16 length, void* data) {
  CommandBlock block{requestType, kUSBVendorRequest, value, index, length, data};
  return SendCommand(mContext, &block) == 0 ? 1 : 0;
}

int UsbCmd::ReadCommand(UInt16 value, UInt16 length, void* buffer) { return ReadCommand(value, 0, length, buffer); }

int UsbCmd::ReadCommand(UInt16 value, UInt16 index, UInt16 length, void* buffer) {
  return Send(kUSBVendorIn, value, index, length, buffer);
}

int UsbCmd::WriteCommand(UInt16 value, UInt16 length, const void* data) {
  return WriteCommand(value, 0, length, data);
}

int UsbCmd::WriteCommand(UInt16 value, UInt16 index, UInt16 length, const void* data) {
  void* d = const_cast<void*>(data);  // the block's buffer is shared by both directions
  if (!(mFeatures & kConfirmWrites)) return Send(kUSBVendorOut, value, index, length, d);
  // Both a failed send and an unconfirmed write repeat the whole command, so the data must bear
  // being written twice. A CtrlWriteRetrySize of 0 fails without sending.
  for (UInt32 attempt = 0; attempt < CtrlWriteRetrySize; ++attempt) {
    if (!Send(kUSBVendorOut, value, index, length, d)) continue;
    if (GetCtrlWriteStatus()) return 1;
  }
  return 0;
}

int UsbCmd::GetCtrlWriteStatus() {
  for (int attempt = 0; attempt < kStatusReadAttempts; ++attempt) {
    UInt8 status = 0;
    // Only a failed read is tried again; a status that arrives with bit 0 clear ends the query,
    // and WriteCommand then resends.
    if (ReadCommand(kCmdStatus, kStatusControlWrite, 1, &status)) return status & 0x01 ? 1 : 0;
  }
  return 0;
}

int UsbCmd::SetupBulkRead(UInt32 length) {
  BulkSetup setup = BulkSetup::Make(false, false, length);
  UInt32 saved = CtrlWriteRetrySize;
  // WriteCommand takes its attempts from this global, so it is swapped for one call and put back
  // whether or not that call succeeds.
  CtrlWriteRetrySize = WriteCmdRetry_SetBulkRead;
  int ok = WriteCommand(kCmdBulkSetup, sizeof setup.bytes, setup.bytes);
  CtrlWriteRetrySize = saved;
  return ok;
}

// Each piece is checked, the last included; what remains follows the lengths the bundle
// reports, and a read that delivers nothing fails rather than looping.
int UsbCmd::BulkRead(UInt8* buffer, UInt32 length) {
  if (!buffer && length) return 0;
  mStatus |= kBulkReading;
  UInt32 remaining = length;
  while (remaining > 0) {
    UInt32 piece = remaining > kBulkPiece ? kBulkPiece : remaining;
    UInt32 got = piece;
    // A count above the piece would make the unsigned remaining wrap to a huge value.
    if (SendRead(mContext, buffer, &got) != 0 || got == 0 || got > piece) {
      mStatus &= ~kBulkReading;
      return 0;
    }
    buffer += got;
    remaining -= got;
  }
  mStatus &= ~kBulkReading;
  return 1;
}

int UsbCmd::BulkWrite(const UInt8* buffer, UInt32 length, BulkSetup& setup) {
  if (!buffer && length) return 0;
  while (length > 0) {
    UInt32 piece = length > kBulkPiece ? kBulkPiece : length;
    UInt32 padded = RoundUp(piece, mPacketSize);
    // The announced count is the unpadded one: 61540 bytes at 512 per packet go as 61440, then 100
    // announced with 512 sent.
    setup.SetCount(piece);
    std::memcpy(gStaging, buffer, piece);
    std::memset(gStaging + piece, 0, padded - piece);
    if (!WriteCommand(kCmdBulkSetup, sizeof setup.bytes, setup.bytes)) return 0;
    if (SendWrite(mContext, gStaging, padded) != 0) return 0;
    buffer += piece;
    length -= piece;
  }
  return 1;
}

int UsbCmd::CancelBulkRead() { return WriteCommand(kCmdCancelBulk, 0, nullptr); }

int UsbCmd::GetUSBConnectionType(int* out) {
  UInt8 v = 0;
  int ok = ReadCommand(kCmdStatus, kStatusConnection, 1, &v);
  // A failed query leaves the earlier connection type and packet size in place.
  if (!ok) return 0;
  bool fullSpeed = v & 0x08;
  mConnectionType = fullSpeed ? 1 : 2;
  mPacketSize = fullSpeed ? 64 : 512;
  if (out) *out = int(mConnectionType);
  return 1;
}

void UsbCmd::GetDeviceFeatures() {
  if (!GetUSBConnectionType(nullptr)) return;
  if (mVersion > 0x2FF && mConnectionType == 2) mFeatures |= kConfirmWrites;
  else mFeatures &= ~kConfirmWrites;
}

int UsbCmd::GetDMAStatus(int* out) {
  UInt8 v = 0;
  int ok = ReadCommand(kCmdStatus, kStatusDMA, 1, &v);
  // A failed read also stores 0, which looks idle, so callers must check the return value first.
  if (out) *out = ok ? v : 0;
  return ok;
}
