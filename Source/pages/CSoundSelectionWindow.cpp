/*
 * Lets the user choose whether a sound plays when a scan finishes, and which file. Setup copies
 * the caller's record into working values, the controls change only those, and closing with OK
 * copies them into mResult and broadcasts it. Button messages arrive in ListenToMessage; both OK
 * and Cancel end in AttemptClose by way of cmd_Close. While the file dialog is up, NavEventProc
 * and SoundFilter share the static pair sSupportFiles and sSupportFileCount, which holds the file
 * kinds currently shown.
 */
#include "CSoundSelectionWindow.h"

#include <cstring>

#include "CBalloon.h"
#include "Folders.h"
#include "LControl.h"
#include "LEventDispatcher.h"
#include "MacMemory.h"
#include "Quickdraw.h"
#include "SBalloonTip.h"
#include "Sound.h"
#include "StCurResAndSetLFResFile.h"
#include "TextUtils.h"
#include "UDesktop.h"
#include "UDialogKeys.h"
#include "UDrawingState.h"
#include "UException.h"
#include "UReanimator.h"
#include "UTextTraits.h"
#include "UUI.h"

namespace {
// The IDs of the play box and the choose button also serve as their message numbers in
// ListenToMessage.
constexpr PaneIDT kPlayBox = FOUR_CHAR("FinS");
constexpr PaneIDT kChooseButton = FOUR_CHAR("FinB");
constexpr PaneIDT kPathText = FOUR_CHAR("FinE");
constexpr PaneIDT kOK = FOUR_CHAR("Sdok");
constexpr PaneIDT kCancel = FOUR_CHAR("SdCn");
constexpr MessageT kMsgOK = 900;
constexpr MessageT kMsgCancel = 901;
constexpr ResIDT kListenerLinks = 500;
constexpr ResIDT kPathTraits = 16010;
constexpr short kPopupNames = 16027;
// Also passed as the row count of sBalloonSound, so the popup, kLists and that table must all keep
// four entries.
constexpr short kPopupItems = 4;

const SBalloonTip sBalloonSound[] = {
    {FOUR_CHAR("PlyM"), 16108, 1},
    {FOUR_CHAR("PlyB"), 16108, 2},
    {kPlayBox, 16108, 3},
    {kChooseButton, 16108, 4},
};

// Compares the text after the name's last '.' with an extension, as the file system does.
bool SameExtension(const unsigned char* name, const unsigned char* extension) {
  // Searches back from the end, so only the last dot counts. In "song.MIDI" the dot is at 5 and
  // the tail is the 4 bytes after it. A name without a dot matches nothing.
  int dot = name[0];
  while (dot > 0 && name[dot] != '.') --dot;
  if (dot == 0) return false;
  Str255 tail;
  tail[0] = UInt8(name[0] - dot);
  std::memcpy(tail + 1, name + dot + 1, tail[0]);
  // Case is ignored, so "MID" in the tables also covers "mid".
  return EqualString(tail, extension, false, false);
}
}  // namespace

// MP3 has two rows because its files are listed under two type codes; either code is enough for
// IsSupportFile.
const SSupportFile CSoundSelectionWindow::sSupporMediaFiles[] = {
    {FOUR_CHAR("MIDI"), reinterpret_cast<const unsigned char*>("\003MID")},
    {FOUR_CHAR("MIDI"), reinterpret_cast<const unsigned char*>("\003rmi")},
    {FOUR_CHAR("MIDI"), reinterpret_cast<const unsigned char*>("\004midi")},
    {FOUR_CHAR("AIFF"), reinterpret_cast<const unsigned char*>("\004aiff")},
    {FOUR_CHAR("WAVE"), reinterpret_cast<const unsigned char*>("\003wav")},
    {FOUR_CHAR("Mp3 "), reinterpret_cast<const unsigned char*>("\003mp3")},
    {FOUR_CHAR("MPEG"), reinterpret_cast<const unsigned char*>("\003mp3")},
};
const SSupportFile CSoundSelectionWindow::sSupporMidiFile[] = {
    {FOUR_CHAR("MIDI"), reinterpret_cast<const unsigned char*>("\003MID")},
    {FOUR_CHAR("MIDI"), reinterpret_cast<const unsigned char*>("\003rmi")},
    {FOUR_CHAR("MIDI"), reinterpret_cast<const unsigned char*>("\004midi")},
};
const SSupportFile CSoundSelectionWindow::sSupporAudioFile[] = {
    {FOUR_CHAR("WAVE"), reinterpret_cast<const unsigned char*>("\003wav")},
    {FOUR_CHAR("AIFF"), reinterpret_cast<const unsigned char*>("\004aiff")},
};
const SSupportFile CSoundSelectionWindow::sSupporMp3File[] = {
    {FOUR_CHAR("Mp3 "), reinterpret_cast<const unsigned char*>("\003mp3")},
    {FOUR_CHAR("MPEG"), reinterpret_cast<const unsigned char*>("\003mp3")},
};
// These counts bound the loops in IsSupportFile, so they must change with the tables above.
const short CSoundSelectionWindow::sSupportMediaFileCount = 7;
const short CSoundSelectionWindow::sSupportMidiFileCount = 3;
const short CSoundSelectionWindow::sSupportAudioFileCount = 2;
const short CSoundSelectionWindow::sSupportMp3FileCount = 2;
// This pointer and the count pointer below describe one table and must be switched together.
const SSupportFile* CSoundSelectionWindow::sSupportFiles = CSoundSelectionWindow::sSupporMediaFiles;
const short* CSoundSelectionWindow::sSupportFileCount = &CSoundSelectionWindow::sSupportMediaFileCount;

