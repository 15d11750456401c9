// Holds the tone page's giving of its record to the image off for a scope; scopes nest. A null
// page holds nothing.
#pragma once
#include "CPageTone.h"
#include "StDisableOpr.h"

class StDisableSetTone : public StDisableOpr {
 public:
  explicit StDisableSetTone(CPageTone* page) : StDisableOpr(page ? page->GetSetToneDisableCount() : nullptr) {}
};
