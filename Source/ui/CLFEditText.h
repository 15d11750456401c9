// The edit field of the driver's windows, most of which take numbers. It is dirty from the
// user's change of its text until it is confirmed; Return, Enter and Tab confirm it, and each
// confirmation is broadcast ('CoDc' with an SConfParam) so that the window can check, correct
// or refuse the value. Its layout options: bit 0 numeric (confirmation tidies the text: empty
// becomes "0", leading zeros go), bit 1 empty allowed (numeric fields only).
#pragma once
#include "LEditText.h"

class CLFEditText;

// What goes with 'CoDc', on the confirming field's stack for the time of the broadcast. A
// listener sets handled when it refused or changed the value; that stops the key or the
// click that caused the confirmation.
struct SConfParam {
  CLFEditText* field;
  bool handled;
  bool byUser;
};

class CLFEditText : public LEditText {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("LFet");
  static constexpr MessageT msg_Confirm = FOUR_CHAR("CoDc");
  static constexpr MessageT msg_BeTarget = FOUR_CHAR("BTgt");
  static constexpr UInt32 kOptionNumeric = 1;
  static constexpr UInt32 kOptionEmptyAllowed = 2;

  // The edit field's layout data, then u32 options.
  explicit CLFEditText(LStream* stream);
  static LPane* Create(LStream* stream) { return new CLFEditText(stream); }

  Boolean IsDirty() const { return mDirty; }
  UInt32 GetOptions() const { return mOptions; }
  // Tidies a numeric text, broadcasts 'CoDc' and clears dirty; true when a listener handled it,
  // and the text then stands selected.
  bool Confirm(bool byUser);

 protected:
  void DrawSelf() override;
  Boolean HandleKeyPress(const EventRecord& event) override;
  void UserChangedText() override;
  void BeTarget() override;

 private:
  Boolean mDirty = false;
  UInt32 mOptions = 0;
};
