// Memory transfers as a host drives them: a worker on the controller's scanner object puts
// known rows into the line FIFO, and the host must receive exactly those rows, in every sample
// layout, turned by the orientation it asked for and inverted where it needs that; pending
// counts, cancels, device errors, a scan that stops short, the host's progress, and the scan
// requests built from capability values.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "CCapMgr.h"
#include "CImageBuffer.h"
#include "CIop.h"
#include "CScanFlow.h"
#include "CScanner.h"
#include "CThread.h"
#include "Files.h"
#include "TwainSession.h"
#include "XferSession.h"
#include "UTwHelper.h"
#include "tpm.h"

namespace {

constexpr UInt32 kCapScale = 0x801C;
constexpr UInt32 kCapInputResolution = 0x8084;
constexpr TW_UINT16 DONE = TWRC_XFERDONE;

// Pixels of rows: a bit (most significant first) or 1 to 6 bytes.
uint64_t GetPx(const uint8_t* data, size_t rowBytes, unsigned bpp, size_t x, size_t y) {
  const uint8_t* row = data + y * rowBytes;
  if (bpp == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
  uint64_t v = 0;
  for (unsigned i = 0; i < bpp / 8; ++i) v = v << 8 | row[x * (bpp / 8) + i];
  return v;
}
void SetPx(uint8_t* data, size_t rowBytes, unsigned bpp, size_t x, size_t y, uint64_t v) {
  uint8_t* row = data + y * rowBytes;
  if (bpp == 1) {
    const uint8_t bit = uint8_t(0x80 >> (x % 8));
    row[x / 8] = uint8_t(v ? row[x / 8] | bit : row[x / 8] & ~bit);
    return;
  }
  for (unsigned i = bpp / 8; i-- > 0; v >>= 8) row[x * (bpp / 8) + i] = uint8_t(v);
}

struct SImage {
  unsigned width = 0, height = 0, bpp = 0;
  std::vector<uint8_t> data;
  size_t RowBytes() const { return (size_t(bpp) * width + 7) / 8; }
  void Make(unsigned w, unsigned h, unsigned b) {
    width = w, height = h, bpp = b;
    data.assign(RowBytes() * h, 0);
  }
  uint64_t At(size_t x, size_t y) const { return GetPx(data.data(), RowBytes(), bpp, x, y); }
};

// What the host must see: the produced rows turned as the band utilities turn them, then
// inverted when asked.
SImage Expected(unsigned srcW, unsigned srcH, unsigned bpp, unsigned orientation, bool invert) {
  SImage src;
  src.Make(srcW, srcH, bpp);
  for (unsigned y = 0; y < srcH; ++y)
    for (size_t b = 0; b < src.RowBytes(); ++b) src.data[y * src.RowBytes() + b] = Pattern(y, unsigned(b));
  SImage out;
  const bool quarter = orientation == 1 || orientation == 3;
  out.Make(quarter ? srcH : srcW, quarter ? srcW : srcH, bpp);
  const uint64_t mask = bpp == 64 ? ~0ull : (1ull << bpp) - 1;
  for (unsigned r = 0; r < out.height; ++r)
    for (unsigned c = 0; c < out.width; ++c) {
      uint64_t v = 0;
      switch (orientation) {
        case 0: v = src.At(c, r); break;
        case 1: v = src.At(r, srcH - 1 - c); break;
        case 2: v = src.At(srcW - 1 - c, srcH - 1 - r); break;
        case 3: v = src.At(srcW - 1 - r, c); break;
      }
      SetPx(out.data.data(), out.RowBytes(), bpp, c, r, invert ? ~v & mask : v);
    }
  return out;
}


unsigned long Fix(float v) { return UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(v)); }

std::vector<std::pair<unsigned long, unsigned long>> sProgress;
void RecordProgress(unsigned long done, unsigned long total) { sProgress.push_back({done, total}); }

class MemXfer : public XferSession {
 protected:
  // The host's side: image information, buffer sizes and steps until the image ends; every
  // tile is placed where XOffset and YOffset say.
  TW_UINT16 Transfer(SImage& image, TW_UINT32 bufferSize = 0) {
    TW_IMAGEINFO info{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), S);
    TW_SETUPMEMXFER setup{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), S);
    mInfo = info;
    mSetup = setup;
    image.Make(unsigned(info.ImageWidth), unsigned(info.ImageLength), unsigned(info.BitsPerPixel));
    std::vector<uint8_t> buffer(bufferSize ? bufferSize : setup.Preferred);
    mSteps = mEmptySteps = 0;
    for (;;) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = TW_UINT32(buffer.size());
      xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (++mSteps > 20000) return 0xFFFF;
      if (rc != S && rc != DONE) return rc;
      if (xfer.BytesWritten == 0) ++mEmptySteps;
      EXPECT_LE(size_t(xfer.BytesPerRow) * xfer.Rows, buffer.size());
      EXPECT_EQ(xfer.BytesWritten, xfer.BytesPerRow * xfer.Rows);
      if (image.bpp == 1 && xfer.BytesWritten) {
        EXPECT_EQ(xfer.XOffset % 8, 0u) << "a 1-bit tile must start on a byte";
      }
      for (TW_UINT32 r = 0; r < xfer.Rows && xfer.BytesWritten; ++r)
        for (TW_UINT32 c = 0; c < xfer.Columns; ++c)
          SetPx(image.data.data(), image.RowBytes(), image.bpp, xfer.XOffset + c, xfer.YOffset + r,
                GetPx(buffer.data(), xfer.BytesPerRow, image.bpp, c, r));
      if (rc == DONE) return rc;
    }
  }

  bool BandFileExists() const {
    return access((mRoot.Root().Path() + "/User/Library/Preferences/Kora 60/~LFRot.tmp").c_str(), F_OK) == 0;
  }

  TW_IMAGEINFO mInfo{};
  TW_SETUPMEMXFER mSetup{};
  int mSteps = 0, mEmptySteps = 0;
};

