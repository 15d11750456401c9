/*
 * Plays a checked script against a TWAIN source as its host would: it posts mouse and key events,
 * hands each event to the source and judges what comes back. RunUISession reads a script file,
 * enables the source, plays and disables it; PlayUIScript plays a text through an entry the caller
 * gives. Both hand the lines to Play, which takes each through Session's Run, ReportDialogs and
 * AfterCommand and stops at the first failure. Alerts, file dialogs and cancel checks arrive
 * through plain callbacks while the session pumps, so their answers and faults lie in globals that
 * a command sets beforehand and ReportDialogs reads afterwards.
 */
#include "UISession.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <vector>

#include <sys/stat.h>

#include "CapNames.h"
#include "CarbonEvents.h"
#include "Dialogs.h"
#include "MacHelp.h"
#include "Menus.h"
#include "MacMemory.h"
#include "Folders.h"
#include "Navigation.h"
#include "TWAIN/DSM.h"
#include "UIScript.h"
#include "UIWindows.h"

namespace {

constexpr SInt32 kMainWindow = 128;
// The scan button of advanced mode and of simple mode; whichever shows is clicked.
constexpr OSType kScanButtons[] = {FOUR_CHAR("Scan"), FOUR_CHAR("SScn")};
// The preview button of advanced mode and of simple mode, the zoom button, the preview's
// progress window and its cancel button.
constexpr OSType kPreviewButtons[] = {FOUR_CHAR("PrvB"), FOUR_CHAR("Prev")};
constexpr OSType kZoomButton = FOUR_CHAR("ZomB");
constexpr SInt32 kProgressWindow = 209;
constexpr OSType kProgressCancel = FOUR_CHAR("PCaB");
// A preview at the smallest resolution ends well within these passes.
constexpr int kPreviewPasses = 200000;
// The bound of most waits. A pass gives the run loop 2 ms, so 2000 passes are about 4 seconds plus
// the time the source takes to handle its events.
constexpr int kPumpPasses = 2000;
// Passes given to the source after an action so that its windows catch up. Preview also counts
// this many before it accepts that a zoom started no run.
constexpr int kSettlePasses = 8;
// An opening that previews shows its progress window within these passes.
constexpr int kStartPreviewPasses = 100;

// What the session does when the source checks for a cancel: a long run's windows are seen
// while it runs.
std::function<void()> gWhileBusy;

// Good for one cancel: CheckCancel clears it when it is used, and Scan sets it afresh at its start
// and clears it after the transfer.
bool gCancelArmed = false;
// RunUISession gives this function to the source, which calls it in the middle of a run. The busy
// shot comes first, so it is taken whether or not a cancel is armed.
void CheckCancel(unsigned char* cancel) {
  if (gWhileBusy) gWhileBusy();
  if (!gCancelArmed || !cancel) return;
  *cancel = 1;
  // Disarmed at once, so the next check of the same run or of a later one does not cancel again.
  gCancelArmed = false;
}

// The next alert's answer, when the script gave one, and what went wrong when the alert had
// no such button.
DialogItemIndex gNextAnswer = 0;
// The responder cannot fail a command itself, so the fault waits here until ReportDialogs turns it
// into the line's error.
std::string gAlertFault;
// Zero in gNextAnswer means the script gave no answer, and OK is taken. The answer is used up by
// the first alert, whichever command brings it up.
DialogItemIndex AnswerAlert(const KoraAlertRecord* alert, void*) {
  DialogItemIndex answer = gNextAnswer ? gNextAnswer : kAlertStdAlertOKButton;
  gNextAnswer = 0;
  // An answer the alert has no button for is replaced by OK, so the alert still ends and the
  // source goes on. With "alert 2" and an alert that has no cancel button, the line printed ends
  // in "-> 1" and the fault names button 2.
  if ((answer == kAlertStdAlertCancelButton && !alert->hasCancel) ||
      (answer == kAlertStdAlertOtherButton && !alert->hasOther)) {
    gAlertFault = "the alert \"" + std::string(alert->message) + "\" has no button " + std::to_string(answer);
    answer = kAlertStdAlertOKButton;
  }
  std::printf("alert %d \"%s\"%s%s -> %d\n", int(alert->type), alert->message, alert->explanation[0] ? " " : "",
              alert->explanation, int(answer));
  return answer;
}

// The next file dialog's answer (cancel unless the script gave one), the kind of dialog the
// script expects, and what went wrong when another kind came.
KoraNavAnswer gNextFileAnswer = {true, "", 0};
KoraNavKind gNextFileKind = kKoraNavOpen;
// While this is false gNextFileKind means nothing, and a dialog of whatever kind takes the answer.
bool gFileKindChecked = false;
std::string gFileDialogFault;
const char* FileDialogName(KoraNavKind kind) {
  return kind == kKoraNavSave ? "save" : kind == kKoraNavFolder ? "folder" : "open";
}
// Called while the source waits in its dialog. The kind has to be compared before the reset below,
// which puts back the cancelling default; each answer therefore serves one dialog.
void AnswerFileDialog(const KoraNavRecord* dialog, KoraNavAnswer* answer, void*) {
  *answer = gNextFileAnswer;
  if (gFileKindChecked && dialog->kind != gNextFileKind) {
    gFileDialogFault = std::string("a ") + FileDialogName(dialog->kind) + " dialog came where the script answers a " +
                       FileDialogName(gNextFileKind) + " dialog";
    // The path was meant for another kind of dialog, so this one is cancelled and the fault fails
    // the command afterwards.
    answer->cancel = true;
  }
  gNextFileAnswer = KoraNavAnswer{true, "", 0};
  gFileKindChecked = false;
}
// A path of the script: relative ones lie in the system root.
std::string ScriptPath(const std::string& path) {
  // "/tmp/a.tif" stays as it is, while "out/a.tif" becomes the system root followed by
  // "/out/a.tif".
  if (!path.empty() && path[0] == '/') return path;
  char root[1024];
  KoraSystemRoot(root, sizeof root);
  return std::string(root) + "/" + path;
}

// The state of one play. For each line the caller runs Run, then ReportDialogs, then AfterCommand
// unless the session has closed; a failure in any of them is kept by Fail and read through Error.
class Session {
 public:
  // The global hook captures this object, so one session may live at a time and copying is ruled
  // out below.
  Session(const SUIEntry& entry, const SUITransfer& transfer, const std::string& shots)
      : mEntry(entry), mTransfer(transfer), mShots(shots) {
    gWhileBusy = [this] { BusyShot(); };
  }
  // Without this a later cancel check would call into a session that is gone.
  ~Session() { gWhileBusy = nullptr; }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // True from the moment the source answers a close with MSG_CLOSEDSREQ until Reopen enables it
  // again.
  bool Closed() const { return mClosed; }

