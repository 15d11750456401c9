// A layout attachment that draws a themed frame in place of its host (a caption): a well, an
// edit-text frame, a primary group or a list-box frame, and the caption's text as a title.
//   'FrmA': u32 frame kind, u8 draw title
#pragma once
#include "LAttachment.h"

class LStream;

class CFrameAttachment : public LAttachment {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("FrmA");
  explicit CFrameAttachment(LStream* stream);
  static LAttachment* Create(LStream* stream) { return new CFrameAttachment(stream); }

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override;

 private:
  UInt32 mFrameKind = 0;
  bool mDrawTitle = false;
};