struct SHost {
  const char* name;
  TW_IDENTITY id;
  bool tilesFromTheFifo;  // else whole rows through the band store
};

TEST_F(MemXfer, TheHostReceivesExactlyTheProducedRowsInEveryLayoutAndOrientation) {
  const SHost hosts[] = {{"rows", Identity("Kora", "Tools", "session test"), false},
                         {"tiles", Identity("Adobe", "Photoshop", "Photoshop"), true}};
  const unsigned W = 37, H = 29;  // odd sizes: 1-bit rows end inside a byte
  for (const SHost& host : hosts)
    for (const SLayout& l : kLayouts)
      for (unsigned o = 0; o < 4; ++o) {
        SCOPED_TRACE(std::string(host.name) + ", " + l.name + ", orientation " + std::to_string(o));
        mApp = host.id;
        Prepare(l, W, H, o);
        if (HasFatalFailure()) return;
        // Line art reaches every host inverted: its set bits are black, the hosts' zero bits.
        const bool invert = l.pixelType == TWPT_BW;
        SImage got;
        ASSERT_EQ(Transfer(got), DONE);
        EXPECT_EQ(mInfo.BitsPerPixel, TW_INT16(l.bpp));
        const bool quarter = o == 1 || o == 3;
        EXPECT_EQ(mInfo.ImageWidth, TW_INT32(quarter ? H : W));
        EXPECT_EQ(mInfo.ImageLength, TW_INT32(quarter ? W : H));
        const unsigned rowBytes = (l.bpp * (quarter ? W : W) + 7) / 8;
        if (o == 0) {
          EXPECT_EQ(mSetup.MinBufSize, rowBytes);
          EXPECT_EQ(mSetup.Preferred, 16 * rowBytes);
        }
        SImage want = Expected(W, H, l.bpp, o, invert);
        bool same = true;
        for (unsigned y = 0; y < want.height && same; ++y)
          for (unsigned x = 0; x < want.width && same; ++x)
            if (got.At(x, y) != want.At(x, y)) {
              ADD_FAILURE() << "pixel " << x << "," << y;
              same = false;
            }
        if (o != 0 && !host.tilesFromTheFifo) {
          EXPECT_GT(mEmptySteps, 0);  // empty steps while the turned strips are stored
        }
        EXPECT_EQ(tpm::GetState(), kTwainStateTransferReady);
        EXPECT_FALSE(BandFileExists());
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), S);
        End();
      }
}