CSoundSelectionWindow::CSoundSelectionWindow(const SWindowInfo& info, LCommander* super) : CLFWindow(info, super) {
  std::memset(&mWorkFile, 0, sizeof mWorkFile);
  std::memset(&mResult, 0, sizeof mResult);
}

CSoundSelectionWindow::~CSoundSelectionWindow() {
  // A window the driver takes down while it is open leaves no balloon behind.
  CloseBalloonHelp(mBalloon);
}

void CSoundSelectionWindow::FinishCreate() {
  CLFWindow::FinishCreate();
  // Without these links the window's controls would not reach ListenToMessage.
  UReanimator::LinkListenerToControls(this, this, kListenerLinks);
  if (!mBalloon) mBalloon = SetBalloonHelp(this, sBalloonSound, kPopupItems, nullptr);
  InitializeSetting();
}

// Fills mResult as well as the working values, so fields of the record that this window does not
// edit go back to the caller unchanged. With no file name in the record, the path text is left
// alone.
void CSoundSelectionWindow::Setup(const SSoundData& record) {
  StCurResAndSetLFResFile resources;
  mResult = record;
  mWorkFile = record.file;
  mWorkFlag = record.play != 0;
  OnCheckplayfinishScan(mWorkFlag);
  if (mWorkFile.name[0] != 0) DrowFullPathName(mWorkFile);
}

// For the play box, param points to the control's new value; a null param is ignored.
void CSoundSelectionWindow::ListenToMessage(MessageT message, void* param) {
  StCurResAndSetLFResFile resources;
  if (message == kMsgOK || message == kMsgCancel) OnCloseSoundWindow(message == kMsgOK);
  else if (message == kChooseButton) OnPlayMusicAtfinishScan();
  else if (message == kPlayBox && param) OnCheckplayfinishScan(*static_cast<SInt32*>(param));
}

void CSoundSelectionWindow::OnCloseSoundWindow(bool ok) {
  // Must be set before the command is sent, because AttemptClose reads it to decide whether to
  // broadcast.
  mAccepted = ok;
  ProcessCommand(cmd_Close);
}

Boolean CSoundSelectionWindow::ObeyCommand(CommandT command, void* param) {
  if (command != cmd_Close) return CLFWindow::ObeyCommand(command, param);
  AttemptClose();
  return true;
}

void CSoundSelectionWindow::AttemptClose() {
  // The window lives on, hidden, until mCloser runs. A second close in that time stops here, so
  // the result is not broadcast twice.
  if (mCloser.IsRepeating()) return;
  LCommander* super = GetSuperCommander();
  // Only here do the working values reach mResult; after Cancel nothing is broadcast and the
  // listener keeps its old setting.
  if (mAccepted && (!super || super->AllowSubRemoval(this))) {
    mResult.file = mWorkFile;
    mResult.play = mWorkFlag;
    Hide();
    BroadcastMessage(msg_Result, &mResult);
  }
  CloseBalloonHelp(mBalloon);
  // Cleared so that the destructor does not close the same balloon a second time.
  mBalloon = nullptr;
  // The window goes at the next idle pass, after the button that closed it has finished.
  Hide();
  Deactivate();
  UDesktop::Activate();
  mCloser.StartRepeating();
}

