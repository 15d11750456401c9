#include "FuzzSession.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "CCommonRoutine.h"
#include "Dialogs.h"
#include "Files.h"
#include "KoraClock.h"
#include "KoraSim.h"
#include "Resources.h"
#include "SessionRoot.h"
#include "StCurResAndSetLFResFile.h"
#include "TWAIN/DSM.h"
#include "tpm.h"

namespace {

void SetText(char* field, const char* text) {
  const size_t n = std::strlen(text);
  std::memset(field, 0, sizeof(TW_STR32));
  field[0] = char(n);
  std::memcpy(field + 1, text, n);
}

TW_IDENTITY Identity(const char* manufacturer, const char* family, const char* product) {
  TW_IDENTITY id{};
  SetText(id.Manufacturer, manufacturer);
  SetText(id.ProductFamily, family);
  SetText(id.ProductName, product);
  return id;
}

// Under libFuzzer the bundles the source loads stay loaded once it lets them go: libFuzzer
// keeps counters in every instrumented library and clears them before each input.
void KeepBundlesLoaded() {
#ifdef KORA_FUZZ_KEEP_BUNDLES
  const char* root = std::getenv("KORA_ROOT");
  for (const char* bundle : {"/Library/Image Capture/TWAIN Data Sources/Vistrana Kora 60.ds/Contents/Plugins/"
                             "TRVX774160_Library.plugin/Contents/MacOS/TRVX774160_Library",
                             "/Library/Image Capture/Devices/KoraUSBAccess.bundle/Contents/MacOS/KoraUSBAccess"})
    if (root && !dlopen((std::string(root) + bundle).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
      std::fprintf(stderr, "cannot keep %s loaded: %s\n", bundle, dlerror());
#endif
}

// Every alert is answered with its default button.
DialogItemIndex AnswerDefault(const KoraAlertRecord*, void*) { return 1; }

FuzzSession* sSession = nullptr;

}  // namespace

// Ends the session once, at the first of the exit handlers that runs.
void FuzzSession::EndAtExit() {
  FuzzSession* session = sSession;
  sSession = nullptr;
  if (!session) return;
  session->End();
  delete session;
}

FuzzSession& FuzzSession::Get() {
  static SessionRoot root;  // removed at exit, after the session has ended
  if (!sSession) {
    sSession = new FuzzSession;
    std::atexit(EndAtExit);
  }
  return *sSession;
}

// The host takes the session down whatever state it is in.
void FuzzSession::End() {
  if (tpm::GetState() >= kTwainStateEnabled) {
    TW_USERINTERFACE ui = {1, 0, nullptr};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  if (tpm::GetState() == kTwainStateSourceOpen) Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
  tpm::Close();
  KoraClockSetAutoAdvance(0);
  KoraClockUseVirtual(false);
}

FuzzSession::FuzzSession() {
  KeepBundlesLoaded();
  KoraClockUseVirtual(true);
  KoraClockSetAutoAdvance(50);
  KoraSim::Reset();
  KoraDSMClearMessages();
  KoraAlertSetResponder(AnswerDefault, nullptr);
  mApp = Identity("Kora", "Tools", "fuzz target");
  TW_IDENTITY source = Identity("ORVIN", "Lumiform", "Vistrana Kora 60");
  source.Id = 3;
  tpm::Open(source);
  TW_IDENTITY ds{};
  ds.Id = 3;
  if (Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &ds) != TWRC_SUCCESS) {
    std::fprintf(stderr, "the fuzz session cannot open the source\n");
    std::abort();
  }
  if (!Shown()) {
    std::fprintf(stderr, "the fuzz session cannot show the user interface\n");
    std::abort();
  }
}

TW_UINT16 FuzzSession::Call(TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, void* param) {
  return tpm::Dispatch(&mApp, group, data, message, static_cast<char*>(param));
}

bool FuzzSession::Shown() {
  if (tpm::GetState() >= kTwainStateEnabled) return true;
  TW_USERINTERFACE ui = {1, 0, nullptr};
  if (Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS) return false;
#ifndef KORA_FUZZ_KEEP_BUNDLES
  // The source loaded its plug-in anew, whose objects are destroyed at exit before the handlers
  // registered earlier run: the session ends before them.
  if (this == sSession) std::atexit(EndAtExit);
#endif
  return true;
}

std::string FuzzSession::Path(const std::string& relative) const {
  const char* root = std::getenv("KORA_ROOT");
  return std::string(root ? root : "") + "/" + relative;
}

void FuzzSession::Write(const std::string& path, const void* bytes, size_t size) {
  ::unlink(path.c_str());
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), std::streamsize(size));
}

std::string FuzzSession::DriverFolder(bool local) {
  StCurResAndSetLFResFile resources;  // the folder's name is the driver's
  short volume = 0;
  SInt32 folder = 0;
  char path[1024] = {};
  if (kFindPrefDriverFolder(&volume, &folder, local) != noErr) return std::string();
  KoraPathOfDir(volume, folder, path, sizeof path);
  return path;
}

std::string FuzzSession::ItemText(short list, short index) {
  StCurResAndSetLFResFile resources;
  Str255 s;
  GetIndString(s, list, index);
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}