// Tiles of a 1-bit quarter turn from the right: the odd remainder goes first, also when the
// FIFO holds exactly 8 lines, and whole bytes follow, also when there is no remainder.
TEST_F(MemXfer, OneBitTilesFromTheRightStartOnBytes) {
  mApp = Identity("Adobe", "Photoshop", "Photoshop");
  struct SCase {
    unsigned lines, chunk;
  } cases[] = {{29, 8}, {32, 10}, {45, 9}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.chunk) + " a turn");
    Prepare(kLayouts[0], 21, c.lines, TWOR_ROT90);
    mWorker->mChunk = c.chunk;
    SImage got;
    ASSERT_EQ(Transfer(got), DONE);  // Transfer checks every tile's offset
    SImage want = Expected(21, c.lines, 1, TWOR_ROT90, true);
    for (unsigned y = 0; y < want.height; ++y)
      for (unsigned x = 0; x < want.width; ++x) ASSERT_EQ(got.At(x, y), want.At(x, y)) << x << "," << y;
    End();
  }
}

TEST_F(MemXfer, GreyInvertedForHostsThatAskForIt) {
  Prepare(kLayouts[1], 20, 9, 0);
  CCapMgr::SetCapValue(ICAP_PIXELFLAVOR, TWPF_VANILLA, -1);
  SImage got;
  ASSERT_EQ(Transfer(got), DONE);
  EXPECT_EQ(got.At(3, 2), uint64_t(uint8_t(~Pattern(2, 3))));
}

TEST_F(MemXfer, ABufferBelowTheMinimumIsRefusedAndExactlyTheMinimumWorks) {
  Prepare(kLayouts[3], 50, 10, 0);
  SImage got;
  EXPECT_EQ(Transfer(got, 149), F);
  EXPECT_EQ(HostStatus(), TWCC_BADVALUE);
  EXPECT_EQ(tpm::GetState(), kTwainStateFailed);
  EXPECT_EQ(mWorker->mJobs, 0);  // nothing started
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), S);
  tpm::SetState(kTwainStateTransferReady);
  EXPECT_EQ(Transfer(got, 150), DONE);
  EXPECT_EQ(got.At(49, 9), Expected(50, 10, 24, 0, false).At(49, 9));
  EXPECT_EQ(mSteps, 10);  // one row a step
}

TEST_F(MemXfer, PendingCountsAfterTheImageAndReset) {
  for (bool adobe : {false, true}) {
    SCOPED_TRACE(adobe ? "adobe" : "other host");
    mApp = adobe ? Identity("Adobe", "Photoshop", "Photoshop") : Identity("Kora", "Tools", "session test");
    Prepare(kLayouts[1], 16, 4, 0);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), S);
    EXPECT_EQ(pending.Count, 1);
    SImage got;
    ASSERT_EQ(Transfer(got), DONE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), S);
    EXPECT_EQ(pending.Count, adobe ? 1 : 0);
    EXPECT_EQ(tpm::GetState(), kTwainStateEnabled);  // the transfer count is 0 after each image
    if (adobe) {
      tpm::SetState(kTwainStateTransferReady);
      EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), S);
      EXPECT_EQ(pending.Count, 0);
      EXPECT_EQ(tpm::GetState(), kTwainStateEnabled);
    }
    End();
  }
}

TEST_F(MemXfer, ACancelMidTransferEndsInStateEightAndTheNextTransferWorks) {
  Prepare(kLayouts[3], 40, 60, 2);
  tpm::sCheckCancelProc = CancelAfterSomeSteps;
  sCancelAfter = 3;
  SImage got;
  EXPECT_EQ(Transfer(got), C);
  EXPECT_EQ(tpm::GetState(), kTwainStateCancelled);
  EXPECT_EQ(CIop::GetExitDriverFlag(), 0);  // no close request for the user's cancel
  EXPECT_FALSE(BandFileExists());
  EXPECT_EQ(mWorker->GetState(), kStoppedThreadState);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), C);  // the session layer answers a cancelled transfer so
  EXPECT_EQ(tpm::GetState(), kTwainStateEnabled);

  tpm::SetState(kTwainStateTransferReady);
  ASSERT_EQ(Transfer(got), DONE);
  SImage want = Expected(40, 60, 24, 2, false);
  EXPECT_EQ(got.data, want.data);
  EXPECT_EQ(mWorker->mJobs, 2);
}