  // One command of a checked script; false when it failed.
  bool Run(int line, const std::vector<std::string>& words) {
    mLine = line;
    // Each command may take one busy shot of its own.
    mBusyShot = false;
    // The words are indexed from here on without a look at their count; that relies on
    // ReadUIScript having checked the form of each command.
    const std::string& command = words[0];
    // An announcement that came while an earlier command pumped waits for receive.
    if (Posted(MSG_XFERREADY)) mAnnounced = true;
    // From here Posted sees what arrives during this command. An announcement must be noted in
    // mAnnounced before the list is emptied, or receive would wait for one that has already come.
    KoraDSMClearMessages();
    if (command == "scan" || command == "cancel") return Scan(command);
    if (command == "receive") return Receive();
    // The assignment is also the result, true. The cancel is meant for a run a later command
    // starts, such as receive; scan would drop it.
    if (command == "arm-cancel") return gCancelArmed = true;
    if (command == "close") return Close();
    if (command == "reopen") return Reopen();
    if (command == "preview" || command == "cancel-preview" || command == "zoom") return Preview(command);
    if (command == "click" || command == "drag" || command == "hover") return Mouse(command, words);
    if (command == "tab") return Tab(words);
    if (command == "key") return Keys(words);
    if (command == "type") return Type(words[1]);
    if (command == "wait") return Wait(std::strtol(words[1].c_str(), nullptr, 0));
    // The answer waits across commands until an alert comes, so this line stands before the one
    // that causes the alert.
    if (command == "alert") {
      gNextAnswer = DialogItemIndex(std::strtol(words[1].c_str(), nullptr, 0));
      return true;
    }
    if (command == "cap") return Cap(words[1], nullptr);
    if (command == "expect") return Cap(words[1], &words[2]);
    if (command == "pane") return Pane(words[1], words[2]);
    if (command == "shot") return Shot(words[1]);
    if (command == "help") {
      HMSetHelpTagsDisplayed(words[1] == "on");
      return true;
    }
    if (command == "menu") return Menu(words);
    // Whatever is left is one of the nav commands, as the reader lets no unknown command through.
    return FileDialog(words);
  }

  const std::string& Error() const { return mError; }
  int Line() const { return mLine; }

  // Each file dialog the source showed since the last look: its kind, title, folder, what it
  // offered there and how it ended; false when it was not the kind the script answered, or an
  // alert had no button the script answered with.
  bool ReportDialogs() {
    // mFileDialogsSeen is the place reached in the log of dialogs, so each record is printed once,
    // after the command that brought it.
    KoraNavRecord dialog;
    for (; KoraNavGet(mFileDialogsSeen, &dialog); ++mFileDialogsSeen) {
      std::string offered = dialog.offered;
      // The offered names are separated by line ends; blanks keep the report to one line for each
      // dialog.
      std::replace(offered.begin(), offered.end(), '\n', ' ');
      std::printf("file-dialog %s \"%s\" name \"%s\" in %s offers %s-> %d\n", FileDialogName(dialog.kind), dialog.title,
                  dialog.savedFileName, dialog.folderShown, offered.c_str(), int(dialog.result));
    }
    // When both went wrong the file dialog's fault is the one reported. Both are cleared, so
    // neither is blamed on a later line.
    const std::string fault = gFileDialogFault.empty() ? gAlertFault : gFileDialogFault;
    gFileDialogFault.clear();
    gAlertFault.clear();
    return fault.empty() || Fail(fault);
  }

  // The first time the source checks for a cancel during a command while a window of its
  // shows, the windows it shows then: SHOTS/NNN-busy-LAYOUT.png.
  void BusyShot() {
    // Reached through gWhileBusy from CheckCancel. The shot counts as taken only once a window is
    // found, so a check before the windows show does not use it up.
    if (mShots.empty() || mBusyShot) return;
    bool shows = false;
    for (WindowRef w = GetWindowList(); w && !shows; w = GetNextWindow(w))
      shows = IsWindowVisible(w) && GetWindowKind(w) == kDriverWindowKind;
    if (!shows) return;
    mBusyShot = true;
    char number[16];
    std::snprintf(number, sizeof number, "%03d-busy", mLine);
    std::string why;
    // The result is dropped because the command is still running; the error stays in mError, where
    // Play finds it after the command.
    if (!WriteDriverWindowShots(mShots, number, &why)) Fail(why);
  }

  // After each command: the windows as they now are.
  bool AfterCommand() {
    // Without a shots folder nothing is pumped here either, so the source gets these extra passes
    // only when pictures are taken.
    if (mShots.empty()) return true;
    Pump(kSettlePasses);
    char number[16];
    std::snprintf(number, sizeof number, "%03d", mLine);
    std::string why;
    return WriteDriverWindowShots(mShots, number, &why) || Fail(why);
  }

