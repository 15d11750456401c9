// File and native transfers as a host drives them, with a worker filling the scanner object's
// line FIFO: the three mechanisms give the same pixels, 16-bit images and bad requests are
// refused, a failing picture writer or device fails the transfer and no temporary picture is
// left behind; the progress window follows the rows and the end-of-scan sound plays after a
// good image only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CImageBuffer.h"
#include "CIop.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CThread.h"
#include "FSSpecItem.h"
#include "Files.h"
#include "KoraClock.h"
#include "LAttachment.h"
#include "LGWorld.h"
#include "LWindow.h"
#include "MacMemory.h"
#include "Movies.h"
#include "PictReader.h"
#include "XferSession.h"
#include "TwainSession.h"
#include "UTwHelper.h"
#include "tpm.h"

namespace {

constexpr UInt32 kCapSoundFile = 0x8026, kCapSoundOn = 0x8027, kCapTempFolder = 0x8028;
constexpr TW_UINT16 DONE = TWRC_XFERDONE;

const SLayout& kLineArt = kLayouts[0];
const SLayout& kGrey8 = kLayouts[1];
const SLayout& kGrey16 = kLayouts[2];
const SLayout& kColour24 = kLayouts[3];
const SLayout& kColour48 = kLayouts[4];

// Rows as the host received them by memory.
struct SRows {
  unsigned width = 0, height = 0, bpp = 0;
  std::vector<uint8_t> data;
  size_t RowBytes() const { return (size_t(bpp) * width + 7) / 8; }
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }


class FileXfer : public XferSession {
 protected:
  void Prepare(const SLayout& l, unsigned width, unsigned height) { XferSession::Prepare(l, width, height, 0); }
  // The next image of the same session.
  void Again() {
    TW_PENDINGXFERS pending{};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    tpm::SetState(kTwainStateTransferReady);
  }

  TW_UINT16 Memory(SRows& rows) {
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), S);
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), S);
    rows.width = unsigned(info.ImageWidth);
    rows.height = unsigned(info.ImageLength);
    rows.bpp = unsigned(info.BitsPerPixel);
    rows.data.assign(rows.RowBytes() * rows.height, 0);
    std::vector<uint8_t> buffer(setup.Preferred);
    for (int step = 0; step < 20000; ++step) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = TW_UINT32(buffer.size());
      xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (rc != S && rc != DONE) return rc;
      std::memcpy(rows.data.data() + size_t(xfer.YOffset) * rows.RowBytes(), buffer.data(), xfer.BytesWritten);
      if (rc == DONE) return rc;
    }
    return 0xFFFF;
  }
  TW_UINT16 File(const std::string& name) {
    TW_SETUPFILEXFER2 setup{};
    std::string pname = std::string(1, char(name.size())) + name;
    setup.FileName = const_cast<char*>(pname.data());
    setup.FileNameType = 10;
    setup.Format = TWFF_PICT;
    SInt16 v;
    SInt32 d;
    KoraDirIDOfPath(mRoot.Root().Path().c_str(), &v, &d);
    setup.VRefNum = v;
    setup.parID = TW_UINT32(d);
    return Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &setup);
  }
  // The native picture with a header area put back in front, as a file would hold it.
  TW_UINT16 Native(std::vector<uint8_t>& file) {
    TW_HANDLE picture = nullptr;
    TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture);
    if (rc != DONE) return rc;
    Handle h = reinterpret_cast<Handle>(picture);
    file.assign(512, 0);
    file.insert(file.end(), *h, *h + GetHandleSize(h));
    DisposeHandle(h);
    return rc;
  }
  std::string TempPicture() const { return mRoot.Path("User/Library/Preferences/Kora 60/~LFImage.tmp"); }
};

// The colour the picture shows for a pixel the host got by memory: line art's set bits are
// white (the rows reach hosts inverted), grey and colour samples are their own intensity.
void ExpectSamePixels(const SRows& rows, const SPict& pict, const char* what) {
  ASSERT_TRUE(pict.error.empty()) << what << ": " << pict.error;
  ASSERT_EQ(pict.frame.Width(), int(rows.width)) << what;
  ASSERT_EQ(pict.frame.Height(), int(rows.height)) << what;
  for (unsigned y = 0; y < rows.height; ++y)
    for (unsigned x = 0; x < rows.width; ++x) {
      const uint8_t* row = rows.data.data() + y * rows.RowBytes();
      uint8_t want[3];
      if (rows.bpp == 1) {
        want[0] = want[1] = want[2] = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      } else if (rows.bpp == 8) {
        want[0] = want[1] = want[2] = row[x];
      } else {
        std::memcpy(want, row + 3 * x, 3);
      }
      const uint8_t* got = pict.rgb.data() + (size_t(y) * rows.width + x) * 3;
      ASSERT_TRUE(std::memcmp(want, got, 3) == 0)
          << what << " pixel " << x << "," << y << ": " << int(got[0]) << " for " << int(want[0]);
    }
}

