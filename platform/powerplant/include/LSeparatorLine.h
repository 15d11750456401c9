// A separator line: an engraved horizontal (or, when taller than wide, vertical) line across
// its frame, a grey line with a white one beside it.
#pragma once
#include "LPane.h"

class LSeparatorLine : public LPane {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("sepl");
  using LPane::LPane;

 protected:
  void DrawSelf() override;
};
