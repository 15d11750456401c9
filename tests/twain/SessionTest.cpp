// The session as a host drives it through the entry layer: the state table of the triplets,
// enabling with and without the user interface, the companion application, the required
// files, and sessions that fail part-way or come and go without leaving anything behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppleEvents.h"
#include "CCapMgr.h"
#include "CIop.h"
#include "CMessageHandler.h"
#include "CMessageSender.h"
#include "COrvinParam.h"
#include "CParamDB.h"
#include "CScanner.h"
#include "CThread.h"
#include "CpreProgDiolog.h"
#include "CarbonEvents.h"
#include "Dialogs.h"
#include "Files.h"
#include "HostCaps.h"
#include "TwainSession.h"
#include "KoraClock.h"
#include "LCommander.h"
#include "MacWindows.h"
#include "Processes.h"
#include "Resources.h"
#include "Script.h"
#include "SessionRoot.h"
#include "ShowMessage.h"
#include "StCurResAndSetLFResFile.h"
#include "Gestalt.h"
#include "LColorEraseAttachment.h"
#include "LControl.h"
#include "LDialogBox.h"
#include "LOffscreenView.h"
#include "LRadioGroup.h"
#include "LScrollerView.h"
#include "LStaticText.h"
#include "LTabGroup.h"
#include "LTableView.h"
#include "LTextEditView.h"
#include "LWindowThemeAttachment.h"
#include "Quickdraw.h"
#include "UEnvironment.h"
#include "URegistrar.h"
#include "TWAIN/DSM.h"
#include "UTwHelper.h"