TEST_F(FileXfer, MemoryFileAndNativeTransfersGiveTheSamePixels) {
  for (const SLayout& l : {kLineArt, kGrey8, kColour24}) {
    SCOPED_TRACE(l.name);
    Prepare(l, 37, 29);
    if (HasFatalFailure()) return;
    SRows rows;
    ASSERT_EQ(Memory(rows), DONE);
    Again();
    ASSERT_EQ(File("scan.pct"), DONE);
    ExpectSamePixels(rows, ReadPict(ReadFile(mRoot.Path("scan.pct"))), "file");
    Again();
    std::vector<uint8_t> native;
    ASSERT_EQ(Native(native), DONE);
    ExpectSamePixels(rows, ReadPict(native), "native");
    EXPECT_FALSE(Exists(TempPicture()));
    EXPECT_EQ(mWorker->mJobs, 3);
    End();
  }
}

TEST_F(FileXfer, SixteenBitImagesFailBeforeAnyScan) {
  for (const SLayout& l : {kGrey16, kColour48}) {
    SCOPED_TRACE(l.name);
    Prepare(l, 20, 10);
    EXPECT_EQ(File("deep.pct"), F);
    EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
    tpm::SetState(kTwainStateTransferReady);
    std::vector<uint8_t> native;
    EXPECT_EQ(Native(native), F);
    EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
    EXPECT_EQ(mWorker->mJobs, 0);
    EXPECT_FALSE(Exists(mRoot.Path("deep.pct")));
    EXPECT_FALSE(Exists(TempPicture()));
    End();
  }
}

TEST_F(FileXfer, BadRequestsAreRefusedWithoutScanning) {
  Prepare(kGrey8, 20, 10);
  // No structure is a parameter error: the pending image stays for a correct call.
  for (TW_UINT16 dat : {DAT_IMAGEFILEXFER, DAT_IMAGENATIVEXFER, DAT_IMAGEFILEXFER}) {
    SCOPED_TRACE(dat);
    EXPECT_EQ(Call(DG_IMAGE, dat, MSG_GET, nullptr), F);
    EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
    EXPECT_EQ(tpm::GetState(), kTwainStateTransferReady);
  }
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, nullptr), F);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), S);
  EXPECT_NE(pending.Count, 0);
  EXPECT_EQ(tpm::GetState(), kTwainStateTransferReady);
  EXPECT_EQ(mWorker->mJobs, 0);
  ASSERT_EQ(File("after.pct"), DONE);
  EXPECT_EQ(ReadPict(ReadFile(mRoot.Path("after.pct"))).frame.Width(), 20);
  Again();

  const std::string longName(64, 'n');  // more than an FSSpec's name holds
  EXPECT_EQ(File(longName), F);
  EXPECT_FALSE(Exists(mRoot.Path(longName.substr(0, 63))));
  EXPECT_EQ(mWorker->mJobs, 1);
}

// A picture asked for part-way through a memory transfer would carry that transfer's image
// on into the picture: refused, and the memory transfer goes on unharmed.
TEST_F(FileXfer, APictureAskedForDuringAMemoryTransferIsASequenceError) {
  Prepare(kGrey8, 40, 30);
  TW_IMAGEINFO info{};
  ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), S);
  std::vector<uint8_t> image(40 * 30), buffer(40 * 4);
  auto step = [&] {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    xfer.Memory.Length = TW_UINT32(buffer.size());
    xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
    TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    if (rc == S || rc == DONE) std::memcpy(image.data() + xfer.YOffset * 40, buffer.data(), xfer.BytesWritten);
    return rc;
  };
  ASSERT_EQ(step(), S);
  EXPECT_EQ(File("during.pct"), F);
  EXPECT_EQ(HostStatus(), TWCC_SEQERROR);
  std::vector<uint8_t> native;
  EXPECT_EQ(Native(native), F);
  EXPECT_EQ(HostStatus(), TWCC_SEQERROR);
  EXPECT_FALSE(Exists(mRoot.Path("during.pct")));
  EXPECT_EQ(tpm::GetState(), kTwainStateTransferReady);
  TW_UINT16 rc = S;
  for (int n = 0; n < 100 && rc == S; ++n) rc = step();
  ASSERT_EQ(rc, DONE);
  for (unsigned y = 0; y < 30; ++y)
    for (unsigned x = 0; x < 40; ++x) ASSERT_EQ(image[y * 40 + x], Pattern(y, x)) << x << "," << y;
  EXPECT_EQ(mWorker->mJobs, 1);
}

