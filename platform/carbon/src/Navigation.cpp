/*
 * Runs the file dialogs without showing them: a registered responder supplies the answer a user
 * would have given. The entry points pack their arguments into an SDialog and pass it to Run,
 * which works out the starting folder, asks the responder, drives the caller's event procedure and
 * filter, checks the answer and fills the reply. Each run that gets past the reply check is logged
 * as a KoraNavRecord for later reading. The responder, the log and the count of live replies share
 * one lock, and with no responder set a dialog counts as cancelled.
 */
#include "Navigation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Controls.h"
#include "Folders.h"
#include "MacMemory.h"
#include "MoreFilesExtras.h"

namespace {

constexpr UInt32 kLibraryVersion = 0x02008000;

// Not recursive, so Run releases it before calling the responder, the event procedure or the
// filter; those may call back into functions that take it.
std::mutex gLock;
KoraNavResponder gResponder = nullptr;
void* gRefCon = nullptr;
std::vector<KoraNavRecord> gLog;
// Goes up when Run accepts an answer and down when NavDisposeReply meets a valid reply, so a count
// above zero means replies still to be disposed.
long gLiveReplies = 0;

void CopyPString(const unsigned char* p, char* out, size_t size) {
  // A null string copies as empty. One byte is kept for the terminator, so size must be at least
  // 1, and longer text is cut.
  const size_t n = std::min<size_t>(p ? p[0] : 0, size - 1);
  if (n) std::memcpy(out, p + 1, n);
  out[n] = 0;
}

void CopyText(const std::string& text, char* out, size_t size) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

std::string PathOf(const FSSpec& spec) {
  char path[1024];
  // An empty result means the spec could not be turned into a path; callers test for that.
  return KoraPathOfSpec(&spec, path, sizeof path) == noErr ? path : "";
}

bool IsFolder(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "/a/b" gives "/a"; "/a" and a name without a slash both give "/".
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The folder the dialog opens on without a default location: the desktop, else the root of
// the system.
std::string Desktop() {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  char path[1024];
  if (FindFolder(kOnSystemDisk, kDesktopFolderType, kDontCreateFolder, &vRefNum, &dirID) == noErr &&
      KoraPathOfDir(vRefNum, dirID, path, sizeof path) == noErr)
    return path;
  KoraSystemRoot(path, sizeof path);
  return path;
}

// One dialog call's arguments. The pointers are borrowed for the length of Run, and the entry
// points fill the fields by position, so their order must match those initialisers.
struct SDialog {
  KoraNavKind kind;
  const AEDesc* defaultLocation;
  const NavDialogOptions* options;
  NavEventUPP eventProc;
  NavObjectFilterUPP filterProc;
  void* callBackUD;
  OSType fileType, fileCreator;
};

// A folder on a read-only volume cannot be written; a volume's root may be a mount point.
void MarkVolumeFolder(const std::string& path, Boolean& writeable, Boolean& mounted) {
  KoraVolumeInfo volume = {};
  Boolean root = false;
  // If no volume is found, the flags keep the values the caller gave them.
  if (!KoraFilesVolumeOf(path.c_str(), nullptr, &volume, &root)) return;
  if (volume.readOnly) writeable = false;
  if (root) mounted = volume.mounted;
}

// Builds what a filter is told about an entry. The spec is read for files alone, to get their
// Finder information; a file whose information cannot be read stays marked visible.
NavFileOrFolderInfo InfoOf(const std::string& path, const FSSpec& spec, bool folder) {
  NavFileOrFolderInfo info = {};
  info.isFolder = folder;
  info.visible = true;
  FInfo finder = {};
  if (folder) {
    auto& f = info.fileAndFolder.folderInfo;
    f.readable = access(path.c_str(), R_OK) == 0;
    f.writeable = access(path.c_str(), W_OK) == 0;
    MarkVolumeFolder(path, f.writeable, f.mounted);
  } else if (FSpGetFInfo(&spec, &finder) == noErr) {
    info.fileAndFolder.fileInfo.finderInfo = finder;
    info.visible = !(finder.fdFlags & kIsInvisible);
  }
  return info;
}

// Whether the filter lets the entry through, as the browser list asks it.
bool Offered(const SDialog& d, const std::string& path) {
  const bool folder = IsFolder(path);
  // The folder chooser drops files before the filter is asked, so its filter sees folders only.
  if (d.kind == kKoraNavFolder && !folder) return false;
  if (!d.filterProc) return true;
  FSSpec spec;
  if (KoraSpecOfPath(path.c_str(), &spec) != noErr) return false;
  NavFileOrFolderInfo info = InfoOf(path, spec, folder);
  AEDesc item;
  AECreateDesc(typeFSS, &spec, sizeof spec, &item);
  const bool shown = d.filterProc(&item, &info, d.callBackUD, kNavFilteringBrowserList);
  // The descriptor is disposed as soon as the filter returns, so a filter must copy what it wants
  // to keep.
  AEDisposeDesc(&item);
  return shown;
}

// Walks the shown folder by catalogue index, starting at 1, and stops at the first index that
// returns an error. Entries that pass Offered are written one a line, folders with a trailing
// slash.
void ListOffered(const SDialog& d, KoraNavRecord& rec) {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  if (KoraDirIDOfPath(rec.folderShown, &vRefNum, &dirID) != noErr) return;
  std::string offered;
  const std::string folder = rec.folderShown;
  for (SInt16 index = 1;; ++index) {
    Str63 name;
    // Built afresh for each index, because the call writes its results into the same block that
    // carries the request.
    CInfoPBRec pb = {};
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = vRefNum;
    pb.hFileInfo.ioFDirIndex = index;
    pb.hFileInfo.ioDirID = dirID;
    if (PBGetCatInfoSync(&pb) != noErr) break;
    const std::string entry(reinterpret_cast<const char*>(name + 1), name[0]);
    // The root is treated as an empty prefix, so an entry there becomes "/name" and not "//name".
    const std::string path = (folder == "/" ? "" : folder) + "/" + entry;
    if (!Offered(d, path)) continue;
    offered += entry + (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask ? "/\n" : "\n");
  }
  // A list longer than the record's buffer is cut, possibly in the middle of a name.
  CopyText(offered, rec.offered, sizeof rec.offered);
}

// The file or folder the answer names, checked as the dialog's kind allows: an existing file to open,
// a name in an existing folder to save, an existing folder to choose.
OSErr AnsweredSpec(KoraNavKind kind, const char* path, FSSpec* spec, bool* replacing) {
  // fnfErr here means that the folder exists and the name does not, which is what saving a new
  // file needs; other errors are passed on.
  const OSErr err = KoraSpecOfPath(path, spec);
  *replacing = err == noErr;
  if (kind == kKoraNavSave) {
    if (err == fnfErr) return noErr;
    // Saving over an existing file is allowed, but a name that belongs to a folder is refused.
    return err ? err : IsFolder(path) ? paramErr : noErr;
  }
  if (err) return err;
  // The kind and the entry must agree: a file given to the folder chooser yields dirNFErr, and a
  // folder given to an open dialog yields fnfErr.
  if ((kind == kKoraNavFolder) != IsFolder(path)) return kind == kKoraNavFolder ? dirNFErr : fnfErr;
  return noErr;
}

// The save dialog's window (never shown) with its name field, which holds the keys; the
// proposed name comes wholly selected, as the dialog opens.
class StSaveWindow {
 public:
  explicit StSaveWindow(const unsigned char* name) {
    const Rect bounds = {100, 100, 300, 500};
    // On failure both members may stay null; Selection and the destructor test for that.
    if (CreateNewWindow(kMovableModalWindowClass, kWindowNoAttributes, &bounds, &mWindow) != noErr) return;
    const Rect field = {20, 20, 36, 300};
    mField = KoraNewControl(mWindow, kControlKindEditText, &field);
    SetControlData(mField, kControlEditTextPart, kControlEditTextTextTag, name[0], name + 1);
    // The selection runs from 0 to the name's length, so a proposed "Song" is selected as 0 to 4.
    const ControlEditTextSelectionRec all = {0, SInt16(name[0])};
    SetControlData(mField, kControlEditTextPart, kControlEditTextSelectionTag, sizeof all, &all);
    SetKeyboardFocus(mWindow, mField, kControlEditTextPart);
  }
  ~StSaveWindow() {
    if (mField) DisposeControl(mField);
    if (mWindow) DisposeWindow(mWindow);
  }
  StSaveWindow(const StSaveWindow&) = delete;
  StSaveWindow& operator=(const StSaveWindow&) = delete;
  WindowRef Window() const { return mWindow; }
  // The name as the event procedure left it selected.
  void Selection(KoraNavRecord& rec) const {
    ControlEditTextSelectionRec sel = {0, 0};
    if (mField) GetControlData(mField, kControlEditTextPart, kControlEditTextSelectionTag, sizeof sel, &sel, nullptr);
    rec.nameSelection[0] = sel.selStart;
    rec.nameSelection[1] = sel.selEnd;
  }

 private:
  WindowRef mWindow = nullptr;
  ControlRef mField = nullptr;
};

OSErr Run(const SDialog& d, NavReplyRecord* reply) {
  if (!reply) return paramErr;
  // Cleared before anything can fail, so a cancelled or failed reply can still be given to
  // NavDisposeReply.
  std::memset(reply, 0, sizeof *reply);
  AEInitializeDesc(&reply->selection);
  KoraNavRecord rec = {};
  rec.kind = d.kind;
  NavDialogOptions options;
  if (d.options)
    options = *d.options;
  else
    NavGetDefaultDialogOptions(&options);
  CopyPString(options.windowTitle, rec.title, sizeof rec.title);
  if (d.kind == kKoraNavSave) CopyPString(options.savedFileName, rec.savedFileName, sizeof rec.savedFileName);
  rec.flags = options.dialogOptionFlags;
  rec.fileType = d.fileType;
  rec.fileCreator = d.fileCreator;
  rec.hasFilter = d.filterProc != nullptr;
  rec.hasEventProc = d.eventProc != nullptr;

  std::string shown = Desktop();
  FSSpec location;
  // The location counts only if it is a file spec of exactly the right size; otherwise the dialog
  // opens on the desktop.
  if (d.defaultLocation && d.defaultLocation->descriptorType == typeFSS &&
      AEGetDescDataSize(d.defaultLocation) == Size(sizeof location) &&
      AEGetDescData(d.defaultLocation, &location, sizeof location) == noErr) {
    const std::string path = PathOf(location);
    if (!path.empty()) {
      rec.hasDefaultLocation = true;
      CopyText(path, rec.defaultLocation, sizeof rec.defaultLocation);
      // A file as the default location opens the folder that holds it.
      shown = IsFolder(path) ? path : ParentOf(path);
    }
  }
  CopyText(shown, rec.folderShown, sizeof rec.folderShown);

  std::vector<NavMenuItemSpec> popup;
  if (options.popupExtension && *options.popupExtension) {
    const size_t count = size_t(GetHandleSize(reinterpret_cast<Handle>(options.popupExtension))) / sizeof(NavMenuItemSpec);
    // Copied out of the handle, so the item pointer later given to the event procedure stays good
    // even if the handle's block moves.
    popup.assign(*options.popupExtension, *options.popupExtension + count);
  }
  // This is the full count, even when the record has room for fewer names.
  rec.popupCount = short(popup.size());
  for (size_t i = 0; i < popup.size() && i < size_t(kKoraNavMaxPopupItems); ++i)
    CopyPString(popup[i].menuItemName, rec.popupItems[i], sizeof rec.popupItems[i]);

  KoraNavAnswer answer = {};
  // Cancel is the default, so a missing responder, or one that leaves the answer alone, cancels.
  answer.cancel = true;
  KoraNavResponder responder;
  void* refCon;
  {
    // The responder and its refCon are read together, so a change made meanwhile cannot pair one
    // with the other's old value.
    std::lock_guard<std::mutex> g(gLock);
    responder = gResponder;
    refCon = gRefCon;
  }
  if (responder) responder(&rec, &answer, refCon);

  std::unique_ptr<StSaveWindow> window;
  if (d.kind == kKoraNavSave) window = std::make_unique<StSaveWindow>(options.savedFileName);
  NavCBRec cb = {};
  // The context is the address of a local record, so it must not be used after Run returns.
  cb.context = reinterpret_cast<NavContext>(&rec);
  cb.window = window ? window->Window() : nullptr;
  // Calls are counted only when there is an event procedure, so eventCalls is the number really
  // made.
  const auto call = [&](NavEventCallbackMessage selector) {
    if (!d.eventProc) return;
    ++rec.eventCalls;
    d.eventProc(selector, &cb, d.callBackUD);
  };
  // The order is start, the pop-up choice if there is one, a null event, then accept or cancel,
  // and terminate last.
  call(kNavCBStart);
  if (answer.popupItem >= 1 && size_t(answer.popupItem) <= popup.size()) {
    cb.eventData.eventDataParms.param = &popup[size_t(answer.popupItem) - 1];
    call(kNavCBPopupMenuSelect);
    cb.eventData.eventDataParms.param = nullptr;
  }
  EventRecord idle = {};
  idle.what = nullEvent;
  cb.eventData.eventDataParms.event = &idle;
  call(kNavCBEvent);
  cb.eventData.eventDataParms.event = nullptr;
  // Listed after the pop-up choice and the idle event, so a filter that depends on what the event
  // procedure set up then sees the new state. The name selection is read here for the same reason.
  ListOffered(d, rec);
  if (window) window->Selection(rec);

  OSErr result = userCanceledErr;
  if (!answer.cancel) {
    FSSpec spec;
    bool replacing = false;
    // An answer that fails its check returns that error; neither accept nor cancel is sent, but
    // terminate still is.
    result = AnsweredSpec(d.kind, answer.path, &spec, &replacing);
    if (result == noErr) {
      call(kNavCBAccept);
      reply->version = 0;
      reply->validRecord = true;
      // AnsweredSpec also sets replacing for existing files being opened, so it is passed on for
      // saves alone.
      reply->replacing = d.kind == kKoraNavSave && replacing;
      reply->keyScript = smSystemScript;
      AECreateList(nullptr, 0, false, &reply->selection);
      // The selection is a list even for one file, and its items are numbered from 1.
      AEPutPtr(&reply->selection, 1, typeFSS, &spec, sizeof spec);
      // The guard ends with this block, before the cancel and terminate calls run.
      std::lock_guard<std::mutex> g(gLock);
      ++gLiveReplies;
    }
  }
  if (result == userCanceledErr) call(kNavCBCancel);
  call(kNavCBTerminate);
  rec.result = result;
  std::lock_guard<std::mutex> g(gLock);
  // Logged last, so the record includes the result and the count of all event calls.
  gLog.push_back(rec);
  return result;
}

}  // namespace

extern "C" {

OSErr NavGetDefaultDialogOptions(NavDialogOptions* options) {
  if (!options) return paramErr;
  std::memset(options, 0, sizeof *options);
  options->dialogOptionFlags = kNavDefaultNavDlogOptions;
  options->location = Point{-1, -1};
  return noErr;
}

OSErr NavPutFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options, NavEventUPP eventProc,
                 OSType fileType, OSType fileCreator, void* callBackUD) {
  return Run({kKoraNavSave, defaultLocation, options, eventProc, nullptr, callBackUD, fileType, fileCreator}, reply);
}

OSErr NavGetFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options, NavEventUPP eventProc,
                 NavPreviewUPP, NavObjectFilterUPP filterProc, NavTypeListHandle, void* callBackUD) {
  // The preview procedure and the type list are not used; the filter alone decides which entries
  // are listed.
  return Run({kKoraNavOpen, defaultLocation, options, eventProc, filterProc, callBackUD, 0, 0}, reply);
}

