// The device-independent scanner object. Exactly one lives while the data source is open:
// the controller makes it (as the model class, a device scanner) and keeps it; the windows,
// the multiple-document mode and the worker threads hold plain pointers. It keeps what a scan
// needs apart from the device: the request copied from an SScanParam, the scan geometry in
// scan pixels, the preview buffer, the line FIFO towards the transfer, the two cooperative
// workers, the scan error (the stop channel of a running read: 0 go on, -128 the user's
// cancel), the tone, masking and colour settings handed over by the controller, and the
// static resolution and crop tables. Its virtual operations are how the rest of the driver
// drives a scanner; this class answers them with neutral values, so a scanner object without
// a device works.
#pragma once
#include <cstdint>

#include "MacTypes.h"
#include "TRect.h"

class CImage;
class CImageBuffer;
class CThread;
struct SCMMProfInfo;
struct SMasking;

// The interface kind the device reports.
enum EInterfaceMode : SInt32 {
  kInterfaceUSB1 = 0,
  kInterfaceUSB2 = 1,
};

enum EProfileType : SInt32 {
  kProfileInput = 0,
  kProfileOutput = 1,
};

// Keys of the default-resolution table; callers name the key they use.
enum EDefaultResMode : SInt32 {
  kResModePreview = 0,
  kResModeDescreenLimit = 4,
  kResModeDustLimit = 8,
  kResModePaperBase = 10,
  kResModeList = 17,
};
constexpr int kDefaultResModes = 20;

enum ECropMode : SInt32 { kCropModeMin = 0, kCropModeA4 = 1, kCropModeSmall = 2, kCropModeMax = 3 };

// Fields of the model-properties resource: 0 a word, 1-7 flags (4: 16-bit output, 5: a
// silent mode, 7: no dust removal on film).
enum EDeviceType : SInt32 {
  kDeviceTypeWord = 0,
  kDeviceType16bit = 4,
  kDeviceTypeSilent = 5,
  kDeviceTypeNoFilmDust = 7,
};

// The grain-filter level: 0 off, 1-3.
enum EVexaG : SInt32 { kVexaGOff = 0, kVexaGLow = 1, kVexaGMiddle = 2, kVexaGHigh = 3 };

// A profile record is 640 bytes: file name, description, header.
constexpr size_t kCMMProfInfoSize = 640;

// The FIFO never holds more than this.
constexpr unsigned long kImageBufferBytes = 2097152;
constexpr unsigned long kWorkerStackSize = 0x40000;

// Colour kinds of a request: line art, grey, colour.
constexpr UInt8 kScanLineArt = 0;
constexpr UInt8 kScanGray = 1;
constexpr UInt8 kScanColor = 2;

// The scan request from the controller. Options: second colour mode, nega/posi, calibrate
// every scan, spare, device option (the silent mode), film.
struct SScanParam {
  float xResolution = 0;
  float yResolution = 0;
  TRect<double> area;  // pixels at the asked resolution
  UInt8 scanColorMode = 0;
  UInt8 outputColorMode = 0;
  UInt8 outputBits = 0;
  UInt8 scanBits = 0;
  UInt16 orientation = 0;
  UInt16 descreen = 0;
  UInt16 unsharpMask = 0;
  UInt16 unused1 = 0;
  UInt32 removeDust = 0;  // 3: off
  UInt16 mirror = 0;
  UInt16 unused2 = 0;
  UInt32 colorSetting = 0;
  UInt16 threshold = 0;
  UInt8 secondColorMode = 0;
  UInt8 negaPosi = 0;
  UInt8 calibEveryScan = 0;
  UInt8 spareOption = 0;
  UInt8 deviceOption = 0;
  UInt8 film = 0;
  UInt32 filmKind = 0;
  UInt16 filmOption = 0;
};
static_assert(sizeof(SScanParam) == 80, "the scan request is 80 bytes");

// The scan geometry in scan pixels.
struct SScanInfo {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  UInt32 xResolution = 0;
  UInt32 yResolution = 0;
  UInt8 colorMode = 0;  // kScanLineArt, kScanGray, kScanColor
  UInt8 bits = 0;       // 1, 8, 16, 24, 48
  UInt32 rowBytes = 0;
  UInt8 threshold = 0;
  UInt8 film = 0;
  UInt32 filmKind = 0;
  UInt8 filmOption = 0;
};

