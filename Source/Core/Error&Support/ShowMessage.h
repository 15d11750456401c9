// Error reporting: the one entry through which failures reach the user.
//
//   ShowMessage        show the alert of an error code, or return its text only
//   DriverError        the alert of a code below 0 (system, class-library and driver codes)
//   ScannerError       the alert of a device status code (0 and above)
//   GetButtonStr       the button texts of a button kind
//   GetFilterProcPtr, k_StdFileAlertProc   the alert's event filter
//   ShowAlertDialog    the standard alert itself
//   StDisableErr, StShowErr, IsLFAlertVisible
//
// Every text is an item of the string lists 16020 to 16028 of the framework's resources; the
// tables below say which item each code uses, its alert type and buttons, and how its
// parameter fills the text (AlertText.h). Codes 0 and -128, and device statuses 0 and 162,
// show nothing; nothing at all is shown while an StDisableErr lives.
#pragma once
#include "AlertText.h"
#include "CRefCount.h"
#include "Dialogs.h"
#include "StDisableOpr.h"

constexpr short kAlertNumberedList = 16020;
constexpr short kAlertMessageList = 16021;
constexpr short kAlertButtonList = 16022;
constexpr UInt16 kAlertDescriptionPosition = 0x300A;

// The record of code -20062: a size in the unit given.
struct SSizeParam {
  double first;
  double second;
  uint32_t unit;  // 0 inch, 1 centimetre, 5 pixels
};

// The record of code -20053: the limits of the output size.
struct SLimitParam {
  int32_t first;
  int32_t second;
  int32_t unused;
  int32_t kind;  // 16 or 17
};

unsigned char ShowMessage(short code, void* param, unsigned char textOnly);
bool DriverError(short code, Str255 message, Str255 explanation, short* alertType, unsigned char* buttonKind,
                 unsigned short* position, void* param);
bool ScannerError(short code, Str255 message, Str255 explanation, short* alertType, unsigned char* buttonKind,
                  unsigned short* position, void* param);
void GetButtonStr(unsigned char kind, Str255 defaultText, Str255 cancelText);
void GetFilterProcPtr(short code, ModalFilterUPP* filter);
Boolean k_StdFileAlertProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);
bool ShowAlertDialog(const Str255 message, const Str255 explanation, const Str255 defaultText,
                     const Str255 cancelText, ModalFilterUPP filter, short alertType, unsigned short position);

extern CRefCount sDisableErrRefCount;
extern CRefCount sShowErrRefCount;

// Alerts are off while one of these lives.
class StDisableErr : public StDisableOpr {
 public:
  StDisableErr() : StDisableOpr(&sDisableErrRefCount) {}
};

// Marks a driver alert as visible while it lives.
class StShowErr : public StDisableOpr {
 public:
  StShowErr() : StDisableOpr(&sShowErrRefCount) {}
};

bool IsLFAlertVisible();
