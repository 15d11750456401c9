/*
 * Implements a one-line text field over the Pascal string mText, with the selection held as two
 * character offsets. A filter sorts each key into input, deletion, cursor movement, rejection or
 * passing up. Typing and deleting go through ReplaceSelection and are then reported with
 * UserChangedText. The TextEdit record is filled from these fields on request, so the string and
 * offsets are what counts, not the record.
 */
#include "LEditText.h"

#include <algorithm>
#include <cstring>

#include "Appearance.h"
#include "LStream.h"
#include "LView.h"
#include "LTabGroup.h"
#include "MacMemory.h"
#include "UDrawingState.h"
#include "UGAColorRamp.h"
#include "UTextTraits.h"

LEditText::LEditText(PaneIDT id, const Rect& frame) : LPane(id, frame), LCommander(nullptr) {}

LEditText::LEditText(LStream* stream) : LPane(stream), LCommander(nullptr) {
  stream->ReadPString(mText);
  SInt16 maxChars = 255;
  UInt8 filter = 0;
  *stream >> mTxtrID >> maxChars >> filter >> mValueMessage;
  // The length byte of a Pascal string counts to 255 at most, so a negative or larger limit
  // becomes 255.
  mMaxChars = UInt8(maxChars < 0 || maxChars > 255 ? 255 : maxChars);
  SetKeyFilter(filter == keyFilter_Integer ? keyFilter_Integer : keyFilter_Any);
  mSelStart = mSelEnd = mText[0];
}

LEditText::~LEditText() {
  if (!mTE) return;
  // The text handle is a separate block that can be reached only through the record, so it goes
  // first.
  if ((**mTE).hText) DisposeHandle((**mTE).hText);
  DisposeHandle(reinterpret_cast<Handle>(mTE));
}

void LEditText::SetDescriptor(ConstStr255Param text) {
  LPane::SetDescriptor(text);
  // The old offsets could lie past the end of the new text, so the caret moves to its end.
  mSelStart = mSelEnd = mText[0];
}

void LEditText::SelectAll() { SetSelection(0, mText[0]); }

void LEditText::SetSelection(SInt16 start, SInt16 end) {
  const SInt16 length = mText[0];
  // The ends may come in either order and out of range: with 5 characters, (9, 2) becomes 2 to 5.
  mSelStart = std::clamp<SInt16>(std::min(start, end), 0, length);
  mSelEnd = std::clamp<SInt16>(std::max(start, end), 0, length);
  Refresh();
}

// Creates the record on first use, then copies the frame, selection and text into it on every
// call. The field owns the record and disposes of it in the destructor, so callers must not. Null
// means there was no memory for it.
TEHandle LEditText::GetMacTEH() {
  if (!mTE) {
    mTE = reinterpret_cast<TEHandle>(NewHandleClear(sizeof(TERec)));
    if (!mTE) return nullptr;
    (**mTE).hText = NewHandle(0);
  }
  TERec& r = **mTE;
  CalcPortFrameRect(r.viewRect);
  r.destRect = r.viewRect;
  r.selStart = mSelStart;
  r.selEnd = mSelEnd;
  r.teLength = mText[0];
  if (r.hText) {
    SetHandleSize(r.hText, mText[0]);
    if (mText[0]) std::memcpy(*r.hText, mText + 1, mText[0]);
  }
  return mTE;
}

// Rebuilds the string as head, new characters and tail. With "abcdef", selection 2 to 4 and "X",
// the tail "ef" is saved, X lands at offset 2 and the tail at 3; the length becomes 2 + 1 + 2 = 5
// and the caret stands at 3. The caller must see to it that the result fits in 255 characters.
void LEditText::ReplaceSelection(const UInt8* chars, UInt8 count) {
  const int length = mText[0];
  UInt8 rest[255];
  const int after = length - mSelEnd;
  // The tail is saved first because the new characters may be written over it.
  std::memcpy(rest, mText + 1 + mSelEnd, size_t(after));
  if (count) std::memcpy(mText + 1 + mSelStart, chars, count);  // a deletion brings no characters
  std::memcpy(mText + 1 + mSelStart + count, rest, size_t(after));
  mText[0] = UInt8(mSelStart + count + after);
  mSelStart = mSelEnd = SInt16(mSelStart + count);
  Refresh();
}

