// The correction page: colour setting, colour restoration, grain, filters and calibration,
// panel 2 of the advanced panel view. As it stands it holds its panes only.
#pragma once
#include "LListener.h"
#include "LView.h"

class CLumiformUI;

class CPageDev : public LView, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgDv");
  explicit CPageDev(LStream* stream) : LView(stream) {}
  static LPane* Create(LStream* stream) { return new CPageDev(stream); }

  static CLumiformUI* sMainUI;

  void ListenToMessage(MessageT, void*) override {}
  void Initialize() {}
};
