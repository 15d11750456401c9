/*
 * Turns an error code into a message and shows it as a standard alert, or only hands back its
 * text. ShowMessage sends negative codes to DriverError and the others to ScannerError; both fill
 * the texts from string lists and say whether there is anything to show. DriverError finds the
 * code's table row, whose form tells FillFromParam how to read the untyped parameter. For an
 * alert, GetButtonStr then picks the button texts, GetFilterProcPtr makes the event filter, and
 * ShowAlertDialog runs the alert and frees that filter.
 */
#include "ShowMessage.h"

#include <cstdio>
#include <cstring>

#include "CIop.h"
#include "CocoaBridge.h"
#include "LEventDispatcher.h"
#include "LWindow.h"
#include "Quickdraw.h"
#include "Resources.h"
#include "StBundleRes.h"
#include "UDrawingState.h"
#include "UModalAlerts.h"
#include "UResourceMgr.h"

// While this is above 0, ShowMessage shows nothing and answers 1, as if the user had agreed.
CRefCount sDisableErrRefCount;
CRefCount sShowErrRefCount;

namespace {

constexpr short kStop = kAlertStopAlert;
constexpr short kNote = kAlertNoteAlert;
constexpr short kCaution = kAlertCautionAlert;

// How a code's parameter fills its message.
enum EForm {
  kPlain,         // the item as it stands
  kFileText,      // formatted with the text "xxx.txt"
  kABCText,       // formatted with the text "ABC"
  kNoArguments,   // formatted with no arguments
  kNumber,        // N: the parameter itself is a signed 32-bit number
  kReal,          // D: a double
  kPascal,        // P: a length-prefixed text
  kTwoHalves,     // W: two 16-bit numbers, the lower-addressed first
  kValueList,     // R: the "%d" placeholders fitted to the values
  kTwoLowHalves,  // R with two values: their low 16 bits
  kLimits,        // Q: two integers; kind 16 or 17 chooses the item
  kSize,          // S: two numbers in a unit; the unit chooses the item
  kFlag,          // F: a flag byte chooses the item
  kWithParam,     // the second item when any parameter is given
};

// One driver code's alert. buttonKind is the row of kItems in GetButtonStr that names its buttons.
// The form also fixes what the caller's parameter must be, so changing it changes the contract
// with the callers that raise that code.
struct SDriverAlert {
  short code;
  short list;
  short item;
  short explanation;  // item of 16021, 0 for none
  short alertType;
  unsigned char buttonKind;
  EForm form;
};

// The search in DriverError does not stop at a match, so of two rows with the same code the last
// would win.
const SDriverAlert kDriverAlerts[] = {
    {-27, 16020, 2, 0, kStop, 0, kPlain},
    {-34, 16021, 9, 0, kStop, 0, kPlain},
    {-37, 16024, 3, 0, kCaution, 0, kFileText},
    {-43, 16021, 8, 0, kStop, 0, kPlain},
    {-108, 16021, 14, 15, kStop, 0, kPlain},
    {-20001, 16023, 1, 0, kNote, 2, kPlain},
    {-20002, 16021, 3, 0, kCaution, 1, kABCText},
    {-20003, 16021, 4, 0, kNote, 4, kPlain},
    {-20004, 16021, 6, 0, kCaution, 0, kPlain},
    {-20006, 16021, 10, 0, kStop, 0, kPlain},
    {-20007, 16021, 5, 0, kCaution, 0, kPlain},
    {-20009, 16021, 11, 0, kCaution, 0, kValueList},
    {-20010, 16024, 4, 0, kCaution, 0, kPlain},
    {-20011, 16021, 1, 0, kCaution, 0, kPlain},
    {-20012, 16021, 12, 0, kCaution, 0, kTwoHalves},
    {-20013, 16021, 14, 15, kStop, 0, kPlain},
    {-20014, 16023, 2, 0, kCaution, 0, kPlain},
    {-20015, 16021, 16, 0, kNote, 0, kWithParam},
    {-20016, 16023, 3, 0, kNote, 1, kPlain},
    {-20017, 16024, 1, 0, kCaution, 0, kPlain},
    {-20018, 16024, 5, 0, kCaution, 0, kPlain},
    {-20019, 16024, 6, 0, kCaution, 0, kPlain},
    {-20020, 16021, 2, 0, kCaution, 0, kPlain},
    {-20022, 16024, 2, 0, kCaution, 0, kFileText},
    {-20023, 16026, 1, 0, kCaution, 1, kPlain},
    {-20024, 16020, 4, 0, kStop, 0, kPlain},
    {-20025, 16021, 14, 0, kCaution, 0, kPlain},
    {-20026, 16021, 12, 0, kCaution, 0, kTwoLowHalves},
    {-20028, 16023, 4, 0, kCaution, 1, kPlain},
    {-20030, 16026, 2, 0, kCaution, 1, kPlain},
    {-20031, 16021, 18, 0, kCaution, 0, kPlain},
    {-20032, 16021, 19, 0, kCaution, 1, kPlain},
    {-20033, 16021, 20, 0, kCaution, 1, kNumber},
    {-20036, 16023, 9, 0, kCaution, 0, kPlain},
    {-20037, 16021, 21, 0, kCaution, 0, kNumber},
    {-20038, 16021, 22, 0, kCaution, 0, kNumber},
    {-20039, 16026, 3, 0, kCaution, 1, kPlain},
    {-20040, 16021, 23, 0, kNote, 0, kFlag},
    {-20042, 16021, 24, 0, kCaution, 0, kNumber},
    {-20043, 16021, 25, 0, kCaution, 1, kReal},
    {-20044, 16021, 26, 0, kCaution, 1, kNoArguments},
    {-20045, 16023, 11, 0, kCaution, 1, kPlain},
    {-20046, 16021, 21, 0, kCaution, 0, kNumber},
    {-20047, 16026, 4, 0, kCaution, 1, kPlain},
    {-20048, 16023, 12, 0, kCaution, 1, kPlain},
    {-20049, 16023, 13, 0, kCaution, 1, kPlain},
    {-20050, 16023, 14, 0, kCaution, 1, kPlain},
    {-20052, 16023, 15, 0, kNote, 2, kPlain},
    {-20053, 16023, 16, 0, kCaution, 0, kLimits},
    {-20054, 16028, 1, 0, kCaution, 0, kPlain},
    {-20055, 16028, 2, 0, kCaution, 1, kPascal},
    {-20056, 16028, 3, 0, kCaution, 0, kPascal},
    {-20060, 16028, 7, 0, kCaution, 0, kPlain},
    {-20061, 16028, 8, 0, kCaution, 1, kPascal},
    {-20062, 16028, 4, 0, kCaution, 0, kSize},
    {-20063, 16026, 5, 0, kCaution, 1, kPlain},
    {-20064, 16026, 6, 0, kCaution, 0, kPlain},
};
// Stands in for a driver code without a row, such as -20005, the general error.
const SDriverAlert kOtherDriverAlert = {0, 16021, 13, 0, kStop, 0, kPlain};

// Device statuses with a text of their own; the others show the numbered text.
struct SScannerAlert {
  short code;
  short list;
  short item;
  short explanation;
};
// These texts are for the alert; a text-only caller may get another. For 178 the alert shows item
// 3 of list 16020, the text-only call the numbered text.
const SScannerAlert kScannerAlerts[] = {
    {1, 16020, 2, 0},   {3, 16020, 2, 0},   {155, 16020, 2, 0}, {172, 16020, 2, 0}, {173, 16020, 2, 0},
    {174, 16020, 2, 0}, {250, 16020, 2, 0}, {152, 16021, 14, 15}, {176, 16020, 3, 0}, {178, 16020, 3, 0},
    {179, 16020, 3, 0}, {252, 16024, 6, 0},
};

// Codes whose text-only message is the numbered text.
const short kNumberedInTextOnly[] = {7, 11, 107, 108, 178, 181};

// "Scanner error %d" and its kin: item 1 of list 16020 filled with the code.
void NumberedText(short code, Str255 message) {
  GetIndString(message, kAlertNumberedList, 1);
  FormatAlertText(message, {SAlertArg::Integer(code)});
}

// Unit 5 is a pixel count; other units keep two decimals, so 8.5 gives "8.50". As pixels 8.5 gives
// "8", and values outside the unsigned 32-bit range are held at its ends, since converting them
// directly would be undefined.
std::string SizeText(double v, uint32_t unit) {
  char buf[64];
  if (unit != 5) {
    std::snprintf(buf, sizeof buf, "%.02f", v);
    return buf;
  }
  // A pixel count is shown as an unsigned 32-bit whole number.
  uint32_t n = v <= 0 ? 0 : v >= 4294967295.0 ? 4294967295u : uint32_t(v);
  std::snprintf(buf, sizeof buf, "%u", n);
  return buf;
}

// The item (from the row's) and the arguments of a code's message.
short FillFromParam(const SDriverAlert& row, void* param, std::vector<SAlertArg>* args, bool* format) {
  *format = true;
  // Nothing here checks that param is what the form expects, so the caller must match the code's
  // row. In the forms that read arguments through the pointer, a null one leaves the arguments
  // out.
  switch (row.form) {
    case kPlain:
      *format = false;
      return row.item;
    case kFileText:
      args->push_back(SAlertArg::Text("xxx.txt"));
      return row.item;
    case kABCText:
      args->push_back(SAlertArg::Text("ABC"));
      return row.item;
    case kNoArguments:
      return row.item;
    case kNumber:
      // The pointer's own value is the number and is not read through, so a null param means 0.
      args->push_back(SAlertArg::Integer(int32_t(reinterpret_cast<intptr_t>(param))));
      return row.item;
    case kReal:
      if (param) args->push_back(SAlertArg::Real(*static_cast<const double*>(param)));
      return row.item;
    case kPascal:
      if (param) args->push_back(SAlertArg::Text(static_cast<ConstStr255Param>(param)));
      return row.item;
    case kTwoHalves:
      if (param) {
        uint16_t half[2];
        // Copied rather than read in place, so param need not be aligned. The halves are unsigned,
        // 0 to 65535.
        std::memcpy(half, param, sizeof half);
        args->push_back(SAlertArg::Integer(half[0]));
        args->push_back(SAlertArg::Integer(half[1]));
      }
      return row.item;
    case kValueList:
      *format = false;  // SetParamToString fills it
      return row.item;
    case kTwoLowHalves: {
      auto* r = static_cast<const SResParam*>(param);
      if (r && r->values && r->count >= 2) {
        // The mask turns 0x10002 into 2 and -1 into 65535.
        args->push_back(SAlertArg::Integer(r->values[0] & 0xFFFF));
        args->push_back(SAlertArg::Integer(r->values[1] & 0xFFFF));
      }
      return row.item;
    }
    case kLimits: {
      auto* q = static_cast<const SLimitParam*>(param);
      if (!q) return 17;
      args->push_back(SAlertArg::Integer(q->first));
      args->push_back(SAlertArg::Integer(q->second));
      return q->kind == 16 ? 16 : 17;
    }
    case kSize: {
      auto* s = static_cast<const SSizeParam*>(param);
      if (!s) return 6;
      args->push_back(SAlertArg::Text(SizeText(s->first, s->unit)));
      args->push_back(SAlertArg::Text(SizeText(s->second, s->unit)));
      return s->unit == 5 ? 4 : s->unit == 1 ? 5 : 6;
    }
    case kFlag: {
      *format = false;
      uint32_t v = 0;
      // Four bytes are read, so param must point to at least four, but just the lowest byte of the
      // value counts: 0x100 is still no.
      if (param) std::memcpy(&v, param, sizeof v);
      return param && (v & 0xFF) ? 28 : 23;
    }
    case kWithParam:
      *format = false;
      // Only the presence of a parameter matters; it is not read.
      return param ? 17 : 16;
  }
  return row.item;
}

}  // namespace

