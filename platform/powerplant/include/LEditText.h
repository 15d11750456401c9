// An editable text field: a commander of its own (outside the window's chain) that takes the
// keys typed while it is the target. The integer filter lets only digits, a leading minus,
// the delete key and the arrows in.
#pragma once
#include "LCommander.h"
#include "LPane.h"

class LEditText : public LPane, public LCommander {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("etxt");
  enum EKeyFilter : UInt8 { keyFilter_Any = 0, keyFilter_Integer = 1 };

  explicit LEditText(PaneIDT id = 0, const Rect& frame = Rect{}) : LPane(id, frame), LCommander(nullptr) {}
  // Layout data after the pane's: pstr text, i16 text traits id, i16 most characters, u8 key filter.
  explicit LEditText(LStream* stream);
  void SetKeyFilter(EKeyFilter filter) { mFilter = filter; }

 protected:
  Boolean HandleKeyPress(const EventRecord& event) override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  ResIDT mTxtrID = 0;
  UInt8 mMaxChars = 255;
  EKeyFilter mFilter = keyFilter_Any;
};
