// The multiple-document scan object of an enabled session. It keeps the two large images of a
// run in temporary files between steps (the scan of the glass and the current deskewed
// document), brings them back into its pixel buffer, forces the driver's progress window on for
// the run and checks that the files the mode needs are installed. The run itself comes with
// the mode's controller; until then the object attaches nothing to the controller or the scan
// thread and its command switch does nothing.
#pragma once
#include <cstdint>

#include "EColorMode.h"
#include "Files.h"
#include "MacTypes.h"
#include "SPoly.h"
#include "TArray.h"

class CScanner;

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
constexpr UInt32 kMultiPreScan = 0x0002;    // scanning the glass
constexpr UInt32 kMultiCropScan = 0x0008;   // scanning the main window's crops
constexpr UInt32 kMultiCorrect = 0x0010;    // deskewing the current document

constexpr short kErrNoImageMemory = -20013;
constexpr SInt16 kMultiProgressWindowID = 203;

class CMultiMode {
 public:
  CMultiMode();
  virtual ~CMultiMode();
  CMultiMode(const CMultiMode&) = delete;
  CMultiMode& operator=(const CMultiMode&) = delete;

  // 0 or a 16-bit error.
  virtual short Initialize();
  void DoMultipleMode(long command, void* data);
  // 1 when every channel's mean over the test strip is below the threshold, else 0.
  static unsigned char CardPhotoDistinction(EColorMode mode, unsigned long xResolution, unsigned long yResolution,
                                            unsigned long width, unsigned long height, unsigned char* pixels,
                                            unsigned char threshold, const Rect* bounds);

  // The mode word of a run.
  void SetMultiMode(UInt32 bits, bool on) { mModeWord = on ? mModeWord | bits : mModeWord & ~bits; }
  bool DoneMultiMode(UInt32 bits) const { return (mModeWord & bits) == bits; }
  void AllResetMultiMode() { mModeWord = 0; }
  bool IsAllResetMultiMode() const { return mModeWord == 0; }
  // The glass or the crops are being scanned.
  bool IsMultiPreScanning() const;
  UInt32 GetMaxBlockNum() const { return UInt32(mPolygons.GetCount()); }
  UInt32* GetCurrentNum() { return &mCurrentNum; }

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
  virtual short ReadFileImage(uint32_t rows, uint32_t rowBytes, uint8_t* data);
  short DeleteFileImage(uint8_t remove);
  // Bytes of one row of a file's image in the scan colour mode.
  static uint64_t RowBytesOf(EColorMode mode, uint32_t width);
  // Makes the scan-flow row of the mode's settings current; raw takes the preview kind.
  void SetMultiScanFlow(uint8_t raw);
  EColorMode GetScanColorMode();

  // Progress (CMultiModeProgress.cpp).
  void MultiCreateProgress();
  void MultiCloseProgress();
  // Shows done of total between the start and end percent (-1: from 0, over 50).
  void MultiSetProgress(uint32_t done, uint32_t total, int32_t start, int32_t end);
  void InitializeProgressWindow();
  virtual void GetProgressText(uint8_t* text);

  // 0 when the multi-crop parameter file, threshold file 1 and the binarisation file are
  // installed, else -43; the controller's required-file bits say which.
  short DoCheckNecessaryFile();

 private:
  friend struct CMultiModeTestAccess;

  CScanner* mScanner = nullptr;
  UInt8 mDeskewedReady = 0;
  unsigned char* mPixelBuffer = nullptr;
  UInt32 mScanWidth = 0;
  UInt32 mScanHeight = 0;
  UInt32 mDocumentWidth = 0;
  UInt32 mDocumentHeight = 0;
  UInt32 mCurrentNum = 0;
  UInt32 mModeWord = 0;
  UInt8 mCropScan = 0;
  UInt16 mProgressForced = 0;
  UInt16 mSavedIndicators = 0;
  UInt32 mLastProgress = UInt32(-1);
  TArray<SPoly> mPolygons;
  // The table of the temporary files, each row's state this object's own.
  SMFParam mMFParam[3];
};