void CSoundSelectionWindow::OnCheckplayfinishScan(long value) {
  if (value == 1) {
    UUI::SetValue(this, kPlayBox, 1);
    UUI::Enable(this, kChooseButton);
    UUI::Enable(this, kPathText);
  } else {
    UUI::SetValue(this, kPlayBox, 0);
    UUI::Disable(this, kChooseButton);
    UUI::Disable(this, kPathText);
  }
  mWorkFlag = value != 0;
}

// A key that stands for OK or Cancel is used up here and does not reach CLFWindow.
Boolean CSoundSelectionWindow::HandleKeyPress(const EventRecord& event) {
  if (UDialogKeys::ClickButtonForKey(this, event, kOK, kCancel)) return true;
  return CLFWindow::HandleKeyPress(event);
}

// Looks only through the table chosen in the dialog's popup, so the answer changes with
// sSupportFiles.
bool CSoundSelectionWindow::IsSupportFile(OSType fileType) {
  for (short i = 0; i < *sSupportFileCount; ++i)
    if (sSupportFiles[i].fileType == fileType) return true;
  return false;
}

bool CSoundSelectionWindow::IsSupportFile(const unsigned char* name) {
  if (!name) return false;
  for (short i = 0; i < *sSupportFileCount; ++i)
    if (SameExtension(name, sSupportFiles[i].extension)) return true;
  return false;
}

// Returning true shows the item. Calls for other parts of the dialog, folders, and items that
// cannot be read as an FSSpec are let through, so the user can still browse. A file is hidden only
// when neither its type nor its extension is in the current table.
Boolean CSoundSelectionWindow::SoundFilter(AEDesc* item, void* info, void*, short filterMode) {
  if (filterMode < kNavFilteringBrowserList || filterMode > kNavFilteringRecents) return true;
  const auto* about = static_cast<const NavFileOrFolderInfo*>(info);
  if (!item || item->descriptorType != typeFSS || !about || about->isFolder) return true;
  FSSpec spec;
  // The size is checked first so that a descriptor of another length is not read into the
  // fixed-size FSSpec.
  if (AEGetDescDataSize(item) != Size(sizeof spec) || AEGetDescData(item, &spec, sizeof spec) != noErr) return true;
  return IsSupportFile(about->fileAndFolder.fileInfo.finderInfo.fdType) || IsSupportFile(spec.name);
}

// Does two jobs while the dialog runs: it passes events on to the application's own windows, which
// would otherwise not be redrawn, and it switches the file table when a popup entry is chosen.
void CSoundSelectionWindow::NavEventProc(NavEventCallbackMessage selector, NavCBRec* params, void*) {
  if (!params) return;
  if (selector == kNavCBEvent) {
    const EventRecord* event = params->eventData.eventDataParms.event;
    LEventDispatcher* dispatcher = LEventDispatcher::GetCurrentEventDispatcher();
    try {
      if (event && dispatcher) dispatcher->DispatchEvent(*event);
    } catch (...) {
      // The dialog goes on whatever the driver's windows made of the event.
    }
    return;
  }
  if (selector != kNavCBPopupMenuSelect) return;
  const auto* chosen = static_cast<const NavMenuItemSpec*>(params->eventData.eventDataParms.param);
  if (!chosen) return;
  // Row i - 1 belongs to string i of kPopupNames, so the two must keep the same order. Choosing
  // the third name selects sSupporAudioFile with its count of 2.
  static const struct {
    const SSupportFile* files;
    const short* count;
  } kLists[kPopupItems] = {{sSupporMediaFiles, &sSupportMediaFileCount},
                           {sSupporMidiFile, &sSupportMidiFileCount},
                           {sSupporAudioFile, &sSupportAudioFileCount},
                           {sSupporMp3File, &sSupportMp3FileCount}};
  StCurResAndSetLFResFile resources;
  for (short i = 1; i <= kPopupItems; ++i) {
    Str255 name;
    GetIndString(name, kPopupNames, i);
    // The entry is recognised by its text, compared with case and accents, so the names must
    // differ from each other. If none matches, the former table stays in use.
    if (!EqualString(name, chosen->menuItemName, true, true)) continue;
    sSupportFiles = kLists[i - 1].files;
    sSupportFileCount = kLists[i - 1].count;
    return;
  }
}