namespace {

// ---- the state table

enum ETriplet {
  // Nothing is indexed by these values. Each row of kTable carries its own enumerator and Send()
  // switches on it, so a new triplet needs an entry here, a case in Send() and a row in the table.
  kCapGet, kCapGetCurrent, kCapGetDefault, kCapSet, kCapReset, kProcessEvent, kIdentityGet, kOpenDS, kCloseDS,
  kPendingGet, kPendingReset, kPendingEndXfer, kSetupMem, kDisableDS, kEnableDS, kEnableUIOnly, kImageInfo,
  kLayoutGet, kLayoutGetDefault, kLayoutSet, kLayoutReset, kMemXfer, kNativeXfer, kFileXfer,
};

// The answer to one call. The state is the one the session is in after the call, not the one it
// was made in: {S,0,5} in the column for state 7 means the call moved the session from 7 to 5.
struct SAnswer {
  TW_UINT16 rc;
  TW_UINT16 cc;  // 0: nothing stored; a failure always stores one
  int state;
};

// TWCC_BADVALUE stands where the state admits the call but its argument is unusable.
// TWCC_BADPROTOCOL stands in all seven columns of IDENTITY GET, whatever the state.
constexpr TW_UINT16 BAD = TWCC_BADVALUE, BPR = TWCC_BADPROTOCOL;

struct SRow {
  const char* name;
  ETriplet triplet;
  // Indexed by state minus 3, so inState[0] is state 3 and inState[6] is state 9. The TWAIN
  // standard numbers its states up to 7; 8 and 9 are this source's own.
  SAnswer inState[7];  // states 3 to 9
};

// Each cell is tried in a session of its own, so a row does not depend on the cell to its left.
// Three rows need care when the source changes. ENDXFER in state 8 reports C with a sequence error
// and still falls back to 5. ENABLEDSUIONLY is refused in state 4 but accepted in 5 and 6, ending
// in 5. DISABLEDS leads to state 4 from 5 and from all states above it.
const SRow kTable[] = {
  {"CAPABILITY GET", kCapGet,                 {{F,SEQ,3}, {S,0,4},   {S,0,5},   {S,0,6},   {S,0,7},   {S,0,8},   {S,0,9}}},
  {"CAPABILITY GETCURRENT", kCapGetCurrent,   {{F,SEQ,3}, {S,0,4},   {S,0,5},   {S,0,6},   {S,0,7},   {S,0,8},   {S,0,9}}},
  {"CAPABILITY GETDEFAULT", kCapGetDefault,   {{F,SEQ,3}, {S,0,4},   {S,0,5},   {S,0,6},   {S,0,7},   {S,0,8},   {S,0,9}}},
  {"CAPABILITY SET", kCapSet,                 {{F,SEQ,3}, {S,0,4},   {F,SEQ,5}, {F,SEQ,6}, {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  {"CAPABILITY RESET", kCapReset,             {{F,SEQ,3}, {S,0,4},   {F,SEQ,5}, {F,SEQ,6}, {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  {"EVENT PROCESSEVENT", kProcessEvent,       {{F,SEQ,3}, {ND,0,4},  {ND,0,5},  {ND,0,6},  {ND,0,7},  {ND,0,8},  {ND,0,9}}},
  // the loader answers it
  {"IDENTITY GET", kIdentityGet,              {{F,BPR,3}, {F,BPR,4}, {F,BPR,5}, {F,BPR,6}, {F,BPR,7}, {F,BPR,8}, {F,BPR,9}}},
  {"IDENTITY OPENDS", kOpenDS,                {{S,0,4},   {F,SEQ,4}, {F,SEQ,5}, {F,SEQ,6}, {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  {"IDENTITY CLOSEDS", kCloseDS,              {{F,OPE,3}, {S,0,3},   {F,OPE,5}, {F,OPE,6}, {F,OPE,7}, {F,OPE,8}, {F,OPE,9}}},
  {"PENDINGXFERS GET", kPendingGet,           {{F,SEQ,3}, {S,0,4},   {S,0,5},   {S,0,6},   {S,0,7},   {S,0,8},   {S,0,9}}},
  {"PENDINGXFERS RESET", kPendingReset,       {{F,SEQ,3}, {S,0,4},   {S,0,5},   {S,0,5},   {S,0,5},   {S,0,5},   {S,0,5}}},
  {"PENDINGXFERS ENDXFER", kPendingEndXfer,   {{F,SEQ,3}, {F,SEQ,4}, {F,SEQ,5}, {S,0,5},   {S,0,5},   {C,SEQ,5}, {F,SEQ,5}}},
  {"SETUPMEMXFER GET", kSetupMem,             {{F,SEQ,3}, {S,0,4},   {S,0,5},   {S,0,6},   {F,SEQ,7}, {S,0,8},   {F,SEQ,9}}},
  {"USERINTERFACE DISABLEDS", kDisableDS,     {{F,SEQ,3}, {F,SEQ,4}, {S,0,4},   {S,0,4},   {S,0,4},   {S,0,4},   {S,0,4}}},
  {"USERINTERFACE ENABLEDS", kEnableDS,       {{F,SEQ,3}, {S,0,5},   {F,SEQ,5}, {F,SEQ,6}, {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  {"USERINTERFACE ENABLEDSUIONLY", kEnableUIOnly, {{F,SEQ,3}, {F,OPE,4}, {S,0,5}, {S,0,5},  {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  {"IMAGEINFO GET", kImageInfo,               {{F,SEQ,3}, {F,SEQ,4}, {F,SEQ,5}, {S,0,6},   {F,SEQ,7}, {C,SEQ,8}, {F,SEQ,9}}},
  {"IMAGELAYOUT GET", kLayoutGet,             {{F,SEQ,3}, {S,0,4},   {S,0,5},   {S,0,6},   {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  {"IMAGELAYOUT GETDEFAULT", kLayoutGetDefault, {{F,SEQ,3}, {S,0,4},  {S,0,5},   {S,0,6},   {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  {"IMAGELAYOUT SET", kLayoutSet,             {{F,SEQ,3}, {S,0,4},   {F,SEQ,5}, {F,SEQ,6}, {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  {"IMAGELAYOUT RESET", kLayoutReset,         {{F,SEQ,3}, {S,0,4},   {F,SEQ,5}, {F,SEQ,6}, {F,SEQ,7}, {F,SEQ,8}, {F,SEQ,9}}},
  // no memory given; an empty frame
  {"IMAGEMEMXFER GET", kMemXfer,              {{F,SEQ,3}, {F,SEQ,4}, {F,SEQ,5}, {F,BAD,9}, {F,BAD,9}, {C,SEQ,8}, {F,SEQ,9}}},
  {"IMAGENATIVEXFER GET", kNativeXfer,        {{F,SEQ,3}, {F,SEQ,4}, {F,SEQ,5}, {F,BAD,9}, {F,SEQ,7}, {C,SEQ,8}, {F,SEQ,9}}},
  // without a structure: a parameter error that keeps the pending image
  {"IMAGEFILEXFER GET", kFileXfer,            {{F,SEQ,3}, {F,SEQ,4}, {F,SEQ,5}, {F,BAD,6}, {F,SEQ,7}, {C,SEQ,8}, {F,SEQ,9}}},
};

class StateTable : public Session {
 protected:
  // Sends one triplet with the smallest argument that reaches the source's own checks, and returns
  // its code. All structures are locals built anew for each call, so nothing a call writes reaches
  // the next one. The caller reads HostStatus() next, so no second triplet may be sent here after
  // the one under test.
  TW_UINT16 Send(ETriplet t) {
    EventRecord event = {};
    // The event record is an empty one that belongs to no window of the source. It is passed by
    // address and must outlive the call, hence the local above.
    TW_EVENT twEvent = {reinterpret_cast<TW_MEMREF>(&event), 0};
    TW_IDENTITY id{};
    TW_PENDINGXFERS pending{};
    TW_SETUPMEMXFER setup{};
    // ShowUI is 1, so the ENABLEDS row ends in state 5. With ShowUI 0 the same call would go on to
    // announce a transfer, as the first enabling test below shows.
    TW_USERINTERFACE ui = {1, 0, nullptr};
    TW_IMAGEINFO info{};
    TW_IMAGELAYOUT layout{};
    TW_IMAGEMEMXFER xfer{};
    TW_MEMREF picture = nullptr;
    switch (t) {
      case kCapGet: return HostCap(ICAP_XRESOLUTION).Send(MSG_GET);
      case kCapGetCurrent: return HostCap(ICAP_XRESOLUTION).Send(MSG_GETCURRENT);
      case kCapGetDefault: return HostCap(ICAP_XRESOLUTION).Send(MSG_GETDEFAULT);
      case kCapSet: {
        // The resolution travels as a TW_FIX32 packed into the 32-bit item of a one-value
        // container. 150 differs from the default of 75, but the table looks at the answer and the
        // state, not at the value that is stored.
        TW_FIX32 dpi = UTwHelper::FloatToFix32(150);
        return HostCap(ICAP_XRESOLUTION, TWON_ONEVALUE, OneValue(TWTY_FIX32, UTwHelper::Fix32ToWord(dpi)))
            .Send(MSG_SET);
      }
      case kCapReset: return HostCap(ICAP_XRESOLUTION).Send(MSG_RESET);
      case kProcessEvent: {
        TW_UINT16 rc = Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &twEvent);
        if (rc == ND) {
          // TWMessage starts as 0, which is the value of MSG_NULL, so this fails when the source
          // puts a message of its own into an event it does not handle.
          EXPECT_EQ(twEvent.TWMessage, MSG_NULL);
        }
        return rc;
      }
      case kIdentityGet: return Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id);
      case kOpenDS: return Open();
      case kCloseDS: return CloseSource();
      case kPendingGet: return Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
      case kPendingReset: return Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
      case kPendingEndXfer: return Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
      case kSetupMem: {
        TW_UINT16 rc = Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
        // The buffer size is checked only when the call succeeded. In states 3, 7 and 9 the table
        // expects a refusal, and the structure then holds nothing to compare.
        if (rc == S) {
          EXPECT_EQ(setup.MinBufSize, 4096u);
        }
        return rc;
      }
      case kDisableDS: return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
      case kEnableDS: return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
      case kEnableUIOnly: return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui);
      case kImageInfo: return Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
      case kLayoutGet: return Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout);
      case kLayoutGetDefault: return Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, &layout);
      case kLayoutSet: return Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
      case kLayoutReset: return Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout);
      case kMemXfer: return Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
      case kNativeXfer: return Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture);
      // The null pointer is deliberate: it gives the {F,BAD,6} of the table, where the memory and
      // native transfers in state 6 go to 9 instead.
      case kFileXfer: return Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    }
    // Reached only by a value without a case above. It matches no return code in the table, so a
    // forgotten case shows up as a failed row.
    return 0xFFFF;
  }
};

// Runs 24 rows in 7 states, 168 sessions in all. Each one is brought to its state, given a single
// triplet, checked and ended.
TEST_F(StateTable, EveryTripletInEveryState) {
  for (const SRow& row : kTable) {
    for (int state = 3; state <= 9; ++state) {
      SCOPED_TRACE(std::string(row.name) + " in state " + std::to_string(state));
      Bring(ETwainState(state));
      // A fatal assertion inside Bring() leaves only Bring(). Without this return the triplet
      // would be sent in some other state and the report would be filled with follow-on failures.
      if (HasFatalFailure()) return;
      const SAnswer& want = row.inState[state - 3];
      EXPECT_EQ(Send(row.triplet), want.rc);
      // The condition code is read after Send() and before End(), while the session that stored it
      // still exists.
      EXPECT_EQ(HostStatus(), want.cc);
      EXPECT_EQ(int(tpm::GetState()), want.state);
      // The controller object exists exactly while the source is open, judged by the state after
      // the call. It must therefore appear with OPENDS from state 3 and be gone after CLOSEDS from
      // state 4.
      EXPECT_EQ(CIop::GetIop() != nullptr, tpm::GetState() >= kTwainStateSourceOpen);
      End();
    }
  }
}

// ---- enabling

TEST_F(Session, WithoutUserInterfaceATransferIsAnnouncedAndTheCloseAskedAtOnce) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(false), S);
  EXPECT_EQ(tpm::GetState(), kTwainStateTransferReady);
  // Asserted, not just expected, because the two lines below index into the message log.
  ASSERT_EQ(KoraDSMMessageCount(), 2);
  EXPECT_EQ(KoraDSMMessageAt(0), MSG_XFERREADY);
  EXPECT_EQ(KoraDSMMessageAt(1), MSG_CLOSEDSREQ);
  // The capability value is unsigned, so it is narrowed to the signed 16-bit count before the
  // comparison. Without the user interface one image is on offer; with it the count is -1.
  EXPECT_EQ(SInt16(CCapMgr::GetCapValue(CAP_XFERCOUNT, -1)), 1);
  EXPECT_EQ(KoraWindowCount(), 0);
  EXPECT_EQ(KoraEventTimersInstalled(), 0);  // no idle timer without the user interface

  // The image is described, but a transfer into no buffer fails.
  TW_IMAGEINFO info{};
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), S);
  TW_IMAGEMEMXFER xfer{};
  EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), F);
  // This is state 9 of the table: IMAGEMEMXFER in state 6 without memory gives {F,BAD,9}. The
  // failed transfer does not return to state 6 by itself, so the host has to reset the pending
  // transfers first.
  EXPECT_EQ(tpm::GetState(), kTwainStateFailed);
  TW_PENDINGXFERS pending{};
  // The reset brings the failed session back to state 5, from where the usual disable and close
  // succeed.
  EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), S);
  EXPECT_EQ(tpm::GetState(), kTwainStateEnabled);
  EXPECT_EQ(Disable(), S);
  EXPECT_EQ(CloseSource(), S);
  // The failed transfer is reported to the host through the return code; the user sees no alert
  // for it.
  EXPECT_EQ(KoraAlertCount(), 0);
}

TEST_F(Session, TheCompanionConsoleIsNotAskedToClose) {
  // The identity is replaced before Start(), so the whole session runs under it. The same hidden
  // enable under the default host posts two messages; here the close request is missing and the
  // transfer announcement stays.
  mApp = Identity("Orvin", "Console", "Vistrana Console");
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(false), S);
  ASSERT_EQ(KoraDSMMessageCount(), 1);
  EXPECT_EQ(KoraDSMMessageAt(0), MSG_XFERREADY);
}

TEST_F(Session, TheSystemsBridgeSeesNoAlertsAndNoIndicators) {
  // The ordinary host runs first as the control case. It shows that the same ShowMessage() call
  // does raise an alert, so the zero for the bridge is not an accident of the setup.
  for (bool bridge : {false, true}) {
    SCOPED_TRACE(bridge ? "the bridge" : "another host");
    mApp = bridge ? Identity("Apple Computer", "Direct-Connect", "TWAINBridge") : Identity("Kora", "Tools", "test");
    // The alert log outlives a session. It is cleared here so that the count below belongs to this
    // pass alone.
    KoraAlertClearLog();
    Start();
    ASSERT_EQ(Open(), S);
    ASSERT_EQ(Enable(false), S);
    // The indicators are read after the enable: 1 for an ordinary host, 0 for the bridge, although
    // neither host has set the capability.
    EXPECT_EQ(CCapMgr::GetCapValue(CAP_INDICATORS, -1), bridge ? 0u : 1u);
    ShowMessage(fnfErr, nullptr, false);
    EXPECT_EQ(KoraAlertCount(), bridge ? 0 : 1);
    End();
  }
}

TEST_F(Session, WithUserInterfaceTheMainWindowOpensAndCloses) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(true), S);
  EXPECT_EQ(tpm::GetState(), kTwainStateEnabled);
  EXPECT_EQ(CIop::GetIop()->GetState(), kProgramUIShown);
  // The count is -1, which in TWAIN means that the host is ready for any number of images. The
  // cast turns the unsigned value back into a signed one.
  EXPECT_EQ(SInt16(CCapMgr::GetCapValue(CAP_XFERCOUNT, -1)), -1);
  WindowRef front = FrontWindow();
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(GetWindowKind(front), 19999);
  EXPECT_EQ(KoraDSMMessageCount(), 0);
  // ModalUI goes in as 1, so the 0 expected below proves that the source wrote the field. The call
  // is made in state 5, where the table has it succeed; in state 4 it would be refused.
  TW_USERINTERFACE ui = {1, 1, nullptr};
  EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), S);
  EXPECT_EQ(ui.ModalUI, 0);
  EXPECT_EQ(Disable(), S);
  EXPECT_EQ(KoraWindowCount(), 0);
  // Disabling closes the window but keeps the controller, whose own state goes to closed. That is
  // what lets the second enable below work without opening the source again.
  EXPECT_EQ(CIop::GetIop()->GetState(), kProgramUIClosed);
  // Enable and disable alternate within one session.
  ASSERT_EQ(Enable(true), S);
  EXPECT_EQ(Disable(), S);
  EXPECT_EQ(CloseSource(), S);
}

TEST_F(Session, TheIdleTimerSendsARequestedClose) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(true), S);
  EXPECT_EQ(KoraEventTimersInstalled(), 1);
  CIop::SetExitDriverFlag(0);  // the stored multi-send mode: sent at the next idle pass
  // The request has been made but nothing has been posted yet. This separates the idle path from
  // the immediate one that the next test takes.
  EXPECT_EQ(KoraDSMMessageCount(), 0);
  KoraClockUseVirtual(true);
  // The timer acts only while an event loop runs, so the message cannot arrive before this call.
  RunCurrentEventLoop(0.01);
  KoraClockUseVirtual(false);
  // Several idle passes may fit into the interval, so at least one message is asked for and just
  // the first is examined.
  ASSERT_GE(KoraDSMMessageCount(), 1);
  EXPECT_EQ(KoraDSMMessageAt(0), MSG_CLOSEDSREQ);
}

TEST_F(Session, ACloseRequestedDuringAMultipleTransferEndsItInsteadOfPosting) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(true), S);
  // An enable with the user interface stops at the enabled state. The state is set by hand to
  // stand in for a transfer that has begun, since no scan runs here.
  tpm::SetState(kTwainStateTransferReady);
  CIop::SetExitDriverFlag(1);  // differs from the stored mode: sent at once
  EXPECT_EQ(tpm::GetState(), kTwainStateCancelled);
  EXPECT_EQ(KoraDSMMessageCount(), 0);
  // A single disable leads from the cancelled state straight back to the open source, without a
  // reset of the pending transfers before it.
  EXPECT_EQ(Disable(), S);
  EXPECT_EQ(tpm::GetState(), kTwainStateSourceOpen);
}

// Every allocation of MSG_ENABLEDS, in turn, fails: the source stays in state 4 with nothing
// half built, and the next MSG_ENABLEDS works. With the user interface shown and without, as
// two tests, since each rebuilds the source once for every allocation of an enable.
class SessionEnable : public Session, public ::testing::WithParamInterface<bool> {};

// The number n of the failing allocation grows by one with each session, until an enable gets
// through without meeting the failure. The test thus needs no knowledge of how many allocations an
// enable makes, and it follows the code when that number changes.
TEST_P(SessionEnable, AnEnableThatFailsPartWayLeavesTheSourceOpenAndReady) {
  const bool showUI = GetParam();
  bool done = false;
  for (long n = 0; !done && n < 5000; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + (showUI ? " with" : " without") + " interface");
    Start();
    ASSERT_EQ(Open(), S);
    // The scanner's workers are made by the first enable and live with the scanner.
    ASSERT_EQ(Enable(showUI), S);
    ASSERT_EQ(Disable(), S);
    // The baseline is taken after a full enable and disable. Taken before the first enable, it
    // would lack the scanner's workers, and every later comparison would count them as left
    // behind.
    long handles = KoraMemLiveHandles(), windows = KoraWindowCount(), timers = KoraEventTimersInstalled();
    KoraMemSetFailAfter(n);
    TW_UINT16 rc = Enable(showUI);
    // The failure is switched off before anything else runs. The checks, the second enable and
    // End() must be able to allocate.
    KoraMemSetFailAfter(-1);
    done = rc == S;
    if (!done) {
      EXPECT_EQ(tpm::GetState(), kTwainStateSourceOpen);
      EXPECT_EQ(KoraMemLiveHandles(), handles);
      EXPECT_EQ(KoraWindowCount(), windows);
      EXPECT_EQ(KoraEventTimersInstalled(), timers);
      // The parameter database belongs to an enabled source. It has to be gone again even when the
      // enable failed after creating it.
      EXPECT_EQ(CParamDB::GetDB(), nullptr);
      // The retry runs in the same session, so it also finds leftovers that the counts above do
      // not show, such as a flag that was set too early.
      EXPECT_EQ(Enable(showUI), S);
    }
    End();
  }
  // The limit of 5000 only stops a loop in which no enable ever succeeds. Reaching it leaves done
  // false and fails here.
  EXPECT_TRUE(done);
}
// The name generator makes the two cases end in Shown and Hidden; without it they would be
// numbered.
INSTANTIATE_TEST_SUITE_P(Interface, SessionEnable, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Shown" : "Hidden"; });

// Every allocation of MSG_OPENDS, in turn, fails: nothing of the session is left.
TEST_F(Session, AnOpenThatFailsPartWayLeavesNothing) {
  bool done = false;
  for (long n = 0; !done && n < 5000; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    Start();
    // Taken after Start(), so handles that the opened framework holds are part of the baseline and
    // are not blamed on the failed open.
    long handles = KoraMemLiveHandles();
    KoraMemSetFailAfter(n);
    TW_UINT16 rc = Open();
    KoraMemSetFailAfter(-1);
    done = rc == S;
    if (!done) {
      // The session falls back to state 3, as if MSG_OPENDS had not been sent. Both singletons
      // must be gone too, whichever of them had been made when the allocation failed.
      EXPECT_EQ(tpm::GetState(), kTwainStateFrameworkOpen);
      EXPECT_EQ(CIop::GetIop(), nullptr);
      EXPECT_EQ(CCapMgr::GetCapMgr(), nullptr);
      EXPECT_EQ(KoraMemLiveHandles(), handles);
    }
    End();
  }
  EXPECT_TRUE(done);
}

// What a session leaves in the process: nothing, whatever it went through.
struct SFootprint {
  // All nine counts are plain longs and Now() fills them by position. The order here must match
  // the order there, since a swapped pair would still compile. A new count also needs its term in
  // operator==.
  long handles, maps, files, windows, eventHandlers, timers, descs, threads, messageHandlers;
  static SFootprint Now() {
    // The sizes of the two lists are cast because a braced initialiser does not accept a narrowing
    // from an unsigned size to long.
    return {KoraMemLiveHandles(),
            KoraResOpenMaps(),
            KoraFilesOpenCount(),
            KoraWindowCount(),
            KoraEventHandlersInstalled(),
            KoraEventTimersInstalled(),
            KoraAELiveDescs(),
            long(CThread::GetThreads().size()),
            long(CMessageHandler::GetMessageHandlers().size())};
  }
  bool operator==(const SFootprint& o) const {
    return handles == o.handles && maps == o.maps && files == o.files && windows == o.windows &&
           eventHandlers == o.eventHandlers && timers == o.timers && descs == o.descs && threads == o.threads &&
           messageHandlers == o.messageHandlers;
  }
};

TEST_F(Session, FiveSessionsInOneProcessLeaveNothingBehind) {
  ProcessSerialNumber companion;
  // The name is a Pascal string: octal 020 is 16, the length of the text that follows. The count
  // has to change with the text.
  KoraProcessLaunch(FOUR_CHAR("APPL"), FOUR_CHAR("VCN%"), reinterpret_cast<ConstStr255Param>("\020Vistrana Console"),
                    &companion);
  // The lambda captures nothing, which is what allows it to be passed as a plain handler function.
  // It agrees to each request with a one-byte Boolean as the direct object of the reply.
  auto consent = [](const AppleEvent*, AppleEvent* reply, SRefCon) -> OSErr {
    Boolean yes = true;
    return AEPutParamPtr(reply, keyDirectObject, typeBoolean, &yes, 1);
  };
  KoraAEInstallProcessHandler(&companion, FOUR_CHAR("CLF%"), FOUR_CHAR("LFOp"), consent, nullptr);
  // One session with both kinds of enable. An ASSERT in here leaves only the lambda, so the loop
  // below still compares the footprint after a cycle that broke off.
  auto cycle = [this] {
    Start();  // the loader opens the framework for every session
    ASSERT_EQ(Open(), S);
    HostCap set(ICAP_XRESOLUTION, TWON_ONEVALUE,
                OneValue(TWTY_FIX32, UTwHelper::Fix32ToWord(UTwHelper::FloatToFix32(300))));
    EXPECT_EQ(set.Send(MSG_SET), S);
    ASSERT_EQ(Enable(true), S);
    // Lets the event loop run while the interface is up, so that timers and handlers get the
    // chance to do work that must be undone later.
    RunCurrentEventLoop(0.005);
    EXPECT_EQ(Disable(), S);
    ASSERT_EQ(Enable(false), S);
    EXPECT_EQ(Disable(), S);
    EXPECT_EQ(CloseSource(), S);
  };
  // The system's number-format table lives as long as the process, loaded at its first use.
  Handle system = nullptr;
  SInt32 offset = 0, length = 0;
  // Loaded here on purpose, before the baseline. Otherwise the first session would load it and
  // seem to leave a handle behind.
  GetIntlResourceTable(smSystemScript, smNumberPartsTable, &system, &offset, &length);
  // Taken before the first Start(), and the cycle ends with CloseSource(), not End(). What the
  // framework opens for a session must therefore be released by the close of the source.
  SFootprint before = SFootprint::Now();
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("session " + std::to_string(i));
    cycle();
    SFootprint after = SFootprint::Now();
    // Each session is compared with the state before the first one, so a leak shows from the
    // session that caused it onwards. The text gives four of the nine differences; a mismatch in
    // the others fails without a number.
    EXPECT_TRUE(after == before) << "handles " << after.handles - before.handles << ", windows "
                                 << after.windows - before.windows << ", event handlers "
                                 << after.eventHandlers - before.eventHandlers << ", descs "
                                 << after.descs - before.descs;
    EXPECT_EQ(CIop::GetIop(), nullptr);
    EXPECT_EQ(CCapMgr::GetCapMgr(), nullptr);
    EXPECT_EQ(CParamDB::GetDB(), nullptr);
    EXPECT_EQ(CMessageSender::GetCurrentSender(), nullptr);
    EXPECT_EQ(COrvinParam::GetReferences(), 0);
    EXPECT_EQ(LCommander::GetTopCommander(), nullptr);
  }
  // Three connections per session with two events each make 6, and five sessions make 30.
  EXPECT_EQ(KoraAESentCount(), 5 * 6);  // each session: open and close for Initialize and both enables
}

