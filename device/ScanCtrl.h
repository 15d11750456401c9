// The scanner controller object: the one object through which the plug-in drives the chip. It
// holds the register image and the chip's memory layout (in its shared UsbScan part), the scan
// buffers and the state of the running scan; its components set up the image path and memory
// tables (IImage), the motor (IMotor), the lamp (ILamp), the front end (IAFE) and the sensor
// (ISensor). The one instance is ScanObj.
//
// Its methods are spread over four files by concern: the object, register defaults, GPIO,
// power and clock (ScanCtrl.cpp); moves and waits (ScanCtrlMotor.cpp); scans and image data
// (ScanCtrlScan.cpp); calibration scans (ScanCtrlCalib.cpp).
//
// Results: 1 for success and 0 for failure unless a status is named; status operations give 0
// or a device status code. Scan start and image reads leave their status in gErrorCode.
// Every wait runs on the tick clock and holds the thread; waits on the device end after 60 s.
#pragma once
#include "DeviceTypes.h"
#include "IAFE.h"
#include "IDevice.h"
#include "IImage.h"
#include "ILamp.h"
#include "IMotor.h"
#include "ISensor.h"
#include "TimingTables.h"

// The scan area in pixels of the optical resolution.
struct _RECT {
  SInt32 left, top, right, bottom;
};

// A copy of a slope curve's words, made for one load and freed by the caller.
struct SlopeTblRec {
  UInt32 count;
  UInt16* words;
};

// null words (and 0 count) when the source is missing or memory runs out.
SlopeTblRec CreateSlopeWordTable(const SlopeCurvRec* source, ...);
SlopeTblRec CreateFixedSlopeWordTable(const SlopeCurvRec* source, ...);
void FreeSlopeWordTable(SlopeTblRec& table);
// Every entry e becomes 2e / (stepType + 1).
void ScaleSlopeWordTable(SlopeTblRec& table, UInt8 stepType);

constexpr UInt32 kDeviceWaitMs = 60000;
constexpr UInt32 kReturnSteps = 28064;

// Globals of the controller object's module.
extern UInt32 PowerControlerFlag;
extern UInt32 gScanInitFlag;
extern UInt32 gInitAct_Flag;
extern UInt32 gDmyWrite;
extern UInt32 TwoTable_Enable;
extern UInt32 dwScanBufferSize;
extern UInt8 SiSChipsetType;
extern UInt32 HomeSns_status;
extern SInt32 gThreadCount, gAttachCount, gThreadNum;
extern UInt8 CPUSpeedType;
extern UInt32 WriteLogFile;
// Motor.
extern SInt32 MoveMotorRes;
extern UInt8 gMotorCommFlag;
extern UInt32 FarSensorFlg;
extern UInt32 debugHPSens;
// Scanning.
extern UInt8* m_CIS1stBuf;
extern UInt32 Gamma_Enable;
extern UInt16 api_wShadingEnable;
extern UInt8 ForewardSteps, BackwardSteps;
extern UInt32 SttScn_StartScan, SttScn_DLoadM, SttScn_ASIC, SttScn_DLoadM2, SttScn_ASIC2, SttScn_Shad, SttScn_Gamma,
    SttScn_ASIC3, SttScn_EnableScan;
extern UInt32 ReadScanSize_forBulkRead;

class ScanCtrl : public IDevice, public IImage, public IMotor, public ILamp, public IAFE, public ISensor {
 public:
  ScanCtrl();
  ~ScanCtrl() override;

  // ---- The object, register defaults, GPIO, power and clock ----------------------------
  int SetConfig(const RegRec* table, UInt16 count);
  // Writes the fixed register set (no part of the driver calls it); the last write's result.
  int SetRegData();
  int WriteConfigTable(SInt32 index);
  // 0 or 155; nothing is sent while writes already go to the chip.
  int SendAllRegister(const RegRec* snapshot);
  void SetScanConfig(const RegTable* table, SInt32 count);
  int EnableScan(SInt32 on);
  int SetOutputModeOfGPIO(UInt8 pin);
  int SetGPIOData(UInt8 pin, SInt32 level);
  int PowerControler(SInt32 on);
  int SetElectricCurrent_forASIC(SInt32 mode);
  // 0, 153 or 155.
  int Initiate(void* unused);
  int Terminate();
  // 0 kept state, 154 first start since power-up, 155 read failure.
  int CheckASICInitBit();
  int InitScannerChip();
  int SetClockSpeed(SInt32 speed);
  UInt8 CheckSiSType();
  int GetScannerDevStatus(UInt8* status);
  int SetScannerInitialized() { return WaitHomeSensor(); }

  UInt8 ConnectionType() const { return mConnectionType; }
  void SetConnectionType(UInt8 type) { mConnectionType = type; }
  UInt16 ExtraFeedSteps() const { return mExtraFeedSteps; }
  void SetExtraFeedSteps(UInt16 steps) { mExtraFeedSteps = steps; }
  SInt32 ScanAcceleration() const { return mScanAcceleration; }
  void SetBGRLineSequence(SInt32 bgr) { mBGRLineSequence = bgr ? 1 : 0; }
  UInt32 BGRLineSequence() const { return mBGRLineSequence; }
  void SetStgCCDParam(SInt32 staggered, SInt32 distance) {
    mStaggered = UInt32(staggered);
    mStaggerDistance = distance;
  }
  UInt32 Staggered() const { return mStaggered; }
  void SetVerticalResolution(SInt32 r) { mVerticalResolution = r; }
  SInt32 VerticalResolution() const { return mVerticalResolution; }
  UInt32 GPIO6CurrentControl() const { return mGPIO6CurrentControl; }
  UInt8 LinesPerStep() const { return mLinesPerStep; }
  UInt8 DummyPixels() const { return mDummyPixels; }

