// The device-independent scanner object: what the driver controller and the common services
// call on the session's scanner. The model class derives from it and binds the device.
#pragma once
#include "MacTypes.h"
#include "TRect.h"

struct SCMMProfInfo;

// The scan geometry in scan pixels and the device's pixel format.
struct SScanInfo {
  double left = 0, top = 0, width = 0, height = 0;
  UInt32 xResolution = 0, yResolution = 0;
  UInt8 colorMode = 0;  // 0 line art, 1 grey, 2 colour
  UInt8 bitsPerPixel = 0;
  UInt32 rowBytes = 0;
  UInt8 threshold = 0;
  UInt8 film = 0;
  UInt32 filmKind = 0;
  UInt8 filmOption = 0;
};

// The controller's scan request.
struct SScanParam {
  float xResolution = 0, yResolution = 0;
  TRect<double> area;
  UInt8 scanColorMode = 0, outputColorMode = 0, outputBits = 0, scanBits = 0;
  UInt16 orientation = 0, descreen = 0, unsharpMask = 0;
  UInt32 dustLevel = 3;
  UInt16 mirror = 0;
  UInt32 colorMatching = 0;
  UInt16 threshold = 0;
  UInt8 options[6] = {};  // second colour mode, nega/posi, calibrate every scan, spare, device option, film
  UInt32 filmKind = 0;
  UInt16 filmOption = 0;
};

typedef void (*ScanCallbackProc)(short step, void* data, unsigned char* abort);

// The interface kind the device reports.
enum EInterfaceMode : SInt32 {
  kInterfaceUSB1 = 0,
  kInterfaceUSB2 = 1,
};

enum EProfileType : SInt32 {
  kProfileInput = 0,
  kProfileOutput = 1,
};

// A profile record is 640 bytes: file name, description, header.
constexpr size_t kCMMProfInfoSize = 640;

class CScanner {
 public:
  CScanner() = default;
  virtual ~CScanner();
  CScanner(const CScanner&) = delete;
  CScanner& operator=(const CScanner&) = delete;

  // Looks for the scanner of the first model, or of the second when asked.
  virtual bool Find(unsigned char second) = 0;
  // Binds and opens the device; 0 or a 16-bit error.
  virtual short Initialize() = 0;
  virtual short Scan() = 0;
  // Moves up to count finished rows to dest; count becomes the number moved.
  virtual void GetImageData(unsigned long& count, unsigned char* dest) = 0;
  virtual void FinishScan() = 0;
  virtual void CloseDriver() = 0;
  virtual short GetInterfaceMode(EInterfaceMode& mode) = 0;
  virtual short DoForcedCalibration() = 0;

  // Ahead of the full scanner object: what the device layer overrides and reads.
  virtual short PrepareScan(bool prescan);
  virtual short ContinueScan(long lines, unsigned char* dest);
  virtual void GetBasicResolution(short& x, short& y);
  virtual void GetPreScanDPI(unsigned long& dpi, signed char mode);
  virtual unsigned long GetBandPixel(bool preview);
  virtual short DoTestScanner();
  virtual short SetLampOffCount(long count);
  virtual short DoCalibration();
  virtual void GetUploadAGData(void*) {}
  virtual void GetDownloadAGData(void*) {}
  virtual void SetDownloadAGData(void*) {}
  virtual short ChangeTheLamp(bool, unsigned long, unsigned char) { return 0; }
  virtual void GetBookScanArea(unsigned long* dpi, TRect<unsigned long>* area);
  virtual void GetFilmScanArea(unsigned long* dpi, TRect<unsigned long>* area);
  virtual void SetFilmScanArea(TRect<unsigned long>&) {}
  virtual void GetActualResolution(const SScanParam& p, unsigned long& x, unsigned long& y, bool preview);
  virtual short ResetImageInfo(unsigned long rowBytes, unsigned long lines);

  void GetScanInfo(SScanInfo* info) const { *info = mScanInfo; }
  void SetScanInfo(const SScanInfo* info) { mScanInfo = *info; }
  bool IsScanMode() const { return mScanRunning != 0; }
  bool IsPreScan() const { return mPreScan != 0; }
  void SetScanCallbackProc(ScanCallbackProc proc, void* data) {
    mCallback = proc;
    mCallbackData = data;
  }
  void SetDownload2ndGamma(unsigned short* r, unsigned short* g, unsigned short* b) {
    m2ndGamma[0] = r;
    m2ndGamma[1] = g;
    m2ndGamma[2] = b;
  }
  void SetDownloadMasking(unsigned short* table) { mDownloadMasking = table; }
  bool IsEnableFAU() const { return mFilmUnit != 0; }
  void GetDriverInfo(unsigned char* firmware, unsigned char* interface) const;
  static void Set2ndDeviceMode(unsigned char second) { sIs2ndScanner = second != 0; }
  static void GetRealScanRes(bool targetOnly, unsigned long dpi, bool descreen, bool prim, unsigned long& x,
                             unsigned long& y);

  // -128 means the user cancelled.
  virtual void SetScanError(short error) { mScanError = error; }
  virtual short GetScanError() const { return mScanError; }
  virtual void ClearScanError() { mScanError = 0; }
  virtual void SetStartPercentVal(unsigned long percent) { mStartPercent = percent; }
  virtual unsigned long GetStartPercentVal() const { return mStartPercent; }

  // Yields to the preview (true) or scan thread until it has stopped.
  void WaitThreadClosed(bool preview);
  // Input: the record becomes the input profile; output: the output profile and whether the
  // preview is matched to the monitor. Other types do nothing.
  void SetCMProf(EProfileType type, const SCMMProfInfo* record, unsigned char flag);
  const unsigned char* GetCMProf(EProfileType type) const;
  unsigned char GetMonitorMatching() const { return mMonitorMatching; }

  // True when the session opened the second scanner model.
  static bool Is2ndScanner() { return sIs2ndScanner; }
  // The companion-application handshake is always wanted.
  static bool IsNecessityBMInit() { return true; }

 protected:
  static bool sIs2ndScanner;

  SScanInfo mScanInfo;
  UInt8 mScanRunning = 0, mPreScan = 0;
  UInt32 mLinesRead = 0, mPreviewLines = 0;
  SInt16 mXResolution = 0, mYResolution = 0;  // asked
  UInt8 mSecondColorMode = 0, mCalibrateEveryScan = 0, mSpareOption = 0;
  UInt16 mColorMatching = 0;
  unsigned short* m2ndGamma[3] = {};
  unsigned short* mDownloadMasking = nullptr;
  UInt8 mFilmUnit = 0;
  ScanCallbackProc mCallback = nullptr;
  void* mCallbackData = nullptr;
  char mDeviceName[256] = {};
  char mFirmware[256] = {};
  char mInterface[256] = {};

 private:
  short mScanError = 0;
  unsigned long mStartPercent = 0;
  unsigned char mInputProfile[kCMMProfInfoSize] = {};
  unsigned char mOutputProfile[kCMMProfInfoSize] = {};
  unsigned char mMonitorMatching = 0;
};
