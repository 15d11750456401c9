// The plug-in's own code, linked into the test, in front of a fresh simulated scanner on
// virtual time and a fresh system root. Open() finds and initialises the scanner the way the
// framework does.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CalibrationCache.h"
#include "DriverEntries.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "ScanCtrl.h"
#include "TestRoot.h"

class DriverFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    KoraClockUseVirtual(true);
    KoraClockSetAutoAdvance(50);
    KoraSim::Reset(mParams);
    gErrorCode = 0;
    gSysUsed = gScanFlag = 0;
    gGetScanThread = gScanModeFlag = 0;
  }
  void TearDown() override {
    if (gGetScanThread) StopScan();
    if (api_wDrvStatus & 1) TerminateDriver();
    CloseScannerEx();
    EXPECT_TRUE(KoraSim::ProtocolErrors().empty()) << KoraSim::FormatLog();
    KoraClockSetAutoAdvance(0);
    KoraClockUseVirtual(false);
  }

  static UInt8 Status() {
    UInt8 s = 0;
    GetScannerStatus(&s);
    return s;
  }
  void Find() {
    char path[] = KORA_USB_ACCESS_BUNDLE;
    ASSERT_EQ(FindScannerEx(path), 1);
    ASSERT_EQ(InitializeDriver(), 1) << int(Status());
  }
  // Found over USB 2.0, as the model whose calibration cache files the tests read.
  void FindForCache() {
    Find();
    ScanObj.SetConnectionType(2);
    std::strcpy(bModelName, "RT-51300");
    ChooseCalibrationFileNames(1, 2);
  }
  void Open() {
    Find();
    ASSERT_EQ(InitializeScanner(), 1) << int(Status()) << KoraSim::FormatLog();
  }
  static SCANPARAMETER Record(UInt16 xres, UInt16 yres, UInt16 left, UInt16 top, UInt16 width, UInt16 length,
                              UInt8 type, UInt8 bits) {
    SCANPARAMETER p{};
    p.wXResolution = xres;
    p.wYResolution = yres;
    p.wLeft = left;
    p.wTop = top;
    p.wWidth = width;
    p.wLength = length;
    p.bImageType = type;
    p.bBits = bits;
    p.b19 = 1;
    p.b22 = 1;
    p.b23 = 255;
    p.b25 = 2;
    return p;
  }
  // Commands of a value (and index, unless negative) in the log since it was last cleared.
  static std::vector<KoraSim::Transaction> Commands(UInt16 value, int index = -1) {
    std::vector<KoraSim::Transaction> out;
    for (const KoraSim::Transaction& t : KoraSim::Log())
      if (t.kind == KoraSim::Kind::Command && t.value == value && (index < 0 || t.index == index)) out.push_back(t);
    return out;
  }
  // The registers written, in order, as {register, value}.
  static std::vector<std::pair<UInt8, UInt8>> RegisterWrites() {
    std::vector<std::pair<UInt8, UInt8>> out;
    for (const KoraSim::Transaction& t : Commands(0x83))
      if (t.ok && t.length == 2) out.emplace_back(t.data[0], t.data[1]);
    return out;
  }

  KoraSim::Params mParams;
  KoraTestRoot mRoot{false};  // a Preferences folder of its own for the calibration files
};
