// The driver controller: one per open session, top of the command chain. It owns the scanner
// object, the multiple-document scan object, the gamma download buffers, the event handlers
// and the idle timer, and keeps the transfer state between the host's calls. The session
// layer creates it at MSG_OPENDS (Initialize), enables and disables it and deletes it at
// MSG_CLOSEDS; the windows reach it through GetIop.
#pragma once
#include "CMessageHandler.h"
#include "Files.h"
#include "LAttachable.h"
#include "LCommander.h"
#include "LEventDispatcher.h"
#include "LEventHandlerFunctor.h"
#include "TEventHandler.h"
#include "TTimerTask.h"
#include "TRect.h"
#include "TWAIN/TWAIN.h"

class CImage;
class CMultiMode;
struct SScanFlow;
class COrvinParam;
struct SScanParam;
class CRotateBand;
class CScanner;
class StBMInit;
class StDisableErr;
class CLFEditConfirmAttachment;

// 0 while the user interface is being built, 1 while the main window is shown, 2 after it
// was closed or could not be shown.
enum kEProgramState : SInt32 {
  kProgramSetUp = 0,
  kProgramUIShown = 1,
  kProgramUIClosed = 2,
};

// Required-file bits.
constexpr UInt32 kFileParam = 0x1;          // image-processing parameter file
constexpr UInt32 kFileProfile = 0x2;        // the scanner's colour profile
constexpr UInt32 kFileParamDB = 0x10;       // device parameter database
constexpr UInt32 kFileMultiCrop = 0x10000;  // multi-crop parameters
constexpr UInt32 kFileThreshold = 0x40000;
constexpr UInt32 kFileBinarise = 0x80000;

// The close record of command 10 and notify code 'CLOS'.
struct SCloseRecord {
  UInt8 xferActive;
  UInt8 zero1;
  SInt16 scanError;
  UInt8 multiSendMode;
  UInt8 zero2;
};
static_assert(sizeof(SCloseRecord) == 6, "the close record is 6 bytes");

// The gamma set handed to SetDownloadGammaAndMasking: the user (first) and automatic-tone
// (second) tables of 65536 16-bit entries a channel, null meaning identity; four monitor
// gammas, of which the first is used; whether the custom gamma applies.
struct GammaInfo {
  unsigned short* userGamma[3];
  unsigned short* stadGamma[3];
  double monitorGamma[4];
  UInt8 customGamma;
};

class CIop : public LCommander, public LEventDispatcher, public CMessageHandler, public virtual LAttachable {
 public:
  typedef void (*NotifyProc)(unsigned long code, void* data);

  explicit CIop(NotifyProc notifyProc);
  ~CIop() override;

  static CIop* GetIop() { return sIop; }
  // Past the set-up of the driver's windows: they show, so they may redraw and speak.
  static bool IsPastSetUp() { return sIop && sIop->mProgramState != kProgramSetUp; }
  CScanner* GetScanner() const { return mScanner; }
  CMultiMode* GetMultiMode() const { return mMultiMode; }
  kEProgramState GetState() const { return mProgramState; }
  void SetState(kEProgramState state) { mProgramState = state; }
  bool IsMemXferActive() const { return mXferActive != 0; }  // an image is part-way to the host

  Boolean ObeyCommand(CommandT command, void* ioParam) override;

  // Lifecycle. Initialize and Enable answer 0 or a 16-bit error.
  virtual short Initialize();
  virtual short Enable();
  virtual void Disable();
  virtual void SetRegisterUIClass();
  virtual CMultiMode* CreateMultiObject();
  // 0 or -43.
  virtual short CheckFileExistence();
  virtual short CheckSubFileExistence();

  // Memory transfer: TWAIN return codes for the image, 16-bit codes for the pending counts.
  virtual TW_UINT16 GetImageInfo(TW_IMAGEINFO* info);
  virtual TW_UINT16 ImageMemXfer(TW_IMAGEMEMXFER* xfer);
  virtual short GetPendingGet(unsigned short* count);
  virtual short GetPendingXfer(unsigned short* count);
  virtual short GetPendingReset();