  // ---- Motor ---------------------------------------------------------------------------
  // 0 or a status: 161 resolution unknown or timing not written, 180 no slope, 155.
  int MoveMotor(SInt32 steps, SInt32 direction, SInt32 resolution, SInt32 unused, SInt32 wait, UInt8 writeMode,
                UInt8* programmed, SInt32 mode);
  int MoveMotor_atTbl0(SInt32 steps, SInt32 wait, SInt32 mode);
  // 0, 155 or 180 (still running after 60 s).
  int WaitEnddingFastMotorProc();
  int WaitMotorStop();
  // 0, 155 or 176.
  int WaitHomeSensor();
  int HPSnsPowerOn();
  int HPSnsPowerOff();
  void SetScanAcceleration(SInt32 a) { mScanAcceleration = a; }
  int SetMotorPWM(UInt8) { return 0; }
  int GetHSnsStatus(int* home) { return GetHomeSensor(home); }

  // ---- Scans and image data ------------------------------------------------------------
  int StartScan_forScan(SInt32 xRes, SInt32 yRes, SInt32 mode, const _RECT* area, const SlopeCurvRec* scan,
                        const SlopeCurvRec* second, const SlopeCurvRec* third, UInt16 flags);
  // Converted lines; any byte count, a line cut short continues at the next call.
  int GetImageData(UInt8* dest, UInt32 n);
  int GetStgImageData(UInt8* dest, UInt32 n);
  int StopScan_forScan(SInt32 mode);
  int TerminateBufferHandler();
  // n raw bytes through the image buffer; 0 when n exceeds it or a read fails.
  int GetRawImage(UInt8* dest, UInt32 n, void* unused = nullptr);
  UInt32 GetImageDataLen() const { return mBytesPerLine; }
  int GetValidImageSize(UInt32* out);
  int SetDefaultDataPixels();
  // The line-art threshold: register 2Eh.
  UInt8 GetThreshold() const { return CachedRegister(0x2E); }
  int ReturnCarriage();
  int CancelScan() { return 0; }
  UInt32 BytesRemaining() const { return mBytesRemaining; }
  UInt32 ReadBlockSize() const { return mReadBlockSize; }
  bool BufferHandlerActive() const { return mBufferHandlerActive != 0; }

  // ---- Sensor exposure -----------------------------------------------------------------
  int SetCISExposureTime(UInt16 r, UInt16 g, UInt16 b);
  int SetRGBCISExpoTime(SInt32 channel, UInt16 t);
  int SetLEDArray(UInt16 r, UInt16 g, UInt16 b);
  void GetScanLEDArray(UInt16* r, UInt16* g, UInt16* b) const;

  // ---- Calibration scans ---------------------------------------------------------------
  // 0, 7 (resolution not supported) or a status.
  int SetupScan_forCalib(SInt32 resolution, SInt32 mode, SInt32 timingMode, SInt32 useForcedPeriod);
  int SetupMotor_forCalib(SInt32, SInt32, SInt32 timingMode, SInt32 move, SInt32 autoHome, SInt32);
  int SetupScan2_forCalib(SInt32 resolution, UInt16 pixels, SInt32 lines);
  int SetupScan3_forCalib(SInt32 resolution, UInt16 pixels, SInt32 lines);
  int ClearScanMode();
  int StartScan_forCalib(SInt32 motorOn);
  int StopScan_forCalib(SInt32 homeSensorPower);
  int EndScan_forCalib();
  SInt32 GetOpticalResolution() const { return mOpticalResolution; }

 private:
  void Snapshot(RegRec* out) const;
  int SetGPIOBit(UInt8 pin, bool output, bool level);
  // Polls register reg until (value & mask) == want, for at most kDeviceWaitMs: 0, 155 on a
  // failed read or when the time runs out.
  int WaitRegister(UInt8 reg, UInt8 mask, UInt8 want);
  // Polls the image FIFO (42h-44h) every 5 ms until it holds bytes: 0, or 155 after 60 s.
  int WaitAvailable(UInt32 bytes);
  int SetupScan23(SInt32 resolution, UInt16 pixels, SInt32 lines, bool homeSensorOff);
  int ApplyModeConfiguration(SInt32 mode, bool failOnConfiguration);
  void FreeScanBuffers();
  int ReadRawLine();
  int ConvertCISLine(UInt8* dest, UInt32 q);
  int GetRingImageData(UInt8* dest, UInt32 n);

  UInt8 mConnectionType;
  UInt16 mExtraFeedSteps;
  SInt32 mScanAcceleration;
  SInt32 mRingLines;
  SInt32 mRingIndex;
  SInt32 mColorLineDistance;
  SInt32 mStaggerDistance;
  SInt32 mConfigCount;
  UInt8* mImageBuffer;
  UInt8* mReadPointer;
  UInt8* mBufferStart;
  UInt8* mBufferEnd;
  UInt8** mLineRing;
  UInt8* mLineRingBlock;
  UInt32 mBytesRead;
  UInt32 mBytesRemaining;
  UInt32 mReadBlockSize;
  UInt8* mRawLine;
  UInt32 mRawLineBytes;
  UInt32 mBufferHandlerActive;
  UInt32 mBGRLineSequence;
  const RegTable* mConfigTables;
  UInt32 mGPIO6CurrentControl;
  // A converted line that a request ended inside: its bytes and how many were handed out.
  UInt8* mCarry;
  UInt32 mCarryBytes;
  UInt32 mCarryUsed;
};

extern ScanCtrl ScanObj;