TEST_F(FileXfer, AFullDiskOrADeviceFailureFailsTheTransferAndLeavesNoPicture) {
  struct {
    const char* name;
    bool diskFull;
    bool native;
    TW_UINT16 condition;
  } cases[] = {{"file, disk full", true, false, TWCC_FILEWRITEERROR},
               {"native, disk full", true, true, TWCC_FILEWRITEERROR},
               {"file, device", false, false, TWCC_OPERATIONERROR},
               {"native, device", false, true, TWCC_OPERATIONERROR}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(kColour24, 200, 120);
    if (c.diskFull) {
      SRows first;  // the scanner calibrates and keeps its cache while there is room
      ASSERT_EQ(Memory(first), DONE);
      Again();
      KoraFilesSetDiskSpace(20000);  // less than the picture
    } else {
      mWorker->mStopAfter = 40, mWorker->mFailWith = 155;  // input and output failed
    }
    std::vector<uint8_t> native;
    EXPECT_EQ(c.native ? Native(native) : File("full.pct"), F);
    EXPECT_EQ(HostStatus(), c.condition);
    KoraFilesSetDiskSpace(-1);
    EXPECT_EQ(tpm::GetState(), kTwainStateFailed);
    EXPECT_EQ(mWorker->GetState(), kStoppedThreadState);  // the scan was ended
    EXPECT_FALSE(Exists(TempPicture()));
    EXPECT_FALSE(Exists(mRoot.Path("full.pct"))) << "the picture of a failed scan is not the image";
    End();
  }
}

TEST_F(FileXfer, ACancelledTransferLeavesNoPicture) {
  Prepare(kGrey8, 60, 200);
  tpm::sCheckCancelProc = CancelAfterSomeSteps;
  sCancelAfter = 2;
  std::vector<uint8_t> native;
  EXPECT_EQ(Native(native), C);
  EXPECT_FALSE(Exists(TempPicture()));
  TW_PENDINGXFERS pending{};
  Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  tpm::SetState(kTwainStateTransferReady);
  sCancelAfter = 2;
  EXPECT_EQ(File("cancelled.pct"), C);
  EXPECT_FALSE(Exists(mRoot.Path("cancelled.pct")));
}

// A stale picture that stays busy is given up after a few seconds' tries, and the transfer
// fails rather than read it back as the image.
TEST_F(FileXfer, ABusyTemporaryPictureFailsTheNativeTransferAfterItsRetries) {
  KoraClockUseVirtual(true);
  Prepare(kGrey8, 20, 10);
  FSSpec stale;
  KoraSpecOfPath(TempPicture().c_str(), &stale);
  ASSERT_EQ(FSpCreate(&stale, FOUR_CHAR("????"), FOUR_CHAR("????"), smSystemScript), noErr);
  SInt16 ref = 0;
  ASSERT_EQ(FSpOpenDF(&stale, fsRdWrPerm, &ref), noErr);
  const UInt32 before = TickCount();
  std::vector<uint8_t> native;
  EXPECT_EQ(Native(native), F);
  // Before, inside and after the transfer each removal gives up after five tries a second apart.
  EXPECT_EQ(TickCount() - before, 900u);
  EXPECT_EQ(mWorker->mJobs, 0);
  FSClose(ref);
  tpm::SetState(kTwainStateTransferReady);
  EXPECT_EQ(Native(native), DONE);  // no longer busy: removed, and the image comes
  EXPECT_FALSE(Exists(TempPicture()));
  End();
  KoraClockUseVirtual(false);
}

TEST_F(FileXfer, ADeletedTemporaryFolderFallsBackToThePreferencesFolder) {
  Prepare(kGrey8, 20, 10);
  const std::string chosen = mRoot.Path("Scratch");
  ASSERT_EQ(mkdir(chosen.c_str(), 0755), 0);
  FSSpec folder;
  ASSERT_EQ(KoraSpecOfPath(chosen.c_str(), &folder), noErr);
  unsigned char item[kFSSpecItemSize] = {};
  PutFSSpecItem(folder, item);
  CCapMgr::SetCapValue(kCapTempFolder, reinterpret_cast<unsigned long>(item), -1);
  CIop* iop = CIop::GetIop();
  short v;
  SInt32 d;
  ASSERT_EQ(iop->GetFolderMdata(&v, &d), noErr);
  rmdir(chosen.c_str());
  EXPECT_NE(iop->GetFolderMdata(&v, &d), noErr);
  EXPECT_EQ(iop->GetFolderMdata(&v, &d), noErr);  // the preferences folder now
  std::vector<uint8_t> native;
  EXPECT_EQ(Native(native), DONE);
}

