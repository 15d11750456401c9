// Navigation Services stand-in: the save, open and choose-folder dialogs. There is no user:
// each dialog asks the responder a test or the host program installed for its answer (a
// path, or cancel, and a popup item chosen first). Each dialog runs its event procedure
// (start, the popup choice, one null event, end), applies its object filter to the real
// entries of the folder it shows and is logged with what it offered, so a test sees what
// the user would have been offered. Without a responder every dialog is cancelled.
#pragma once
#include "AppleEvents.h"
#include "Files.h"
#include "MacWindows.h"

constexpr OSType kNavGenericSignature = FOUR_CHAR("****");

typedef UInt32 NavDialogOptionFlags;
constexpr NavDialogOptionFlags kNavNoTypePopup = 0x00000001;
constexpr NavDialogOptionFlags kNavDontAutoTranslate = 0x00000002;
constexpr NavDialogOptionFlags kNavDontAddTranslateItems = 0x00000004;
constexpr NavDialogOptionFlags kNavAllowStationery = 0x00000020;
constexpr NavDialogOptionFlags kNavAllowPreviews = 0x00000040;
constexpr NavDialogOptionFlags kNavAllowMultipleFiles = 0x00000080;
constexpr NavDialogOptionFlags kNavAllowInvisibleFiles = 0x00000100;
constexpr NavDialogOptionFlags kNavDontResolveAliases = 0x00000200;
constexpr NavDialogOptionFlags kNavSelectDefaultLocation = 0x00000400;
constexpr NavDialogOptionFlags kNavSelectAllReadableItem = 0x00000800;
constexpr NavDialogOptionFlags kNavDefaultNavDlogOptions =
    kNavDontAddTranslateItems | kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles;

// An item of the format popup.
struct NavMenuItemSpec {
  UInt16 version;
  OSType menuCreator;
  OSType menuType;
  Str255 menuItemName;
  char reserved[245];
};
typedef NavMenuItemSpec* NavMenuItemSpecArrayPtr;
typedef NavMenuItemSpecArrayPtr* NavMenuItemSpecArrayHandle;
typedef NavMenuItemSpecArrayPtr NavMenuItemSpecPtr;

struct NavDialogOptions {
  UInt16 version;
  NavDialogOptionFlags dialogOptionFlags;
  Point location;  // -1, -1: the dialog's own place
  Str255 clientName;
  Str255 windowTitle;
  Str255 actionButtonLabel;
  Str255 cancelButtonLabel;
  Str255 savedFileName;  // the name a save dialog proposes
  Str255 message;
  UInt32 preferenceKey;
  NavMenuItemSpecArrayHandle popupExtension;  // a handle of NavMenuItemSpec, or null
  char reserved[494];
};

struct NavReplyRecord {
  UInt16 version;
  Boolean validRecord;
  Boolean replacing;
  Boolean isStationery;
  Boolean translationNeeded;
  AEDesc selection;  // a list of 'fss ' descriptors: read it with AECountItems and AEGetNthPtr
  ScriptCode keyScript;
  Handle fileTranslation;
  UInt32 reserved1;
  char reserved[231];
};

typedef SInt16 NavFilterModes;
constexpr NavFilterModes kNavFilteringBrowserList = 0;
constexpr NavFilterModes kNavFilteringFavorites = 1;
constexpr NavFilterModes kNavFilteringRecents = 2;
constexpr NavFilterModes kNavFilteringShortCutVolumes = 3;
constexpr NavFilterModes kNavFilteringLocationPopup = 4;

// What the object filter learns of an item beside its descriptor.
struct NavFileOrFolderInfo {
  UInt16 version;
  Boolean isFolder;
  Boolean visible;
  UInt32 creationDate;
  UInt32 modificationDate;
  union {
    struct {
      Boolean locked;
      Boolean resourceOpen;
      Boolean dataOpen;
      Boolean reserved1;
      UInt32 dataSize;
      UInt32 resourceSize;
      FInfo finderInfo;
    } fileInfo;
    struct {
      Boolean shareable;
      Boolean sharePoint;
      Boolean mounted;
      Boolean readable;
      Boolean writeable;
      Boolean reserved2;
      UInt32 numberOfFiles;
      UInt16 finderFlags;  // the folder's Finder flags (bit 15: an alias)
    } folderInfo;
  } fileAndFolder;
};

typedef SInt32 NavEventCallbackMessage;
constexpr NavEventCallbackMessage kNavCBEvent = 0;
constexpr NavEventCallbackMessage kNavCBCustomize = 1;
constexpr NavEventCallbackMessage kNavCBStart = 2;
constexpr NavEventCallbackMessage kNavCBTerminate = 3;
constexpr NavEventCallbackMessage kNavCBAdjustRect = 4;
constexpr NavEventCallbackMessage kNavCBNewLocation = 5;
constexpr NavEventCallbackMessage kNavCBShowDesktop = 6;
constexpr NavEventCallbackMessage kNavCBSelectEntry = 7;
constexpr NavEventCallbackMessage kNavCBPopupMenuSelect = 8;
constexpr NavEventCallbackMessage kNavCBAccept = 9;
constexpr NavEventCallbackMessage kNavCBCancel = 10;

