// Key filters of edit fields: what a key does to the field's text. A filter sees the field's
// edit record, the key code and the character (which it may change) and the modifiers.
#pragma once
#include "Events.h"
#include "TextEdit.h"

enum EKeyStatus {
  keyStatus_Input,      // the character goes into the text
  keyStatus_TEDelete,   // deletes backwards
  keyStatus_TECursor,   // moves the insertion point
  keyStatus_ExtraEdit,  // forward delete, clear, home, end, page up and down
  keyStatus_Reject,     // refused
  keyStatus_PassUp      // not the field's: it goes to the super commander
};

typedef EKeyStatus (*TEKeyFilterFunc)(TEHandle te, UInt16 keyCode, UInt16& charCode, EventModifiers modifiers);

constexpr UInt16 char_Home = 0x01;
constexpr UInt16 char_Enter = 0x03;
constexpr UInt16 char_End = 0x04;
constexpr UInt16 char_Backspace = 0x08;
constexpr UInt16 char_Tab = 0x09;
constexpr UInt16 char_PageUp = 0x0B;
constexpr UInt16 char_PageDown = 0x0C;
constexpr UInt16 char_Return = 0x0D;
constexpr UInt16 char_Escape = 0x1B;
constexpr UInt16 char_Clear = 0x1B;  // with the keypad's clear key code
constexpr UInt16 char_LeftArrow = 0x1C;
constexpr UInt16 char_RightArrow = 0x1D;
constexpr UInt16 char_UpArrow = 0x1E;
constexpr UInt16 char_DownArrow = 0x1F;
constexpr UInt16 char_FwdDelete = 0x7F;
constexpr UInt16 keyCode_Escape = 0x35;
constexpr UInt16 keyCode_Clear = 0x47;

class UKeyFilters {
 public:
  UKeyFilters() = delete;
  static bool IsTEDeleteKey(UInt16 charCode) { return charCode == char_Backspace; }
  static bool IsTECursorKey(UInt16 charCode) { return charCode >= char_LeftArrow && charCode <= char_DownArrow; }
  static bool IsExtraEditKey(UInt16 keyCode, UInt16 charCode);
  static bool IsPrintingChar(UInt16 charCode) { return charCode >= 0x20 && charCode != char_FwdDelete; }
  // The editing keys as the class library classifies them; keyStatus_Input for none of them.
  static EKeyStatus EditingKeyStatus(UInt16 keyCode, UInt16 charCode);

  // Every printing character.
  static EKeyStatus PrintingCharField(TEHandle te, UInt16 keyCode, UInt16& charCode, EventModifiers modifiers);
  // Digits, and a minus sign in front of them.
  static EKeyStatus IntegerField(TEHandle te, UInt16 keyCode, UInt16& charCode, EventModifiers modifiers);
};
