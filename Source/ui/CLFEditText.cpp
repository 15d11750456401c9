/*
 * Tidies, confirms and draws an edit field's text. A user's change sets the dirty flag, Confirm
 * clears it, and the answer a listener leaves in the parameter block decides whether the key goes
 * on to the class library.
 */
#include "CLFEditText.h"

#include "LStream.h"
#include "LocalizedNumber.h"

CLFEditText::CLFEditText(LStream* stream) : LEditText(stream) { *stream >> mOptions; }

bool CLFEditText::Confirm(bool byUser) {
  if (mOptions & kOptionNumeric) {
    Str255 text;
    GetDescriptor(text);
    const int length = text[0];
    bool set = false;
    if (length == 0) {
      if (!(mOptions & kOptionEmptyAllowed)) {
        text[0] = 1;
        text[1] = '0';
        set = true;
      }
    } else {
      int zeros = 0;
      while (zeros < length && text[1 + zeros] == '0') ++zeros;
      if (zeros > 0 && length > 1) {
        if (zeros == length) --zeros;  // one zero stays
        if (zeros > 0 && text[1 + zeros] == GetLocalizedDecPointChar()) --zeros;  // and one before the point
        // Copying upwards from the first kept character never overwrites one still to be moved.
        // "007" drops two zeros and becomes "7"; "00.5", with a point as the decimal character,
        // drops one and becomes "0.5"; "000" becomes "0".
        for (int i = 1 + zeros; i <= length; ++i) text[i - zeros] = text[i];
        text[0] = UInt8(length - zeros);
        set = true;
      }
    }
    if (set) {
      LCommander::SwitchTarget(nullptr);
      SetDescriptor(text);
      LCommander::SwitchTarget(this);
    }
  }
  SConfParam param = {this, false, byUser};
  BroadcastMessage(msg_Confirm, &param);
  // Cleared even when a listener handled the entry: the same text is not dirty again until the
  // user changes it.
  mDirty = false;
  // A refused or corrected entry stands selected, so that what is typed next replaces it.
  if (param.handled) SelectAll();
  return param.handled;
}

Boolean CLFEditText::HandleKeyPress(const EventRecord& event) {
  const UInt8 c = UInt8(event.message & 0xFF);
  if (c != char_Enter && c != char_Return && c != char_Tab) return LEditText::HandleKeyPress(event);
  if (c != char_Tab && GetValueMessage() != msg_Nothing) BroadcastMessage(GetValueMessage(), this);
  if (auto* target = dynamic_cast<CLFEditText*>(LCommander::GetTarget()); target && target->IsDirty())
    if (Confirm(true)) return true;
  return LEditText::HandleKeyPress(event);
}

void CLFEditText::UserChangedText() {
  mDirty = true;
  if (GetValueMessage() != msg_Nothing) BroadcastMessage(GetValueMessage(), this);
}

void CLFEditText::BeTarget() {
  LEditText::BeTarget();
  PaneIDT id = GetPaneID();
  BroadcastMessage(msg_BeTarget, &id);
}

void CLFEditText::DrawSelf() {
  Rect frame;
  CalcLocalFrameRect(frame);
  RgnHandle saved = NewRgn();
  GetClip(saved);
  ClipRect(&frame);
  LEditText::DrawSelf();
  SetClip(saved);
  DisposeRgn(saved);
}
