// CPageTone: saving the tone record to a tone file and loading one, through the file
// dialogs, with the open dialog's filter.
#include <algorithm>
#include <cstring>

#include "CPageTone.h"
#include "Controls.h"
#include "LControl.h"
#include "Folders.h"
#include "MacMemory.h"
#include "PrivateCaps.h"
#include "Resources.h"
#include "ShowMessage.h"
#include "UDesktop.h"
#include "UException.h"
#include "UNavServicesDialogs.h"

// The extension and type that ToneFileFilter compares with. The filter is handed no page, so
// OnToneLoadButton fills these shared values before it opens the dialog.
Str15 CPageTone::sSupportFileExtension = {0};
OSType CPageTone::sSupportFileType = 0;

namespace {

constexpr short kDriverFileNames = 16062;  // item 1: the proposed name of a tone file
constexpr short kOpenTitle = 1, kSaveTitle = 2, kColorSuffix = 3, kGraySuffix = 4, kColorFormat = 5, kGrayFormat = 6;
constexpr MessageT kSaveButton = FOUR_CHAR("ToSa"), kLoadButton = FOUR_CHAR("ToLo");
constexpr short kErrRefused = -20018;
constexpr short kErrFile = -20019;
constexpr OSType kAnyType = FOUR_CHAR("????");
// The save dialog offers a format popup from this library version on.
constexpr UInt32 kPopupLibraryVersion = 0x02000000;
// A length byte, then the extension. The literal is split because a, d and c are hex digits, and
// "\x03adc" would be read as one long escape.
const unsigned char kColorExtension[] = "\x03" "adc";
const unsigned char kGrayExtension[] = "\x03" "adg";

bool IsColor() { return UToneInfo::KindOfColorMode(ColorMode()) == kToneKindColor; }

void Append(Str255 to, const unsigned char* text) {
  // The joined text stops at 255 characters: after 250, a suffix of 10 adds only its first 5.
  const size_t n = std::min<size_t>(text[0], 255u - to[0]);
  std::memcpy(to + 1 + to[0], text + 1, n);
  to[0] = UInt8(to[0] + n);
}

// A format popup of one item, owned for the dialog's run.
class StFormatPopup {
 public:
  explicit StFormatPopup(bool color)
      : mItems(reinterpret_cast<NavMenuItemSpecArrayHandle>(NewHandleClear(sizeof(NavMenuItemSpec)))) {
    // Without memory for the item Get returns null, and the dialog gets no popup.
    if (!mItems) return;
    NavMenuItemSpec& item = **mItems;
    item.menuCreator = kAnyType;
    item.menuType = color ? kToneKindColor : kToneKindGray;
    GetIndString(item.menuItemName, kToneStrings, color ? kColorFormat : kGrayFormat);
  }
  ~StFormatPopup() {
    if (mItems) DisposeHandle(reinterpret_cast<Handle>(mItems));
  }
  StFormatPopup(const StFormatPopup&) = delete;
  StFormatPopup& operator=(const StFormatPopup&) = delete;
  NavMenuItemSpecArrayHandle Get() const { return mItems; }

