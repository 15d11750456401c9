/*
 * Keeps controls as plain records, each with an event target of its own, and does their drawing
 * and tracking through Carbon events. KoraNewControl installs the system's handler first, so
 * handlers added later come before it and can replace or extend what it does. A click sends a
 * track event, whose default handling sends a draw event in turn. Calls from outside check the
 * reference against the list of live controls before using it, and that list and the keyboard
 * focus share one lock.
 */
#include "Controls.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

// Owned by gControls from KoraNewControl to DisposeControl, and owns its event target. The draw
// and track counters rise only when an event gets as far as the system's handler.
struct OpaqueControlRef {
  WindowRef owner;
  OSType kind;
  Rect bounds;
  EventTargetRef target;
  SInt32 value = 0;
  MenuRef menu = nullptr;
  long systemDraws = 0;
  long systemTracks = 0;
  // The menu as of the last system drawing, which shows whether a control was redrawn after its
  // menu was changed.
  MenuRef menuAtLastDraw = nullptr;
  ControlButtonContentInfo content = {};
  // Edit text.
  std::vector<char> text = {};
  ControlEditTextSelectionRec selection = {0, 0};
};

namespace {

std::mutex gLock;
std::vector<ControlRef> gControls;
// At most one entry for each window. An entry can outlive its control, so GetKeyboardFocus checks
// it against gControls before returning it.
std::vector<std::pair<WindowRef, ControlRef>> gFocus;

// Compares pointers only, so a reference to a disposed control can be tested. It takes gLock,
// which is not recursive, and so must not be called with that lock held.
bool Known(ControlRef c) {
  std::lock_guard<std::mutex> g(gLock);
  return c && std::find(gControls.begin(), gControls.end(), c) != gControls.end();
}

// The caller has already checked the control. The event runs through the handlers before this
// returns, so no lock may be held here either: the handlers call back into these functions.
OSStatus Send(ControlRef c, UInt32 kind) {
  EventRef e = nullptr;
  CreateEvent(nullptr, kEventClassControl, kind, 0, kEventAttributeNone, &e);
  SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof c, &c);
  OSStatus err = SendEventToEventTarget(e, c->target);
  ReleaseEvent(e);
  return err;
}

// The system's own drawing (a grey frame round the control in the current port) and
// tracking: the last handlers of every control. Tracking redraws the control pressed, as the
// system does.
OSStatus SystemPart(EventHandlerCallRef, EventRef event, void* data) {
  auto* c = static_cast<ControlRef>(data);
  if (GetEventKind(event) == kEventControlDraw) {
    ++c->systemDraws;
    c->menuAtLastDraw = c->menu;
    if (c->kind == kControlKindIcon) {
      // An icon control without an icon shows nothing.
      if (c->content.contentType == kControlContentIconRef && c->content.u.iconRef)
        PlotIconRef(&c->bounds, kAlignAbsoluteCenter, kTransformNone, kIconServicesNormalUsageFlag, c->content.u.iconRef);
      // An icon control gets no frame. Returning noErr, here and in the other branches, ends the
      // chain, so the application's own control handlers are not reached after this one.
      return noErr;
    }
    PenState pen;
    RGBColor fore, grey = {0x8888, 0x8888, 0x8888};
    // Pen and colour belong to the current port, so both are saved and put back for whoever draws
    // next.
    GetPenState(&pen);
    GetForeColor(&fore);
    PenNormal();
    RGBForeColor(&grey);
    FrameRect(&c->bounds);
    SetPenState(&pen);
    RGBForeColor(&fore);
    return noErr;
  }
  ++c->systemTracks;
  Draw1Control(c);
  return noErr;
}

