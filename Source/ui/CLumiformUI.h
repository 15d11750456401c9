// The main window, as far as the driver controller needs it: a driver window whose Scan button
// asks the host for a transfer and whose close box closes the user interface. The preview,
// crop frames, rulers and settings pages come with the main window proper; until then a scan
// takes the capability values as they stand, with the default (identity) tone. The messages
// of its controls go up the command chain as commands.
#pragma once
#include "CBalloonHandler.h"
#include "CLFWindow.h"
#include "CRefCount.h"
#include "LListener.h"
#include "StDisableOpr.h"
#include "TRect.h"

class CBalloon;
class CImage;
class CImageView;

class CLumiformUI : public CLFWindow, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("lfUI");

  using CLFWindow::CLFWindow;
  ~CLumiformUI() override;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CLumiformUI(info, super); }

  // The window listens to its controls, whose messages go up the command chain, and shows
  // the balloon texts of its panes.
  void FinishCreate() override;

  // The preview image (null before the first preview) and its view; the flags are ignored.
  virtual CImage* GetImage(bool) { return mImage; }
  virtual CImageView* GetImageView(bool) { return mImageView; }
  // The window's own preview frame, pixels at the preview resolution.
  virtual TRect<double>* GetPreviewScanRect() { return &mPreviewScanRect; }
  virtual Boolean IgnoreSizeUpdate() { return false; }
  virtual long GetImageCount() { return mImage ? 1 : 0; }
  virtual long GetImageViewCount() { return mImageView ? 1 : 0; }
  // One image and one view, whatever the index.
  virtual CImage* GetIndImage(long) { return mImage; }
  virtual CImageView* GetIndImageView(long) { return mImageView; }
  // A saved preview's reserve area carries nothing of this window.
  virtual void GetReserveData(unsigned char*) {}
  virtual void SetReserveData(unsigned char*) {}

  long GetPreviewDPI() const { return mPreviewDPI; }
  Boolean IsAdvancedMode() const { return mAdvancedMode; }
  Boolean IsSimpleMode() const { return !mAdvancedMode; }
  Boolean IsZoomInMode() const { return mZoomInMode; }
  Boolean IsDisableUpdateControls() const { return mDisableUpdateControls.Get() != 0; }

  // Draws nothing while updates are held off.
  void UpdatePort() override;
  // Re-derives the controls from the capabilities; nothing while control updates are held off.
  virtual void UpdateControls();

  // The user closed the window: the controller is told to close the session (command 4).
  void AttemptClose() override;
  // Scan: the scan's flow and tone go to the controller before the host is told.
  void ListenToMessage(MessageT message, void* ioParam) override;

 protected:
  CImageView* mImageView = nullptr;
  CImage* mImage = nullptr;
  TRect<double> mPreviewScanRect;
  long mPreviewDPI = 0;
  Boolean mZoomInMode = false;
  Boolean mAdvancedMode = false;
  CRefCount mDisableUpdate;
  CRefCount mDisableUpdateControls;

 private:
  friend class StDisableUpdate;
  friend class StDisableUpdateControls;
  short PrepareScan();

  CBalloon* mBalloon = nullptr;
};

// Holds the window's redraws off for a scope; scopes nest.
class StDisableUpdate : public StDisableOpr {
 public:
  explicit StDisableUpdate(CLumiformUI* window) : StDisableOpr(window ? &window->mDisableUpdate : nullptr) {}
};

// Holds the window's control updates off for a scope; scopes nest.
class StDisableUpdateControls : public StDisableOpr {
 public:
  explicit StDisableUpdateControls(CLumiformUI* window)
      : StDisableOpr(window ? &window->mDisableUpdateControls : nullptr) {}
};
