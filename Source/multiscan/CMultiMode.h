// The multiple-document scan object of an enabled session. One run scans the glass (or the
// union of the main window's crops) once into a temporary file, finds the documents on it and
// hands each one to the host as its own memory transfer, cut out straight on the multi-crop
// thread into a second temporary file that the scan thread then reads in place of the
// scanner. The run moves on through a command switch whose steps call each other and through
// the two attachments it hooks first on the controller and on the scan thread, which answer
// the host's image-information, transfer and pending-transfer requests while 0x8414 is on.
// The user's settings are saved at the start and come back after each document.
#pragma once
#include <cstdint>

#include "CIop.h"
#include "CMultiCropThread.h"
#include "EColorMode.h"
#include "Files.h"
#include "LCommander.h"
#include "LListener.h"
#include "LPeriodical.h"
#include "MacTypes.h"
#include "SMultiCropParam.h"
#include "SMultiScanParam.h"
#include "SPoly.h"
#include "TArray.h"
#include "TRect.h"

class CImage;
class CMultipleAttachment;
class CMultipleScanAttachment;
class CScanner;
struct SScanAttachRecord;
struct SScanFlow;

// The temporary files of a run: bare rows, top row first, no header.
enum EMultiFileType : int32_t {
  kMultiFileGlass = 1,     // the scanned glass (or crops)
  kMultiFileDocument = 2,  // the current deskewed document
  kMultiFileEnd = -65536,  // the table's last row
};

// One row of the temporary-file table.
struct SMFParam {
  int32_t type;
  uint8_t created;  // in this run
  uint8_t open;     // its data fork
  int16_t refNum;
  int16_t listID;  // the string list of its name
  int16_t index;
  FSSpec file;
};

// Bits of the mode word.
constexpr UInt32 kMultiStarted = 0x0001;      // a run was started
constexpr UInt32 kMultiPreScan = 0x0002;      // scanning the glass
constexpr UInt32 kMultiBlockSelect = 0x0004;  // finding the documents
constexpr UInt32 kMultiCropScan = 0x0008;     // scanning the main window's crops
constexpr UInt32 kMultiCorrect = 0x0010;      // deskewing the current document
constexpr UInt32 kMultiTransfer = 0x0020;     // handing the current document to the host
constexpr UInt32 kMultiTransferred = 0x0040;  // at least one document went out
constexpr UInt32 kMultiByHost = 0x0100;       // started by a host without the user interface
constexpr UInt32 kMultiReserved = 0x0400;     // documents found, waiting for the host
constexpr UInt32 kMultiSearching = 0x0800;    // photo search under way

// The command switch's codes.
enum EMultiCode : UInt16 {
  kMultiStartScan = 0x1000,
  kMultiPreScanCode = 0x1001,
  kMultiBlockSelection = 0x1002,
  kMultiScanCrops = 0x1003,
  kMultiCorrectSlant = 0x1004,
  kMultiTransferImage = 0x1005,
  kMultiCancel = 0x1006,
  kMultiExit = 0x1007,
  kMultiCropScanCode = 0x1008,
  kMultiSetIndexImage = 0x1009,
  kMultiScanReserved = 0x1010,
};

constexpr short kErrNoImageMemory = -20013;
constexpr SInt16 kMultiProgressWindowID = 203;

class CMultiMode : public LCommander, public LPeriodical, public LListener, public virtual LAttachable {
 public:
  // The controller passes itself, so that the commands the run sends reach it.
  explicit CMultiMode(LCommander* super = nullptr);
  ~CMultiMode() override;
  CMultiMode(const CMultiMode&) = delete;
  CMultiMode& operator=(const CMultiMode&) = delete;