// A row of the resolution tables: column mask (bit 0 reflective, bit 1 film), the upper bound
// of the asked dpi (-1: none), the resolutions.
struct SScanResolution {
  UInt32 columns;
  SInt32 upTo;
  UInt32 x;
  UInt32 y;
};

struct SDefaultDPI {
  SInt32 key;
  UInt32 count;
  SInt32 values[10];
};

struct SCropSize {
  SInt32 mode;
  UInt32 resolution;
  UInt32 width;
  UInt32 height;
};

// The progress callback: (step, data, abort).
typedef void (*ScanCallbackProc)(short code, void* data, unsigned char* abort);

class CScanner {
 public:
  CScanner();
  // Frees the preview buffer, deletes the preview thread, the FIFO and the scan thread.
  virtual ~CScanner();
  CScanner(const CScanner&) = delete;
  CScanner& operator=(const CScanner&) = delete;

  virtual bool Find(unsigned char which);
  // Creates both workers suspended; 0 or the failure's code (-108 when it carries none).
  virtual short Initialize();
  // Each clears a cancel left from the last run and resumes its worker; 0.
  virtual short Preview();
  virtual short Scan();
  virtual unsigned char* GetPreviewImage(short* lines);
  virtual short GetPreviewImage(CImage** image);
  // Moves up to lines rows from the FIFO; lines becomes the number moved (0 without a FIFO).
  virtual void GetImageData(unsigned long& lines, unsigned char* dst);
  virtual bool GetNegaPosiMode();
  virtual short PrepareScan(bool prescan);
  virtual short ContinueScan(long lines, unsigned char* dst);
  virtual void FinishScan();
  virtual void GetBasicResolution(short& x, short& y);
  virtual void GetPreScanDPI(unsigned long& dpi, SInt8 mode);
  virtual short SetScanError(short error);
  virtual short GetScanError();
  virtual void ClearScanError();
  virtual unsigned long GetBandPixel(bool preview);
  virtual void SetStartPercentVal(unsigned long percent);
  virtual unsigned long GetStartPercentVal();
  virtual short DoTestScanner();
  virtual short SetLampOffCount(long count);
  virtual short DoCalibration();
  // The device name and seven blanks, as a C string.
  virtual void GetDeviceName(unsigned char* dst);
  virtual void CloseDriver();
  virtual bool IsEnableFAU();
  virtual void GetScanInfo(SScanInfo* info);
  virtual void SetScanInfo(SScanInfo* info);
  virtual short StartPreview(bool prescan);
  virtual short StartScan();
  virtual void GetUploadAGData(void* data);
  virtual void GetDownloadAGData(void* data);
  virtual void SetDownloadAGData(void* data);
  virtual short ChangeTheLamp(bool on, unsigned long count, unsigned char mode);
  virtual void GetBookScanArea(unsigned long* dpi, TRect<unsigned long>* area);
  virtual void GetFilmScanArea(unsigned long* dpi, TRect<unsigned long>* area);
  virtual void SetFilmScanArea(TRect<unsigned long>& area) = 0;
  virtual short ExamineFilmRotate(CImage* image);
  virtual short AutoDetectImage();
  virtual short GetBasicImage(unsigned char* dst, const TRect<unsigned long>& area, long dpi, unsigned char mode,
                              UInt32 colorMode);
  virtual short GetInterfaceMode(EInterfaceMode& mode);
  virtual short DoForcedCalibration();
  virtual void GetActualResolution(const SScanParam& param, unsigned long& x, unsigned long& y, bool preview);
  // Appends to the FIFO, yielding to the other threads while it is full. True when the wait
  // ended on a scan error (nothing more appended), false when the data went in; the counted
  // form reports how many of the offered lines went in.
  virtual bool AppendImageData(unsigned char* line);
  virtual bool AppendImageData(unsigned char* lines, unsigned long* count);
  virtual short ResetImageInfo(unsigned long rowBytes, unsigned long lines);

  // Static look-ups.
  static unsigned long GetDeviceType(EDeviceType type);
  static void GetScanResolution(const SScanResolution* table, unsigned long rows, bool film, long dpi, long& x,
                                long& y);
  static void GetInputDescreenResolution(bool film, long dpi, long& x, long& y);
  static void GetOutputDescreenResolution(bool film, long dpi, long& x, long& y);
  // -1 for a key without a row or an index outside its list.
  static long GetDPI(EDefaultResMode mode, long index);
  static const SInt32* GetDPIList(EDefaultResMode mode, long& count);
  static SCropSize GetCropSize(ECropMode mode);
  static bool IsNecessityBMInit() { return true; }
  static bool Is2ndScanner() { return sIs2ndScanner; }
  static void Set2ndDeviceMode(unsigned char second) { sIs2ndScanner = second != 0; }

