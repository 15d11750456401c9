// An attachment that erases its pane's frame with a colour of its own before the pane draws,
// so that a pane that draws nothing of its own shows that colour. Layout data: u16 red,
// green, blue.
#pragma once
#include "LAttachment.h"
#include "Quickdraw.h"

class LStream;

class LColorEraseAttachment : public LAttachment {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("cers");
  explicit LColorEraseAttachment(const RGBColor& colour);
  explicit LColorEraseAttachment(LStream* stream);

 protected:
  // The frame comes with the draw message.
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  RGBColor mColour;
};
