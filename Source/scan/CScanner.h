// The device-independent scanner object: what the driver controller and the common services
// call on the session's scanner. The model class derives from it and binds the device.
#pragma once
#include "MacTypes.h"

struct SCMMProfInfo;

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

 private:
  short mScanError = 0;
  unsigned long mStartPercent = 0;
  unsigned char mInputProfile[kCMMProfInfoSize] = {};
  unsigned char mOutputProfile[kCMMProfInfoSize] = {};
  unsigned char mMonitorMatching = 0;
};