  // Hooks the two attachments in front of the controller's and the scan thread's and makes
  // the saved-settings buffer; 0 or a 16-bit error (shown).
  virtual short Initialize();
  void ListenToMessage(MessageT message, void* ioParam) override;
  // The answer to the host's end of a transfer: true when the controller's own step runs.
  virtual bool MultiGetPendingXfer(UInt16* count);
  virtual void MultiGetScanParam(SMultiScanParam& param);
  void SpendTime(const EventRecord& event) override;
  virtual bool IsFinishMultiThread();
  virtual void FinishMultiPreparation() {}
  virtual CMultiCropThread* CreateMultiThread();
  virtual short SetMultiImageInfo();
  // The glass or the crops are being scanned, not a found document handed over.
  virtual bool IsScanning() const;
  virtual bool IsTransferImage() const;
  virtual void OnMultiPreScan();
  virtual void GotoScan(UInt8 correct);
  virtual void SetMultiCropParam(const SMultiCropParam* param);
  virtual void FreeBuffer();
  virtual UInt32 GetMaxBlockNum() const { return UInt32(mPolygons.GetCount()); }
  virtual UInt32* GetCurrentNum() { return &mCurrentNum; }
  virtual short SetImageCaps(TRect<unsigned long>* area, UInt8* needGamma);
  virtual short MakeMultiGammaInfo(GammaInfo& info, UInt8 raw);
  virtual void GetProgressText(uint8_t* text);
  virtual void DoScanInitialize(UInt8* flag);
  virtual UInt32 GetMultiWizardResolution();
  virtual void GetMultiScanArea(TRect<unsigned long>& area, UInt32* width, UInt32* height);
  virtual void IsImageProcessing(SScanAttachRecord* param);
  virtual void OnSetIndexImage(void*) {}
  virtual bool IsReadFileImage() const { return IsTransferImage(); }
  virtual short ReadFileImage(uint32_t rows, uint32_t rowBytes, uint8_t* data);
  Boolean ObeyCommand(CommandT command, void* ioParam) override;

  void DoMultipleMode(long command, void* data);
  // An image of the multi scan's sample layout; null without a scan-flow row or memory.
  virtual CImage* CreateNewImage(const Rect& bounds, long dpi, long rotation);
  // 1 when every channel's mean over the test strip is below the threshold, else 0.
  static unsigned char CardPhotoDistinction(EColorMode mode, unsigned long xResolution, unsigned long yResolution,
                                            unsigned long width, unsigned long height, unsigned char* pixels,
                                            unsigned char threshold, const Rect* bounds);

  // The mode word of a run.
  void SetMultiMode(UInt32 bits, bool on) { mModeWord = on ? mModeWord | bits : mModeWord & ~bits; }
  bool DoneMultiMode(UInt32 bits) const { return (mModeWord & bits) == bits; }
  void AllResetMultiMode() { mModeWord = 0; }
  bool IsAllResetMultiMode() const { return mModeWord == 0; }
  bool IsRmSlanting() const { return DoneMultiMode(kMultiCorrect) && !DoneMultiMode(kMultiTransfer); }
  bool IsMultiPreScanning() const;
  bool IsMultiScanEnd() const { return IsTransferImage() && mCurrentNum == GetMaxBlockNum(); }

  // The user's settings, kept while the run changes them.
  void GetSavedCapabilities();
  void PutSavedCapabilities();

  // The other answers to the controller's hooks (CMultiModeXfer.cpp).
  void MultiScanStart();
  bool MultiGetPendingGet(UInt16* count);
  void MultiGetPendingReset();
  bool IsCloseProgress() const;
  void DoEventAction(EventRecord* event);
  bool IsApplyProcessCommand() const;

  // The steps of a run.
  void DoResetMultiMode();
  void MultiExitDriver();
  bool IsRequireCloseDriver();
  void ShowUIWindow();
  // One scan through the controller's memory transfer into the glass file; 0 or an error.
  short DoMultiScan();
  short CreateAndStartThread();
  // Writes the thread's finished document into the document file; 0 or an error.
  short SetCorrectSlantImage(const SMCImageInfo* info, UInt8 ready);

  // Capabilities and parameters of each scan (CMultiModeCaps.cpp).
  short SetScanCapability();
  void GetMultiScanRes(UInt32* x, UInt32* y, UInt32* output);
  void ResetScanSize();
  void MultiGetPrevParam(SMultiScanParam& param);
  unsigned short* GetDefaultUserGamma(UInt8 linearOnly);
  // 0, or kErrNoScanFlow when the mode's settings have no scan-flow row or scan in 16 bits a
  // document must be straightened from.
  short CheckMultiScanFlow();