 private:
  NavMenuItemSpecArrayHandle mItems;
};

// Owns an AEDesc and disposes of it on every way out, a thrown error included. Get gives null
// while it is empty, which tells the dialog that there is no default location.
class StDescriptor {
 public:
  StDescriptor() { AEInitializeDesc(&mDesc); }
  ~StDescriptor() { AEDisposeDesc(&mDesc); }
  StDescriptor(const StDescriptor&) = delete;
  StDescriptor& operator=(const StDescriptor&) = delete;
  AEDesc* Get() { return mDesc.dataHandle ? &mDesc : nullptr; }
  AEDesc mDesc;
};

class StReply {
 public:
  StReply() {
    // The destructor disposes of the reply even if the dialog failed, so the record has to be in
    // order before the dialog fills it.
    std::memset(&mReply, 0, sizeof mReply);
    AEInitializeDesc(&mReply.selection);
  }
  ~StReply() { NavDisposeReply(&mReply); }
  StReply(const StReply&) = delete;
  StReply& operator=(const StReply&) = delete;
  NavReplyRecord mReply;
};

// The last tone file, else the desktop folder of the system disk, else none.
bool DefaultLocation(const FSSpec& last, FSSpec* out) {
  if (last.name[0] != 0) {
    *out = last;
    return true;
  }
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  // False leaves out without a usable value, so callers read it only after true.
  if (FindFolder(kOnSystemDisk, kDesktopFolderType, kDontCreateFolder, &vRefNum, &dirID) != noErr) return false;
  const unsigned char none[1] = {0};
  return FSMakeFSSpec(vRefNum, dirID, none, out) == noErr;
}

// The save dialog's name field, found when the dialog starts.
ControlRef sNameField = nullptr;

// Selects the name up to its last '.', the whole name when there is none or it is the last
// character; only when the whole name is selected.
void SelectBaseName(bool onlyWhenAllSelected) {
  if (!sNameField) return;
  char name[256];
  Size length = 0;
  ControlEditTextSelectionRec sel = {0, 0};
  if (GetControlData(sNameField, kControlEditTextPart, kControlEditTextTextTag, sizeof name, name, &length) != noErr ||
      GetControlData(sNameField, kControlEditTextPart, kControlEditTextSelectionTag, sizeof sel, &sel, nullptr) != noErr)
    return;
  // GetControlData reports the full size of the text, which can be more than the buffer received.
  length = std::min<Size>(length, Size(sizeof name));
  // A partial selection is taken as the user's own and left alone.
  if (onlyWhenAllSelected && !(sel.selStart == 0 && sel.selEnd == length)) return;
  SInt16 end = SInt16(length);
  for (SInt16 i = SInt16(length - 1); i >= 0; --i)
    if (name[i] == '.') {
      // In "Tone.adc" the last dot is at index 4, so the selection runs from 0 to 4 and covers
      // "Tone".
      if (i != length - 1) end = i;
      break;
    }
  const ControlEditTextSelectionRec base = {0, end};
  SetControlData(sNameField, kControlEditTextPart, kControlEditTextSelectionTag, sizeof base, &base);
}

}  // namespace

void CPageTone::ListenToToneFileButtons() {
  // The constants serve both as pane IDs here and as messages in HandleToneFileMessage, so each
  // button must send its own ID. A missing button is passed over.
  for (PaneIDT id : {kSaveButton, kLoadButton})
    if (auto* button = dynamic_cast<LControl*>(FindPaneByID(id))) button->AddListener(this);
}

// True means the message was one of the two buttons' and has been dealt with; other messages are
// left to the caller.
bool CPageTone::HandleToneFileMessage(MessageT message) {
  if (message == kSaveButton) {
    OnToneSaveButton();
    return true;
  }
  if (message == kLoadButton) {
    OnToneLoadButton();
    return true;
  }
  return false;
}

void CPageTone::OnToneSaveButton() {
  const bool color = IsColor();
  NavDialogOptions options;
  NavGetDefaultDialogOptions(&options);
  GetIndString(options.windowTitle, kToneStrings, kSaveTitle);
  options.dialogOptionFlags &= ~(kNavAllowStationery | kNavSelectDefaultLocation);
  // The popup must outlive the dialog call, since the options hold only its handle.
  StFormatPopup popup(color);
  if (NavLibraryVersion() >= kPopupLibraryVersion) options.popupExtension = popup.Get();
  Str255 suffix;
  GetIndString(options.savedFileName, kDriverFileNames, 1);
  GetIndString(suffix, kToneStrings, color ? kColorSuffix : kGraySuffix);
  Append(options.savedFileName, suffix);

  StDescriptor location;
  FSSpec where;
  if (DefaultLocation(mLastAccSpec, &where)) AECreateDesc(typeFSS, &where, sizeof where, &location.mDesc);

  StReply reply;
  UDesktop::Deactivate();
  const OSErr err = NavPutFile(location.Get(), &reply.mReply, &options, nullptr, kAnyType, kNavGenericSignature, nullptr);
  // The desktop is activated again before the error is examined; otherwise a throw would leave the
  // windows deactivated.
  UDesktop::Activate();
  if (err != noErr && err != userCanceledErr) Throw_(err);
  // Cancelling ends here without a message, and the last location stays as it was.
  if (err != noErr || !reply.mReply.validRecord) return;

  FSSpec spec;
  if (AEGetNthPtr(&reply.mReply.selection, 1, typeFSS, nullptr, nullptr, &spec, sizeof spec, nullptr) != noErr) {
    ShowMessage(kErrFile, nullptr, 0);
    return;
  }
  // The place is remembered before writing, so the next dialog starts there even if the write
  // fails.
  SetLastAccSpec(spec);
  SToneInfo info;
  GetToneInfo(info);
  // Written beside an existing file and exchanged with it: a failed save keeps the old one.
  if (UToneInfo::WriteFile(spec, info) != noErr) ShowMessage(kErrFile, nullptr, 0);
}

