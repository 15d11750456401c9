// The plug-in as the framework drives it: created through its factory, called only through its
// 32-slot table, in front of a fresh simulated scanner on virtual time and a fresh system root.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CoreFoundation/CoreFoundation.h"
#include "DriverRecords.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "PlugInLoad.h"
#include "PlugInInterface.h"
#include "ScanExpectation.h"
#include "ScanParameter.h"
#include "TestRoot.h"

// Gives a test a loaded driver and the steps to run a scan through it. SetUp resets the clock and
// the simulator before Load, which leaves the driver's entry points in mEntries, and the helpers
// call the driver through that copy. A test calls Open, then Calibrate, then ScanAndCompare, or
// Start and Read when it examines the data itself. mOpen tells TearDown whether the driver must be
// terminated while its code is still loaded.
class PlugInScan : public ::testing::Test {
 protected:
  void SetUp() override {
    KoraClockUseVirtual(true);
    KoraClockSetAutoAdvance(50);
    KoraSim::Reset();
    mType = UUID(kScannerPlugInTypeID);
    mFactory = UUID(kScannerFactoryID);
    mInterface = UUID(kScannerInterfaceID);
    Load();
  }
  void TearDown() override {
    if (mOpen) api().TerminateDriver();
    Unload();
    for (CFUUIDRef u : {mType, mFactory, mInterface}) CFRelease(u);
    // Checked after the terminate and the unload, so that protocol errors made on the way out
    // count too.
    EXPECT_TRUE(KoraSim::ProtocolErrors().empty()) << KoraSim::FormatLog();
    KoraClockSetAutoAdvance(0);
    KoraClockUseVirtual(false);
  }

  // The framework's way: plug-in, instance, interface, IUnknown released, slots copied.
  void Load() {
    mPlugIn = CreateDevicePlugIn();
    ASSERT_NE(mPlugIn, nullptr);
    auto* unknown = static_cast<IUnknownInstance*>(CFPlugInInstanceCreate(nullptr, mFactory, mType));
    ASSERT_NE(unknown, nullptr);
    ASSERT_EQ(unknown->table->QueryInterface(unknown, CFUUIDGetUUIDBytes(mInterface), reinterpret_cast<void**>(&mApi)),
              S_OK);
    unknown->table->Release(unknown);
    ASSERT_NE(mApi, nullptr);
    // A copy of function pointers: they lead into the plug-in's code and go stale with Unload
    // until Load fills them again.
    mEntries = mApi->table->entries;
  }
  // The code goes at the next call into the plug-in machinery from outside.
  void Unload() {
    if (mApi) mApi->table->Release(&mApi);
    if (mPlugIn) CFRelease(mPlugIn);
    mPlugIn = nullptr;
    // With the code gone, TearDown must not call TerminateDriver through the old pointers.
    mOpen = false;
  }
  const DriverEntries& api() const { return mEntries; }

  UInt8 Status() {
    UInt8 s = 0;
    api().GetScannerStatus(&s);
    return s;
  }
  void Open() {
    char path[] = KORA_USB_ACCESS_BUNDLE;
    ASSERT_EQ(api().FindScannerEx(path), 1);
    ASSERT_EQ(api().InitializeDriver(), 1) << int(Status());
    // Set before InitializeScanner, so that a scanner start that fails is still followed by
    // TerminateDriver.
    mOpen = true;
    ASSERT_EQ(api().InitializeScanner(), 1) << int(Status()) << KoraSim::FormatLog();
  }
  void Calibrate() {
    // 9 is not the expected answer, so a call that reports success without writing the state is
    // caught.
    UInt8 state = 9;
    ASSERT_EQ(api().GetCalibrationStatus(&state), 1);
    ASSERT_EQ(state, 2) << "no calibration cache yet";
    ASSERT_EQ(api().DoCalibration(0, 0, 0), 1) << int(Status()) << KoraSim::FormatLog();
  }

  // Sets up and starts a scan; the data status it reports.
  tagDataStatus Start(const glass::Request& r) {
    SCANPARAMETER p = glass::Record(r);
    tagDataStatus d{};
    EXPECT_EQ(api().SetScanParameter(&p), 1) << r.what << " status " << int(Status());
    EXPECT_EQ(api().GetDataStatus(&d), 1);
    EXPECT_EQ(api().StartScan(), 1) << r.what << " status " << int(Status()) << KoraSim::FormatLog();
    return d;
  }
  std::vector<UInt8> Read(const tagDataStatus& d, UInt32 piece) {
    std::vector<UInt8> data(d.dwTotalBytes);
    // The last piece may be shorter: 27000 bytes in pieces of 6300 are four full reads and one of
    // 1800. The piece must not be 0, or the loop would not advance; ScanAndCompare turns its
    // default of 0 into seven lines.
    for (UInt32 at = 0; at < d.dwTotalBytes; at += piece) {
      UInt32 n = std::min(piece, d.dwTotalBytes - at);
      EXPECT_EQ(api().ReadScan(nullptr, data.data() + at, n), 1) << "status " << int(Status());
    }
    return data;
  }
  // Scans and compares with the glass; the scan the controller ran.
  KoraSim::ScanRecord ScanAndCompare(const glass::Request& r, UInt32 piece = 0) {
    using namespace glass;
    tagDataStatus d = Start(r);
    std::vector<UInt8> got = Read(d, piece ? piece : d.dwBytesPerLine * 7);
    KoraSim::ScanRecord s = KoraSim::Scans().back();
    // Built before StopScan because Expected reads the line art threshold from a live scanner
    // register.
    std::vector<UInt8> want = Expected(r, s, Width(r, d), d.dwLines);
    EXPECT_EQ(api().StopScan(), 1) << int(Status());
    EXPECT_EQ(got.size(), want.size()) << r.what;
    long at = FirstDifference(got, want);
    EXPECT_EQ(at, -1) << r.what << ": byte " << at << " of line " << (at < 0 ? 0 : at / long(d.dwBytesPerLine))
                      << " is " << (at < 0 ? 0 : int(got[size_t(at)])) << ", the glass gives "
                      << (at < 0 ? 0 : int(want[size_t(at)]));
    return s;
  }

  CFPlugInRef mPlugIn = nullptr;
  CFUUIDRef mType = nullptr, mFactory = nullptr, mInterface = nullptr;
  InterfaceImpl* mApi = nullptr;
  DriverEntries mEntries{};
  bool mOpen = false;
  KoraTestRoot mRoot{false};
};
