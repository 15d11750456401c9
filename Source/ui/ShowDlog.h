// A dialog window opened from a layout, with the port that was current before it.
#pragma once
#include "LWindow.h"
#include "Quickdraw.h"

class ShowDlog {
 public:
  ShowDlog() = default;
  virtual ~ShowDlog() = default;
  ShowDlog(const ShowDlog&) = delete;
  ShowDlog& operator=(const ShowDlog&) = delete;

  LWindow* GetWindow() const { return mWindow; }

 protected:
  GrafPtr mSavedPort = nullptr;
  ResIDT mLayoutID = 0;
  LWindow* mWindow = nullptr;
};
