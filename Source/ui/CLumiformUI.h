// The driver's one document window: the preview of the glass with its crop tools and rulers,
// the tool palettes, the Preview, Scan, Zoom, Clear and Mode buttons, and two tabbed settings
// areas, the simple page in simple mode and the advanced, correction and tone (or threshold)
// pages in advanced mode. Built from window layout 128; it lives until the user interface
// closes. Split by concern:
//   CLumiformUI.cpp        construction, building from the layout, drawing, destruction
//   CLumiformUIEvents.cpp  broadcasts, keys, commands, the close box and the shield
//   CLumiformUIModes.cpp   simple and advanced modes, enable masks, resets
//   CLumiformUITools.cpp   tool state, turn, mirror, negative, rulers, the image pane's layout
//   CLumiformUISizes.cpp   output scale, printed size, paper size
//   CLumiformUIPreview.cpp the preview run, its progress window and idle poll, the zoom
//   CLumiformUIPreviewFiles.cpp the kept and undo preview files
//   CLumiformUISettings.cpp the settings record of the settings file's resource fork
//   CLumiformUIScan.cpp    the scan request and the gamma tables of a preview or scan
//   CLumiformUIAutoCrop.cpp the automatic crop: document search and border trimming
//   CLumiformUIInfo.cpp    the rows of the information window
//   CLumiformUIBalloon.cpp the help tags that follow the window's state
#pragma once
#include "CBalloonHandler.h"
#include "CImageView.h"
#include "CLFWindow.h"
#include "CMessageHandler.h"
#include "CRefCount.h"
#include "LAttachment.h"
#include "LListener.h"
#include "LPeriodical.h"
#include "StDisableOpr.h"
#include "TArray.h"
#include "TRect.h"

class CBalloon;
class CImage;
class CImageValue;
class CPageDev;
class CPageHalftone;
class CPageMain;
class CPageSimple;
class CPageTone;
class CPreviewFrame;
class CRuler;
class CScanner;
class CShield;
class CSoundThread;
class CThread;
class CpreProgDiolog;
class LTabsControl;
struct SFlowHeader;
struct SItemInfo;
struct SMultiWizardData;
struct SToneInfo;

// The header of a preview file, host order at the offsets of its stored form: version 7, the
// preview area (left, top, width, height), tone mode, channel, zoom, reserve, image count and
// extra-image byte.
struct SPrevData {
  static constexpr size_t kSize = 308;
  UInt8 bytes[kSize];
};

// The window's settings record, host order at the offsets of its stored form: version 8, mode,
// rulers, bounds, crop, the last tone file and the saved scales.
struct SUiInfo {
  static constexpr size_t kSize = 132;
  UInt8 bytes[kSize];
};

// The sides of a crop whose border colour the automatic crop reads.
enum EnhImageSide : SInt16 { kImageSideTop = 0, kImageSideBottom = 1, kImageSideRight = 2, kImageSideLeft = 3 };

// Each of red, green and blue differs by at most 95.
bool IsNearColor(unsigned long a, unsigned long b);

class CLumiformUI : public CLFWindow, public LListener, public LPeriodical, public CMessageHandler, public CBalloonHandler {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("lfUI");