// ---- the companion application

struct SCompanion {
  // One running companion: where events are sent, and what it replies when asked to open.
  ProcessSerialNumber psn;
  Boolean answer;
};

// The answer is read through refCon at each request, so a test can change a companion's mind in
// the middle by writing to its element of mCompanions.
OSErr Answer(const AppleEvent*, AppleEvent* reply, SRefCon refCon) {
  Boolean yes = static_cast<SCompanion*>(refCon)->answer;
  return AEPutParamPtr(reply, keyDirectObject, typeBoolean, &yes, 1);
}

class Companion : public Session {
 protected:
  // Returns a copy for its process number. Changing the answer in that copy has no effect, because
  // Listen() registers the elements of mCompanions.
  SCompanion Launch(const char* name, Boolean answer) {
    Str255 pname;
    // Builds a Pascal string: the length byte first, then the characters without the closing zero.
    // The length has to fit in one byte.
    pname[0] = UInt8(std::strlen(name));
    std::memcpy(pname + 1, name, pname[0]);
    SCompanion c{{0, 0}, answer};
    KoraProcessLaunch(FOUR_CHAR("APPL"), FOUR_CHAR("VCN%"), pname, &c.psn);
    mCompanions.push_back(c);
    return c;
  }
  // Hands out the addresses of the vector's elements, so it must come after the last Launch(). A
  // later push_back could move the elements and leave the handlers with dangling pointers.
  void Listen() {
    for (SCompanion& c : mCompanions)
      KoraAEInstallProcessHandler(&c.psn, FOUR_CHAR("CLF%"), FOUR_CHAR("LFOp"), Answer, &c);
  }
  // The events each process received, in order, as four-character texts.
  std::vector<std::string> Received(const ProcessSerialNumber& psn) const {
    std::vector<std::string> out;
    for (long i = 0; i < KoraAESentCount(); ++i) {
      KoraAESentRecord r;
      KoraAESentAt(i, &r);
      // The log holds the events for all processes in one sequence. Filtering by the low half of
      // the serial number keeps their order for the process asked about.
      if (r.target.lowLongOfPSN != psn.lowLongOfPSN) continue;
      EXPECT_EQ(r.eventClass, FOUR_CHAR("CLF%"));
      // Takes the code apart from the highest byte down, so the text is independent of the
      // machine's byte order: 0x4C464F70 becomes LFOp.
      char id[5] = {char(r.eventID >> 24), char(r.eventID >> 16), char(r.eventID >> 8), char(r.eventID), 0};
      out.push_back(id);
    }
    return out;
  }
  std::vector<SCompanion> mCompanions;
};