TEST_F(MemXfer, AHostThatLeavesMidImageLeavesNoBandFile) {
  for (TW_UINT16 leave : {MSG_RESET, MSG_DISABLEDS}) {
    SCOPED_TRACE(leave);
    Prepare(kLayouts[1], 30, 100, TWOR_ROT90);
    std::vector<uint8_t> buffer(4096);
    for (int i = 0; i < 3; ++i) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = TW_UINT32(buffer.size());
      xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), S);
    }
    EXPECT_TRUE(BandFileExists());
    TW_PENDINGXFERS pending{};
    if (leave == MSG_RESET) {
      EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), S);
      EXPECT_FALSE(BandFileExists());
      tpm::SetState(kTwainStateTransferReady);
      SImage got;
      EXPECT_EQ(Transfer(got), DONE);  // a new image from its first row
      EXPECT_EQ(got.data, Expected(30, 100, 8, TWOR_ROT90, false).data);
    } else {
      EXPECT_EQ(Disable(), S);
      EXPECT_FALSE(BandFileExists());
    }
    End();
  }
}

// A band file that cannot be written, or loses its end before it is read back, fails the
// image instead of handing the host damaged rows.
TEST_F(MemXfer, BandFileErrorsFailTheTransfer) {
  for (bool readError : {false, true}) {
    SCOPED_TRACE(readError ? "read" : "write");
    Prepare(kLayouts[3], 40, 80, TWOR_ROT180);
    if (!readError) KoraFilesSetDiskSpace(5000);
    std::vector<uint8_t> buffer(40 * 3 * 16);
    TW_UINT16 rc = S;
    bool truncated = false;
    for (int i = 0; i < 1000 && rc == S; ++i) {
      TW_IMAGEMEMXFER xfer{};
      xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
      xfer.Memory.Length = TW_UINT32(buffer.size());
      xfer.Memory.TheMem = reinterpret_cast<TW_MEMREF>(buffer.data());
      rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      if (readError && rc == S && xfer.BytesWritten && !truncated) {
        ASSERT_EQ(truncate((mRoot.Root().Path() + "/User/Library/Preferences/Kora 60/~LFRot.tmp").c_str(), 100), 0);
        truncated = true;
      }
    }
    KoraFilesSetDiskSpace(-1);
    EXPECT_EQ(truncated, readError);
    EXPECT_EQ(rc, F);
    EXPECT_EQ(HostStatus(), readError ? TWCC_OPERATIONERROR : TWCC_FILEWRITEERROR);
    EXPECT_EQ(tpm::GetState(), kTwainStateFailed);
    EXPECT_FALSE(BandFileExists());
    End();
  }
}

TEST_F(MemXfer, ADeviceErrorFailsTheImageAndAsksForTheClose) {
  Prepare(kLayouts[1], 30, 100, 0);
  mWorker->mStopAfter = 20;
  mWorker->mFailWith = 9;  // a device status stored between two steps
  SImage got;
  EXPECT_EQ(Transfer(got), F);
  EXPECT_EQ(HostStatus(), TWCC_OPERATIONERROR);
  EXPECT_EQ(tpm::GetState(), kTwainStateFailed);
  EXPECT_EQ(CIop::GetExitDriverFlag(), 1);
}

TEST_F(MemXfer, AScanThatStopsShortFailsInsteadOfRepeatingEmptySteps) {
  // This host has empty steps repeated until rows arrive.
  mApp = Identity("Working Group", "Direct-Connect", "Sample Application");
  for (unsigned o : {0u, 1u}) {
    SCOPED_TRACE(o);
    Prepare(kLayouts[1], 30, 100, o);
    mWorker->mStopAfter = 40;
    SImage got;
    EXPECT_EQ(Transfer(got), F);
    EXPECT_EQ(HostStatus(), TWCC_OPERATIONERROR);
    EXPECT_EQ(tpm::GetState(), kTwainStateFailed);
    EXPECT_FALSE(BandFileExists());
    End();
  }
}

