// The device plug-in binding: the real plug-in bound from the system root in front of the
// simulated scanner, and a scripted plug-in with the same identifiers for what the simulator
// cannot do (an entry busy for a while, a failure without a code, a factory without a table).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "DevicePlugIn.h"
#include "Events.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "TestPlugInScript.h"
#include "TestRoot.h"

namespace {

// Checks how the device plug-in is bound and unbound, and how the exec_ wrappers pass calls and
// statuses through that binding. BindingTest uses the plug-in in the test root with the simulated
// scanner; ScriptedBindingTest puts a plug-in at the same path whose answers are set through a
// shared script. Opening goes in a fixed order: bind, find the scanner, initialize the driver,
// then the scanner; TearDown closes in reverse. Waits are measured in ticks of a virtual clock.
constexpr char kUSBAccessPath[] = "/Library/Image Capture/Devices/KoraUSBAccess.bundle";

// A record the simulator accepts. Fields not set here are zero, and a test that changes a single
// one knows that a refusal comes from that field.
SCANPARAMETER GreyRecord() {
  SCANPARAMETER p{};
  p.wXResolution = p.wYResolution = 300;
  p.wWidth = 1200;
  p.wLength = 600;
  p.bImageType = 2;
  p.bBits = 8;
  p.b19 = p.b22 = 1;
  p.b23 = 0xFF;
  p.b25 = 2;
  return p;
}

// Counts by factory ID, so it also shows an instance that unload_library failed to let go. Both CF
// objects come from Create calls and are released here.
long Instances() {
  CFStringRef s = CFStringCreateWithCString(nullptr, kScannerFactoryID, kCFStringEncodingASCII);
  CFUUIDRef u = CFUUIDCreateFromString(nullptr, s);
  long n = KoraCFPlugInInstanceCount(u);
  CFRelease(u);
  CFRelease(s);
  return n;
}

class BindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KoraClockUseVirtual(true);
    // No test moves the clock by hand, so it has to advance by itself for the waits between busy
    // retries to end.
    KoraClockSetAutoAdvance(50);
    KoraSim::Reset();
  }
  void TearDown() override {
    // Covers a test that stopped early with a scan still open. The wrappers need the binding, so
    // the unload comes after them; with nothing bound it does no harm.
    if (mOpen) {
      exec_StopScan();
      exec_TerminateDriver();
    }
    unload_library();
    KoraClockSetAutoAdvance(0);
    KoraClockUseVirtual(false);
  }
  std::string PlugInFolder() const { return mRoot.Path() + kDevicePlugInPath; }
  void Open() {
    std::string usb = MapLocalLibraryPath(kUSBAccessPath);
    ASSERT_EQ(load_library(nullptr), 0);
    ASSERT_EQ(exec_FindScannerEx(&usb[0]), 0);
    ASSERT_EQ(exec_InitializeDriver(), 0);
    // Set before the scanner is initialized, so that TearDown still terminates the driver if the
    // next step fails.
    mOpen = true;
    ASSERT_EQ(exec_InitializeScanner(), 0) << KoraSim::FormatLog();
  }

  // As a member it outlives TearDown, so the plug-in's files are still there while it is unloaded.
  KoraTestRoot mRoot{false};
  bool mOpen = false;
};

TEST_F(BindingTest, BindsOnceFromTheSystemRootAndUnbindsCleanly) {
  EXPECT_EQ(unload_library(), 1) << "nothing bound is fine";
  ASSERT_EQ(load_library(nullptr), 0);
  EXPECT_EQ(gLibraryLoaded, 1);
  EXPECT_EQ(Instances(), 1);
  EXPECT_EQ(load_library(nullptr), 0) << "already bound";
  EXPECT_EQ(Instances(), 1) << "no second instance";
  EXPECT_EQ(unload_library(), 1);
  EXPECT_EQ(gLLDAPI, nullptr);
  EXPECT_EQ(gPluginRef, nullptr);
  EXPECT_LT(Instances(), 1);

  // Emptied so that the check below sees only what the two unbound calls would have added.
  KoraSim::ClearLog();
  std::string usb = MapLocalLibraryPath(kUSBAccessPath);
  EXPECT_EQ(exec_FindScannerEx(&usb[0]), kDeviceNotBound);
  EXPECT_EQ(exec_StopScan(), kDeviceNotBound);
  EXPECT_TRUE(KoraSim::Log().empty()) << "an unbound wrapper calls nothing";
}