// What the progress window shows when the image ends, before it closes.
class AtTheEnd : public LAttachment {
 public:
  AtTheEnd() : LAttachment(10003, true) {}
  long value = -1;
  std::string caption;
  uint8_t barEndRed = 0, barEndBlue = 0;  // near the bar's right end

 protected:
  void ExecuteSelf(MessageT, void*) override {
    LWindow* window = LWindow::FindWindowByID(200);
    if (!window) return;
    value = window->FindPaneByID(FOUR_CHAR("Prog"))->GetValue();
    Str255 text;
    window->FindPaneByID(FOUR_CHAR("Perc"))->GetDescriptor(text);
    caption.assign(reinterpret_cast<char*>(text + 1), text[0]);
    if (LGWorld* pixels = window->GetOffscreen()) {
      PixMapHandle pm = GetGWorldPixMap(pixels->GetMacGWorld());
      const Rect& bar = window->FindPaneByID(FOUR_CHAR("Prog"))->GetFrame();
      const uint8_t* p = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm)) + (bar.top + 4) * GetPixRowBytes(pm) + (bar.right - 4) * 4;
      barEndRed = p[1];
      barEndBlue = p[3];
    }
  }
};

TEST_F(FileXfer, TheProgressWindowFollowsTheRowsFromTheStartShareAndCloses) {
  KoraClockUseVirtual(true);
  Prepare(kGrey8, 50, 300);
  CIop* iop = CIop::GetIop();
  AtTheEnd end;
  iop->AddAttachment(&end, nullptr, false);
  std::vector<uint8_t> buffer(50 * 4);
  std::vector<long> values;
  TW_UINT16 rc = S;
  for (int step = 0; step < 5000 && rc == S; ++step) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    xfer.Memory.Length = TW_UINT32(buffer.size());
    xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
    rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    if (step == 0) {
      // Made hidden, it came up when the scanner reported real work; reports of preparation
      // (1 and below) do not show it.
      LWindow* window = LWindow::FindWindowByID(200);
      ASSERT_NE(window, nullptr);
      EXPECT_TRUE(window->IsVisible());
      window->Hide();
      void* id = reinterpret_cast<void*>(intptr_t(200));
      CIop::ShowProgressFunc(1, id, nullptr);
      EXPECT_FALSE(window->IsVisible());
      CIop::ShowProgressFunc(2, id, nullptr);
      EXPECT_TRUE(window->IsVisible());
      mScanner->SetStartPercentVal(40);  // calibration took its share
    }
    if (LWindow* window = LWindow::FindWindowByID(200); window && rc == S)
      values.push_back(window->FindPaneByID(FOUR_CHAR("Prog"))->GetValue());
  }
  EXPECT_EQ(rc, DONE);
  ASSERT_GT(values.size(), 3u);
  EXPECT_GE(values[1], 40);
  for (size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
  EXPECT_EQ(end.value, 100);
  EXPECT_EQ(end.caption, "100%");
  EXPECT_GT(end.barEndBlue, end.barEndRed + 40) << "the bar drawn full: its blue fill reaches the end";
  EXPECT_EQ(LWindow::FindWindowByID(200), nullptr);
  iop->RemoveAttachment(&end);
  End();
  KoraClockUseVirtual(false);
}

FSSpec MakeSound(const std::string& path, double seconds) {
  KoraWriteSilentSound(path, seconds);
  FSSpec spec;
  KoraSpecOfPath(path.c_str(), &spec);
  return spec;
}

TEST_F(FileXfer, TheEndOfScanSoundPlaysAfterAGoodImageOnly) {
  KoraClockUseVirtual(true);
  Prepare(kGrey8, 30, 40);
  unsigned char item[kFSSpecItemSize] = {};
  PutFSSpecItem(MakeSound(mRoot.Path("done.wav"), 0.5), item);
  CCapMgr::SetCapValue(kCapSoundFile, reinterpret_cast<unsigned long>(item), -1);
  CCapMgr::SetCapValue(kCapSoundOn, 1, -1);
  const long before = KoraMoviesStarted();
  ASSERT_EQ(File("good.pct"), DONE);
  EXPECT_EQ(KoraMoviesStarted(), before + 1);
  EXPECT_EQ(KoraMoviesLastPlayedFrames(), 4000);  // played to its end
  Again();
  tpm::sCheckCancelProc = CancelAfterSomeSteps;
  sCancelAfter = 1;
  EXPECT_EQ(File("cancelled.pct"), C);
  EXPECT_EQ(KoraMoviesStarted(), before + 1);
  End();
  KoraClockUseVirtual(false);
}

}  // namespace