// An edit-text control's text and selection; a selection is held to the text.
OSErr SetEditTextData(ControlRef c, OSType tag, Size size, const void* data) {
  if (size < 0 || (size > 0 && !data)) return paramErr;
  if (tag == kControlEditTextTextTag) {
    c->text.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    // New text puts the insertion point at its end, since the old selection may not fit it.
    c->selection = {SInt16(c->text.size()), SInt16(c->text.size())};
    return noErr;
  }
  if (size < Size(sizeof(ControlEditTextSelectionRec))) return errDataNotSupported;
  ControlEditTextSelectionRec sel;
  // Copied out bytewise, as the caller's pointer need not be aligned for the record.
  std::memcpy(&sel, data, sizeof sel);
  const SInt16 length = SInt16(c->text.size());
  sel.selStart = std::clamp<SInt16>(sel.selStart, 0, length);
  // The end is held between the corrected start and the text length, so the selection never runs
  // backwards: in a text of 5, 3 to 9 becomes 3 to 5, and 4 to 2 becomes 4 to 4.
  sel.selEnd = std::clamp<SInt16>(sel.selEnd, sel.selStart, length);
  c->selection = sel;
  return noErr;
}

// Callers pass only the text or the selection tag, so anything that is not the text is the
// selection.
OSErr GetEditTextData(ControlRef c, OSType tag, Size bufferSize, void* buffer, Size* actualSize) {
  const bool text = tag == kControlEditTextTextTag;
  const Size size = text ? Size(c->text.size()) : Size(sizeof c->selection);
  const void* from = text ? static_cast<const void*>(c->text.data()) : &c->selection;
  // The whole size, even if less is copied: a text of 12 with a buffer of 8 reports 12 and copies
  // 8. A null buffer just asks for the size.
  if (actualSize) *actualSize = size;
  if (buffer && bufferSize > 0 && size > 0) std::memcpy(buffer, from, size_t(std::min(size, bufferSize)));
  return noErr;
}

}  // namespace

extern "C" {

ControlRef KoraNewControl(WindowRef owner, OSType kind, const Rect* bounds) {
  auto* c = new OpaqueControlRef{owner, kind, bounds ? *bounds : Rect{}, KoraNewEventTarget()};
  const EventTypeSpec types[] = {{kEventClassControl, kEventControlDraw}, {kEventClassControl, kEventControlTrack}};
  // The control itself is the handler's data, so the handler must go no later than the control;
  // DisposeControl sees to that by disposing of the target first.
  InstallEventHandler(c->target, SystemPart, 2, types, c, nullptr);
  std::lock_guard<std::mutex> g(gLock);
  gControls.push_back(c);
  return c;
}

ControlRef NewControl(WindowRef owner, const Rect* bounds, ConstStr255Param, Boolean, SInt16 value, SInt16 minimum,
                      SInt16, SInt16 procID, SInt32) {
  if (procID != kControlIconRefProc) return nullptr;
  ControlRef c = KoraNewControl(owner, kControlKindIcon, bounds);
  // A starting value below the minimum is raised to it: -3 with a minimum of 0 becomes 0.
  c->value = value < minimum ? minimum : value;
  return c;
}

OSErr SetControlData(ControlRef control, ControlPartCode, OSType tagName, Size size, const void* data) {
  if (!Known(control)) return errUnknownControl;
  if (control->kind == kControlKindEditText && (tagName == kControlEditTextTextTag || tagName == kControlEditTextSelectionTag))
    return SetEditTextData(control, tagName, size, data);
  // Only the content record is left for the other tags and kinds. A larger buffer is accepted and
  // the excess ignored.
  if (tagName != kControlContentTag || !data || size < Size(sizeof(ControlButtonContentInfo))) return errDataNotSupported;
  std::memcpy(&control->content, data, sizeof control->content);
  return noErr;
}

OSErr GetControlData(ControlRef control, ControlPartCode, OSType tagName, Size bufferSize, void* buffer,
                     Size* actualSize) {
  if (!Known(control)) return errUnknownControl;
  if (control->kind == kControlKindEditText && (tagName == kControlEditTextTextTag || tagName == kControlEditTextSelectionTag))
    return GetEditTextData(control, tagName, bufferSize, buffer, actualSize);
  if (tagName != kControlContentTag) return errDataNotSupported;
  if (actualSize) *actualSize = Size(sizeof control->content);
  if (buffer) std::memcpy(buffer, &control->content, std::min<size_t>(size_t(bufferSize), sizeof control->content));
  return noErr;
}

void DisposeControl(ControlRef control) {
  if (!Known(control)) return;
  {
    std::lock_guard<std::mutex> g(gLock);
    // Taken off the list first, so the control is already unknown to every call while its target
    // and record are being freed.
    gControls.erase(std::find(gControls.begin(), gControls.end(), control));
  }
  KoraDisposeEventTarget(control->target);
  delete control;
}

OSErr GetKeyboardFocus(WindowRef window, ControlRef* outControl) {
  if (!outControl) return paramErr;
  *outControl = nullptr;
  std::lock_guard<std::mutex> g(gLock);
  // The list is searched directly because Known would take the lock a second time. A window
  // without focus gives noErr and null.
  for (const auto& f : gFocus)
    if (f.first == window && std::find(gControls.begin(), gControls.end(), f.second) != gControls.end())
      *outControl = f.second;
  return noErr;
}

OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part) {
  if (control && !Known(control)) return errUnknownControl;
  std::lock_guard<std::mutex> g(gLock);
  // The old entry goes in any case, so a null control or kControlFocusNoPart clears the window's
  // focus.
  gFocus.erase(std::remove_if(gFocus.begin(), gFocus.end(), [&](const auto& f) { return f.first == window; }),
               gFocus.end());
  if (control && part != kControlFocusNoPart) gFocus.emplace_back(window, control);
  return noErr;
}

