// Holds the tone page's automatic tone off for a scope; scopes nest. A null page holds nothing.
#pragma once
#include "CPageTone.h"
#include "StDisableOpr.h"

class StDisableAutoTone : public StDisableOpr {
 public:
  explicit StDisableAutoTone(CPageTone* page) : StDisableOpr(page ? page->GetAutoToneDisableCount() : nullptr) {}
};