void CPageTone::OnToneLoadButton() {
  const bool color = IsColor();
  // Both extension strings have the same size, so the size of one serves for either: length byte,
  // three letters and the closing zero.
  std::memcpy(sSupportFileExtension, color ? kColorExtension : kGrayExtension, sizeof kColorExtension);
  sSupportFileType = color ? kToneKindColor : kToneKindGray;

  UNavServicesDialogs::LFileChooser chooser;
  NavDialogOptions* options = chooser.GetDialogOptions();
  GetIndString(options->windowTitle, kToneStrings, kOpenTitle);
  options->dialogOptionFlags &= ~(kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles);
  StFormatPopup popup(color);
  options->popupExtension = popup.Get();
  chooser.SetObjectFilterProc(ToneFileFilter);
  FSSpec where;
  if (DefaultLocation(mLastAccSpec, &where)) chooser.SetDefaultLocation(where, false);
  if (!chooser.AskOpenFile(LFileTypeList())) return;

  FSSpec spec;
  chooser.GetFileSpec(1, spec);
  SetLastAccSpec(spec);
  SToneInfo info;
  // The record is read in full before the page is touched, so an unreadable file changes no tone
  // setting.
  if (UToneInfo::ReadFile(spec, info) != noErr) {
    ShowMessage(kErrFile, nullptr, 0);
    return;
  }
  // A record that was read can still be turned down by SetToneInfo; that has its own message,
  // apart from the one for file errors.
  if (!SetToneInfo(info, mChannel, 0)) ShowMessage(kErrRefused, nullptr, 0);
}

// True keeps an item in the list. Whatever cannot be examined is kept, folders stay so that one
// can browse through them, and a matching file type is enough without the extension.
Boolean CPageTone::ToneFileFilter(AEDesc* item, void* info, void*, short filterMode) {
  if (filterMode < kNavFilteringBrowserList || filterMode > kNavFilteringRecents) return true;
  if (!item || item->descriptorType != typeFSS || !info) return true;
  const auto* about = static_cast<const NavFileOrFolderInfo*>(info);
  if (about->isFolder || about->fileAndFolder.fileInfo.finderInfo.fdType == sSupportFileType) return true;
  FSSpec spec;
  if (AEGetDescDataSize(item) != Size(sizeof spec) || AEGetDescData(item, &spec, sizeof spec) != noErr) return true;
  const unsigned char* name = spec.name;
  // The search runs back from the last character and ends at 0, the length byte, which means that
  // the name has no dot.
  int dot = name[0];
  while (dot > 0 && name[dot] != '.') --dot;
  if (dot == 0) return false;
  const int length = name[0] - dot;
  // For "Tone.adc" the length is 8 and the dot is at 5, leaving 3 letters to compare. The lengths
  // are compared first, and capitals count as different.
  return length == sSupportFileExtension[0] && std::memcmp(name + dot + 1, sSupportFileExtension + 1, size_t(length)) == 0;
}

void CPageTone::ToneSaveEventProc(NavEventCallbackMessage selector, NavCBRec* params, void*) {
  if (!params) return;
  switch (selector) {
    case kNavCBStart:
      // Cleared before asking for the focus, so a field from an earlier dialog cannot remain if
      // none is found.
      sNameField = nullptr;
      GetKeyboardFocus(params->window, &sNameField);
      SelectBaseName(false);
      break;
    case kNavCBEvent: {
      const EventRecord* event = params->eventData.eventDataParms.event;
      // A key press can leave the whole name selected again; then the selection is cut back to the
      // part before the extension.
      if (event && (event->what == keyDown || event->what == autoKey)) SelectBaseName(true);
      break;
    }
    case kNavCBTerminate:
      // The control goes away with its dialog, so the pointer must not outlast it.
      sNameField = nullptr;
      break;
    default:
      break;
  }
}