Boolean LEditText::HandleKeyPress(const EventRecord& event) {
  UInt16 charCode = UInt16(event.message & 0xFF);
  const UInt16 keyCode = UInt16((event.message >> 8) & 0xFF);
  // The filter is handed the record, so its text and selection are brought up to date first.
  TEHandle te = GetMacTEH();
  const EKeyStatus status =
      mKeyFilter ? mKeyFilter(te, keyCode, charCode, event.modifiers)
                 : UKeyFilters::PrintingCharField(te, keyCode, charCode, event.modifiers);
  switch (status) {
    case keyStatus_Input: {
      // Selected characters are about to be replaced and do not count: with a limit of 5, a full
      // field with 2 selected counts 3 and accepts the key. A field at its limit swallows the key.
      if (mText[0] - (mSelEnd - mSelStart) >= mMaxChars) return true;
      const UInt8 c = UInt8(charCode);
      ReplaceSelection(&c, 1);
      UserChangedText();
      return true;
    }
    case keyStatus_TEDelete:
      // A bare caret is widened to cover the character before it, so both cases end in the same
      // removal. At the start of the text there is nothing to delete.
      if (mSelStart == mSelEnd) {
        if (mSelStart == 0) return true;
        --mSelStart;
      }
      ReplaceSelection(nullptr, 0);
      UserChangedText();
      return true;
    case keyStatus_TECursor: {
      // An arrow moves a caret by one but collapses a selection to the side it points to: 2 to 5
      // gives 2 for left and 5 for right. SetSelection pins a step beyond either end, such as -1.
      SInt16 at = charCode == char_LeftArrow    ? SInt16(mSelStart == mSelEnd ? mSelStart - 1 : mSelStart)
                  : charCode == char_RightArrow ? SInt16(mSelStart == mSelEnd ? mSelEnd + 1 : mSelEnd)
                  : charCode == char_UpArrow    ? SInt16(0)
                                                : SInt16(mText[0]);
      SetSelection(at, at);
      return true;
    }
    case keyStatus_ExtraEdit:
      if (charCode == char_Home || charCode == char_PageUp) {
        SetSelection(0, 0);
      } else if (charCode == char_End || charCode == char_PageDown) {
        SetSelection(mText[0], mText[0]);
      } else {  // forward delete, clear
        if (mSelStart == mSelEnd) {
          // Forward delete alone may act without a selection, and then only if a character follows
          // the caret.
          if (charCode != char_FwdDelete || mSelEnd == mText[0]) return true;
          ++mSelEnd;
        }
        ReplaceSelection(nullptr, 0);
        UserChangedText();
      }
      return true;
    case keyStatus_Reject: return true;
    case keyStatus_PassUp: break;
  }
  // A Tab that the filter passes up moves between fields; other keys go on to the commander.
  if (charCode == char_Tab) {
    TabToNextField((event.modifiers & shiftKey) != 0);
    return true;
  }
  return LCommander::HandleKeyPress(event);
}

// Leaves the choice to the super commander if it is a tab group. Otherwise it steps through the
// edit fields among that commander's subcommanders, in list order and wrapping at the ends.
void LEditText::TabToNextField(bool backwards) {
  LCommander* super = GetSuperCommander();
  if (!super) return;
  if (auto* group = dynamic_cast<LTabGroup*>(super)) return group->RotateTarget(backwards);
  std::vector<LEditText*> fields;
  // This field is listed even when disabled or hidden, because the step is counted from its
  // position.
  for (LCommander* c : super->GetSubCommanders())
    if (auto* f = dynamic_cast<LEditText*>(c); f && (f == this || (f->IsEnabled() && f->IsVisible()))) fields.push_back(f);
  const auto at = std::find(fields.begin(), fields.end(), this);
  if (fields.size() < 2 || at == fields.end()) return;
  const size_t i = size_t(at - fields.begin());
  // Going back adds size - 1 because subtracting 1 from an unsigned 0 would wrap to a huge number:
  // with 3 fields, back from 0 is (0 + 2) % 3 = 2.
  LEditText* next = fields[(i + (backwards ? fields.size() - 1 : 1)) % fields.size()];
  SwitchTarget(next);
  next->SelectAll();
}

void LEditText::ClickSelf(const SMouseDownEvent&) { SwitchTarget(this); }

void LEditText::DrawSelf() {
  Rect frame;
  CalcPortFrameRect(frame);
  StColorPenState pen;
  StTextState text;
  // The outer two pixels hold the focus ring, over the background of the view below.
  if (LView* super = GetSuperView())
    super->ApplyForeAndBackColors();
  else
    StColorPenState::Normalize();
  EraseRect(&frame);
  StColorPenState::Normalize();
  const Rect box = {SInt16(frame.top + 2), SInt16(frame.left + 2), SInt16(frame.bottom - 2), SInt16(frame.right - 2)};
  const Rect inside = {SInt16(box.top + 1), SInt16(box.left + 1), SInt16(box.bottom - 1), SInt16(box.right - 1)};
  RGBColor white = UGAColorRamp::GetColor(0);
  RGBForeColor(&white);
  PaintRect(&inside);
  const ThemeDrawState state = !IsEnabled() ? kThemeStateUnavailable : IsActive() ? kThemeStateActive : kThemeStateInactive;
  DrawThemeEditTextFrame(&inside, state);
  const bool focused = IsOnDuty() && IsActive();
  DrawThemeFocusRect(&box, focused);
  UTextTraits::SetPortTextTraits(mTxtrID);
  FontInfo info;
  GetFontInfo(&info);
  const SInt16 left = SInt16(inside.left + 2);
  // Centres ascent plus descent in the box, working up from its bottom. With the box from 10 to
  // 30, ascent 9 and descent 3, the baseline is 30 - (20 - 12) / 2 - 3 = 23, so the text spans 14
  // to 26.
  const SInt16 baseline =
      SInt16(inside.bottom - (inside.bottom - inside.top - info.ascent - info.descent) / 2 - info.descent);
  RGBColor textColour;
  // The text colour is kept here because filling the selection changes the port's foreground
  // colour.
  GetForeColor(&textColour);
  if (!IsEnabled()) textColour = UGAColorRamp::GetColor(7);
  // The selection of the field on duty shows behind its text; an empty one is the caret.
  const SInt16 from = SInt16(left + TextWidth(mText + 1, 0, mSelStart));
  const SInt16 to = SInt16(left + TextWidth(mText + 1, 0, mSelEnd));
  if (focused) {
    const bool caret = mSelStart == mSelEnd;
    // A caret is a rectangle one pixel wide, just left of the insertion point.
    Rect hilite = {SInt16(baseline - info.ascent), SInt16(caret ? from - 1 : from), SInt16(baseline + info.descent),
                   SInt16(caret ? from : to)};
    const RGBColor selection = caret ? RGBColor{0, 0, 0} : RGBColor{0xB5B5, 0xD5D5, 0xFFFF};
    RGBForeColor(&selection);
    PaintRect(&hilite);
  }
  RGBForeColor(&textColour);
  MoveTo(left, baseline);
  DrawString(mText);
}
