// A host of an in-process session with the user interface shown that runs the main window's
// multiple-crop scan on the simulated scanner and takes the documents by memory transfer, as
// the multiple-document tests need it: the host's identity chosen before the source opens,
// the crops of the shipped photo glass, and what each transfer brought.
#pragma once
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CScanThread.h"
#include "CScanner.h"
#include "KoraSim.h"
#include "LAttachment.h"
#include "LWindow.h"
#include "ModeSession.h"
#include "PhotoGlass.h"
#include "PrivateCaps.h"
#include "TWAIN/DSM.h"

// What the host received of one document.
struct Taken {
  TW_IMAGEINFO info{};
  uint32_t rowBytes = 0;
  std::vector<uint8_t> pixels;
  TW_UINT16 rc = TWRC_FAILURE;  // of the last memory transfer
  int pending = -1;             // MSG_ENDXFER's count
  std::string progress;         // the progress window's text before the transfer
  const uint8_t* Row(uint32_t y) const { return pixels.data() + size_t(y) * rowBytes; }
};

// An attachment that runs a test's function on one message of the controller.
class Spy : public LAttachment {
 public:
  template <class F>
  Spy(MessageT message, F f) : LAttachment(message, true), mDo(f) {}

 protected:
  void ExecuteSelf(MessageT, void* param) override { mDo(param); }

 private:
  std::function<void(void*)> mDo;
};

class MultiRun : public Session {
 protected:
  // An enabled session with its user interface for the host named, the photo glass on the
  // scanner, settings as the main window leaves them for a 150-dpi colour scan.
  void Up(const TW_IDENTITY* host = nullptr) {
    if (host) mApp = *host;
    ASSERT_TRUE(KoraSim::SetGlass(std::string(KORA_DATA_DIR "/PhotoGlass.png")));
    Bring(kTwainStateEnabled);
    mResources = std::make_unique<StCurResAndSetLFResFile>();
    mIop = CIop::GetIop();
    ASSERT_NE(mIop, nullptr);
    mMode = mIop->GetMultiMode();
    ASSERT_NE(mMode, nullptr);
    mScanner = mIop->GetScanner();
    Set(ICAP_XRESOLUTION, 150, TWTY_UINT32);
    Set(ICAP_YRESOLUTION, 150, TWTY_UINT32);
    Set(kCapColorMode, kColorModeColor);
    Set(ICAP_PIXELTYPE, TWPT_RGB);
    Set(ICAP_BITDEPTH, 8);
    Set(kCapColorSetting, 0);
    Set(kCapDescreen, 0);
    Set(kCapUnsharpMask, 0);
    Set(kCapRemoveDust, 3);
    KoraDSMClearMessages();
  }
  void TearDown() override {
    for (Spy* s : mSpies) {
      if (mIop && CIop::GetIop() == mIop) mIop->RemoveAttachment(s);
      delete s;
    }
    mSpies.clear();
    tpm::sCheckCancelProc = nullptr;
    mResources.reset();
    KoraSim::UseDefaultGlass();
    Session::TearDown();
  }

  static void Set(UInt32 id, unsigned long value, SInt32 type = -1) { CCapMgr::SetCapValue(id, value, type); }
  template <class F>
  void Watch(MessageT message, F f) {
    mSpies.push_back(new Spy(message, f));
    mIop->AddAttachment(mSpies.back(), nullptr, false);
  }

  // The main window's multiple-crop scan of rectangles at 75 dpi (left, top, right, bottom).
  void CropScan(const std::vector<SPoly>& crops, UInt8 skipAdjust) {
    TArray<SPoly> list;
    for (const SPoly& p : crops) list.AddItem(p);
    SMultiCropParam record{75, &list, skipAdjust};
    mIop->ObeyCommand(FOUR_CHAR("MlCp"), &record);
  }
  static SPoly Box(double l, double t, double r, double b) {
    SPoly p;
    p.bounds.SetRect(l, t, r, b);
    CMultiCropThread::SetRect2Point(p);
    return p;
  }

  // The scans of images since the log was cleared; the calibration's strips are not.
  static size_t ImageScans() {
    size_t n = 0;
    for (const KoraSim::ScanRecord& r : KoraSim::Scans()) n += r.shading && r.stepsPerLine > 0 && r.lines > 32;
    return n;
  }

  long Announcements() const {
    long n = 0;
    for (long i = 0; i < KoraDSMMessageCount(); ++i) n += KoraDSMMessageAt(i) == MSG_XFERREADY;
    return n;
  }

  // One document as a host takes it: information, set-up, memory transfers, MSG_ENDXFER.
  bool Take(Taken& t) {
    if (Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &t.info) != S) return false;
    if (LWindow* w = LWindow::FindWindowByID(kMultiProgressWindowID))
      if (LPane* pane = w->FindPaneByID(FOUR_CHAR("MuTx"))) {
        Str255 text;
        pane->GetDescriptor(text);
        t.progress.assign(reinterpret_cast<const char*>(text + 1), text[0]);
      }
    t.rowBytes = (uint32_t(t.info.ImageWidth) * uint32_t(t.info.BitsPerPixel) + 7) / 8;
    t.pixels.assign(size_t(t.rowBytes) * uint32_t(t.info.ImageLength), 0);
    TW_SETUPMEMXFER setup{};
    if (Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != S) return false;
    std::vector<uint8_t> buffer(std::max<size_t>(setup.Preferred, t.rowBytes));
    for (;;) {
      TW_IMAGEMEMXFER x{};
      x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      x.Memory.Length = TW_UINT32(buffer.size());
      x.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      t.rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
      if (t.rc != S && t.rc != TWRC_XFERDONE) break;
      for (TW_UINT32 r = 0; r < x.Rows && x.YOffset + r < uint32_t(t.info.ImageLength); ++r)
        std::memcpy(t.pixels.data() + size_t(x.YOffset + r) * t.rowBytes, buffer.data() + size_t(r) * x.BytesPerRow,
                    std::min(t.rowBytes, x.BytesPerRow));
      if (t.rc == TWRC_XFERDONE) break;
    }
    TW_PENDINGXFERS pending{};
    if (Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != S) return false;
    t.pending = TW_INT16(pending.Count);
    return t.rc == TWRC_XFERDONE;
  }
  // Every document of the run, for as long as the pending count is above 0.
  std::vector<Taken> TakeAll() {
    std::vector<Taken> all;
    do {
      all.emplace_back();
      if (!Take(all.back())) break;
    } while (all.back().pending > 0);
    return all;
  }

  std::string TempFile(short item) const { return TempFolderPath() + "/" + ItemText(16062, item); }
  std::string GlassFile() const { return TempFile(7); }
  std::string DocumentFile() const { return TempFile(6); }

  CIop* mIop = nullptr;
  CMultiMode* mMode = nullptr;
  CScanner* mScanner = nullptr;
  std::unique_ptr<StCurResAndSetLFResFile> mResources;
  std::vector<Spy*> mSpies;
};
