// Drawing of a rectangle into an offscreen, copied back at the end of the scope.
#pragma once
#include "Quickdraw.h"

class StOffscreen {
 public:
  StOffscreen() = default;
  StOffscreen(const StOffscreen&) = delete;
  StOffscreen& operator=(const StOffscreen&) = delete;

  GWorldPtr GetMacGWorld() const { return mGWorld; }

 private:
  GWorldPtr mGWorld = nullptr;
};