OSErr NavChooseFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options, NavEventUPP eventProc,
                    NavPreviewUPP previewProc, NavObjectFilterUPP filterProc, NavTypeListHandle typeList,
                    void* callBackUD) {
  return NavGetFile(defaultLocation, reply, options, eventProc, previewProc, filterProc, typeList, callBackUD);
}

OSErr NavChooseFolder(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                      NavEventUPP eventProc, NavObjectFilterUPP filterProc, void* callBackUD) {
  return Run({kKoraNavFolder, defaultLocation, options, eventProc, filterProc, callBackUD, 0, 0}, reply);
}

OSErr NavDisposeReply(NavReplyRecord* reply) {
  if (!reply) return paramErr;
  // Cancelled and failed replies were never counted, so they do not lower the count. Clearing
  // validRecord below stops a second dispose from counting again.
  if (reply->validRecord) {
    std::lock_guard<std::mutex> g(gLock);
    --gLiveReplies;
  }
  AEDisposeDesc(&reply->selection);
  reply->validRecord = false;
  return noErr;
}

UInt32 NavLibraryVersion(void) { return kLibraryVersion; }
Boolean NavServicesAvailable(void) { return true; }

// A UPP here is the procedure pointer itself, so the dispose functions have nothing to free.
NavEventUPP NewNavEventUPP(NavEventProcPtr proc) { return proc; }
void DisposeNavEventUPP(NavEventUPP) {}
NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc) { return proc; }
void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}
NavPreviewUPP NewNavPreviewUPP(NavPreviewProcPtr proc) { return proc; }
void DisposeNavPreviewUPP(NavPreviewUPP) {}

void KoraNavSetResponder(KoraNavResponder responder, void* refCon) {
  std::lock_guard<std::mutex> g(gLock);
  gResponder = responder;
  gRefCon = refCon;
}

long KoraNavCount(void) {
  std::lock_guard<std::mutex> g(gLock);
  return long(gLog.size());
}

Boolean KoraNavGet(long index, KoraNavRecord* out) {
  std::lock_guard<std::mutex> g(gLock);
  // The record is copied out under the lock, so the caller's copy survives KoraNavClearLog.
  if (index < 0 || size_t(index) >= gLog.size() || !out) return false;
  *out = gLog[size_t(index)];
  return true;
}

void KoraNavClearLog(void) {
  std::lock_guard<std::mutex> g(gLock);
  gLog.clear();
}

long KoraNavLiveReplies(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gLiveReplies;
}
}
