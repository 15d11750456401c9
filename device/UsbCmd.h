// The command layer over the USB access bundle: vendor read and write commands, control
// writes confirmed by polling the controller, bulk transfers in pieces of at most 61440 bytes
// announced by a set-up block, and the connection-type and DMA status queries.
#pragma once
#include "USBScannerDriver.h"

// Attempts of a confirmed control write, and the values the driver switches it between.
extern UInt32 CtrlWriteRetrySize;
extern UInt32 WriteCmdRetry_Def;
extern UInt32 WriteCmdRetry_Scanning;
extern UInt32 WriteCmdRetry_SetBulkRead;
extern UInt32 WriteCmdRetry_ReadPushBtn;

constexpr UInt16 kCmdBulkSetup = 0x82;
constexpr UInt16 kCmdRegister = 0x83;
constexpr UInt16 kCmdReadRegister = 0x84;
constexpr UInt16 kCmdDeviceStatus = 0x86;
constexpr UInt16 kCmdUSBRegister = 0x8C;
constexpr UInt16 kCmdCancelBulk = 0x8D;
constexpr UInt16 kCmdStatus = 0x8E;
constexpr UInt16 kStatusConnection = 0x00;
constexpr UInt16 kStatusDMA = 0x18;
constexpr UInt16 kStatusControlWrite = 0x20;
constexpr UInt8 kDMABusyBits = 0x0C;
constexpr UInt32 kBulkPiece = 61440;

// The 8-byte block of command 82h: direction, 0, 82h (00h for an SRAM write), 0, count (LE32).
struct BulkSetup {
  UInt8 bytes[8];
  static BulkSetup Make(bool write, bool sram, UInt32 count);
  void SetCount(UInt32 count);
};

class UsbCmd {
 public:
  UsbCmd();
  virtual ~UsbCmd();
  UsbCmd(const UsbCmd&) = delete;
  UsbCmd& operator=(const UsbCmd&) = delete;

  // 1 success, 0 failure, unless noted.
  int ReadCommand(UInt16 value, UInt16 length, void* buffer);
  int ReadCommand(UInt16 value, UInt16 index, UInt16 length, void* buffer);
  int WriteCommand(UInt16 value, UInt16 length, const void* data);
  int WriteCommand(UInt16 value, UInt16 index, UInt16 length, const void* data);
  // 1 when the controller reports the last control write as taken.
  int GetCtrlWriteStatus();
  int SetupBulkRead(UInt32 length);
  int BulkRead(UInt8* buffer, UInt32 length);
  // The caller's set-up block announces each piece; the pieces go out padded with zeros to
  // whole packets.
  int BulkWrite(const UInt8* buffer, UInt32 length, BulkSetup& setup);
  int CancelBulkRead();
  int GetUSBConnectionType(int* out);
  void GetDeviceFeatures();
  int GetDMAStatus(int* out);
  int CheckBulkWorking() const { return mStatus & kBulkReading; }

  SScannerContext* Context() const { return mContext; }
  UInt16 ControllerVersion() const { return mVersion; }
  bool ConfirmedWrites() const { return mFeatures & kConfirmWrites; }
  UInt32 PacketSize() const { return mPacketSize; }
  UInt32 ConnectionType() const { return mConnectionType; }

 protected:
  static constexpr UInt16 kBulkReading = 0x0002;
  static constexpr UInt16 kConfirmWrites = 0x0001;

  int Send(UInt8 requestType, UInt16 value, UInt16 index, UInt16 length, void* data);

  UInt16 mStatus;
  SScannerContext* mContext;
  UInt16 mVersion;
  UInt16 mFeatures;
  UInt32 mPacketSize;
  UInt32 mConnectionType;
};
