// The scanner object bound to the device plug-in: finding and opening the scanner, its
// geometry, calibration, the film-unit record, the scan parameter record the plug-in receives,
// reading lines (through the convolution line filter when one is chosen) and closing.
//
// After every device call the status is stored and 0 and 162 pass; any other status is thrown
// as an LException carrying it. Each operation says where that is caught and whether it shows.
#pragma once
#include "CScanner.h"
#include "TRect.h"

class CFilter;
struct SCANPARAMETER;
struct tagDataStatus;
struct tagTPUParameter;

// The calibration's callers: from the settings (mode 0) or before a scan (mode 1).
enum ECalibMode : SInt32 {
  kCalibFromSettings = 0,
  kCalibBeforeScan = 1,
};

// The window shown while the scanner calibrates, lent by the user interface (which the scanner
// classes do not link): made from a layout and shown at once, closed, and the redraw of the
// driver's windows. Without them nothing is shown.
struct SCalibrationDialogHooks {
  void* (*open)(short layoutID, short* outError);
  void (*close)(void* dialog);
  void (*refreshWindows)();
};

// The window shown while the document-area check scans: made from a layout with its stop
// button, its text set from the list and item, shown; asked whether to stop; closed.
struct SDetectionDialogHooks {
  void* (*open)(short layoutID, UInt32 abortButton, UInt32 textPane, short textList, short textItem,
                short* outError);
  bool (*isAbort)(void* dialog);
  void (*close)(void* dialog);
};

class CDevScanner : public CScanner {
 public:
  CDevScanner();
  ~CDevScanner() override;

  static constexpr short kCalibrationDialogID = 206;
  static constexpr short kCalibrationDialogDeviceType1ID = 207;
  static void SetCalibrationDialogHooks(const SCalibrationDialogHooks* hooks);
  static constexpr short kDetectionDialogID = 208;
  static void SetDetectionDialogHooks(const SDetectionDialogHooks* hooks);

  bool Find(unsigned char second) override;
  // Opens the device and creates the workers; a failure is shown and returned.
  short Initialize() override;
  short ContinueScan(long lines, unsigned char* buffer) override;
  void FinishScan() override;
  void GetBasicResolution(short& x, short& y) override;
  void GetPreScanDPI(unsigned long& dpi, SInt8 mode) override;
  unsigned long GetBandPixel(bool whole) override;
  short DoTestScanner() override;
  short SetLampOffCount(long count) override;
  short DoCalibration() override;
  void CloseDriver() override;
  void GetUploadAGData(void* data) override;
  void GetDownloadAGData(void* data) override;
  void SetDownloadAGData(void* data) override;
  short ChangeTheLamp(bool film, unsigned long filmType, unsigned char checkOnly) override;
  void GetBookScanArea(unsigned long* res, TRect<unsigned long>* area) override;
  void GetFilmScanArea(unsigned long* res, TRect<unsigned long>* area) override;
  void SetFilmScanArea(TRect<unsigned long>& area) override;
  short GetInterfaceMode(EInterfaceMode& mode) override;
  short DoForcedCalibration() override;
  void GetActualResolution(const SScanParam& p, unsigned long& x, unsigned long& y, bool preview) override;
  short ResetImageInfo(unsigned long bytesPerLine, unsigned long lines) override;
  // 2 when the pattern of the check strip is on the glass, 1 when it is not, 0 when the check
  // failed (shown) or was stopped (not shown).
  short AutoDetectImage() override;
  // Scans the area (pixels at dpi) into the buffer, row after row; 0 or the status. The device
  // scan is finished on every way out.
  short GetBasicImage(unsigned char* buffer, const TRect<unsigned long>& area, long dpi, unsigned char flag,
                      UInt32 colorMode) override;

  virtual void MakeTPUParam(tagTPUParameter& tpu);
  virtual void MakeMaskParam(unsigned short* table);
  virtual void MakeScanParam(SCANPARAMETER& p);
  virtual void GetDoCalibPram(ECalibMode mode, unsigned short* a, unsigned short* b, unsigned short* c,
                              long resolution);
  // Starts the device scan of GetBasicImage, calibrating when flag is set; the scan error.
  virtual short BasicScan(unsigned char flag);

  // The detection's progress callback: the dialog's stop button or key becomes the abort.
  static void AutoDetectAbortCheck(short step, void* dialog, unsigned char* abort);

  bool ExecuteFindScanner(const unsigned char* identity, const char* usbPath);
  // Reads n lines; a failed read is shown, returned and not counted.
  short ReadScan(long lines, unsigned char* buffer);
  short DoFilterOpen();
  short DoFilterApply(long lines, unsigned char* buffer, long wanted);
  void DoFilterClose();
  void MakeDownloadToneCurve(unsigned short* r, unsigned short* g, unsigned short* b, unsigned long count);
  // The firmware version with two decimals, as a length-prefixed text (empty on failure); 0 or
  // the device's error.
  short GetLLDVerName(unsigned char* name);
  bool FAUConnectedMode();

  // The throw-on-error step: the status is kept, and any but 0 and 162 is thrown.
  static void ThrowIfDeviceError(UInt8 status);

 protected:
  // Binds the plug-in and finds and initialises the scanner, with the ability record when asked.
  void OpenDevice(bool ability);
  // The basic scan's masking: linear without calibration, else the database's for the scan.
  void MakeBasicScanMasking(unsigned char flag, unsigned short* table);
  // The last steps of a scan's preparation: the parameter record sent (step 6), the data
  // status read (9) and the device started (10); a device error is thrown.
  void SendScanParameter();
  tagDataStatus StartDeviceScan();
  // Reports a preparation step to the progress callback; its abort is thrown as a cancel.
  void Progress(short step);
  // The abort that the callback sets, cleared before each report.
  static unsigned char sAbortFlag;
  // Runs an operation with the device open, opening and closing it around when it was not bound.
  template <class Operation>
  short WithDevice(Operation operation);

  // The calibration window for a scope; its error is thrown.
  class StCalibrationDialog {
   public:
    explicit StCalibrationDialog(short layoutID);
    ~StCalibrationDialog();
    StCalibrationDialog(const StCalibrationDialog&) = delete;
    StCalibrationDialog& operator=(const StCalibrationDialog&) = delete;
    static void RefreshWindows();

   private:
    void* mDialog = nullptr;
  };

  UInt32 mBasicXResolution = 0;
  UInt32 mBasicYResolution = 0;
  UInt32 mMaxWidth = 0;
  UInt32 mMaxLength = 0;
  TRect<unsigned long> mFilmScanArea;
  UInt32 mUploadAGData[11] = {};  // tagsAgData
  UInt32 mDownloadAGData[11] = {};
  CFilter* mLineFilter = nullptr;
};

// The model's scanner identities and the USB access bundle path that goes with each.
constexpr short kScannerIdentityList = 16050;
constexpr short kScannerIdentityList2nd = 16051;
constexpr short kScannerIdentityItem = 2;
constexpr short kUSBAccessPathItem = 4;