 private:
  // The first failure of the session, with its line.
  bool Fail(const std::string& why) {
    // Later failures tend to follow from the first, so the first is kept. The result is false in
    // every case, which lets callers write "return Fail(...)".
    if (mError.empty()) mError = "line " + std::to_string(mLine) + ": " + why;
    return false;
  }

  // Only prepares the answer; AnswerFileDialog uses it when a dialog comes. The commands fill
  // separate fields, so nav-popup followed by nav-save gives one answer with both the popup item
  // and the path.
  bool FileDialog(const std::vector<std::string>& words) {
    const std::string& command = words[0];
    if (command == "nav-cancel") {
      gNextFileAnswer.cancel = true;
      // A cancel suits a dialog of any kind, so an expectation left by an earlier nav command is
      // dropped.
      gFileKindChecked = false;
      return true;
    }
    if (command == "nav-popup") {
      gNextFileAnswer.popupItem = short(std::strtol(words[1].c_str(), nullptr, 0));
      return true;
    }
    const KoraNavKind kind = command == "nav-choose" ? kKoraNavOpen : command == "nav-save" ? kKoraNavSave : kKoraNavFolder;
    const std::string path = ScriptPath(words[1]);
    // A path exactly as long as the buffer is refused too, as snprintf needs the last byte for the
    // closing zero and would cut the path.
    if (path.size() >= sizeof gNextFileAnswer.path) return Fail("the path is too long: " + words[1]);
    std::snprintf(gNextFileAnswer.path, sizeof gNextFileAnswer.path, "%s", path.c_str());
    gNextFileAnswer.cancel = false;
    gNextFileKind = kind;
    gFileKindChecked = true;
    return true;
  }

  // Looks through everything posted since the last KoraDSMClearMessages, not just the newest
  // message.
  bool Posted(TW_UINT16 message) const {
    for (long i = 0; i < KoraDSMMessageCount(); ++i)
      if (KoraDSMMessageAt(i) == message) return true;
    return false;
  }

  // One pass of the host's loop: its run loop, then the next classic event to the source.
  TW_UINT16 PumpOnce() {
    // Timers and other run loop work get their turn before the event queue is looked at.
    RunCurrentEventLoop(0.002);
    EventRecord event;
    // With a sleep of 0 this returns at once, with a null event when nothing waits. The result is
    // ignored, so the source gets null events too and can do its idle work.
    WaitNextEvent(everyEvent, &event, 0, nullptr);
    // TWMessage starts as MSG_NULL, so a source that leaves it alone reports nothing to PumpUntil.
    TW_EVENT twEvent = {reinterpret_cast<TW_MEMREF>(&event), MSG_NULL};
    mEntry(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, reinterpret_cast<TW_MEMREF>(&twEvent));
    ReportTags();
    return twEvent.TWMessage;
  }

  // Each help tag the source showed since the last pass, by the pane of its hot rectangle.
  void ReportTags() {
    // Entries for tags that were hidden are passed over but still counted, so mTagsSeen keeps step
    // with the log.
    KoraHelpTagEvent tag;
    for (; KoraHelpLogEntry(mTagsSeen, &tag); ++mTagsSeen)
      if (tag.shown) std::printf("tag %s %d %d\n", PaneAtFrame(tag.hotRect).c_str(), int(tag.list), int(tag.index));
  }

  // Runs the given passes in any case, then goes on until the event queue is empty. The second
  // loop is bounded, as a source that keeps posting events would otherwise hold it for good.
  void Pump(int passes) {
    for (int pass = 0; pass < passes; ++pass) PumpOnce();
    for (int pass = 0; pass < kPumpPasses && GetNumEventsInQueue(GetMainEventQueue()); ++pass) PumpOnce();
  }

  // A message can come back in the event the source processed or be posted to the source manager,
  // so both are looked at after each pass.
  bool PumpUntil(TW_UINT16 message) {
    for (int pass = 0; pass < kPumpPasses; ++pass)
      if (PumpOnce() == message || Posted(message)) return true;
    return false;
  }

  bool Scan(const std::string& command) {
    // Arms for cancel and disarms for scan, so a plain scan is not stopped by an earlier
    // arm-cancel.
    gCancelArmed = command == "cancel";
    WindowRef main = FindDriverWindow(kMainWindow);
    Rect button;
    bool found = false;
    OSType pressed = 0;
    for (OSType id : kScanButtons) {
      KoraPaneState state;
      // The first button that shows wins: once found is set the frame is not overwritten, and
      // pressed keeps the id that belongs to it.
      if (!found && PaneState(main, id, state) && state.visible) found = PaneGlobalFrame(main, id, button);
      if (found && !pressed) pressed = id;
    }
    if (!found) return Fail("the source shows no Scan button");
    KoraPostMouseClick({SInt16((button.top + button.bottom) / 2), SInt16((button.left + button.right) / 2)});
    // The click is only posted above; the source sees it while this pumps.
    if (!PumpUntil(MSG_XFERREADY)) return Fail("no transfer was announced");
    KoraDSMClearMessages();
    // This command takes the announcement itself, so a later receive must wait for a new one.
    mAnnounced = false;
    // Image numbers start at 1 and run on through the whole session, shared with receive.
    TW_UINT16 rc = mTransfer(++mImages);
    std::printf("%s: %s\n", command.c_str(), Result(rc));
    // If the source never checked during the transfer the cancel is still armed, and it would hit
    // the next command.
    gCancelArmed = false;
    TW_PENDINGXFERS pending{};
    // Sent whatever the transfer returned, and before the result is judged, so a failed or
    // cancelled image is ended as well.
    mEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, reinterpret_cast<TW_MEMREF>(&pending));
    // The window the request disabled is the source's again once it has seen the end.
    for (int pass = 0; pass < kPumpPasses; ++pass) {
      // Looked up afresh on each pass, since the window can go away while events are handled.
      // Running out of passes is no failure here.
      WindowRef now = FindDriverWindow(kMainWindow);
      KoraPaneState state;
      if (!now || Posted(MSG_CLOSEDSREQ) || (PaneState(now, pressed, state) && state.enabled)) break;
      PumpOnce();
    }
    // A cancel that comes too late fails the line: the image arrives whole and TWRC_XFERDONE is
    // not the TWRC_CANCEL expected.
    const TW_UINT16 expected = command == "scan" ? TWRC_XFERDONE : TWRC_CANCEL;
    return rc == expected || Fail(std::string("the ") + command + " ended with " + Result(rc) + ", not " + Result(expected));
  }

