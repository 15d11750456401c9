// The threshold page of black and white, panel 3 of the advanced panel view while it shows.
// As it stands it shows the threshold in its field.
#pragma once
#include "LListener.h"
#include "LView.h"

class CLumiformUI;

class CPageHalftone : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgHt");
  explicit CPageHalftone(LStream* stream) : LView(stream) {}
  static LPane* Create(LStream* stream) { return new CPageHalftone(stream); }

  static CLumiformUI* sMainUI;

  void ListenToMessage(MessageT, void*) override {}
  void Initialize() {}
  // Shown without a broadcast.
  void SetThreshold(unsigned long threshold);
};
