// A window opened from a layout for the time of a scope: shown at once when asked, closed at
// the end (looked up again by its id, so a window closed elsewhere is left alone), with the
// port that was current before it restored.
#pragma once
#include "LWindow.h"
#include "Quickdraw.h"

class ShowDlog {
 public:
  // The error is memFullErr when no window could be made; the scope stays usable.
  ShowDlog(short layoutID, short* outError, bool showNow);
  virtual ~ShowDlog();
  ShowDlog(const ShowDlog&) = delete;
  ShowDlog& operator=(const ShowDlog&) = delete;

  LWindow* GetWindow() const { return mWindow; }

 protected:
  GrafPtr mSavedPort = nullptr;
  ResIDT mLayoutID = 0;
  LWindow* mWindow = nullptr;
};