using Events = std::vector<std::string>;

TEST_F(Companion, NoneRunningMeansNothingIsSent) {
  Start();
  ASSERT_EQ(Open(), S);
  ASSERT_EQ(Enable(true), S);
  EXPECT_EQ(Disable(), S);
  EXPECT_EQ(KoraAESentCount(), 0);
}

TEST_F(Companion, GetsTheOpenRequestAndTheCloseNoticeOfEachConnection) {
  SCompanion c = Launch("Vistrana Console", true);
  Listen();
  Start();
  ASSERT_EQ(Open(), S);
  EXPECT_EQ(Received(c.psn), (Events{"LFOp", "LFCl"}));  // held for the open only
  // With the log empty, the lists and the index 0 below refer to the enable and not to the open.
  KoraAEClearLog();
  ASSERT_EQ(Enable(true), S);
  // No close notice yet: an enable holds its connection until the disable, whereas the open gave
  // its own back at once.
  EXPECT_EQ(Received(c.psn), (Events{"LFOp"}));
  KoraAESentRecord r;
  ASSERT_TRUE(KoraAESentAt(0, &r));
  EXPECT_EQ(r.sendMode, kAEWaitReply);
  // 600 ticks are ten seconds at 60 ticks a second.
  EXPECT_EQ(r.timeOutInTicks, 600);
  CIop::SetUICloseFlag(1);  // the user closed the main window
  EXPECT_EQ(Disable(), S);
  // The closing event differs from the usual one only in the case of one letter, LFcl against
  // LFCl. The log has not been cleared since the enable, so the open request is listed as well.
  EXPECT_EQ(Received(c.psn), (Events{"LFOp", "LFcl"}));
  KoraAEClearLog();
  ASSERT_EQ(Enable(false), S);  // a new connection clears the flag
  EXPECT_EQ(Disable(), S);
  EXPECT_EQ(Received(c.psn), (Events{"LFOp", "LFCl"}));
}