Boolean IsValidControlHandle(ControlRef control) { return Known(control); }
WindowRef GetControlOwner(ControlRef control) { return Known(control) ? control->owner : nullptr; }
EventTargetRef GetControlEventTarget(ControlRef control) { return Known(control) ? control->target : nullptr; }

OSStatus GetControlKind(ControlRef control, ControlKind* outKind) {
  if (!Known(control)) return errUnknownControl;
  if (outKind) *outKind = {kControlKindSignatureApple, control->kind};
  return noErr;
}

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
  if (bounds) *bounds = Known(control) ? control->bounds : Rect{};
  return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
  if (Known(control) && bounds) control->bounds = *bounds;
}

OSStatus GetControlRegion(ControlRef control, ControlPartCode part, RgnHandle outRegion) {
  if (!Known(control) || !outRegion) return errUnknownControl;
  // The structure and the content are the same area here, the control's bounds.
  if (part != kControlStructureMetaPart && part != kControlContentMetaPart) return errInvalidPartCode;
  RectRgn(outRegion, &control->bounds);
  return noErr;
}

SInt32 GetControl32BitValue(ControlRef control) { return Known(control) ? control->value : 0; }
// Only stores the value; the control is not redrawn until someone calls Draw1Control. The menu
// setter below behaves the same way.
void SetControl32BitValue(ControlRef control, SInt32 value) {
  if (Known(control)) control->value = value;
}
MenuRef GetControlPopupMenuHandle(ControlRef control) { return Known(control) ? control->menu : nullptr; }
void SetControlPopupMenuHandle(ControlRef control, MenuRef menu) {
  if (Known(control)) control->menu = menu;
}

void Draw1Control(ControlRef control) {
  if (Known(control)) Send(control, kEventControlDraw);
}

ControlPartCode HandleControlClick(ControlRef control, Point, EventModifiers, void*) {
  if (!Known(control)) return 0;
  Send(control, kEventControlTrack);
  // A known control answers 1 whatever its handlers returned; 0 means the reference was not a live
  // control.
  return 1;
}

long KoraControlSystemDraws(ControlRef control) { return Known(control) ? control->systemDraws : 0; }
long KoraControlSystemTracks(ControlRef control) { return Known(control) ? control->systemTracks : 0; }
MenuRef KoraControlMenuAtLastDraw(ControlRef control) { return Known(control) ? control->menuAtLastDraw : nullptr; }

}  // extern "C"
