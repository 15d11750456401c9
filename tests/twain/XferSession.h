// What the transfer tests share: a session whose scanner object has, in place of its scan
// thread, a worker that puts rows of a known pattern into the line FIFO; the sample layouts;
// a check-cancel callback that cancels after some steps.
#pragma once
#include <cstdint>
#include <vector>

#include "CCapMgr.h"
#include "CImageBuffer.h"
#include "CIop.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CThread.h"
#include "Files.h"
#include "TwainSession.h"
#include "tpm.h"

struct CScannerTestAccess {
  static void SetScanThread(CScanner* s, CThread* t) { s->mScanThread = t; }
};

// The byte of a row the worker produces.
inline uint8_t Pattern(unsigned row, unsigned byte) { return uint8_t(row * 31 + byte * 7 + 1); }

// The scan thread's part: each job makes the FIFO and appends the rows of the request, a few
// at a time; it can stop short or fail with a device status after some rows.
class RowProducer : public CThread {
 public:
  explicit RowProducer(CScanner* s) : CThread(kThreadOptions, 0x20000), mScanner(s) {}
  void* Run() override {
    for (;;) {
      short result = mScanner->StartScan();
      // A preparation that fails (the device's calibration, say) leaves no FIFO.
      const unsigned long bytes = result == 0 ? mScanner->GetImageBuffer()->GetBytesPerLine() : 0;
      const unsigned rows = unsigned(mScanner->GetArea().Height());
      const unsigned last = mStopAfter >= 0 ? unsigned(mStopAfter) : rows;
      for (unsigned r = 0; result == 0 && r < last;) {
        std::vector<uint8_t> chunk;
        unsigned n = 0;
        for (; n < mChunk && r + n < last; ++n)
          for (unsigned b = 0; b < bytes; ++b) chunk.push_back(Pattern(r + n, b));
        unsigned long count = n;
        mScanner->AppendImageData(chunk.data(), &count);
        r += unsigned(count);
        result = mScanner->GetScanError();
        CThread::Yield(nullptr);
      }
      if (result == 0 && mFailWith) result = mFailWith;
      mScanner->SetScanError(result);
      mScanner->FinishScan();
      ++mJobs;
      Suspend();
    }
  }
  int mStopAfter = -1;
  unsigned mChunk = 7;  // rows a turn
  short mFailWith = 0;
  int mJobs = 0;

 private:
  CScanner* mScanner;
};

struct SLayout {
  const char* name;
  UInt32 colorMode, pixelType, bitDepth, bpp;
};
const SLayout kLayouts[] = {
    {"line art", 0, TWPT_BW, 1, 1},       {"grey 8", 1, TWPT_GRAY, 8, 8},  {"grey 16", 2, TWPT_GRAY, 16, 16},
    {"colour 24", 3, TWPT_RGB, 8, 24},    {"colour 48", 5, TWPT_RGB, 16, 48},
};

constexpr UInt32 kCapColorMode = 0x8001;
constexpr UInt32 kCapFrameTop = 0x8016, kCapFrameLeft = 0x8017, kCapFrameBottom = 0x8018, kCapFrameRight = 0x8019;

// Steps the host's check-cancel callback lets pass before it cancels (-1: never).
inline int sCancelAfter = -1;
inline void CancelAfterSomeSteps(unsigned char* flag) {
  if (sCancelAfter >= 0 && sCancelAfter-- == 0) *flag = 1;
}

class XferSession : public Session {
 protected:
  void TearDown() override {
    tpm::sProgressProc = nullptr;
    tpm::sCheckCancelProc = nullptr;
    sCancelAfter = -1;
    KoraFilesSetDiskSpace(-1);
    Session::TearDown();
  }

  // An enabled session with its user interface whose scanner has a worker, set up for a scan
  // of a frame of width x height pixels at 100 dpi.
  void Prepare(const SLayout& l, unsigned width, unsigned height, unsigned orientation) {
    Start();
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(true), S);
    CIop* iop = CIop::GetIop();
    mScanner = iop->GetScanner();
    mWorker = new RowProducer(mScanner);
    CScannerTestAccess::SetScanThread(mScanner, mWorker);
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, 100, TWTY_UINT32);
    CCapMgr::SetCapValue(ICAP_YRESOLUTION, 100, TWTY_UINT32);
    SetFrame(0, 0, width, height);
    CCapMgr::SetCapValue(ICAP_PIXELTYPE, l.pixelType, -1);
    CCapMgr::SetCapValue(ICAP_BITDEPTH, l.bitDepth, -1);
    CCapMgr::SetCapValue(kCapColorMode, l.colorMode, -1);
    CCapMgr::SetCapValue(ICAP_ORIENTATION, orientation, -1);
    // The main window makes the flow of the settings current before a scan.
    ASSERT_NE(CScanFlow::GetScanFlow()->Change({kFlowScan, 0, FlowMaskOfColorMode(l.colorMode)}), nullptr);
    tpm::SetState(kTwainStateTransferReady);
  }
  void SetFrame(double left, double top, double right, double bottom) {
    CCapMgr::SetCapValue(kCapFrameLeft, reinterpret_cast<unsigned long>(&left), -1);
    CCapMgr::SetCapValue(kCapFrameTop, reinterpret_cast<unsigned long>(&top), -1);
    CCapMgr::SetCapValue(kCapFrameRight, reinterpret_cast<unsigned long>(&right), -1);
    CCapMgr::SetCapValue(kCapFrameBottom, reinterpret_cast<unsigned long>(&bottom), -1);
  }

  CScanner* mScanner = nullptr;
  RowProducer* mWorker = nullptr;
};