  // Temporary files (CMultiModeFiles.cpp). The results are the File Manager's, -1 for a file
  // that is not created and open, paramErr for a type the table has no row for.
  SMFParam* GetFileParam(int32_t type);
  short MultiCreateFile(int32_t type, uint8_t create);
  short MultiDeleteFile(int32_t type, uint8_t remove);
  short MultiWriteFile(int32_t type, uint32_t count, const uint8_t* data);
  short MultiReadFile(int32_t type, uint32_t rows, uint32_t rowBytes, uint8_t* data);
  short MultiSetFPos(int32_t type, int32_t offset, int16_t mode);
  short MultiGetFPos(int32_t type, int32_t* offset);
  // Reads a file whole into the pixel buffer; -20013 without memory for it.
  short GetFileImage(int32_t type);
  // The file a transfer reads: the deskewed document once it is ready, else the glass.
  short OpenFileImage();
  short DeleteFileImage(uint8_t remove);
  // Bytes of one row of a file's image in the scan colour mode.
  static uint64_t RowBytesOf(EColorMode mode, uint32_t width);
  // The scanned glass in the pixel buffer as the crop searches read it (no origin).
  SMCImageInfo GlassImageInfo();
  // Makes the scan-flow row of the mode's settings current; raw takes the preview kind.
  void SetMultiScanFlow(uint8_t raw);
  EColorMode GetScanColorMode();

  // Progress (CMultiModeProgress.cpp).
  void MultiCreateProgress();
  void MultiCloseProgress();
  // Shows done of total between the start and end percent (-1: from 0, over 50).
  void MultiSetProgress(uint32_t done, uint32_t total, int32_t start, int32_t end);
  void InitializeProgressWindow();

  // 0 when the multi-crop parameter file, threshold file 1 and the binarisation file are
  // installed, else -43; the controller's required-file bits say which.
  short DoCheckNecessaryFile();

 private:
  friend struct CMultiModeTestAccess;

  void OnStartMultiScan();
  void OnBlockSelection();
  void OnSearchOnImage();
  // The glass file at 75 dpi in the pixel buffer; 0 or an error.
  short DoScale75DPI(UInt32* dpi, UInt32* width, UInt32* height);
  // The tone engine's type of the image's area (the whole image when empty); throws.
  UInt16 GetDocumentType(CImage* image, UInt8 flag, SInt16 dpi, const Rect& area, SScanFlow* row);
  // The document in the pixel buffer in the form the tone engine reads; 0 or an error.
  short GetStadImage(EColorMode& mode, UInt32& rowBytes);
  void OnMultiScan();
  void OnCorrectSlant();
  void OnTransferImage();
  void OnCancelMultiScan();
  void OnExitMultiScan();
  void OnMultiCropScan(void* param);
  void OnMultiScanReserved();
  // The automatic tone and the document type of the current document.
  short GetStadGamma(UInt16* documentType);
  short GetDocType(UInt16* documentType);
  // Both: the document prepared and typed, and with tone its curves made; 0 or the error shown.
  short StadAnalysis(UInt16* documentType, bool tone);
  short AllocateCapDataBuff();
  void FreeCapDataBuff();
  // The scanner error, set to code when none is set.
  void SetScanErrorOnce(short code);

  CScanner* mScanner = nullptr;
  UInt8 mCapSaved = 0;
  UInt8 mDeskewedReady = 0;
  UInt32 mCropResolution = 75;
  unsigned char* mPixelBuffer = nullptr;
  UInt32 mScanWidth = 0;
  UInt32 mScanHeight = 0;
  UInt32 mDocumentWidth = 0;
  UInt32 mDocumentHeight = 0;
  UInt32 mCurrentNum = 0;
  UInt32 mModeWord = 0;
  UInt8* mSavedSettings = nullptr;
  UInt32 mSavedSettingsSize = 0;
  UInt8 mCropScan = 0;
  UInt32 mXScanResolution = 300;
  UInt32 mYScanResolution = 300;
  UInt32 mOutputResolution = 300;
  UInt16 mProgressForced = 0;
  UInt16 mSavedIndicators = 0;
  unsigned short* mDefaultUserGamma = nullptr;
  unsigned short* mStadGamma = nullptr;
  CMultipleAttachment* mAttachment = nullptr;
  CMultipleScanAttachment* mScanAttachment = nullptr;
  UInt32 mLastProgress = UInt32(-1);
  TArray<SPoly> mPolygons;
  CMultiCropThread* mThread = nullptr;
  UInt8 mSkipAdjust = 0;
  // Where the scanned image lies on the glass, in its own pixels: a crop scan holds the union
  // of the crops, not the glass from its corner.
  UInt32 mScanLeft = 0;
  UInt32 mScanTop = 0;
  // The table of the temporary files, each row's state this object's own.
  SMFParam mMFParam[3];
};
