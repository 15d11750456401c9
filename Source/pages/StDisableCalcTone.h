// Holds the tone page's curve recalculation off for a scope; scopes nest. A null page holds nothing.
#pragma once
#include "CPageTone.h"
#include "StDisableOpr.h"

class StDisableCalcTone : public StDisableOpr {
 public:
  explicit StDisableCalcTone(CPageTone* page) : StDisableOpr(page ? page->GetCalcToneDisableCount() : nullptr) {}
};
