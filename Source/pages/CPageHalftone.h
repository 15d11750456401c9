// The threshold page of black and white, panel 3 of the advanced panel view while it shows.
// The threshold stands twice, as a number in 'HtST' and as the level control 'HtSS'; every
// accepted value goes to ICAP_THRESHOLD and, at once, to the preview image. Its controls are
// linked to it through the listener list 140.
#pragma once
#include "LListener.h"
#include "LView.h"

class CCapRange;
class CLumiformUI;

class CPageHalftone : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgHt");
  static constexpr ResIDT kListenerLinks = 140;
  explicit CPageHalftone(LStream* stream) : LView(stream) {}
  static LPane* Create(LStream* stream) { return new CPageHalftone(stream); }

  static CLumiformUI* sMainUI;

  void ListenToMessage(MessageT message, void* ioParam) override;
  // Takes the capability (throwing when the session has none) and shows its value; a control
  // that stood elsewhere announces the change as the user's.
  void Initialize();
  // Shown without a broadcast; neither the capability nor the image is touched.
  void SetThreshold(unsigned long threshold);
  void ApplyThreshold(long value);
  void OnThreshold();
  // 1 when the text was refused.
  unsigned char OnConfirmThreshold(unsigned char alert);
  void OnReset();

 protected:
  void FinishCreateSelf() override;

 private:
  CCapRange* mThreshold = nullptr;
};