void CSoundSelectionWindow::OnPlayMusicAtfinishScan() {
  // The table is static and keeps the choice made in the last dialog, so each new dialog starts
  // again with all media files.
  sSupportFiles = sSupporMediaFiles;
  sSupportFileCount = &sSupportMediaFileCount;

  NavDialogOptions options;
  NavGetDefaultDialogOptions(&options);
  GetIndString(options.windowTitle, 0, 0);
  // Cleared memory leaves the fields of each entry other than its name at zero.
  Handle popup = NewHandleClear(Size(sizeof(NavMenuItemSpec) * kPopupItems));
  if (!popup) Throw_(memFullErr);
  auto* items = reinterpret_cast<NavMenuItemSpec*>(*popup);
  for (short i = 1; i <= kPopupItems; ++i) GetIndString(items[i - 1].menuItemName, kPopupNames, i);
  options.popupExtension = reinterpret_cast<NavMenuItemSpecArrayHandle>(popup);
  // With multiple files turned off, the reply holds at most one, which is why only item 1 is read
  // below.
  options.dialogOptionFlags &= ~(kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles);

  FSSpec where;
  bool located = false;
  static const unsigned char kNoName[1] = {0};
  // Starts at the file already chosen; without one it tries the system sounds folder, then the
  // desktop. If both fail, the dialog gets no location and picks its own.
  if (mWorkFile.name[0] != 0) {
    where = mWorkFile;
    located = true;
  } else {
    SInt16 vRefNum = 0;
    SInt32 dirID = 0;
    if (FindFolder(kSystemDomain, kSystemSoundsFolderType, kDontCreateFolder, &vRefNum, &dirID) == noErr ||
        FindFolder(kOnSystemDisk, kDesktopFolderType, kDontCreateFolder, &vRefNum, &dirID) == noErr)
      located = FSMakeFSSpec(vRefNum, dirID, kNoName, &where) == noErr;
  }
  AEDesc location;
  AEInitializeDesc(&location);
  if (located) {
    AECreateDesc(typeFSS, &where, sizeof where, &location);
    // With this flag cleared, the dialog opens inside a default folder instead of showing it
    // selected in its parent.
    options.dialogOptionFlags &= ~kNavSelectDefaultLocation;
  }

  NavReplyRecord reply;
  std::memset(&reply, 0, sizeof reply);
  AEInitializeDesc(&reply.selection);
  // The windows are deactivated while the dialog is in front; the matching Activate comes before
  // any throw, so they are not left inactive after an error.
  UDesktop::Deactivate();
  const OSErr err = NavGetFile(located ? &location : nullptr, &reply, &options, &NavEventProc, nullptr, &SoundFilter,
                               nullptr, nullptr);
  UDesktop::Activate();
  AEDisposeDesc(&location);
  // The options refer to this handle, so it can go only after NavGetFile has returned.
  DisposeHandle(popup);
  // Cancelling is an ordinary outcome and keeps the former file; other errors are thrown once the
  // location and popup are disposed of.
  if (err != noErr && err != userCanceledErr) Throw_(err);
  if (err == noErr && reply.validRecord) {
    FSSpec chosen;
    if (AEGetNthPtr(&reply.selection, 1, typeFSS, nullptr, nullptr, &chosen, sizeof chosen, nullptr) == noErr) {
      // Changes the working copy only, so Cancel in this window still drops the choice.
      mWorkFile = chosen;
      DrowFullPathName(mWorkFile);
    }
  }
  NavDisposeReply(&reply);
}

// Shows the path shortened to fit its pane. If the path cannot be built, it beeps and leaves the
// old text.
void CSoundSelectionWindow::DrowFullPathName(FSSpec file) {
  LPane* text = FindPaneByID(kPathText);
  SInt16 length = 0;
  Handle path = nullptr;
  if (FSpGetFullPath(&file, &length, &path) != noErr || !path) {
    if (path) DisposeHandle(path);
    SysBeep(1);
    return;
  }
  Str255 shown;
  const Size size = GetHandleSize(path);
  // A Str255 holds 255 bytes at most: a 300-byte path is cut to its first 255.
  shown[0] = UInt8(size > 255 ? 255 : size);
  std::memcpy(shown + 1, *path, shown[0]);
  DisposeHandle(path);
  if (!text) return;
  StGrafPortSaver port;
  StTextState traits;
  text->FocusDraw();
  // TruncString measures with the port's current font, so the pane's traits must be set first. The
  // savers above restore the port and its text state afterwards.
  UTextTraits::SetPortTextTraits(kPathTraits);
  Rect frame;
  text->CalcPortFrameRect(frame);
  // Leaves 6 pixels spare: a pane 206 wide gives the text 200. Cutting in the middle keeps both
  // ends of the string visible.
  TruncString(SInt16(frame.right - frame.left - 6), shown, truncMiddle);
  UUI::SetDescriptor(this, kPathText, shown, false);
}