// The outputs get their defaults before anything can return, so a caller may read them after false
// too. Code 0 and a cancel by the user give false with empty texts; other codes give true.
bool DriverError(short code, Str255 message, Str255 explanation, short* alertType, unsigned char* buttonKind,
                 unsigned short* position, void* param) {
  *alertType = kStop;
  *buttonKind = 0;
  *position = kAlertDescriptionPosition;
  message[0] = 0;
  explanation[0] = 0;
  if (code == 0 || code == userCanceledErr) return false;
  const SDriverAlert* row = &kOtherDriverAlert;
  for (const SDriverAlert& r : kDriverAlerts)
    if (r.code == code) row = &r;
  std::vector<SAlertArg> args;
  bool format;
  short item = FillFromParam(*row, param, &args, &format);
  GetIndString(message, row->list, item);
  // The value list is fitted to the fetched text itself. FillFromParam has turned format off for
  // this form, so FormatAlertText does not go over the result.
  if (row->form == kValueList) SetParamToString(message, static_cast<const SResParam*>(param));
  if (format) FormatAlertText(message, args);
  if (row->explanation) GetIndString(explanation, kAlertMessageList, row->explanation);
  *alertType = row->alertType;
  *buttonKind = row->buttonKind;
  return true;
}

bool ScannerError(short code, Str255 message, Str255 explanation, short* alertType, unsigned char* buttonKind,
                  unsigned short* position, void*) {
  *alertType = kStop;
  *buttonKind = 0;
  *position = kAlertDescriptionPosition;
  message[0] = 0;
  explanation[0] = 0;
  if (code == 0 || code == 162) return false;
  // Here the first match ends the search. 155 gets item 2 of list 16020, while 200 has no row and
  // falls through to the numbered text.
  for (const SScannerAlert& r : kScannerAlerts) {
    if (r.code != code) continue;
    GetIndString(message, r.list, r.item);
    if (r.explanation) GetIndString(explanation, kAlertMessageList, r.explanation);
    return true;
  }
  NumberedText(code, message);
  return true;
}