  // Waits for the announcement, then takes images for as long as the source says more are
  // pending; afterwards pumps until the main window shows again or the source asks to close.
  bool Receive() {
    // Run sets mAnnounced when the announcement came during an earlier command; pumping for it
    // then would wait in vain, as Run has emptied the list.
    if (!mAnnounced && !PumpUntil(MSG_XFERREADY)) return Fail("no transfer was announced");
    KoraDSMClearMessages();
    mAnnounced = false;
    for (;;) {
      const int image = ++mImages;
      const TW_UINT16 rc = mTransfer(image);
      TW_PENDINGXFERS pending{};
      // The source both closes this transfer and tells in Count how many are left, so the call
      // comes before the test of rc.
      mEntry(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, reinterpret_cast<TW_MEMREF>(&pending));
      const int left = TW_INT16(pending.Count);
      std::printf("receive: image %d %s, %d pending\n", image, Result(rc), left);
      if (rc != TWRC_XFERDONE) return Fail("image " + std::to_string(image) + " did not come whole");
      if (left <= 0) break;
    }
    for (int pass = 0; pass < kPumpPasses && !FindDriverWindow(kMainWindow) && !Posted(MSG_CLOSEDSREQ); ++pass)
      PumpOnce();
    Pump(kSettlePasses);
    return true;
  }

  // Presses the button, then pumps until the progress window has come and gone and the
  // button can be pressed again; a cancel presses the progress window's cancel button as soon
  // as it shows.
  bool Preview(const std::string& command) {
    // The window must be there before its buttons are looked for. The id pressed is kept, because
    // the same button tells at the end whether the run is over.
    WindowRef main = FindDriverWindow(kMainWindow);
    if (!main) return Fail("the source shows no main window");
    OSType pressed = 0;
    Rect button;
    for (OSType id : kPreviewButtons) {
      KoraPaneState state;
      if (command != "zoom" && !pressed && PaneState(main, id, state) && state.visible && PaneGlobalFrame(main, id, button))
        pressed = id;
    }
    if (command == "zoom" && PaneGlobalFrame(main, kZoomButton, button)) pressed = kZoomButton;
    if (!pressed) return Fail("the source shows no " + std::string(command == "zoom" ? "Zoom" : "Preview") + " button");
    KoraPostMouseClick({SInt16((button.top + button.bottom) / 2), SInt16((button.left + button.right) / 2)});
    bool shown = false, cancelled = false;
    for (int pass = 0; pass < kPreviewPasses; ++pass) {
      PumpOnce();
      WindowRef progress = FindDriverWindow(kProgressWindow);
      if (progress) {
        shown = true;
        Rect cancel;
        // The progress window stays up for some passes after the click, and the flag keeps the
        // cancel button from being clicked again on each of them.
        if (command == "cancel-preview" && !cancelled && PaneGlobalFrame(progress, kProgressCancel, cancel)) {
          cancelled = true;
          KoraPostMouseClick({SInt16((cancel.top + cancel.bottom) / 2), SInt16((cancel.left + cancel.right) / 2)});
        }
        // While the progress window shows the run is not over, so the tests for its end are left
        // out.
        continue;
      }
      KoraPaneState state;
      // The zoom button of a zoomed preview only returns to the whole preview: no run, no
      // progress window, and the window never disabled.
      const bool noRun = command == "zoom" && !shown && pass >= kSettlePasses;
      // A preview counts as done only after its progress window was seen. The button is still
      // enabled in the first passes after the click, and without that test the command would end
      // before the run began.
      if ((shown || noRun) && PaneState(main, pressed, state) && state.enabled) {
        Pump(kSettlePasses);
        std::printf("%s: done\n", command.c_str());
        return true;
      }
      if (!FindDriverWindow(kMainWindow)) return Fail("the main window closed during the " + command);
    }
    return Fail(shown ? "the " + command + " never ended" : "the " + command + " never showed its progress window");
  }

  bool Close() {
    WindowRef main = FindDriverWindow(kMainWindow);
    Rect title;
    if (!main || GetWindowBounds(main, kWindowTitleBarRgn, &title) != noErr) return Fail("the source shows no main window");
    // Halfway down the title bar and 6 points in from its left edge, where the close box lies.
    KoraPostMouseClick({SInt16((title.top + title.bottom) / 2), SInt16(title.left + 6)});
    // The source only asks to be closed; disabling it is left to Reopen or to RunUISession.
    mClosed = PumpUntil(MSG_CLOSEDSREQ);
    std::printf("close: %s\n", mClosed ? "MSG_CLOSEDSREQ" : "no close request");
    return mClosed || Fail("the source did not ask to be closed");
  }

