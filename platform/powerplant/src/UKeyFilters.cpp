/*
 * Sorts keys for text fields into editing keys, input, keys to pass up and keys to reject. Editing
 * keys are tested first, so each field filter only judges characters.
 */
#include "UKeyFilters.h"

bool UKeyFilters::IsExtraEditKey(UInt16 keyCode, UInt16 charCode) {
  switch (charCode) {
    case char_Home:
    case char_End:
    case char_PageUp:
    case char_PageDown:
    case char_FwdDelete: return true;
    // Escape sends the same character as Clear, so the key code has to tell them apart.
    case char_Clear: return keyCode == keyCode_Clear;
    default: return false;
  }
}

EKeyStatus UKeyFilters::EditingKeyStatus(UInt16 keyCode, UInt16 charCode) {
  if (IsTEDeleteKey(charCode)) return keyStatus_TEDelete;
  if (IsTECursorKey(charCode)) return keyStatus_TECursor;
  if (IsExtraEditKey(keyCode, charCode)) return keyStatus_ExtraEdit;
  return keyStatus_Input;
}

EKeyStatus UKeyFilters::PrintingCharField(TEHandle, UInt16 keyCode, UInt16& charCode, EventModifiers) {
  const EKeyStatus editing = EditingKeyStatus(keyCode, charCode);
  if (editing != keyStatus_Input) return editing;
  return IsPrintingChar(charCode) ? keyStatus_Input : keyStatus_PassUp;
}

EKeyStatus UKeyFilters::IntegerField(TEHandle te, UInt16 keyCode, UInt16& charCode, EventModifiers) {
  const EKeyStatus editing = EditingKeyStatus(keyCode, charCode);
  if (editing != keyStatus_Input) return editing;
  if (!IsPrintingChar(charCode)) return keyStatus_PassUp;
  if (charCode >= '0' && charCode <= '9') return keyStatus_Input;
  // A minus only at the start, and only one.
  if (charCode == '-' && te && (**te).selStart == 0) {
    const TERec& r = **te;
    const char* text = r.hText ? *r.hText : nullptr;
    // The search starts after the selection, since selected text will be replaced: with the minus
    // of "-12" selected, typing a minus is accepted, but with only the caret at 0 it is rejected.
    for (SInt16 i = r.selEnd; text && i < r.teLength; ++i)
      if (text[i] == '-') return keyStatus_Reject;
    return keyStatus_Input;
  }
  return keyStatus_Reject;
}