  // Settings (the record is SettingsRecord's).
  virtual short SetupCapabilities();
  virtual short SetDefaultCapabilities();
  virtual unsigned long GetLFCapDataSize() const;
  virtual void SetCurrentProfile();
  virtual SInt16 GetMainUIWindowID() const { return 128; }
  virtual void Idle(LTimerTask* task);
  void HandleMessage(long message, unsigned long p1, unsigned long p2) override;
  virtual bool LoadCapabilitiesSelf(const void* record);
  virtual void LoadCapSwapBigToHost(void* record);
  virtual bool SaveCapabilitiesSelf(void* record);
  virtual void SaveCapSwapHostToBig(void* record);
  virtual long BuildScannerParam();
  virtual void InstallEventHandlers();
  virtual void RemoveEventHandlers();
  virtual OSStatus DoSuspend(EventHandlerCallRef call, EventRef event);
  virtual OSStatus DoResume(EventHandlerCallRef call, EventRef event);
  virtual OSStatus DoKeyDown(EventHandlerCallRef call, EventRef event);

  bool LoadCapabilities();
  bool SaveCapabilities();

  void CloseDriver();
  void ExitDriver();
  static void SetExitDriverFlag(unsigned char flag);
  static void SetUICloseFlag(unsigned char flag) { sUICloseFlag = flag; }
  static unsigned char GetUICloseFlag() { return sUICloseFlag; }
  static unsigned char GetExitDriverFlag() { return sExitDriverFlag; }
  bool Check2ndScannerMode() const;
  unsigned short* GetDownloadFirstGammaBuffer() const { return mFirstGamma; }
  OSErr LoadDefultPrefsFolder(FSSpec* spec);
  void SetFileExistence(UInt32 bits, bool exists, const unsigned char* name);
  bool ExistTheFile(UInt32 bits) const { return (mFileMask & bits) == bits; }

  // Companion application link (StBMInit.cpp): per companion, whether it consented.
  static bool SendConnectAppleEvent(unsigned char* consented);
  static void SendDisconnectAppleEvent(const unsigned char* consented);

  // User interface hosting.
  bool OpenUserInterface();
  short ShowUserInterface();
  void CloseUserInterface();
  static void CloseLFWindow();
  void ScanThreadClosed();
  bool IsDsEvent(EventRecord* event);
  void ProcessNextEvent(EventRecord* event);
  void ProcessNextSelfEvent(EventRecord* event);
  static void AppliedIdleHalt();
  static void CanceledIdleHalt();
  void CreateAppModalWindowGroup();
  void DisposeAppModalWindowGroup();
  WindowGroupRef GetAppModalWindowGroup() const { return mWindowGroup; }
  // One event-loop pass for the driver's modal loops; what the driver does not take goes to
  // the host's default event callback.
  void GetWaitNextevent();

  // Scanning without user interface.
  static bool IsRealUIOffScanMode();
  short SetUIOffCapabilities();
  // A device request of a capability: 0x841B calibrates, 0x8421 asks the interface kind
  // (param: an EInterfaceMode). The device's result, -1 when it could not be asked.
  short DoUIOffDeviceProcessing(UInt32 capId, void* param);

  // Transfer set-up and the native and file transfers.
  TW_UINT16 SetupMemXfer(TW_SETUPMEMXFER* setup);
  TW_UINT16 ImageNativeXfer(char* data);
  TW_UINT16 ImageFileXfer(char* data);
  void DelImagePctTmpFile();
  // The folder of the temporary-folder setting; fails when it cannot be used.
  OSErr GetFolderMdata(short* vRefNum, SInt32* dirID);

  // Scan requests to the scanner object (CIopScanRequest.cpp). The short results are 0 or a
  // 16-bit error; a read whose settings have no scan flow is kErrNoScanFlow.
  virtual short SetScanParameter(unsigned char preview, unsigned long dpi, const TRect<double>* area);
  virtual short GetPrevParam(SScanParam* param, unsigned long dpi, const TRect<double>& area);
  virtual short GetScanParam(SScanParam* param);
  virtual short GetCommonScanParam(SScanParam* param);
  // A new image of the preview's sample layout for the current settings; null without a
  // scan-flow row or memory.
  virtual CImage* CreateNewImage(const Rect& bounds, long resolution, long rotation);
  void GetMaxScanSize(unsigned long* width, unsigned long* length);
  unsigned long GetMaxScanWidth();
  // The rows the progress display counts.
  unsigned long GetMaxScanLength();
  static unsigned long GetInputResolution();
  static bool IsValidDescreen(unsigned char asked, unsigned char asked2);
  static bool IsValidRemoveDust(unsigned char dustAsked, unsigned char descreenAsked, unsigned char asked2,
                                unsigned char skipResolution);
  virtual short SetDownloadGammaAndMasking(GammaInfo& info);
  // The tone curve of a scan without user interface; 0 or the failure's code (shown).
  short SetUIOffScanGamma();
  // The steps of SetUIOffCapabilities; a failure may be thrown.
  short ApplyUIOffCapabilities();
  // The gamma set of a scan without user interface (CIopUIOff.cpp); 0.
  virtual short MakeUIOffGammaInfo(GammaInfo& info, unsigned char flag);
  // Makes the scan-flow row of the settings current; the row, or null.
  const SScanFlow* SetUIOffScanFlow(unsigned char flag);