TEST_F(BindingTest, OpensReadsTheAbilityAndClosesTheSimulatedScanner) {
  Open();
  SCANNERABILITYEX a;
  std::memset(&a, 0, sizeof a);
  ASSERT_EQ(exec_GetScannerAbilityEx(&a), 0);
  EXPECT_EQ(a.wOpticalXResolution, KoraSim::kOpticalDPI);
  EXPECT_GT(a.wMaxScanWidth, 0);
  EXPECT_STREQ(a.szInterfaceType, "USB2.0");
  tagTPUParameter tpu{};
  EXPECT_EQ(exec_GetTPUMode(&tpu), 0);
  EXPECT_EQ(tpu.bConnected, 0) << "no film unit";
  EXPECT_EQ(exec_TerminateDriver(), 0);
  // The driver is already terminated, and TearDown must not do it a second time.
  mOpen = false;
  EXPECT_EQ(KoraSim::OpenContexts(), 0u);
}

TEST_F(BindingTest, RefusedRecordIsTheDevicesOwnCode) {
  Open();
  SCANPARAMETER p = GreyRecord();
  p.wXResolution = 100;
  EXPECT_EQ(exec_SetScanParameter(&p), kStatusBadParameter);
}

// A scan left open makes the plug-in's busy guard refuse the next set-up for as long as it
// stays open: the wrapper gives up after the bound and hands the busy status on.
TEST_F(BindingTest, BusyDeviceIsAskedWithinTheBoundOnly) {
  Open();
  SCANPARAMETER p = GreyRecord();
  tagDataStatus d{};
  ASSERT_EQ(exec_SetScanParameter(&p), 0);
  ASSERT_EQ(exec_GetDataStatus(&d), 0);
  ASSERT_EQ(exec_StartScan(), 0) << KoraSim::FormatLog();

  UInt32 start = TickCount();
  EXPECT_EQ(exec_SetScanParameter(&p), kDeviceBusy);
  UInt32 waited = TickCount() - start;
  // The wrapper has to keep asking for the whole bound, and may overrun it by less than two retry
  // intervals.
  EXPECT_GE(waited, kBusyRetryBound);
  EXPECT_LT(waited, kBusyRetryBound + 2 * kBusyRetryInterval);
  {
    // Retries are off only until the end of this block; the calls after it wait for a busy device
    // again.
    StDisableCommandRetry once;
    start = TickCount();
    EXPECT_EQ(exec_SetScanParameter(&p), kDeviceBusy);
    EXPECT_LT(TickCount() - start, kBusyRetryInterval);
  }
  EXPECT_EQ(exec_StopScan(), 0);
  EXPECT_EQ(exec_SetScanParameter(&p), 0) << "free again once the scan is closed";
}

TEST_F(BindingTest, MissingPlugInIsFileNotFound) {
  std::filesystem::remove_all(PlugInFolder());
  EXPECT_EQ(load_library(nullptr), fnfErr);
  EXPECT_EQ(gLibraryLoaded, 0);
  EXPECT_EQ(gPluginRef, nullptr);
  EXPECT_EQ(exec_InitializeDriver(), kDeviceNotBound);
}

// The scripted plug-in takes the real one's place in the root.
class ScriptedBindingTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    KoraTestPlugInReset();
    // The link can only be created once the path is free. With the same path in use, load_library
    // finds the scripted plug-in without being told.
    std::filesystem::remove_all(PlugInFolder());
    std::filesystem::create_directory_symlink(KORA_TEST_PLUGIN, PlugInFolder());
  }
  void TearDown() override {
    // The base class unloads the plug-in, so the interfaces can be counted only afterwards.
    BindingTest::TearDown();
    EXPECT_EQ(Script().interfaces, 0) << "every interface is handed back";
  }
  static TestPlugInScript& Script() { return *KoraTestPlugInScript(); }
};