TEST_F(Companion, ARefusalFailsTheOpenWithAnAlertAndGetsNoCloseNotice) {
  SCompanion c = Launch("Vistrana Console", false);
  Listen();
  Start();
  EXPECT_EQ(Open(), F);
  EXPECT_EQ(HostStatus(), TWCC_OPERATIONERROR);  // the controller showed its own message
  ASSERT_EQ(KoraAlertCount(), 1);
  EXPECT_EQ(tpm::GetState(), kTwainStateFrameworkOpen);
  // The close notice belongs to a connection that was granted. One that was refused has nothing to
  // close.
  EXPECT_EQ(Received(c.psn), (Events{"LFOp"}));
}

TEST_F(Companion, OneThatNeverAnswersTimesOut) {
  KoraClockUseVirtual(true);
  // Listen() is left out, so no handler is installed and the answer given here is not used.
  SCompanion c = Launch("Vistrana Console", false);
  Start();
  UInt32 before = TickCount();
  EXPECT_EQ(Open(), F);
  // The driver must wait for the full timeout before it gives up. The virtual clock stands in for
  // the ten seconds.
  EXPECT_GE(TickCount() - before, 600u);
  EXPECT_EQ(Received(c.psn), (Events{"LFOp"}));
  KoraClockUseVirtual(false);
}