  // Memory transfer (CIopXfer.cpp).
  TW_UINT16 CheckScanErr();
  // Why the last transfer operation answered TWRC_FAILURE, for the host's status; taken once.
  TW_UINT16 TakeFailCondition();
  bool IsScanCancel();
  bool GetImageXfer();
  bool IsReversePixelMode(TW_UINT16 pixelType);
  virtual void HandlePixelFlaver(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER* xfer, unsigned char* dest);
  // 0 or a 16-bit error that ends the transfer.
  virtual short RotateImageXfer(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER* xfer, UInt32& counter,
                                unsigned char* dest);
  virtual short BufferdRotateImageXfer(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER* xfer, UInt32& counter,
                                       unsigned char* dest);

  // Progress of a transfer and the end-of-scan sound (CIopProgress.cpp).
  SInt16 GetProgressWindowID();
  void CreateProgressWindow(bool showNow);
  static void ShowProgressFunc(short code, void* data, unsigned char* abort);
  void CloseProgressWindow();
  virtual void SetProgress(unsigned long rows);
  short PlaySound(const FSSpec& spec);

 private:
  friend struct CIopTestAccess;  // tests stand in for a session's controller

  void SetRegisterClass();
  void Notify(unsigned long code, void* data);
  TW_UINT16 FileXfer(char* data);  // ImageFileXfer's work; it throws
  void IdleEntry(LTimerTask* task);  // the idle timer's: Idle, its errors shown
  // TWRC_FAILURE, with the condition kept for the host.
  TW_UINT16 Failed(TW_UINT16 condition);

  kEProgramState mProgramState = kProgramSetUp;
  CScanner* mScanner = nullptr;
  CMultiMode* mMultiMode = nullptr;
  NotifyProc mNotifyProc = nullptr;
  UInt8 mXferActive = 0;
  UInt8 mCancelRequested = 0;
  UInt8 mImageInfoPending = 1;
  UInt32 mFileMask = 0;
  UInt32 mRowsDone = 0;
  UInt8 mXferEnded = 0;
  unsigned short* mUIOffGamma = nullptr;
  // What a scan without user interface takes for the host's brightness, contrast and
  // threshold; the host's own capabilities keep what it set.
  UInt32 mUIOffBrightness = 128;
  UInt32 mUIOffContrast = 128;
  UInt32 mUIOffThreshold = 128;
  unsigned short* mFirstGamma = nullptr;
  unsigned short* mSecondGamma = nullptr;
  unsigned short mMaskingTable[27] = {};
  StBMInit* mBMInit = nullptr;
  StDisableErr* mDisableErr = nullptr;
  COrvinParam* mParamHolder = nullptr;
  CRotateBand* mRotateBand = nullptr;  // made by rotated memory transfers
  UInt32 mBandLines = 0;
  UInt8 mBufferedRotate = 1;
  UInt32 mStartPercent = 0;
  LEventHandlerFunctor mMouseMovedHandler;
  TEventHandler<CIop> mKeyDownHandler;
  TEventHandler<CIop> mKeyRepeatHandler;
  TEventHandler<CIop> mDeactivateHandler;
  TEventHandler<CIop> mActivateHandler;
  TTimerTask<CIop> mIdleTask;
  UInt8 mIdleHalted = 0;
  CLFEditConfirmAttachment* mEditConfirm = nullptr;
  WindowGroupRef mWindowGroup = nullptr;
  UInt8 mCloseRequestPosted = 0;  // the host was asked to close: the idle pass asks no more
  TW_UINT16 mFailCondition = 0;

  // Ends the image of a memory transfer: waits for the scan thread, finishes the scan and
  // answers 6, or 3 for the user's cancel, or 1 (and the session is to close) with the given
  // condition, else the scan error's.
  TW_UINT16 EndMemXferImage(bool cancel, bool failed, TW_UINT16 condition = 0);
  void AbandonMemXferImage();

  static CIop* sIop;
  static unsigned char sUICloseFlag;
  static unsigned char sExitDriverFlag;
  static unsigned char sIsMultiSendMode;
  static LCommander* sTempTarget;  // the edit field to put back on duty when the host returns
};
