// The worker that reads a preview. The scanner object resumes it once per preview; each resume
// starts a preview read on the device, reads it a few lines at a time into the scanner's
// preview buffer and hands every group of lines to the preview picture, which processes them
// into its offscreen, so the preview grows on screen while the carriage moves.
#pragma once
#include "CThread.h"

class CScanner;

class CPreviewThread : public CThread {
 public:
  CPreviewThread(CScanner* scanner, long stackSize);
  ~CPreviewThread() override;

  void* Run() override;

 private:
  short Pass();

  CScanner* mScanner;
};