TEST_F(Companion, WithBothModelsRunningEveryOneMustConsent) {
  // With room for both, the second Launch() does not move the first element.
  mCompanions.reserve(2);
  SCompanion first = Launch("Vistrana Console", true);
  SCompanion second = Launch("Vistrana Console II", true);
  Listen();
  Start();
  ASSERT_EQ(Open(), S);
  // One open and one close event for each of the two companions.
  ASSERT_EQ(KoraAESentCount(), 4);
  KoraAESentRecord r;
  KoraAESentAt(0, &r);
  EXPECT_EQ(r.target.lowLongOfPSN, first.psn.lowLongOfPSN);  // the first model's first
  EXPECT_EQ(Received(second.psn), (Events{"LFOp", "LFCl"}));
  End();

  // The second refuses: the session does not open, and only the first, which consented, is
  // told that it may go on.
  KoraAEClearLog();
  // Written to the vector element that the handler reads, not to the copy named second.
  mCompanions[1].answer = false;
  Start();
  EXPECT_EQ(Open(), F);
  EXPECT_EQ(Received(first.psn), (Events{"LFOp", "LFCl"}));
  EXPECT_EQ(Received(second.psn), (Events{"LFOp"}));
}

TEST_F(Companion, ARefusalAtEnableLeavesTheSourceOpenAndTheScannerUnbound) {
  SCompanion c = Launch("Vistrana Console", true);
  Listen();
  Start();
  ASSERT_EQ(Open(), S);
  // Both logs are cleared after the successful open, so the single event and the single alert
  // below come from the enable.
  KoraAEClearLog();
  KoraAlertClearLog();
  mCompanions[0].answer = false;
  EXPECT_EQ(Enable(true), F);
  EXPECT_EQ(HostStatus(), OPE);
  EXPECT_EQ(tpm::GetState(), kTwainStateSourceOpen);
  EXPECT_EQ(KoraAlertCount(), 1);
  // The scanner mode must not stay bound after the refusal, although the controller itself lives
  // on with the open source.
  EXPECT_EQ(CIop::GetIop()->GetMultiMode(), nullptr);
  EXPECT_EQ(Received(c.psn), (Events{"LFOp"}));
  mCompanions[0].answer = true;
  // Consent given later is enough: the refused enable has left nothing that blocks the next one.
  EXPECT_EQ(Enable(true), S);
}