  CLumiformUI(const SWindowInfo& info, LCommander* super);
  ~CLumiformUI() override;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CLumiformUI(info, super); }

  // The one main window, null while none lives.
  static CLumiformUI* sMainUI;

  // Building: the layout's panes exist; a required pane that is missing throws resNotFound.
  void FinishCreate() override;

  // ---- own virtual operations
  void ListenToMessage(MessageT message, void* ioParam) override;
  Boolean HandleKeyPress(const EventRecord& event) override;
  void SpendTime(const EventRecord& event) override;
  virtual CImage* GetImage(bool) { return mPreviewImage; }
  virtual CImageView* GetImageView(bool) { return mImageView; }
  virtual void FinishPreview(short error);
  virtual TRect<double>* GetPreviewScanRect() { return &mPreviewArea; }
  // The tone-curve parameter record of the device parameter database, null without one.
  virtual void* GetWindingParam();
  virtual void GetMinCropSize(long& dpi, SDimension32& size);
  void HandleMessage(long message, unsigned long p1, unsigned long p2) override;
  // Runs or resets automatic tone for the pages; the view is not looked at.
  virtual Boolean ExecAutoToneAdjust(CImage* image, CImageView* view, bool reset, bool resetWhenUnavailable);
  virtual void HideAndShowThumbView(LView*, long) {}
  virtual Boolean IsAvailableVexaC();
  virtual void GetAvailableTools(unsigned long* m1, unsigned long* m2, unsigned long* m3, unsigned long* m4,
                                 unsigned long* m5);
  virtual void UpdateControlSelf(unsigned long* m1, unsigned long* m2, unsigned long* m3, unsigned long* m4,
                                 unsigned long* m5);
  virtual void Initialize();
  virtual void InitializeSetting();
  // True when the running preview's image is complete.
  virtual Boolean ShowPreviewImage();
  // The default crop of advanced mode: empty.
  virtual void GetNormalDefaultCrop(TRect<double>& crop);
  virtual void AdvancedMode();
  virtual void SimpleMode();
  virtual void AdvancedModeSelf();
  virtual void SimpleModeSelf();
  virtual void OnScan();
  // Size checks before a scan of width x height output pixels; null image stands for the
  // preview.
  virtual Boolean IsExecuteScan(unsigned long width, unsigned long height, CImage* image);
  virtual void GetScanFlowHeader(bool preview, SFlowHeader& key);
  virtual void OnPreview(bool zoom);
  virtual void OnZoomPreview();
  virtual Boolean LeaveAdvanceMode();
  virtual Boolean LeaveSimpleMode(bool* setDefaultCrop);
  virtual void DeletePreview();
  virtual void DoCancel();
  virtual void OnNegaPosiTool();
  virtual void OnMirrorTool();
  virtual void OnRotateTool(bool forward);
  virtual void OnCropChanged(const TRect<double>& crop);
  virtual void OnCropChanging(const TRect<double>&) {}
  virtual void CalcFrameRect(bool);
  virtual void ReadtoSetProgress();
  virtual short GetInfoWindowID() { return 141; }
  virtual void GetInfoData(TArray<SItemInfo>& items);
  virtual void DoReset(bool tone, bool threshold);
  virtual void DoResetToolbar();
  virtual void DoRevivalToolbar() {}
  virtual void UpdateControls();
  virtual Boolean IsResetTonetab();
  virtual Boolean IgnoreSizeUpdate() { return false; }
  virtual void ResetPreviewArea(bool tone, bool threshold, bool clear);
  // Null when the image cannot be had.
  virtual CImage* CreateNewImage(const Rect& bounds, long dpi, long orientation);
  virtual long GetImageCount() { return mPreviewImage ? 1 : 0; }
  virtual long GetImageViewCount() { return mImageView ? 1 : 0; }
  virtual CImage* GetIndImage(long) { return mPreviewImage; }
  virtual CImageView* GetIndImageView(long) { return mImageView; }
  // The main page's image-processing progress: nothing is shown.
  virtual void ImageProDlgCallBackSelf(unsigned long, unsigned long, void*) {}

  // ---- what outlives an opening (CLumiformUIPreviewFiles.cpp, CLumiformUISettings.cpp)
  // The preview files of the preferences folder: the kept one (false) holds the preview from
  // one opening to the next, the undo one (true) the normal preview while a zoomed one shows.
  // Saving never throws; a failure leaves no file behind (no memory is shown as -20025).
  virtual void SavePreviewImage(bool undo);
  // A file that is missing or refused leaves the window as it was; the kept file goes once read.
  virtual void LoadPreviewImage(bool undo);
  // Throws what stops the read; the window changes only once the file has been found sound.
  virtual void SetPreviewData(bool undo, const FSSpec& file);
  // 0 the kept file, any other value the undo file.
  void DeletePreviewImage(unsigned long which);
  Boolean PreviewImageFileExists(bool undo);
  // Nothing without the user interface; else the settings record, then the kept preview.
  void SaveSettingUIFile(bool endMultipleCrop);
  static void SPrevDataSwapHostToBig(SPrevData* header);
  static void SPrevDataSwapBigToHost(SPrevData* header);
  // The 257 reserve bytes of a preview file's header carry nothing of this window.
  virtual void GetReserveData(unsigned char*) {}
  virtual void SetReserveData(unsigned char*) {}

  // The settings record 'uInf' 0 of the settings file's resource fork; the simple page keeps
  // 'uInf' 1 beside it.
  Boolean GetUIInfo(Handle handle);
  static void GetUIInfoSwapHostToBig(Handle handle);
  static void SetUIInfoSwapBigToHost(SUiInfo* record);
  // False, nothing applied, for a record of another version.
  virtual Boolean SetUIInfo(SUiInfo* record);
  // The defaults; both preview files go with them.
  virtual void SetDefaultUiInfo(SUiInfo* record);
  // The resource of that id into the handle; with a size, only a resource of exactly that size.
  Boolean LoadUiInfo(Handle handle, short id, unsigned long size);
  // Reads and applies both records, the defaults on any defect; throws only when memory fails.
  virtual void LoadSettingFile(unsigned long size);
  // Writes the capability record and both resources; a failure is silent and leaves the
  // previous resources readable.
  virtual void SaveUiInfo();
  // The window's bounds in the usable area of the main screen, 90 % of its height.
  void GetCenterOfMainScreen(Rect* bounds);
  // Reprocesses the images of the views, all or only the main view's, and the histogram.
  void OnImageChanged(bool allImages, bool second);

  // ---- overrides of the window base
  void ResizeFrameBy(SInt16 dw, SInt16 dh, Boolean refresh) override;
  void Activate() override;
  // Draws nothing while updates are held off.
  void UpdatePort() override;
  Boolean ObeyCommand(CommandT command, void* ioParam) override;
  void ClickInGoAway(const EventRecord& event) override;
  void CalcStandardBoundsForScreen(const Rect& screen, Rect& bounds) const override;

  // ---- the help tags of the panes whose text follows the window's state
  Boolean GetBalloonStrByPaneID(SBalloonTip* tip) override;
  Boolean GetBalloonConfirmStrByPaneID(SBalloonTip* tip) override;
  Boolean GetIgnoreBalloonByPaneID(long paneID) override;

  // ---- non-virtual operations
  long GetPreviewDPI() const { return long(mPreviewDPI); }
  Boolean IsAdvancedMode() const { return mAdvancedMode; }
  Boolean IsSimpleMode() const { return !mAdvancedMode; }
  Boolean IsZoomInMode() const { return mZoomIn; }
  Boolean IsDisableUpdateControls() const { return mUpdateControlsCount.Get() != 0; }
  void SetDisableUI(bool disable);
  static void CheckEditText();
  static bool IsAvailableCropMode();
  static void RegisterIcons();

  // Modes and resets.
  void OnPanelMode();
  void OnClear();
  void InsertTonePage(bool threshold);
  void RemoveTonePage(bool threshold);
  Boolean ResetOutputSizeItem(bool item, bool crop);
  void SetDefaultCrop(bool redraw);
  // The crop the next preview starts from when the crop preference keeps the last one.
  void SetKeptCrop(const TRect<double>& crop) { mKeptCrop = crop; }
  // The automatic crop (image pixels unless said otherwise); the tool applies it to the view.
  void OnAutoCropTool();
  Rect DoApplyAutoCrop(Rect previewRect);
  void NewAutoCrop(Rect& r);
  short AutoCrop(CImage* image, Rect& r);
  // 0, or -1 when the image is too small for a border.
  short FindBorderColor(CImage* image, EnhImageSide side, unsigned long* color, Rect& r);
  long NumberofNonBorderNeighbors(CImage* image, unsigned long color, long x, long y);
  short Crop(CImage* image, Rect* r);

  // The information window of the coming scan.
  void OnSetInfoTool();
  Boolean CheckAdditionalItem(unsigned long& flags, unsigned long item);
  void SetInfoItemList(unsigned long& flags, unsigned long item, TArray<SItemInfo>& items);

  // The preview run.
  void PreviewSetting();
  void DoPreview(bool zoom);
  Rect GetPreviewScanArea();
  CpreProgDiolog* CreateProgressWindow(bool showNow, bool noCancel);
  void CloseProgressWindow();
  void GetCropAfterUndoZoom(TRect<double>& crop);
  void DoUndo();
  Boolean IsStartPreview();
  // Selects the flow row of a preview or a scan and downloads its gamma tables; 0 or the
  // error, already shown.
  virtual short SetScanGamma(bool preview);
  // The four monitor gammas of a tone record, master first; of the default record when null.
  static void GetInfoToMonitorGamma(double* out, const SToneInfo* info);
  // The multiple-photo wizard, opened by the simple page, and its answer.
  void DoMultiplePhoto();
  void OnApplyMultiWizard(const SMultiWizardData& answer);

  // Tools and the image pane.
  void SetViewState(EViewState state);
  EViewState GetViewState(CImageView* view);
  void DoRotate(bool drawNow);
  void DoMirror(bool drawNow);
  void OnRulerTool(bool show);
  void MakeRulers();
  void AdjustRulers(bool refresh);
  void RefreshImage(CImageView* view);
  void GetCropDimension(SDimension32& size, const TRect<double>* rect, CImageView* view);

  // Output scale and paper size.
  static unsigned long CalculateScaleMax(long dpi);
  static void CalcPrintSize(const CImageValue& width, const CImageValue& height, unsigned long unit,
                            double& outWidth, double& outHeight, unsigned long scale);
  void ResetSavedScale() { mSavedScales = 100u | 100u << 16; }
  void ChangeScale();
  void SetPaperSize(bool tone, bool threshold, bool clear, bool resetOutputSize);
  unsigned long ScaleAutoAdjust(CImage* image, bool apply);

  // The pages (null for a panel of another class).
  CPageSimple* GetPageSimple() const { return mPageSimple; }
  CPageMain* GetPageMain() const { return mPageMain; }
  CPageDev* GetPageDev() const { return mPageDev; }
  CPageTone* GetPageTone() const { return mPageTone; }
  CPageHalftone* GetPageHalftone() const { return mPageHalftone; }
  CScanner* GetScanner() const { return mScanner; }
  Boolean AreRulersShown() const { return mRulersShown; }
  UInt32 GetSavedScales() const { return mSavedScales; }
  // The simple page hands back the scale of the mode it leaves.
  void SetSavedScales(UInt32 scales) { mSavedScales = scales; }

 protected:
  // The preview and the settings panels are never erased by the background.
  void DrawSelf() override;

  // The pane with the id, of the class; throws resNotFound when the layout has none.
  template <class T>
  T* RequirePane(PaneIDT id);

  // The zoom run's area round the crop and its resolution; false for a crop that is empty
  // inside the preview area.
  bool SetZoomArea(const TRect<double>& crop, long orientation);
  unsigned long NormalPreviewDPI() const;

  CScanner* mScanner = nullptr;
  CBalloon* mBalloon = nullptr;
  CShield* mShield = nullptr;
  LTabsControl* mSimpleTabs = nullptr;
  LTabsControl* mAdvancedTabs = nullptr;
  CImageView* mImageView = nullptr;
  CPreviewFrame* mPreviewFrame = nullptr;
  CRuler* mVRuler = nullptr;
  CRuler* mHRuler = nullptr;
  UInt8 mRulersShown = 0;
  CPageSimple* mPageSimple = nullptr;
  CPageMain* mPageMain = nullptr;
  CPageDev* mPageDev = nullptr;
  CPageTone* mPageTone = nullptr;
  CThread* mScanThread = nullptr;
  TRect<double> mPreviewArea;
  TRect<double> mKeptCrop;
  UInt32 mPreviewDPI = 75;
  UInt8 mEmptyZoom = 0;
  CImage* mPreviewImage = nullptr;
  SInt16 mShownLines = 0;
  UInt32 mZoomIn = 0;
  CPageHalftone* mPageHalftone = nullptr;
  LCommander* mSavedTarget = nullptr;
  UInt8 mAdvancedMode = 0;
  UInt8 mSettingCrop = 0;
  UInt8 mFloatingShown = 0;
  CRefCount mUpdatePortCount;
  CRefCount mUpdateControlsCount;
  CSoundThread* mSoundThread = nullptr;
  UInt8 mSavedRulers = 0;
  UInt32 mSavedScales = 100u | 100u << 16;

 private:
  friend class StDisableUpdate;
  friend class StDisableUpdateControls;
  void PlacePreviewFrameBelow(PaneIDT pane, bool refresh);
  void SetModeTitle(short index);
  // The threshold's default, a whole number.
  static unsigned long DefaultThreshold();
};

// Holds the window's redraws off for a scope; scopes nest.
class StDisableUpdate : public StDisableOpr {
 public:
  explicit StDisableUpdate(CLumiformUI* window) : StDisableOpr(window ? &window->mUpdatePortCount : nullptr) {}
};

// Holds the window's control updates off for a scope; scopes nest.
class StDisableUpdateControls : public StDisableOpr {
 public:
  explicit StDisableUpdateControls(CLumiformUI* window)
      : StDisableOpr(window ? &window->mUpdateControlsCount : nullptr) {}
};
