/*
 * Sorts a keystroke for a decimal field: editing keys first, then non-printing keys, digits and
 * the localized decimal point.
 */
#include "UUIKeyFilters.h"

#include "LocalizedNumber.h"

EKeyStatus UUIKeyFilters::DecimalField(TEHandle te, UInt16 keyCode, UInt16& charCode, EventModifiers) {
  const EKeyStatus editing = UKeyFilters::EditingKeyStatus(keyCode, charCode);
  if (editing != keyStatus_Input) return editing;
  if (!UKeyFilters::IsPrintingChar(charCode)) return keyStatus_PassUp;
  if (charCode >= '0' && charCode <= '9') return keyStatus_Input;
  const UInt8 point = GetLocalizedDecPointChar();
  if (charCode != point) return keyStatus_Reject;
  if (!te || !*te) return keyStatus_Input;
  const TERec& r = **te;
  const char* text = r.hText ? *r.hText : nullptr;
  // selEnd is exclusive: in 1.5 with selStart 1 and selEnd 2 the point is skipped; with a bare
  // caret it refuses another.
  for (SInt16 i = 0; text && i < r.teLength; ++i)
    if (UInt8(text[i]) == point && (i < r.selStart || i >= r.selEnd)) return keyStatus_Reject;
  return keyStatus_Input;
}