// ---- the files an open needs and the model it opens

class RequiredFile : public Session, public ::testing::WithParamInterface<const char*> {};

TEST_P(RequiredFile, MissingFailsTheOpenWithTheMissingFileAlert) {
  // Removed before Start(), so the file is already missing when the open looks for it. The ASSERT
  // makes sure that the path existed; a misspelt parameter would otherwise pass for a missing
  // file.
  ASSERT_EQ(::unlink(mRoot.Path(GetParam()).c_str()), 0);
  Start();
  EXPECT_EQ(Open(), F);
  ASSERT_EQ(KoraAlertCount(), 1);
  KoraAlertRecord alert;
  KoraAlertGet(0, &alert);
  EXPECT_STREQ(alert.message, "A file the driver needs could not be found. Reinstall the driver.");
  EXPECT_EQ(CIop::GetIop(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, RequiredFile,
                         ::testing::Values("Library/Preferences/Kora 60/Kora 60 Image Parameters",
                                           "Library/ColorSync/Profiles/Kora 60 Scanner.icc",
                                           "Library/Preferences/Kora 60/Kora 60 Device Parameters"));

TEST_F(Session, TheSecondModelLooksForItsOwnFiles) {
  Start("Vistrana Kora 60 II");
  // The first model's files are in place, so this failure shows that the second model does not
  // fall back on them.
  EXPECT_EQ(Open(), F);
  EXPECT_EQ(KoraAlertCount(), 1);
  End();

  MirrorSecondModelFiles();
  Start("Vistrana Kora 60 II");
  ASSERT_EQ(Open(), S);
  EXPECT_TRUE(CScanner::Is2ndScanner());
}

TEST_F(Session, ADatabaseFolderThatCannotBeFoundClearsItsBit) {
  Start();
  ASSERT_EQ(Open(), S);
  CIop* iop = CIop::GetIop();
  // Shows that the bit was set by the open; without this the final check would also pass if it had
  // never been set.
  ASSERT_TRUE(iop->ExistTheFile(kFileParamDB));
  // The driver folder becomes a file: the folder cannot be found any more.
  std::string folder = mRoot.Path("Library/Preferences/Kora 60");
  std::filesystem::remove_all(folder);  // the links of the mirror, not the build's files
  // A plain file under the folder's name keeps the path occupied.
  std::ofstream(folder) << "x";
  StCurResAndSetLFResFile resources;  // as inside a triplet
  EXPECT_EQ(iop->CheckSubFileExistence(), fnfErr);
  EXPECT_FALSE(iop->ExistTheFile(kFileParamDB));
}

// Enabling registers the model's records with the device parameter database.
TEST_F(Session, AnEnabledSourceFindsItsDeviceParameters) {
  Start();
  ASSERT_EQ(Open(), S);
  EXPECT_EQ(CParamDB::GetDB(), nullptr);
  ASSERT_EQ(Enable(false), S);
  CParamDB* db = CParamDB::GetDB();
  // Asserted because the pointer is used below.
  ASSERT_NE(db, nullptr);
  StCurResAndSetLFResFile resources;
  SPDBHeader tone = {0, 0, 0, 0, kPDBToneParam};
  EXPECT_NE(db->GetData(tone), nullptr);
  SPDBHeader greyGamma = {0, 0, 1, 0, kPDB2ndGamma8};
  EXPECT_NE(db->GetData(greyGamma), nullptr);
  // Asks for the same record type as the grey table just found. The null answer thus comes from
  // the other key fields and not from a type the database does not know.
  SPDBHeader film = {0, 1, 2, 0, kPDB2ndGamma8};
  EXPECT_EQ(db->GetData(film), nullptr);  // no film records
}

TEST_F(Session, ARefusedSecondOpenLeavesTheSessionAsItWas) {
  Start();
  ASSERT_EQ(Open(), S);
  CIop* iop = CIop::GetIop();
  CCapMgr* mgr = CCapMgr::GetCapMgr();
  EXPECT_EQ(Open(), F);
  // Compared by address: the refused call must neither rebuild nor release the objects of the
  // running session.
  EXPECT_EQ(CIop::GetIop(), iop);
  EXPECT_EQ(CCapMgr::GetCapMgr(), mgr);
  EXPECT_EQ(HostCap(ICAP_XRESOLUTION).Send(MSG_GET), S);
}

// Enabling the user interface registers the preview's progress dialog for its layout.
TEST_F(Session, EnablingRegistersThePreviewProgressDialog) {
  Bring(kTwainStateEnabled);
  EXPECT_EQ(URegistrar::Find(CpreProgDiolog::class_ID), &CpreProgDiolog::Create);
}

// The controller sets the class library up: the system asked at construction, the arrow and
// what alerts need at open, the library's classes the layouts may name at enable.
TEST_F(Session, TheClassLibraryIsSetUpAtOpenAndAtEnable) {
  SInt32 system = 0;
  // The value in force is kept, so that the made-up version can be taken back below and does not
  // reach later tests.
  const bool known = Gestalt(gestaltSystemVersion, &system) == noErr;
  // In the binary-coded form of this selector 0x1049 reads as 10.4.9.
  KoraGestaltSet(gestaltSystemVersion, 0x1049);
  Cursor other{};
  other.data[0] = 0x0F0F;
  SetCursor(&other);
  // Confirms that the pattern really replaced the arrow; otherwise the check after the open would
  // prove nothing.
  ASSERT_FALSE(KoraCursorIsArrow());
  Start();
  ASSERT_EQ(Open(), S);
  EXPECT_EQ(UEnvironment::GetSystemVersion(), 0x1049);
  // Put back as soon as the stored version has been compared.
  KoraGestaltSet(gestaltSystemVersion, known ? system : 0);
  EXPECT_TRUE(KoraCursorIsArrow());
  EXPECT_NE(URegistrar::FindControlImp(LAMControlImp::class_ID), nullptr);
  EXPECT_NE(URegistrar::FindAttachment(LWindowThemeAttachment::class_ID), nullptr);
  // The creator function is compared as well, so a class registered under the same ID with another
  // creator is noticed.
  EXPECT_EQ(URegistrar::Find(LDialogBox::class_ID), &LDialogBox::Create);

  // The classes below are looked up after this enable, since the layouts that name them are read
  // when the interface is built.
  ASSERT_EQ(Enable(true), S);
  for (ClassIDT attachment : {LColorEraseAttachment::class_ID, LRadioGroup::class_ID})
    EXPECT_NE(URegistrar::FindAttachment(attachment), nullptr) << std::hex << attachment;
  for (ClassIDT pane : {LOffscreenView::class_ID, LTabGroup::class_ID, LTextEditView::class_ID, LCaption::class_ID,
                        LScrollerView::class_ID, LTableView::class_ID, ClassIDT(FOUR_CHAR("view")), ClassIDT(FOUR_CHAR("pane"))})
    EXPECT_NE(URegistrar::FindPane(pane), nullptr) << std::hex << pane;
}

}  // namespace