TEST_F(ScriptedBindingTest, BusyEntryIsRepeatedEveryThirtyTicksUntilItSucceeds) {
  ASSERT_EQ(load_library(nullptr), 0);
  Script().busyCalls = 2;
  EXPECT_EQ(exec_StartScan(), 0);
  // Two busy answers and the one that succeeds.
  ASSERT_EQ(Script().calls.size(), 3u);
  for (size_t i = 1; i < 3; ++i) EXPECT_GE(Script().ticks[i] - Script().ticks[i - 1], kBusyRetryInterval);
}

TEST_F(ScriptedBindingTest, BusyEntryEndsAfterTheBoundWithTheBusyStatus) {
  ASSERT_EQ(load_library(nullptr), 0);
  Script().busyCalls = 1000;
  EXPECT_EQ(exec_SetScanParameter(nullptr), kDeviceBusy);
  // The first call comes at once and one more follows each interval, so a bound of n intervals
  // gives n + 1 calls. The 1000 busy answers must outnumber them.
  EXPECT_EQ(Script().calls.size(), size_t(kBusyRetryBound / kBusyRetryInterval + 1));
  EXPECT_GE(Script().ticks.back() - Script().ticks.front(), kBusyRetryBound);
  Script().calls.clear();
  StDisableCommandRetry once;
  EXPECT_EQ(exec_SetScanParameter(nullptr), kDeviceBusy);
  EXPECT_EQ(Script().calls.size(), 1u);
}

TEST_F(ScriptedBindingTest, FailureStatusesReachTheCaller) {
  ASSERT_EQ(load_library(nullptr), 0);
  Script().failCode = kStatusNotHome;
  EXPECT_EQ(exec_InitializeScanner(), kStatusNotHome);
  Script().failCode = 0;
  Script().failSilently = true;
  // The plug-in is bound here, so this status also stands for a failure that brought no code of
  // its own.
  EXPECT_EQ(exec_ReadScan(nullptr, nullptr, 0), kDeviceNotBound) << "a failure without a code is no success";
  Script().failSilently = false;
  EXPECT_EQ(exec_ReadScan(nullptr, nullptr, 0), 0);
  // One entry for each wrapper call: unlike a busy status, these failures are not retried.
  EXPECT_EQ(Script().calls, (std::vector<std::string>{"InitializeScanner", "ReadScan", "ReadScan"}));
}

TEST_F(ScriptedBindingTest, FactoryWithoutADriverTableIsAFailedBind) {
  struct Case {
    const char* what;
    // A pointer to member, so that each case switches on just one of the script's flags.
    bool TestPlugInScript::*knob;
  };
  const Case cases[] = {{"no factory object", &TestPlugInScript::noFactory},
                        {"no driver interface", &TestPlugInScript::noInterface},
                        {"interface without a table", &TestPlugInScript::noTable}};
  for (const Case& c : cases) {
    // Clears the flag of the case before, which would otherwise still be set and hide which one
    // made the bind fail.
    KoraTestPlugInReset();
    Script().*c.knob = true;
    EXPECT_EQ(load_library(nullptr), fnfErr) << c.what;
    EXPECT_EQ(gLibraryLoaded, 0) << c.what;
    EXPECT_EQ(gLLDAPI, nullptr) << c.what;
    EXPECT_EQ(gPluginRef, nullptr) << c.what;
    EXPECT_EQ(exec_InitializeDriver(), kDeviceNotBound) << c.what;
    // A bind that fails halfway must hand back whatever interfaces it had already obtained.
    EXPECT_EQ(Script().interfaces, 0) << c.what;
    EXPECT_TRUE(Script().calls.empty()) << c.what;
  }
  KoraTestPlugInReset();
  EXPECT_EQ(load_library(nullptr), 0) << "the same plug-in binds once it has a table";
}

}  // namespace
