// A view of editable text over several lines. As the keyboard target it takes the printing
// characters typed at its insertion point, a Return breaks the line, Backspace deletes the
// character before the insertion point, the left and right arrows move it; other keys (Tab
// among them) go up the chain. A click makes it the target with the insertion point at the
// end. It draws its lines in its text traits from its top left on white. Layout data after
// the view's: i16 text traits id, pstr text.
#pragma once
#include <string>

#include "LCommander.h"
#include "LView.h"

class LTextEditView : public LView, public LCommander {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("txtv");
  explicit LTextEditView(LStream* stream);
  // Lines are broken by Return characters ('\r').
  void SetTextPtr(const char* text, size_t length);
  const std::string& GetText() const { return mText; }
  size_t GetInsertion() const { return mInsertion; }

 protected:
  Boolean HandleKeyPress(const EventRecord& event) override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 private:
  ResIDT mTxtrID = 0;
  std::string mText;
  size_t mInsertion = 0;
};