typedef struct OpaqueNavContext* NavContext;

struct NavEventDataInfo {
  EventRecord* event;  // kNavCBEvent
  void* param;         // kNavCBPopupMenuSelect: the NavMenuItemSpec chosen
};
struct NavEventData {
  NavEventDataInfo eventDataParms;
  SInt16 itemHit;
};
struct NavCBRec {
  UInt16 version;
  NavContext context;
  WindowRef window;  // the dialog's window; its keyboard focus is the save dialog's name field
  Rect customRect;
  Rect previewRect;
  NavEventData eventData;
  SInt32 userAction;
  char reserved[218];
};
typedef NavCBRec* NavCBRecPtr;

typedef void (*NavEventProcPtr)(NavEventCallbackMessage selector, NavCBRecPtr params, void* callBackUD);
typedef NavEventProcPtr NavEventUPP;
typedef Boolean (*NavPreviewProcPtr)(NavCBRecPtr params, void* callBackUD);
typedef NavPreviewProcPtr NavPreviewUPP;
typedef Boolean (*NavObjectFilterProcPtr)(AEDesc* item, void* info, void* callBackUD, NavFilterModes filterMode);
typedef NavObjectFilterProcPtr NavObjectFilterUPP;
typedef Handle NavTypeListHandle;

constexpr OSErr kNavMissingKindStringErr = -5699;
constexpr OSErr kNavInvalidSystemConfigErr = -5696;
constexpr OSErr kNavWrongDialogStateErr = -5694;
constexpr OSErr kNavInvalidCustomControlMessageErr = -5698;

extern "C" {
KORA_EXPORT OSErr NavGetDefaultDialogOptions(NavDialogOptions* options);
// Each dialog takes a default location as an 'fss ' descriptor (a folder shows that folder, a
// file its folder with the file's name) or null (the desktop of the system disk).
KORA_EXPORT OSErr NavPutFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                             NavEventUPP eventProc, OSType fileType, OSType fileCreator, void* callBackUD);
KORA_EXPORT OSErr NavGetFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                             NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                             NavTypeListHandle typeList, void* callBackUD);
KORA_EXPORT OSErr NavChooseFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                                NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                                NavTypeListHandle typeList, void* callBackUD);
KORA_EXPORT OSErr NavChooseFolder(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* options,
                                  NavEventUPP eventProc, NavObjectFilterUPP filterProc, void* callBackUD);
KORA_EXPORT OSErr NavDisposeReply(NavReplyRecord* reply);
// 0x0200 in the high word: the library of the systems that offer the format popup in the save
// dialog.
KORA_EXPORT UInt32 NavLibraryVersion(void);
KORA_EXPORT Boolean NavServicesAvailable(void);

KORA_EXPORT NavEventUPP NewNavEventUPP(NavEventProcPtr proc);
KORA_EXPORT void DisposeNavEventUPP(NavEventUPP upp);
KORA_EXPORT NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr proc);
KORA_EXPORT void DisposeNavObjectFilterUPP(NavObjectFilterUPP upp);
KORA_EXPORT NavPreviewUPP NewNavPreviewUPP(NavPreviewProcPtr proc);
KORA_EXPORT void DisposeNavPreviewUPP(NavPreviewUPP upp);
}

// Stand-in extras: the responder, the log of dialogs shown.
enum KoraNavKind : UInt8 { kKoraNavSave = 1, kKoraNavOpen = 2, kKoraNavFolder = 3 };

constexpr int kKoraNavMaxPopupItems = 8;
// The dialog as it was shown.
struct KoraNavRecord {
  KoraNavKind kind;
  char title[256];
  char savedFileName[256];
  NavDialogOptionFlags flags;
  OSType fileType, fileCreator;  // the save dialog's
  Boolean hasDefaultLocation;
  char defaultLocation[1024];  // its POSIX path
  char folderShown[1024];
  short popupCount;
  char popupItems[kKoraNavMaxPopupItems][64];
  Boolean hasFilter, hasEventProc;
  long eventCalls;  // calls of the event procedure
  SInt16 nameSelection[2];  // the save dialog's name field: its selection once the dialog started
  // The entries of the folder shown that the filter let through, in name order, a line each
  // (folders end in '/').
  char offered[4096];
  OSErr result;
};

// The answer: cancel, or the path of the file (open), the new file (save) or the folder; the
// popup item (1-based) is chosen first, 0 for none.
struct KoraNavAnswer {
  Boolean cancel;
  char path[1024];
  short popupItem;
};
typedef void (*KoraNavResponder)(const KoraNavRecord* dialog, KoraNavAnswer* answer, void* refCon);

extern "C" {
KORA_EXPORT void KoraNavSetResponder(KoraNavResponder responder, void* refCon);
KORA_EXPORT long KoraNavCount(void);
KORA_EXPORT Boolean KoraNavGet(long index, KoraNavRecord* out);
KORA_EXPORT void KoraNavClearLog(void);
// Replies and their descriptors not yet disposed of.
KORA_EXPORT long KoraNavLiveReplies(void);
}