  // Closes as the close box does, then the host disables the source and enables it again with
  // its user interface; a preview the opening starts is waited for as preview waits.
  bool Reopen() {
    if (!Close()) return false;
    // Show the user interface, not modal, with no parent window.
    TW_USERINTERFACE ui = {1, 0, nullptr};
    mEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, reinterpret_cast<TW_MEMREF>(&ui));
    // Play refuses every line after a closed session, so this must be cleared for the script to go
    // on.
    mClosed = false;
    KoraDSMClearMessages();
    if (mEntry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, reinterpret_cast<TW_MEMREF>(&ui)) != TWRC_SUCCESS)
      return Fail("the source did not show its user interface again");
    bool shown = false;
    // Ends in one of two ways: the progress window has come and gone, or kStartPreviewPasses went
    // by without it and the opening is taken to make no preview.
    for (int pass = 0; pass < kPreviewPasses; ++pass) {
      PumpOnce();
      if (FindDriverWindow(kProgressWindow)) {
        shown = true;
        continue;
      }
      if (shown || pass >= kStartPreviewPasses) break;
    }
    // The loop can also run out with the window still up, which is told apart here.
    if (FindDriverWindow(kProgressWindow)) return Fail("the preview of the opening never ended");
    if (!FindDriverWindow(kMainWindow)) return Fail("the source shows no main window after the reopen");
    Pump(kSettlePasses);
    std::printf("reopen: %s\n", shown ? "shown, previewed" : "shown");
    return true;
  }

  static const char* Result(TW_UINT16 rc) {
    switch (rc) {
      case TWRC_XFERDONE: return "TWRC_XFERDONE";
      case TWRC_CANCEL: return "TWRC_CANCEL";
      case TWRC_FAILURE: return "TWRC_FAILURE";
      default: return "TWRC_?";
    }
  }

  // A point of a pane, global; the words from 'at' give x and y, else the centre. A point
  // outside every window reaches nothing.
  bool PanePoint(const std::vector<std::string>& words, size_t at, WindowRef& window, Point& where) {
    // With base 0 a window may be written 128 or 0x80.
    window = FindDriverWindow(SInt32(std::strtol(words[1].c_str(), nullptr, 0)));
    if (!window) return Fail("no window " + words[1] + " shows");
    Rect frame;
    if (!PaneGlobalFrame(window, PaneNamed(window, words[2]), frame)) return Fail("window " + words[1] + " has no pane " + words[2]);
    long v = (frame.top + frame.bottom) / 2, h = (frame.left + frame.right) / 2;
    // Both words must be numbers, else they are modifiers and the centre stands. The script gives
    // x first, while a Point holds v first: in a pane with left 40 and top 100, "10 5" gives h 50
    // and v 105.
    if (words.size() > at + 1 && IsNumber(words[at]) && IsNumber(words[at + 1])) {
      v = frame.top + std::strtol(words[at + 1].c_str(), nullptr, 0);
      h = frame.left + std::strtol(words[at].c_str(), nullptr, 0);
    }
    // Tested on the long values, before the cast to SInt16 could wrap a far point round into some
    // window.
    if (!InSomeWindow(v, h))
      return Fail("the point " + std::to_string(h) + "," + std::to_string(v) + " lies outside every window");
    where = {SInt16(v), SInt16(h)};
    return true;
  }

  // Any visible window counts, with its title bar and frame. The right and bottom edges lie
  // outside, as in any Rect.
  static bool InSomeWindow(long v, long h) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
      Rect r;
      if (IsWindowVisible(w) && GetWindowBounds(w, kWindowStructureRgn, &r) == noErr && v >= r.top && v < r.bottom &&
          h >= r.left && h < r.right)
        return true;
    }
    return false;
  }

  // The number must take up the whole word: "0x10" and "-5" pass, "12a" does not. An empty word
  // needs its own test, since strtol stops at its closing zero at once.
  static bool IsNumber(const std::string& w) {
    char* end = nullptr;
    std::strtol(w.c_str(), &end, 0);
    return !w.empty() && *end == 0;
  }

  // Words that are no modifiers add nothing, so the result is 0 when none follow.
  static UInt32 Modifiers(const std::vector<std::string>& words, size_t from) {
    UInt32 modifiers = 0, one = 0;
    for (size_t i = from; i < words.size(); ++i)
      if (UIModifier(words[i], one)) modifiers |= one;
    return modifiers;
  }

  // The modifiers go into the events and are also set apart from them, for code that asks for the
  // keys directly. They may be let go only after Pump, as the click is handled there.
  void ClickAt(Point where, UInt32 modifiers) {
    KoraSetModifiers(modifiers);
    KoraSetMouse(where, false);
    KoraPostMouseButton(kEventMouseDown, where, modifiers);
    KoraPostMouseButton(kEventMouseUp, where, modifiers);
    Pump(kSettlePasses);
    KoraSetModifiers(0);
  }

  bool Tab(const std::vector<std::string>& words) {
    WindowRef window = FindDriverWindow(SInt32(std::strtol(words[1].c_str(), nullptr, 0)));
    if (!window) return Fail("no window " + words[1] + " shows");
    Rect control, f;
    // The pane's own frame is not used further; it is fetched to tell a missing pane from a
    // missing tab.
    if (!PaneGlobalFrame(window, PaneNamed(window, words[2]), control)) return Fail("window " + words[1] + " has no pane " + words[2]);
    if (!TabGlobalFrame(window, PaneNamed(window, words[2]), std::strtol(words[3].c_str(), nullptr, 0), f))
      return Fail("tab control " + words[2] + " has no tab " + words[3]);
    ClickAt({SInt16((f.top + f.bottom) / 2), SInt16((f.left + f.right) / 2)}, 0);
    return true;
  }

  bool Mouse(const std::string& command, const std::vector<std::string>& words) {
    WindowRef window = nullptr;
    Point from;
    if (!PanePoint(words, 3, window, from)) return false;
    if (command == "hover") {
      // No button goes down. A help tag this brings up is printed by ReportTags while the passes
      // run.
      KoraPostMouseMoved(from);
      Pump(kSettlePasses);
      return true;
    }
    if (command == "click") {
      // With a point the modifiers start at the sixth word, as in "click 128 pane 10 5 ...",
      // otherwise at the fourth.
      ClickAt(from, Modifiers(words, words.size() > 4 && IsNumber(words[3]) ? 5 : 3));
      return true;
    }
    // The start already includes its offset in the pane, so that is taken off before the end's
    // offset is added. With a pane whose left is 40, a drag from x 10 to x 60 starts at h 50 and
    // ends at 50 - 10 + 60 = 100.
    Point to = {SInt16(from.v - std::atoi(words[4].c_str()) + std::atoi(words[6].c_str())),
                SInt16(from.h - std::atoi(words[3].c_str()) + std::atoi(words[5].c_str()))};
    size_t rest = 7;
    long steps = 8;
    // The count of steps is optional. When it is there, rest moves past it so that it is not read
    // as a modifier.
    if (words.size() > 7 && IsNumber(words[7])) steps = std::strtol(words[rest++].c_str(), nullptr, 0);
    const UInt32 modifiers = Modifiers(words, rest);
    std::vector<Point> path;
    std::vector<Boolean> down;
    for (long i = 1; i <= steps; ++i) {
      // Multiplying before dividing keeps the steps even: from h 50 to 100 in 8 steps gives 56,
      // 62, 68 and so on, and the last step is exactly the end. The start itself is not in the
      // path.
      path.push_back({SInt16(from.v + (to.v - from.v) * i / steps), SInt16(from.h + (to.h - from.h) * i / steps)});
      down.push_back(true);
    }
    path.push_back(to);
    // The closing point repeats the end with the button up, which lets a loop that tracks the
    // mouse finish.
    down.push_back(false);
    KoraSetModifiers(modifiers);
    KoraSetMouse(from, true);
    KoraSetMousePath(path.data(), down.data(), long(path.size()));
    // Down and up are both queued before pumping, as a source that tracks the drag in a loop of
    // its own does not return here until it is over.
    KoraPostMouseButton(kEventMouseDown, from, modifiers);
    KoraPostMouseButton(kEventMouseUp, to, modifiers);
    Pump(kSettlePasses);
    // Taken back once the drag has been handled, before the two vectors go and before a later
    // command reads the mouse.
    KoraSetMousePath(nullptr, nullptr, 0);
    KoraSetMouse(to, false);
    KoraSetModifiers(0);
    return true;
  }

  void PressKey(char c, UInt32 keyCode, UInt32 modifiers) {
    KoraPostRawKey(kEventRawKeyDown, c, keyCode, modifiers);
    KoraPostRawKey(kEventRawKeyUp, c, keyCode, modifiers);
    // Each key is handled before the next is posted, so a key that moves the focus takes effect
    // for those after it.
    Pump(2);
  }

  bool Keys(const std::vector<std::string>& words) {
    for (size_t i = 1; i < words.size(); ++i) {
      std::string name = words[i];
      UInt32 modifiers = 0;
      // "cmd-" needs something after it to count as a prefix. A full stop may be spelled out, so
      // "cmd-period" presses Command-period, the Mac's usual cancel.
      if (name.size() > 4 && name.compare(0, 4, "cmd-") == 0) {
        modifiers = cmdKey;
        name = name.substr(4);
        if (name == "period") name = ".";
      }
      // A named key brings its own character and key code; any other word is pressed by its first
      // character, with key code 0.
      if (const SUIKey* named = UIKeyNamed(name)) PressKey(named->character, named->code, modifiers);
      else PressKey(name[0], 0, modifiers);
    }
    return true;
  }

  bool Type(const std::string& text) {
    for (char c : text) PressKey(c, 0, 0);
    return true;
  }

  bool Wait(long ticks) {
    // A tick is a sixtieth of a second, so "wait 60" lasts about one second. The source is pumped
    // all the while and its timers keep running.
    const UInt32 until = TickCount() + UInt32(ticks);
    while (TickCount() < until) PumpOnce();
    return true;
  }

  // The current value as text: numbers, FIX32 as decimals, strings, file items by name.
  static std::string ItemText(const char* p, TW_UINT16 type) {
    char text[300];
    switch (type) {
      case TWTY_INT8: return std::to_string(int(TW_INT8(p[0])));
      case TWTY_UINT8: return std::to_string(unsigned(TW_UINT8(p[0])));
      case TWTY_INT16: {
        TW_INT16 v;
        // Copied rather than read through a cast pointer, as an item in a container need not be
        // aligned for its type; the larger types below do the same.
        std::memcpy(&v, p, 2);
        return std::to_string(v);
      }
      case TWTY_UINT16:
      case TWTY_BOOL: {
        TW_UINT16 v;
        std::memcpy(&v, p, 2);
        return std::to_string(v);
      }
      case TWTY_INT32: {
        TW_INT32 v;
        std::memcpy(&v, p, 4);
        return std::to_string(v);
      }
      case TWTY_UINT32: {
        TW_UINT32 v;
        std::memcpy(&v, p, 4);
        return std::to_string(v);
      }
      case TWTY_FIX32: {
        TW_FIX32 f;
        std::memcpy(&f, p, sizeof f);
        // Frac counts 65536ths and is added to Whole even below zero: 8 and 32768 give 8.5, -2 and
        // 32768 give -1.5.
        std::snprintf(text, sizeof text, "%g", f.Whole + f.Frac / 65536.0);
        return text;
      }
      case TWTY_STR32:
      case TWTY_STR64:
      case TWTY_STR128:
      // A length byte comes first, then the characters. The length is capped to what the type can
      // hold, so a wrong one does not read past the item.
      case TWTY_STR255: return std::string(p + 1, std::min<size_t>(TW_UINT8(p[0]), ItemSize(type) - 1));
      // The volume and folder numbers take the first 6 bytes, then comes the length of the name,
      // at most 63.
      case 0xFF01: return std::string(p + 7, std::min<size_t>(TW_UINT8(p[6]), 63));  // an FSSpec: its name
      case 0xFF02: {  // a double
        double d;
        std::memcpy(&d, p, sizeof d);
        // 17 significant digits are enough to tell any two doubles apart.
        std::snprintf(text, sizeof text, "%.17g", d);
        return text;
      }
      default: return "?";
    }
  }

  bool Cap(const std::string& name, const std::string* expected) {
    UInt16 id = 0;
    UICapabilityID(name, id);
    TW_CAPABILITY cap = {id, 0xFFFF, nullptr};
    if (mEntry(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, reinterpret_cast<TW_MEMREF>(&cap)) !=
        TWRC_SUCCESS)
      return Fail("the source refuses MSG_GETCURRENT of " + name);
    // The source has filled in the container type and the handle. The handle is the host's from
    // here on and must be disposed of on every way out.
    Handle h = reinterpret_cast<Handle>(cap.hContainer);
    std::string value = "?";
    const long size = h ? long(GetHandleSize(h)) : 0;
    // Both kinds of container read here start with the item type in two bytes. Any other kind, or
    // one too short, leaves the value at "?".
    if (size >= 2) {
      TW_UINT16 type;
      std::memcpy(&type, *h, 2);
      long at = -1;
      if (cap.ConType == TWON_ONEVALUE) {
        at = 4;
      } else if (cap.ConType == TWON_ENUMERATION && size >= 16) {
        TW_UINT32 current;
        std::memcpy(&current, *h + 8, 4);
        // The list starts at byte 16 and the index of the current item stands at byte 8. Index 2
        // in a list of 2-byte items gives 16 + 2 * 2 = 20.
        at = 16 + long(current) * long(ItemSize(type));
      }
      // The item must end within the handle, which also catches an index past the list; a type of
      // size 0 is left as "?".
      if (at >= 0 && ItemSize(type) && at + long(ItemSize(type)) <= size) value = ItemText(*h + at, type);
    }
    // The value is already a string of its own, so the handle can go before the comparison, which
    // may return early.
    if (h) DisposeHandle(h);
    std::printf("cap 0x%04X %s = %s\n", id, CapabilityName(id), value.c_str());
    if (!expected || Same(value, *expected)) return true;
    return Fail("expected " + name + " = " + *expected + ", the host sees " + value);
  }

  // Equal text matches first. Otherwise both must be numbers throughout and less than 0.0001
  // apart, so "300" matches "300.0" but "300 dpi" does not.
  static bool Same(const std::string& seen, const std::string& expected) {
    if (seen == expected) return true;
    char* a = nullptr;
    char* b = nullptr;
    const double x = std::strtod(seen.c_str(), &a), y = std::strtod(expected.c_str(), &b);
    return !seen.empty() && !expected.empty() && *a == 0 && *b == 0 && std::fabs(x - y) < 1e-4;
  }

  bool Pane(const std::string& windowName, const std::string& paneName) {
    WindowRef window = FindDriverWindow(SInt32(std::strtol(windowName.c_str(), nullptr, 0)));
    KoraPaneState state;
    if (!PaneState(window, PaneNamed(window, paneName), state)) return Fail("no pane " + paneName + " in window " + windowName);
    // The text starts with its length byte and has no closing zero to rely on, so the length is
    // passed to printf.
    std::printf("pane %s %s value %d text \"%.*s\" enabled %d visible %d\n", windowName.c_str(), paneName.c_str(),
                int(state.value), int(state.text[0]), reinterpret_cast<const char*>(state.text + 1), int(state.enabled),
                int(state.visible));
    return true;
  }

  // The popup's next tracking takes the item (a number, else the item's text); then a click.
  // A pane that opens no menu, or a menu without the item (or with it disabled), is an error.
  bool Menu(const std::vector<std::string>& words) {
    const std::string& item = words[3];
    // A word that reads as a number is taken as the item's position, even when an item has that
    // number as its text.
    if (IsNumber(item)) {
      KoraMenuChooseNext(UInt16(std::strtol(item.c_str(), nullptr, 0)));
    } else {
      Str255 text;
      // The length byte can say no more than 255, so a longer text is cut there.
      text[0] = UInt8(std::min<size_t>(item.size(), 255));
      std::memcpy(text + 1, item.data(), text[0]);
      KoraMenuChooseNextText(text);
    }
    // Counted before the click: if the count is the same afterwards, the click opened no menu.
    const long trackings = KoraMenuPopUpCount();
    const bool clicked = Mouse("click", {"click", words[1], words[2]});
    KoraMenuChooseNext(0);  // a choice no popup took goes no further
    if (!clicked) return false;
    if (KoraMenuPopUpCount() == trackings) return Fail("pane " + words[2] + " of window " + words[1] + " opened no menu");
    // Zero means that the menu opened but nothing was chosen from it.
    if (KoraMenuLastPopUp() == 0) return Fail("the menu of " + words[2] + " has no item " + item + " to choose");
    return true;
  }

  // The picture takes the script's own name instead of the line number. Without a shots folder the
  // command succeeds and does nothing.
  bool Shot(const std::string& name) {
    if (mShots.empty()) return true;
    Pump(kSettlePasses);
    std::string why;
    return WriteDriverWindowShots(mShots, name, &why) || Fail(why);
  }

  // Held by reference, like mTransfer, so the caller's function objects must outlive the session.
  const SUIEntry& mEntry;
  const SUITransfer& mTransfer;
  std::string mShots;
  std::string mError;  // the first failure, with its line
  int mLine = 0;
  int mImages = 0;
  bool mClosed = false;
  // Set by Run, used up by Scan and Receive: an announcement has come that no command has answered
  // yet.
  bool mAnnounced = false;
  bool mBusyShot = false;
  // This and the next start at the present end of their logs, so what was shown before the session
  // is not reported as its own.
  UInt32 mTagsSeen = KoraHelpLogCount();
  long mFileDialogsSeen = KoraNavCount();
};

