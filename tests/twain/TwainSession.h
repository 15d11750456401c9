// A host of one session driven through the entry layer, in a fresh root: it opens, enables,
// disables and closes the source as the loader and the data source manager would.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "AppleEvents.h"
#include "Dialogs.h"
#include "HostCaps.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "MacMemory.h"
#include "Processes.h"
#include "SessionRoot.h"
#include "TWAIN/DSM.h"
#include "tpm.h"

constexpr TW_UINT16 S = TWRC_SUCCESS, F = TWRC_FAILURE, C = TWRC_CANCEL, ND = TWRC_NOTDSEVENT;
constexpr TW_UINT16 SEQ = TWCC_SEQERROR, OPE = TWCC_OPERATIONERROR;

inline void SetText(char* field, const char* text) {
  size_t n = std::strlen(text);
  std::memset(field, 0, sizeof(TW_STR32));
  field[0] = char(n);
  std::memcpy(field + 1, text, n);
}

inline TW_IDENTITY Identity(const char* manufacturer, const char* family, const char* product) {
  TW_IDENTITY id{};
  SetText(id.Manufacturer, manufacturer);
  SetText(id.ProductFamily, family);
  SetText(id.ProductName, product);
  return id;
}

// A host of one session: the source's identity as the loader makes it, the host's own.
class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source really opens the simulated scanner: on virtual time its waits take no time.
    KoraClockUseVirtual(true);
    KoraClockSetAutoAdvance(50);
    KoraSim::Reset();
    KoraDSMClearMessages();
    KoraAlertClearLog();
    KoraAEReset();
    KoraProcessReset();
  }
  void TearDown() override {
    End();
    KoraProcessReset();
    KoraAEReset();
    KoraMemSetFailAfter(-1);
    KoraClockSetAutoAdvance(0);
    KoraClockUseVirtual(false);
  }

  void Start(const char* product = "Vistrana Kora 60") {
    TW_IDENTITY source = Identity("ORVIN", "Lumiform", product);
    source.Id = 3;
    tpm::Open(source);
    HostStatus();  // nothing left from an earlier session
  }
  TW_UINT16 Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data) {
    return tpm::Dispatch(&mApp, DG, DAT, MSG, static_cast<char*>(data));
  }
  TW_UINT16 Open() {
    TW_IDENTITY ds{};
    ds.Id = 3;
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds);
  }
  // A host that scans at once has negotiated a frame: one that has none yet asks for the top
  // left inch (an empty frame is refused).
  TW_UINT16 Enable(bool showUI) {
    if (!showUI && tpm::GetState() == kTwainStateSourceOpen) {
      TW_IMAGELAYOUT layout{};
      if (Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout) == TWRC_SUCCESS && layout.Frame.Right.Whole == 0 &&
          layout.Frame.Right.Frac == 0 && layout.Frame.Bottom.Whole == 0 && layout.Frame.Bottom.Frac == 0) {
        TW_UINT16 units = TWUN_INCHES;
        HostCap inches(ICAP_UNITS, TWON_ONEVALUE, OneValue(TWTY_UINT16, units));
        HostCap before(ICAP_UNITS);
        before.Send(MSG_GETCURRENT);
        const TW_UINT16 was = TW_UINT16(before.Item());
        inches.Send(MSG_SET);
        layout.Frame.Right.Whole = layout.Frame.Bottom.Whole = 1;
        Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
        HostCap back(ICAP_UNITS, TWON_ONEVALUE, OneValue(TWTY_UINT16, was));
        back.Send(MSG_SET);
      }
    }
    TW_USERINTERFACE ui = {TW_BOOL(showUI), 1, nullptr};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  TW_UINT16 Disable() {
    TW_USERINTERFACE ui = {1, 0, nullptr};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  TW_UINT16 CloseSource() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr); }
  // Whatever state the session is in, the host takes it down.
  void End() {
    if (tpm::GetState() >= kTwainStateEnabled) Disable();
    if (tpm::GetState() == kTwainStateSourceOpen) CloseSource();
    tpm::Close();
  }
  // A session brought to a state: 3 framework open, 4 source open, 5 enabled with its user
  // interface, 6 to 9 set on top of an enabled one.
  void Bring(ETwainState state) {
    Start();
    if (state >= kTwainStateSourceOpen) {
      ASSERT_EQ(Open(), S);
    }
    if (state >= kTwainStateEnabled) {
      ASSERT_EQ(Enable(true), S);
    }
    if (state > kTwainStateEnabled) tpm::SetState(state);
    HostStatus();
  }

  // The second model reads data files of its own names: here the first model's, linked.
  void MirrorSecondModelFiles() {
    const std::string prefs = mRoot.Path("Library/Preferences/Kora 60 II");
    std::filesystem::create_directories(prefs);
    for (const char* f : {"Image Parameters", "Device Parameters", "Tone Parameters"})
      ASSERT_EQ(::symlink(mRoot.Path(std::string("Library/Preferences/Kora 60/Kora 60 ") + f).c_str(),
                          (prefs + "/Kora 60 II " + f).c_str()),
                0);
    ASSERT_EQ(::symlink(mRoot.Path("Library/ColorSync/Profiles/Kora 60 Scanner.icc").c_str(),
                        mRoot.Path("Library/ColorSync/Profiles/Kora 60 II Scanner.icc").c_str()),
              0);
  }

  SessionRoot mRoot;
  TW_IDENTITY mApp = Identity("Kora", "Tools", "session test");
};

