// StandardAlert stand-in. There is no screen: an alert gets a headless window of the alert
// class for as long as it is up, its event filter is offered one null event, and it is logged
// and answered by a responder that a test or the host program sets (default: the default
// button). A filter that answers true with an item chooses that item itself.
#pragma once
#include "MacWindows.h"

typedef SInt16 AlertType;
constexpr AlertType kAlertStopAlert = 0;
constexpr AlertType kAlertNoteAlert = 1;
constexpr AlertType kAlertCautionAlert = 2;
constexpr AlertType kAlertPlainAlert = 3;
typedef SInt16 DialogItemIndex;
constexpr DialogItemIndex kAlertStdAlertOKButton = 1;
constexpr DialogItemIndex kAlertStdAlertCancelButton = 2;
constexpr DialogItemIndex kAlertStdAlertOtherButton = 3;

struct EventRecord;
struct OpaqueDialogPtr;
typedef OpaqueDialogPtr* DialogRef;
typedef Boolean (*ModalFilterProcPtr)(DialogRef dlg, EventRecord* event, DialogItemIndex* itemHit);
typedef ModalFilterProcPtr ModalFilterUPP;

constexpr SInt16 kAlertDefaultOKText = -1;
constexpr SInt16 kAlertDefaultCancelText = -1;
constexpr SInt16 kAlertDefaultOtherText = -1;
constexpr UInt16 kWindowDefaultPosition = 0;
constexpr UInt16 kWindowAlertPositionParentWindowScreen = 0x700A;

struct AlertStdAlertParamRec {
  Boolean movable;
  Boolean helpButton;
  ModalFilterUPP filterProc;
  ConstStringPtr defaultText;  // (ConstStringPtr)-1 selects the standard text
  ConstStringPtr cancelText;
  ConstStringPtr otherText;
  SInt16 defaultButton;
  SInt16 cancelButton;
  UInt16 position;
};

extern "C" {
KORA_EXPORT OSErr StandardAlert(AlertType type, ConstStr255Param error, ConstStr255Param explanation,
                                const AlertStdAlertParamRec* param, DialogItemIndex* outItemHit);
KORA_EXPORT ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc);
KORA_EXPORT void DisposeModalFilterUPP(ModalFilterUPP upp);
KORA_EXPORT Boolean StdFilterProc(DialogRef dlg, EventRecord* event, DialogItemIndex* itemHit);
KORA_EXPORT WindowRef GetDialogWindow(DialogRef dlg);
}

// What the alert looked like, for the responder and the log.
struct KoraAlertRecord {
  AlertType type;
  char message[256];
  char explanation[256];
  char defaultText[256];
  char cancelText[256];
  char otherText[256];
  Boolean hasCancel;
  Boolean hasOther;
  Boolean hasFilter;
  UInt16 position;
  DialogItemIndex itemHit;
  long filterCalls;
  WindowRef window;  // the alert's window; valid only while the responder runs
};
typedef DialogItemIndex (*KoraAlertResponder)(const KoraAlertRecord* alert, void* refCon);

extern "C" {
KORA_EXPORT void KoraAlertSetResponder(KoraAlertResponder responder, void* refCon);
KORA_EXPORT long KoraAlertCount(void);
KORA_EXPORT Boolean KoraAlertGet(long index, KoraAlertRecord* out);
KORA_EXPORT void KoraAlertClearLog(void);
// Print each alert on stderr as it is shown (the host program does).
KORA_EXPORT void KoraAlertSetEcho(Boolean on);
}

// Modal dialogs of the class library have no user either: each turn of a dialog's loop asks
// the responder which item of the dialog (by the id of its pane in the window layout) the user
// clicks; 0 clicks the default button, and without a responder the default button is clicked.
typedef UInt32 (*KoraDialogResponder)(WindowRef dialog, SInt16 layoutID, void* refCon);
extern "C" {
KORA_EXPORT void KoraDialogSetResponder(KoraDialogResponder responder, void* refCon);
KORA_EXPORT UInt32 KoraDialogNextClick(WindowRef dialog, SInt16 layoutID);
}