// Each row of kItems holds the default button's item and the cancel button's, 0 meaning no cancel
// button. Kind 2 gives items 2 and 3, kind 4 the same two swapped, and a kind above 4 counts as 0.
// An empty cancelText is how ShowAlertDialog learns to leave that button out.
void GetButtonStr(unsigned char kind, Str255 defaultText, Str255 cancelText) {
  static const short kItems[5][2] = {{1, 0}, {1, 5}, {2, 3}, {4, 5}, {3, 2}};
  const short* items = kItems[kind <= 4 ? kind : 0];
  GetIndString(defaultText, kAlertButtonList, items[0]);
  cancelText[0] = 0;
  if (items[1]) GetIndString(cancelText, kAlertButtonList, items[1]);
}

// Without a current event dispatcher the alert runs with no filter. Whoever takes the pointer must
// dispose of it; ShowAlertDialog does.
void GetFilterProcPtr(short, ModalFilterUPP* filter) {
  *filter = LEventDispatcher::GetCurrentEventDispatcher() ? NewModalFilterUPP(k_StdFileAlertProc) : nullptr;
}

// Called with the events that arrive while the alert is up. StandardAlert builds the alert's
// window itself, so this is where a Cocoa host's wrapper can be put on it, once.
Boolean k_StdFileAlertProc(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
  CIop* iop = CIop::GetIop();
  LWindow* main = iop && IsCocoaClient() ? LWindow::FindWindowByID(iop->GetMainUIWindowID()) : nullptr;
  if (main) {
    WindowRef alert = GetDialogWindow(dialog);
    if (!GetRelationalCacoaWindow(alert)) RegisterCocoaWindow(alert);
    // If the alert or the main window is already key, the activation is left as it is; repeating
    // it on every event would be needless work.
    if (!IsKeyWindow(alert) && !IsKeyWindow(main->GetMacWindow())) {
      MakeMainWindow(main->GetMacWindow());
      MakeKeyWindow(alert);
    }
  }
  return UModalAlerts::EventFilter_ModalDialog(dialog, event, itemHit);
}