TEST_F(MemXfer, WithoutIndicatorsTheHostGetsTheProgress) {
  Prepare(kLayouts[1], 10, 64, 0);
  CCapMgr::SetCapValue(CAP_INDICATORS, 0, -1);
  tpm::sProgressProc = RecordProgress;
  sProgress.clear();
  SImage got;
  ASSERT_EQ(Transfer(got, 10 * 16), DONE);
  ASSERT_GE(sProgress.size(), 5u);
  EXPECT_EQ(sProgress.front(), std::make_pair(0ul, 100ul));
  EXPECT_EQ(sProgress.back(), std::make_pair(100ul, 100ul));
  for (size_t i = 1; i < sProgress.size(); ++i) {
    EXPECT_GE(sProgress[i].first, sProgress[i - 1].first);
    EXPECT_EQ(sProgress[i].second, 100ul);
  }
  EXPECT_EQ(KoraWindowCount(), 1);      // the main window only
}

// ---- scan requests

class ScanRequest : public MemXfer {
 protected:
  void SetUp() override {
    MemXfer::SetUp();
    Prepare(kLayouts[3], 300, 200, 0);  // 3 x 2 inches at 100 dpi
  }
  SScanParam Request() {
    SScanParam p;
    EXPECT_EQ(CIop::GetIop()->GetScanParam(&p), 0);
    return p;
  }
};

TEST_F(ScanRequest, ScalingEnlargesTheImageButScansTheHostsFrame) {
  // Host scaling 2.0 at a user-interface scale of 100 %: doubled resolutions and frame.
  CCapMgr::SetCapValue(ICAP_XSCALING, Fix(2.0f), -1);
  SScanParam p = Request();
  EXPECT_EQ(p.xResolution, 200.0f);
  EXPECT_EQ(p.yResolution, 200.0f);
  EXPECT_EQ(p.area.Width(), 600.0);
  EXPECT_EQ(p.area.Height(), 400.0);
  EXPECT_DOUBLE_EQ(p.area.Width() / p.xResolution, 3.0);  // inches scanned: the frame's
  EXPECT_DOUBLE_EQ(p.area.Height() / p.yResolution, 2.0);
  unsigned long w = 0, l = 0;
  CIop::GetIop()->GetMaxScanSize(&w, &l);
  EXPECT_EQ(w, 600ul);
  EXPECT_EQ(l, 400ul);
  // The scanner object scans that area: 3 inches at its scan resolution.
  ASSERT_EQ(CIop::GetIop()->SetScanParameter(0, 0, nullptr), 0);
  EXPECT_DOUBLE_EQ(mScanner->ScanInfo().width / mScanner->ScanInfo().xResolution, 3.0);

  // Host scaling 1.0 at 150 %: 1.5 times the resolutions, the frame as it is.
  CCapMgr::SetCapValue(ICAP_XSCALING, Fix(1.0f), -1);
  CCapMgr::SetCapValue(kCapScale, 150, -1);
  p = Request();
  EXPECT_EQ(p.xResolution, 150.0f);
  EXPECT_EQ(p.area.Width(), 300.0);
  // An input resolution overrides both scales.
  CCapMgr::SetCapValue(kCapInputResolution, 600, -1);
  p = Request();
  EXPECT_EQ(p.xResolution, 600.0f);
  EXPECT_EQ(p.yResolution, 600.0f);
  EXPECT_EQ(p.area.Width(), 300.0);
}

TEST_F(ScanRequest, ColourModesAndTheFlowFillTheFormats) {
  struct SCase {
    UInt32 colorMode, pixelType, bitDepth;
    UInt8 scanKind, scanBits, outKind, outBits;
  } cases[] = {
      {0, TWPT_BW, 1, kScanGray, 8, kScanLineArt, 1},      {1, TWPT_GRAY, 8, kScanGray, 8, kScanGray, 8},
      {2, TWPT_GRAY, 16, kScanColor, 48, kScanGray, 16},   {3, TWPT_RGB, 8, kScanColor, 24, kScanColor, 24},
      {5, TWPT_RGB, 16, kScanColor, 48, kScanColor, 48},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.colorMode);
    CCapMgr::SetCapValue(ICAP_PIXELTYPE, c.pixelType, -1);
    CCapMgr::SetCapValue(kCapColorMode, c.colorMode, -1);
    CScanFlow::GetScanFlow()->Change({kFlowScan, 0, FlowMaskOfColorMode(c.colorMode)});
    SScanParam p = Request();
    EXPECT_EQ(p.scanColorMode, c.scanKind);
    EXPECT_EQ(p.scanBits, c.scanBits);
    EXPECT_EQ(p.outputColorMode, c.outKind);
    EXPECT_EQ(p.outputBits, c.outBits);
    EXPECT_EQ(p.removeDust, 3u);
  }
  // A preview copies the scan formats into the output.
  CScanFlow::GetScanFlow()->Change({kFlowPreview, 0, kFlowMaskGray8});
  SScanParam p;
  ASSERT_EQ(CIop::GetIop()->GetPrevParam(&p, 75, TRect<double>(0, 0, 100, 50)), 0);
  EXPECT_EQ(p.xResolution, 75.0f);
  EXPECT_EQ(p.outputColorMode, kScanColor);
  EXPECT_EQ(p.outputBits, 24);
  EXPECT_EQ(p.area.Height(), 50.0);
  // Settings without a flow are refused, and no transfer starts on them.
  CScanFlow::GetScanFlow()->Change({kFlowScan, 1, kFlowMaskColor24});
  EXPECT_EQ(CIop::GetIop()->GetScanParam(&p), kErrNoScanFlow);
  KoraAlertClearLog();
  SImage got;
  EXPECT_EQ(Transfer(got), F);
  EXPECT_EQ(HostStatus(), TWCC_OPERATIONERROR);
  EXPECT_EQ(mWorker->mJobs, 0);
  EXPECT_EQ(KoraAlertCount(), 1);
}