// Plays the checked lines; a line after the session closed is an error, as the session can do
// nothing more.
bool Play(Session& session, const std::vector<SUIScriptLine>& lines, std::string& error) {
  // Stays true for a script without commands.
  bool ok = true;
  for (const SUIScriptLine& line : lines) {
    if (session.Closed()) {
      error = "line " + std::to_string(line.number) + ": the session closed at line " + std::to_string(session.Line()) +
              "; nothing can follow";
      return false;
    }
    // The order matters: dialogs are reported only after a command that worked, and a closed
    // session is not pumped for a shot. The test of Error comes last to catch a failed busy shot,
    // which could not fail the command itself.
    ok = session.Run(line.number, line.words) && session.ReportDialogs() &&
         (session.Closed() || session.AfterCommand()) && session.Error().empty();
    if (!ok) break;
  }
  if (!ok) error = session.Error().empty() ? "line " + std::to_string(session.Line()) + ": failed" : session.Error();
  return ok;
}

}  // namespace

namespace {

// The source's alerts and file dialogs are answered by the script while it plays.
struct StScriptAnswers {
  StScriptAnswers() {
    KoraAlertSetResponder(AnswerAlert, nullptr);
    KoraNavSetResponder(AnswerFileDialog, nullptr);
  }
  // Runs on early returns as well, so no responder is left set after the play.
  ~StScriptAnswers() {
    KoraAlertSetResponder(nullptr, nullptr);
    KoraNavSetResponder(nullptr, nullptr);
  }
};

// An empty name means no pictures are wanted and counts as success, as does a folder that is
// already there. Only the last part of the path is made; its parents must exist.
bool MakeShotsFolder(const std::string& shotsDir, std::string& error) {
  if (shotsDir.empty() || mkdir(shotsDir.c_str(), 0777) == 0 || errno == EEXIST) return true;
  error = "cannot make the folder " + shotsDir + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool RunUISession(TW_IDENTITY* app, TW_IDENTITY* source, const std::string& scriptPath, const SUITransfer& transfer,
                  const std::string& shotsDir, std::string* error) {
  std::string why;
  // The lambda lets each step leave early with its reason in why, while the report at the end
  // stands in one place. "return why = ..., false" sets the reason and returns false.
  const bool ok = [&] {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) return why = "cannot read the script " + scriptPath, false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<SUIScriptLine> lines;
    // Nothing has been asked of the source yet, so a bad script or folder fails without opening a
    // window.
    if (!ReadUIScript(text, lines, why) || !MakeShotsFolder(shotsDir, why)) return false;
    auto checkCancel = &CheckCancel;
    // Hands over CheckCancel before the user interface opens; the same message with a null pointer
    // takes it back after the play.
    DSM_Entry(app, source, DG_CONTROL, 0x8000, 0x8001, reinterpret_cast<TW_MEMREF>(checkCancel));
    // Set before the source is enabled, so an alert or file dialog during the opening is answered
    // too, with OK or cancel.
    StScriptAnswers answers;
    KoraDSMClearMessages();
    TW_USERINTERFACE ui = {1, 0, nullptr};
    if (DSM_Entry(app, source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, reinterpret_cast<TW_MEMREF>(&ui)) !=
        TWRC_SUCCESS)
      return why = "the source did not show its user interface", false;
    const SUIEntry entry = [app, source](TW_UINT32 group, TW_UINT16 data, TW_UINT16 message, TW_MEMREF param) {
      return DSM_Entry(app, source, group, data, message, param);
    };
    Session session(entry, transfer, shotsDir);
    bool played = Play(session, lines, why);
    if (played && !session.Closed()) {
      why = "line " + std::to_string(lines.empty() ? 0 : lines.back().number) +
            ": the script ends with the session still open (close ends it)";
      played = false;
    }
    // Done after a failed play too. The session and the responders still exist at this point, so
    // what the source does while closing can still reach them.
    DSM_Entry(app, source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, reinterpret_cast<TW_MEMREF>(&ui));
    DSM_Entry(app, source, DG_CONTROL, 0x8000, 0x8001, nullptr);
    return played;
  }();
  // The reason goes to the caller when it gave a place for it, otherwise to stderr, not to both.
  if (!ok && error) *error = why;
  else if (!ok) std::fprintf(stderr, "kora-scan: %s\n", why.c_str());
  return ok;
}

// Takes the script's text, not a path. It neither enables nor disables the source, which is left
// to the caller, and a script may end with the session still open.
bool PlayUIScript(const SUIEntry& entry, const std::string& script, const SUITransfer& transfer,
                  const std::string& shotsDir) {
  std::string why;
  std::vector<SUIScriptLine> lines;
  bool ok = ReadUIScript(script, lines, why) && MakeShotsFolder(shotsDir, why);
  if (ok) {
    StScriptAnswers answers;
    // Stands in when the caller gives no transfer, so scan and receive fail with TWRC_FAILURE
    // instead of calling an empty function. It needs a name of its own because the session keeps a
    // reference to it.
    const SUITransfer none = [](int) { return TW_UINT16(TWRC_FAILURE); };
    Session session(entry, transfer ? transfer : none, shotsDir);
    ok = Play(session, lines, why);
  }
  if (!ok) std::fprintf(stderr, "kora-scan: %s\n", why.c_str());
  return ok;
}
