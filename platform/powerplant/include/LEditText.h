// An editable text field: a commander of its own (outside the window's chain) that takes the
// keys typed while it is the target. Its key filter says what each key does: the printing
// filter takes every printing character, the integer filter digits and a leading minus; the
// editing keys work on the selection; a tab moves to the next field of the same super
// commander and is taken even when there is none; other keys (Return, Enter, Escape) go up.
// Its edit record (GetMacTEH) holds the text and the selection as filters see them.
#pragma once
#include "LBroadcaster.h"
#include "LCommander.h"
#include "LPane.h"
#include "UKeyFilters.h"

class LEditText : public LPane, public LCommander, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("etxt");
  enum EKeyFilter : UInt8 { keyFilter_Any = 0, keyFilter_Integer = 1 };

  explicit LEditText(PaneIDT id = 0, const Rect& frame = Rect{});
  // Layout data after the pane's: pstr text, i16 text traits id, i16 most characters, u8 key
  // filter, u32 value message.
  explicit LEditText(LStream* stream);
  ~LEditText() override;
  void SetKeyFilter(EKeyFilter filter) { mKeyFilter = filter == keyFilter_Integer ? UKeyFilters::IntegerField : nullptr; }
  void SetKeyFilter(TEKeyFilterFunc filter) { mKeyFilter = filter; }
  TEKeyFilterFunc GetKeyFilter() const { return mKeyFilter; }
  MessageT GetValueMessage() const { return mValueMessage; }
  void SetValueMessage(MessageT message) { mValueMessage = message; }

  // The text; the insertion point goes to its end.
  void SetDescriptor(ConstStr255Param text) override;
  void SelectAll();
  // A selection from start up to end, each kept inside the text.
  void SetSelection(SInt16 start, SInt16 end);
  void GetSelection(SInt16& start, SInt16& end) const {
    start = mSelStart;
    end = mSelEnd;
  }
  // The edit record, brought up to date with the text and selection.
  TEHandle GetMacTEH();

 protected:
  Boolean HandleKeyPress(const EventRecord& event) override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;
  // The user typed or deleted something.
  virtual void UserChangedText() {}

 private:
  void ReplaceSelection(const UInt8* chars, UInt8 count);
  void TabToNextField(bool backwards);

  ResIDT mTxtrID = 0;
  UInt8 mMaxChars = 255;
  TEKeyFilterFunc mKeyFilter = nullptr;  // null: every printing character
  MessageT mValueMessage = msg_Nothing;
  SInt16 mSelStart = 0;
  SInt16 mSelEnd = 0;
  TEHandle mTE = nullptr;
};