  void GetRealScanRes(bool targetOnly, unsigned long dpi, bool descreen, bool prim, unsigned long& x,
                      unsigned long& y);
  // The request, the preview flag and two scan resolutions (0: ask GetActualResolution); 0.
  short SetScanParam(const SScanParam* param, bool preview, unsigned long x, unsigned long y);

  // Hand-over of pointers and values; nothing is copied, the controller's buffers outlive
  // the scan.
  void SetSoftMasking(SMasking* masking) { mSoftMasking = masking; }
  SMasking* GetSoftMasking() const { return mSoftMasking; }
  void SetDownloadMasking(unsigned short* table) { mDownloadMasking = table; }
  unsigned short* GetDownloadMasking() const { return mDownloadMasking; }
  void SetDownload1stGamma(unsigned short* r, unsigned short* g, unsigned short* b);
  void SetDownload2ndGamma(unsigned short* r, unsigned short* g, unsigned short* b);
  void GetDownload1stGamma(unsigned short** r, unsigned short** g, unsigned short** b) const;
  void GetDownload2ndGamma(unsigned short** r, unsigned short** g, unsigned short** b) const;
  void SetUserGamma(unsigned short* r, unsigned short* g, unsigned short* b);
  void GetUserGamma(unsigned short** r, unsigned short** g, unsigned short** b) const;
  void SetSTADGamma(unsigned short* r, unsigned short* g, unsigned short* b);
  void GetSTADGamma(unsigned short** r, unsigned short** g, unsigned short** b) const;
  void SetMonitorGamma(double gamma) { mMonitorGamma = gamma; }
  double GetMonitorGamma() const { return mMonitorGamma; }
  void SetVexaC(void* block) { mVexaC = block; }
  void* GetVexaC() const { return mVexaC; }
  void SetVexaG(EVexaG level) { mVexaG = level; }
  EVexaG GetVexaG() const { return mVexaG; }
  void SetScanCallbackProc(ScanCallbackProc proc, void* data);
  ScanCallbackProc GetScanCallbackProc() const { return mCallback; }
  void* GetScanCallbackData() const { return mCallbackData; }
  void SetPreviewImage(CImage* image);
  // The preview buffer StartPreview made, its rows of GetImageWidthBytes, and the count of
  // rows the preview has read.
  unsigned char* GetPreviewBuffer() const { return mPreviewBuffer; }
  unsigned long GetPreviewBufferRows() const { return mPreviewBufferRows; }
  void AddPreviewLines(unsigned long lines) { mPreviewLines += UInt32(lines); }

  // Input: the record becomes the input profile; output: the output profile and whether the
  // preview is matched to the monitor. Other types do nothing.
  void SetCMProf(EProfileType type, const SCMMProfInfo* record, unsigned char flag);
  // The output record is null when its stored flag and the asked flag are both set.
  SCMMProfInfo* GetCMProf(EProfileType type, unsigned char flag);
  unsigned char GetMonitorMatching() const { return mOutputProfileFlag; }
  void GetDriverInfo(unsigned char* firmware, unsigned char* interfaceName) const;

  void SetMultiScanParam(unsigned long xres, unsigned long yres, unsigned long width, unsigned long height,
                         unsigned long dpi);
  short StartMultiScan();
  // Replaces the FIFO by one sized for the output request; throws when it cannot be had.
  void CreateImageBuffer();
  // Bytes of one output row, by the output colour mode and bits.
  unsigned long GetImageWidthBytes() const;
  // Yields to the preview (true) or scan thread until it has stopped.
  void WaitThreadClosed(bool preview);

  bool IsScanMode() const { return mScanRunning != 0; }
  bool IsPreScan() const { return mPrescan != 0; }
  CThread* GetScanThread() const { return mScanThread; }
  CThread* GetPreviewThread() const { return mPreviewThread; }
  CImageBuffer* GetImageBuffer() const { return mImageBuffer; }