TEST_F(ScanRequest, GammaAndMaskingFollowTheFlow) {
  CIop* iop = CIop::GetIop();
  std::vector<unsigned short> user(65536), stad(65536);
  for (unsigned i = 0; i < 65536; ++i) user[i] = (unsigned short)(65535 - i), stad[i] = (unsigned short)(i / 2);
  GammaInfo gi{};
  gi.userGamma[0] = gi.userGamma[1] = gi.userGamma[2] = user.data();
  gi.stadGamma[0] = stad.data();  // the others missing: identity
  gi.monitorGamma[0] = 2.2;
  ASSERT_EQ(iop->SetDownloadGammaAndMasking(gi), 0);  // row 4: monitor gamma, soft masking
  unsigned short *r, *g, *b;
  mScanner->GetDownload2ndGamma(&r, &g, &b);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[65535], 65535);
  EXPECT_GT(r[16384], 16384);  // a gamma above 1 lifts the middle
  EXPECT_EQ(mScanner->GetMonitorGamma(), 2.2);
  EXPECT_NE(mScanner->GetSoftMasking(), nullptr);
  EXPECT_EQ(mScanner->GetDownloadMasking(), nullptr);  // no row sends a masking table
  mScanner->GetUserGamma(&r, &g, &b);
  EXPECT_EQ(r, user.data());

  CScanFlow::GetScanFlow()->Change({8, 0, kFlowMaskColor24});  // row 17: linear, no masking
  ASSERT_EQ(iop->SetDownloadGammaAndMasking(gi), 0);
  mScanner->GetDownload2ndGamma(&r, &g, &b);
  EXPECT_EQ(r[1234], 1234);
  EXPECT_EQ(mScanner->GetSoftMasking(), nullptr);

  CScanFlow::GetScanFlow()->Change({6, 1, kFlowMaskColor24});
  EXPECT_EQ(iop->SetDownloadGammaAndMasking(gi), kErrNoScanFlow);
}

TEST_F(ScanRequest, FilterValidity) {
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, 300, TWTY_UINT32);
  EXPECT_TRUE(CIop::IsValidDescreen(1, 0));
  EXPECT_FALSE(CIop::IsValidDescreen(0, 0));
  EXPECT_FALSE(CIop::IsValidRemoveDust(1, 1, 0, 0));  // descreen excludes dust removal on paper
  EXPECT_TRUE(CIop::IsValidRemoveDust(1, 0, 0, 0));
  CCapMgr::SetCapValue(ICAP_XRESOLUTION, 1200, TWTY_UINT32);
  EXPECT_FALSE(CIop::IsValidDescreen(1, 0));  // above the descreen limit
  EXPECT_TRUE(CIop::IsValidRemoveDust(1, 1, 0, 0));
  CCapMgr::SetCapValue(kCapColorMode, 0, -1);
  EXPECT_FALSE(CIop::IsValidDescreen(1, 1));
  EXPECT_FALSE(CIop::IsValidRemoveDust(1, 0, 1, 1));
}

}  // namespace