// The answer is false only for the cancel button. The filter is disposed of here, so the caller
// must not use it again.
bool ShowAlertDialog(const Str255 message, const Str255 explanation, const Str255 defaultText,
                     const Str255 cancelText, ModalFilterUPP filter, short alertType, unsigned short) {
  AlertStdAlertParamRec param = {};
  param.movable = false;
  param.helpButton = false;
  param.filterProc = filter;
  param.defaultText = defaultText;
  // A null text, not an empty one, tells StandardAlert that there is no such button.
  param.cancelText = cancelText[0] ? cancelText : nullptr;
  param.otherText = nullptr;
  param.defaultButton = kAlertStdAlertOKButton;
  param.cancelButton = cancelText[0] ? kAlertStdAlertCancelButton : 0;
  param.position = kWindowAlertPositionParentWindowScreen;  // whatever the caller asked
  DialogItemIndex hit = kAlertStdAlertOKButton;
  StandardAlert(alertType, message, explanation[0] ? explanation : nullptr, &param, &hit);
  if (filter) DisposeModalFilterUPP(filter);
  return hit != kAlertStdAlertCancelButton;
}

// Returns 1 when the user agrees or alerts are disabled, and 0 on cancel, with nothing to show, or
// after handing back a text. With textOnly set, param is the caller's buffer and needs room for a
// whole Str255, 256 bytes. It is also passed on as the code's parameter, so it is overwritten only
// after the message is built.
unsigned char ShowMessage(short code, void* param, unsigned char textOnly) {
  StCurResFile resources(StBundleRes::GetBundleRes());
  Str255 message = {0}, explanation = {0}, defaultText = {0}, cancelText = {0};
  if (sDisableErrRefCount.Get() > 0) {
    // A text-only caller shows its buffer, so it gets an empty text rather than none.
    if (textOnly && param) static_cast<unsigned char*>(param)[0] = 0;
    return 1;
  }
  StGrafPortSaver port;
  StGDeviceSaver device(GetMainDevice());
  short alertType;
  unsigned char buttonKind;
  unsigned short position;
  // The sign alone picks the function. Code 0 goes to ScannerError, which reports nothing to show.
  bool show = code < 0 ? DriverError(code, message, explanation, &alertType, &buttonKind, &position, param)
                       : ScannerError(code, message, explanation, &alertType, &buttonKind, &position, param);
  if (textOnly) {
    for (short c : kNumberedInTextOnly)
      if (c == code) NumberedText(code, message);
    // Empties the text so that code 0, for example, clears the caller's buffer instead of leaving
    // old text in it.
    if (!show) message[0] = 0;
    if (param) std::memcpy(param, message, sizeof(Str255));
    return 0;
  }
  if (!show) return 0;
  Cursor arrow;
  SetCursor(GetQDGlobalsArrow(&arrow));
  GetButtonStr(buttonKind, defaultText, cancelText);
  ModalFilterUPP filter = nullptr;
  // Made only once no early return is left, since it is ShowAlertDialog that frees it.
  GetFilterProcPtr(code, &filter);
  return ShowAlertDialog(message, explanation, defaultText, cancelText, filter, alertType, position);
}

bool IsLFAlertVisible() { return sShowErrRefCount.Get() > 0; }
