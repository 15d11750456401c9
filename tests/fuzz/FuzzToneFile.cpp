// The tone page's tone files, loaded as the page loads one when its load button is pressed: the
// open dialog answers with the file, the page reads it and applies the record to the preview.
// The session shows the advanced mode with a preview, in the colour mode the file's kind asks
// for, so that a file reaches the page's curves rather than stopping at the kind.
// Input: the file. The byte after the record's 412 (which the page does not read) picks the
// colour mode among those of the kind: grey or black and white, 24-bit or 48-bit colour.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "CCapMgr.h"
#include "CLumiformUI.h"
#include "CPageMain.h"
#include "CPageTone.h"
#include "FuzzSession.h"
#include "LControl.h"
#include "Navigation.h"
#include "PrivateCaps.h"
#include "SToneInfo.h"
#include "StCurResAndSetLFResFile.h"
#include "TestRoot.h"
#include "UISession.h"

namespace {

std::string gFile;

// The open dialog's answer: the file of the input.
void Answer(const KoraNavRecord*, KoraNavAnswer* answer, void*) {
  std::memset(answer, 0, sizeof *answer);
  std::snprintf(answer->path, sizeof answer->path, "%s", gFile.c_str());
}

// Advanced mode and a preview to apply the tones to, once for the session.
bool Ready(FuzzSession& session) {
  static int state = 0;
  if (state) return state > 0 && CLumiformUI::sMainUI;
  const SUIEntry entry = [&session](TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF param) {
    return session.Call(group, dat, message, param);
  };
  const bool advanced = CLumiformUI::sMainUI && CLumiformUI::sMainUI->IsAdvancedMode();
  state = PlayUIScript(entry, advanced ? "preview\n" : "click 128 Mode\npreview\n") && CLumiformUI::sMainUI &&
                  CLumiformUI::sMainUI->IsAdvancedMode()
              ? 1
              : -1;
  if (state < 0) std::fprintf(stderr, "the tone file target found no advanced mode with a preview\n");
  return state > 0;
}

// The colour mode chosen from the advanced page's popup, as the user chooses it.
void ChooseColorMode(EColorMode mode) {
  CPageMain* page = CLumiformUI::sMainUI->GetPageMain();
  if (!page || EColorMode(CCapMgr::GetCapValue(kCapColorMode, -1)) == mode) return;
  const long index = page->GetColorModeItems()->GetIndex(mode);
  if (auto* popup = dynamic_cast<LControl*>(page->FindPaneByID(FOUR_CHAR("aCMd"))); popup && index >= 1)
    popup->SetValue(SInt32(index));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSession& session = FuzzSession::Get();
  if (!session.Shown() || !Ready(session)) return 0;
  CPageTone* page = CLumiformUI::sMainUI->GetPageTone();
  if (!page) return 0;
  const bool color = size >= 4 && std::memcmp(data, "ColO", 4) == 0;
  const bool other = size > kToneInfoSize && (data[kToneInfoSize] & 1);
  StCurResAndSetLFResFile resources;  // as inside the page's handler
  ChooseColorMode(color ? (other ? EColorMode(5) : EColorMode(3)) : (other ? EColorMode(0) : EColorMode(1)));

  static const std::string desktop = KoraDesktopFolder();
  gFile = desktop + (color ? "/fuzz.adc" : "/fuzz.adg");
  FuzzSession::Write(gFile, data, size);
  KoraNavSetResponder(Answer, nullptr);
  page->ListenToMessage(FOUR_CHAR("ToLo"), nullptr);
  KoraNavSetResponder(nullptr, nullptr);
  return 0;
}
