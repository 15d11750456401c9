#include "UISession.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "CarbonEvents.h"
#include "TWAIN/DSM.h"

namespace {

constexpr SInt16 kDriverWindowKind = 19999;
constexpr PropertyCreator kPaneFrame = FOUR_CHAR("Kpan");
constexpr OSType kScanButton = FOUR_CHAR("Scan");
constexpr int kPumpPasses = 2000;

bool gCancelArmed = false;
void CheckCancel(unsigned char* cancel) {
  if (!gCancelArmed || !cancel) return;
  *cancel = 1;
  gCancelArmed = false;
}

bool Posted(TW_UINT16 message) {
  for (long i = 0; i < KoraDSMMessageCount(); ++i)
    if (KoraDSMMessageAt(i) == message) return true;
  return false;
}

// Runs the loop and hands the source the host's events until the source posts the message.
bool PumpUntil(TW_IDENTITY* app, TW_IDENTITY* source, TW_UINT16 message) {
  for (int pass = 0; pass < kPumpPasses; ++pass) {
    RunCurrentEventLoop(0.002);
    EventRecord event;
    WaitNextEvent(everyEvent, &event, 0, nullptr);
    TW_EVENT twEvent = {reinterpret_cast<TW_MEMREF>(&event), MSG_NULL};
    DSM_Entry(app, source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, reinterpret_cast<TW_MEMREF>(&twEvent));
    if (twEvent.TWMessage == message || Posted(message)) return true;
  }
  return false;
}

// The source's main window: its visible window with the Scan button.
WindowRef MainWindow() {
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
    Rect frame;
    if (IsWindowVisible(w) && GetWindowKind(w) == kDriverWindowKind &&
        GetWindowProperty(w, kPaneFrame, kScanButton, sizeof frame, nullptr, &frame) == noErr)
      return w;
  }
  return nullptr;
}

bool ClickScan() {
  WindowRef main = MainWindow();
  Rect content, button;
  if (!main || GetWindowBounds(main, kWindowContentRgn, &content) != noErr ||
      GetWindowProperty(main, kPaneFrame, kScanButton, sizeof button, nullptr, &button) != noErr) {
    std::fprintf(stderr, "kora-scan: the source shows no Scan button\n");
    return false;
  }
  Point centre = {SInt16(content.top + (button.top + button.bottom) / 2),
                  SInt16(content.left + (button.left + button.right) / 2)};
  return KoraPostMouseClick(centre) == noErr;
}

bool ClickCloseBox() {
  WindowRef main = MainWindow();
  Rect title;
  if (!main || GetWindowBounds(main, kWindowTitleBarRgn, &title) != noErr) {
    std::fprintf(stderr, "kora-scan: the source shows no main window\n");
    return false;
  }
  return KoraPostMouseClick({SInt16((title.top + title.bottom) / 2), SInt16(title.left + 6)}) == noErr;
}

const char* Result(TW_UINT16 rc) {
  switch (rc) {
    case TWRC_XFERDONE: return "TWRC_XFERDONE";
    case TWRC_CANCEL: return "TWRC_CANCEL";
    case TWRC_FAILURE: return "TWRC_FAILURE";
    default: return "TWRC_?";
  }
}

}  // namespace

bool RunUISession(TW_IDENTITY* app, TW_IDENTITY* source, const std::string& scriptPath, const SUITransfer& transfer) {
  std::ifstream script(scriptPath);
  if (!script) {
    std::fprintf(stderr, "kora-scan: cannot read the script %s\n", scriptPath.c_str());
    return false;
  }
  auto checkCancel = &CheckCancel;
  DSM_Entry(app, source, DG_CONTROL, 0x8000, 0x8001, reinterpret_cast<TW_MEMREF>(checkCancel));
  KoraDSMClearMessages();
  TW_USERINTERFACE ui = {1, 0, nullptr};
  if (DSM_Entry(app, source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, reinterpret_cast<TW_MEMREF>(&ui)) !=
      TWRC_SUCCESS) {
    std::fprintf(stderr, "kora-scan: the source did not show its user interface\n");
    return false;
  }
  bool ok = true, closed = false;
  int images = 0;
  std::string line;
  for (int number = 1; ok && !closed && std::getline(script, line); ++number) {
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command[0] == '#') continue;
    KoraDSMClearMessages();
    if (command == "scan" || command == "cancel") {
      gCancelArmed = command == "cancel";
      ok = ClickScan() && PumpUntil(app, source, MSG_XFERREADY);
      if (!ok) {
        std::fprintf(stderr, "kora-scan: line %d: no transfer was announced\n", number);
        break;
      }
      TW_UINT16 rc = transfer(++images);
      std::printf("%s: %s\n", command.c_str(), Result(rc));
      ok = rc == (command == "scan" ? TWRC_XFERDONE : TWRC_CANCEL);
      gCancelArmed = false;
      TW_PENDINGXFERS pending{};
      DSM_Entry(app, source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, reinterpret_cast<TW_MEMREF>(&pending));
    } else if (command == "close") {
      closed = ClickCloseBox() && PumpUntil(app, source, MSG_CLOSEDSREQ);
      std::printf("close: %s\n", closed ? "MSG_CLOSEDSREQ" : "no close request");
      ok = closed;
    } else {
      std::fprintf(stderr, "kora-scan: line %d: unknown command %s\n", number, command.c_str());
      ok = false;
    }
  }
  DSM_Entry(app, source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, reinterpret_cast<TW_MEMREF>(&ui));
  DSM_Entry(app, source, DG_CONTROL, 0x8000, 0x8001, nullptr);
  return ok && closed;
}
