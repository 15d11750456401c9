// An attachment of a window that gives its content the theme's background before the window
// draws: one brush while the window is active, another while it is not. Layout data: i16
// active brush, i16 inactive brush.
#pragma once
#include "Appearance.h"
#include "LAttachment.h"

class LStream;

class LWindowThemeAttachment : public LAttachment {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("wtha");
  LWindowThemeAttachment(ThemeBrush active, ThemeBrush inactive);
  explicit LWindowThemeAttachment(LStream* stream);

 protected:
  // The frame comes with the draw message.
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  ThemeBrush mActive, mInactive;
};