  // What the workers read of the request.
  const SScanInfo& ScanInfo() const { return mScanInfo; }
  SInt16 GetXResolution() const { return mXResolution; }
  SInt16 GetYResolution() const { return mYResolution; }
  const TRect<double>& GetArea() const { return mArea; }
  UInt16 GetOrientation() const { return mOrientation; }
  UInt8 GetOutputColorMode() const { return mOutputColorMode; }
  UInt8 GetOutputBits() const { return mOutputBits; }
  UInt16 GetDescreen() const { return mDescreen; }
  UInt16 GetUnsharpMask() const { return mUnsharpMask; }
  UInt16 GetRemoveDust() const { return mRemoveDust; }
  UInt16 GetMirror() const { return mMirror; }
  UInt16 GetColorSetting() const { return mColorSetting; }
  UInt16 GetThreshold() const { return mThreshold; }
  UInt8 GetSecondColorMode() const { return mSecondColorMode; }
  UInt8 GetCalibEveryScan() const { return mCalibEveryScan; }
  UInt8 GetSpareOption() const { return mSpareOption; }
  UInt8 GetDeviceOption() const { return mDeviceOption; }
  unsigned long GetLinesRead() const { return mLinesRead; }

  static const SDefaultDPI sDefaultDPI[kDefaultResModes];
  static const SCropSize sCropSizeTable[4];
  static const SScanResolution sScanResolutions[6];
  static const SScanResolution sPrimResolutions[4];
  static const SScanResolution sPrimIrResolutions[3];
  static const SScanResolution sDescreenResolutions[3];
  static const SScanResolution sDescreenOutputResolutions[5];
  static const SScanResolution* sTargetScanResolutions;
  static unsigned long sNumOfTargetScanResolutions;
  static const SScanResolution* sTargetPrimResolutions;
  static unsigned long sNumOfTargetPrimResolutions;

 protected:
  // The workers this scanner runs its reads on, made suspended.
  virtual CThread* CreatePreviewThread();
  virtual CThread* CreateScanThread();
  short PrepareScanBase(bool prescan) { return CScanner::PrepareScan(prescan); }

  // scan state
  SInt16 mScanError = 0;
  UInt8 mScanRunning = 0;
  UInt8 mPrescan = 0;
  UInt32 mStartPercent = 0;
  // scan geometry
  SScanInfo mScanInfo;
  // output request
  SInt16 mXResolution = 0;
  SInt16 mYResolution = 0;
  TRect<double> mArea;
  UInt16 mOrientation = 0;
  UInt8 mOutputColorMode = 0;
  UInt8 mOutputBits = 0;
  // buffers and workers
  unsigned char* mPreviewBuffer = nullptr;
  unsigned long mPreviewBufferRows = 0;
  UInt32 mLinesRead = 0;
  UInt32 mPreviewLines = 0;
  CThread* mPreviewThread = nullptr;
  CThread* mScanThread = nullptr;
  CImageBuffer* mImageBuffer = nullptr;
  CImage* mPreviewImage = nullptr;
  // processing settings
  UInt16 mDescreen = 0;
  UInt16 mUnsharpMask = 0;
  UInt16 mRemoveDust = 0;
  UInt16 mMirror = 0;
  UInt16 mColorSetting = 0;
  UInt16 mThreshold = 0;
  void* mVexaC = nullptr;
  EVexaG mVexaG = kVexaGOff;
  UInt8 mSecondColorMode = 0;
  UInt8 mNegaPosi = 0;
  UInt8 mCalibEveryScan = 0;
  UInt8 mSpareOption = 0;
  UInt8 mDeviceOption = 0;
  // tone and colour
  double mMonitorGamma = 0;
  unsigned short* mFirstGamma[3] = {};
  unsigned short* mSecondGamma[3] = {};
  unsigned short* mUserGamma[3] = {};
  unsigned short* mSTADGamma[3] = {};
  SMasking* mSoftMasking = nullptr;
  unsigned short* mDownloadMasking = nullptr;
  // device facts
  UInt8 mFilmUnit = 0;
  ScanCallbackProc mCallback = nullptr;
  void* mCallbackData = nullptr;
  char mDeviceName[256] = {};
  unsigned char mInputProfile[kCMMProfInfoSize] = {};
  unsigned char mOutputProfile[kCMMProfInfoSize] = {};
  UInt8 mOutputProfileFlag = 1;
  char mFirmwareVersion[256] = {};
  char mInterface[256] = {};

  static bool sIs2ndScanner;

 private:
  friend struct CScannerTestAccess;  // tests run their own workers on the scanner
};
