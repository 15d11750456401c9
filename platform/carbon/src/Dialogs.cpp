/*
 * Plays the part of the system alert and dialog calls without waiting for a user. StandardAlert
 * turns its arguments into a record, puts up a real window so the window list changes as it would
 * under an alert, and takes the answer from the caller's filter, the installed responder or the
 * default button, in that order. The finished record goes into a log that is read back by index.
 * One lock covers the log and both responder pairs; responders are called with it released.
 */
#include "Dialogs.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "Events.h"

// StandardAlert keeps this on its stack, so the DialogRef a filter receives is good only until
// that alert returns.
struct OpaqueDialogPtr {
  WindowRef window;
};

namespace {

std::mutex gLock;
std::vector<KoraAlertRecord> gLog;
KoraAlertResponder gResponder = nullptr;
void* gRefCon = nullptr;
bool gEcho = false;

// A Pascal string holds its length in byte 0, at most 255, so the text and the added zero byte
// always fit in 256. A null source gives an empty string.
void CopyPascal(char (&dst)[256], ConstStr255Param src) {
  size_t n = src ? src[0] : 0;
  if (n) std::memcpy(dst, src + 1, n);
  dst[n] = 0;
}

// (ConstStringPtr)-1 stands for the system's own button text.
void CopyButton(char (&dst)[256], ConstStringPtr text, const char* standard) {
  if (text == reinterpret_cast<ConstStringPtr>(-1)) {
    std::snprintf(dst, sizeof dst, "%s", standard);
    return;
  }
  CopyPascal(dst, text);
}

}  // namespace

extern "C" {

OSErr StandardAlert(AlertType type, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, DialogItemIndex* outItemHit) {
  KoraAlertRecord rec{};
  rec.type = type;
  CopyPascal(rec.message, error);
  CopyPascal(rec.explanation, explanation);
  std::snprintf(rec.defaultText, sizeof rec.defaultText, "OK");
  if (param) {
    if (param->defaultText) CopyButton(rec.defaultText, param->defaultText, "OK");
    rec.hasCancel = param->cancelText != nullptr;
    if (rec.hasCancel) CopyButton(rec.cancelText, param->cancelText, "Cancel");
    rec.hasOther = param->otherText != nullptr;
    if (rec.hasOther) CopyButton(rec.otherText, param->otherText, "Don't Save");
    rec.hasFilter = param->filterProc != nullptr;
    rec.position = param->position;
  }
  KoraAlertResponder responder;
  void* refCon;
  {
    // The pair is copied under the lock and called later without it. gLock is not recursive, so a
    // responder that reads the alert log would otherwise deadlock.
    std::lock_guard<std::mutex> g(gLock);
    responder = gResponder;
    refCon = gRefCon;
  }
  // The windows active under the alert are active again once it has gone.
  std::vector<WindowRef> active;
  for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
    if (IsWindowActive(w)) active.push_back(w);
  Rect bounds = {0, 0, 120, 400};
  OpaqueDialogPtr dialog = {nullptr};
  CreateNewWindow(param && param->movable ? kMovableAlertWindowClass : kAlertWindowClass, 0, &bounds, &dialog.window);
  ShowWindow(dialog.window);
  SelectWindow(dialog.window);
  rec.window = dialog.window;
  // The filter sees one null event. Its item counts only when it returns true; true with item 0
  // still leaves the choice to the steps below.
  DialogItemIndex filtered = 0;
  if (param && param->filterProc) {
    EventRecord idle = {};
    idle.what = nullEvent;
    idle.when = TickCount();
    ++rec.filterCalls;
    if (!param->filterProc(&dialog, &idle, &filtered)) filtered = 0;
  }
  SInt16 defaultButton = param && param->defaultButton ? param->defaultButton : kAlertStdAlertOKButton;
  // A filter that returns true with item 2 settles the alert as 2, and the responder is not asked.
  rec.itemHit = filtered ? filtered : responder ? responder(&rec, refCon) : defaultButton;
  // The window is about to be disposed of, so the logged copy must not keep a reference to it.
  rec.window = nullptr;
  DisposeWindow(dialog.window);
  for (WindowRef w : active)
    if (IsValidWindowPtr(w)) ActivateWindow(w, true);
  if (gEcho)
    std::fprintf(stderr, "alert: %s%s%s [%s]\n", rec.message, rec.explanation[0] ? " - " : "",
                 rec.explanation, rec.itemHit == kAlertStdAlertCancelButton ? rec.cancelText : rec.defaultText);
  {
    std::lock_guard<std::mutex> g(gLock);
    gLog.push_back(rec);
  }
  if (outItemHit) *outItemHit = rec.itemHit;
  return noErr;
}

// The UPP is the plain procedure pointer, which is why disposing of one has nothing to free.
ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc) { return proc; }
void DisposeModalFilterUPP(ModalFilterUPP) {}
Boolean StdFilterProc(DialogRef, EventRecord*, DialogItemIndex*) { return false; }
WindowRef GetDialogWindow(DialogRef dlg) { return dlg ? dlg->window : nullptr; }

void KoraAlertSetResponder(KoraAlertResponder responder, void* refCon) {
  std::lock_guard<std::mutex> g(gLock);
  gResponder = responder;
  gRefCon = refCon;
}

long KoraAlertCount(void) {
  std::lock_guard<std::mutex> g(gLock);
  return long(gLog.size());
}

Boolean KoraAlertGet(long index, KoraAlertRecord* out) {
  std::lock_guard<std::mutex> g(gLock);
  // The sign is tested before the cast, since -1 as size_t would be a huge index.
  if (index < 0 || size_t(index) >= gLog.size() || !out) return false;
  *out = gLog[size_t(index)];
  return true;
}

void KoraAlertClearLog(void) {
  std::lock_guard<std::mutex> g(gLock);
  gLog.clear();
}

void KoraAlertSetEcho(Boolean on) { gEcho = on != 0; }

namespace {
KoraDialogResponder gDialogResponder = nullptr;
void* gDialogRefCon = nullptr;
}  // namespace

void KoraDialogSetResponder(KoraDialogResponder responder, void* refCon) {
  std::lock_guard<std::mutex> g(gLock);
  gDialogResponder = responder;
  gDialogRefCon = refCon;
}

// Returns 0 when no responder is installed.
UInt32 KoraDialogNextClick(WindowRef dialog, SInt16 layoutID) {
  KoraDialogResponder responder;
  void* refCon;
  {
    std::lock_guard<std::mutex> g(gLock);
    responder = gDialogResponder;
    refCon = gDialogRefCon;
  }
  return responder ? responder(dialog, layoutID, refCon) : 0;
}

}  // extern "C"
