// The simple page: image source, purpose and output size of simple mode, panel 1 of the
// simple panel view. It has no settings of its own: every choice goes through the capabilities
// and the advanced and correction pages, so that a scan in simple mode runs as one in advanced
// mode; on a mode switch it takes over or hands back what it overrides. Split by concern:
//   CPageSimple.cpp      the tree, the menus and their choices, modes, custom sizes
//   CPageSimpleCrop.cpp  the crop that the output size allows and the input resolution
#pragma once
#include "CMessageHandler.h"
#include "CSimItemTree.h"
#include "LListener.h"
#include "LView.h"
#include "MacMemory.h"
#include "Menus.h"
#include "SSimPageState.h"
#include "TRect.h"

class CCustomItemWindow;
class CImageView;
class CImageSourceItem;
class CLumiformUI;
class COutputSizeItem;
class LPopupButton;
class CPurposeItem;
struct SCustomItemData;
struct SMultiParam;

class CPageSimple : public LView, public LListener, public CMessageHandler {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgSi");
  static constexpr long kMsgCustomSize = 3100;
  explicit CPageSimple(LStream* stream);
  // An open custom-size dialog works on the tree's items: it goes first.
  ~CPageSimple() override;
  CPageSimple(const CPageSimple&) = delete;
  CPageSimple& operator=(const CPageSimple&) = delete;
  static LPane* Create(LStream* stream) { return new CPageSimple(stream); }

  static CLumiformUI* sMainUI;

  void FinishCreateSelf() override;
  void ListenToMessage(MessageT message, void* param) override;
  // 3100 opens the custom-size dialog; a layout of another class throws 'nilP'.
  void HandleMessage(long message, unsigned long p1, unsigned long p2) override;

  // ---- the menus and their choices
  void Initialize() {}
  void OnImageSource(long index, unsigned char initial, unsigned char byUser);
  void OnPurposeItem(long index, unsigned char resetCrop, unsigned char checkFree, unsigned char useDefault,
                     unsigned char notify);
  // Index -1 stands for the purpose's default size.
  void OnOutputSizeItem(long index, unsigned char resetCrop, unsigned char notify);
  void OnMultiplePhoto();
  void OnMakeCustomOutputSizeItem();
  void OnRebuildOutputSizeMenu(const SCustomItemData* data);
  void AppendCustomMenuItem(MenuRef menu);
  void FreeItemNameChanged() {}

  // ---- modes
  void EnterSimpleMode(unsigned char takeOver);
  // Always true; the flag asks the window for advanced mode's default crop.
  bool LeaveSimpleMode(bool* resetCrop);
  void DoApplyMultiSetting(const SMultiParam& param);
  void InitializeSetting();
  void SetSavedSwapMode();
  void ResetSavedSwapMode() { mState.savedSwapMode = -1; }
  bool ResetOutputSizeItem(bool resetIds, bool resetCrop);
  // The image source that the advanced settings' light path stands for.
  UInt32 GetSourceItemFromAdvToSim();
  // The entry of the advanced page's image-source popup for an entry of 'sIms'.
  void SimpleToAdvanceIndex(long index, long& advIndex);
  // Glass and film each keep their last purpose and output size.
  void ChangeToAdaptationItem();

  UInt32 GetCurrentPurposeItemID() const { return mState.purposeID; }
  void SetCurrentPurposeItemID(unsigned long id) { mState.purposeID = UInt32(id); }
  static UInt32 GetDefaultPurposeItemID() { return SSimPageState::kDefaultPurpose; }
  UInt32 GetCurrentOutputSizeItemID() const { return mState.outputSizeID; }
  void SetCurrentOutputSizeItemID(unsigned long id) { mState.outputSizeID = UInt32(id); }
  static UInt32 GetDefaultOutputSizeItemID() { return SSimPageState::kDefaultOutputSize; }
  UInt32 GetCurrentImageSourceItemID() const { return mState.imageSourceID; }

  // ---- crops (CPageSimpleCrop.cpp)
  bool IsRatioFixedMode();
  bool UseFreeCropItem();
  bool IsAvailAspectRatio();
  bool IsRemovableCropMode(COutputSizeItem* item);
  bool IsForceResetCrop(COutputSizeItem* item);
  // Whether the item's size, in its defined orientation or turned against it, leaves the
  // preview area of any view.
  bool IsInvalidOutputSizeItem(COutputSizeItem* item, unsigned char swapped);
  // Alerts -20064 and falls back when the item does not fit.
  bool CheckOutputSizeItem(CPurposeItem* purpose, COutputSizeItem* item, unsigned char notify);
  // Index below 1: the main image.
  TRect<double> GetPreviewArea(short index);
  // Null arguments stand for the selected purpose and item. The saved crop is used once.
  bool SetSimpleDefaultCrop(unsigned char notify, CPurposeItem* purpose, COutputSizeItem* item);
  void SetCrop(COutputSizeItem* item, const TRect<double>& rect, unsigned char keepSize, unsigned char allViews,
               unsigned char notify);
  void SetCropAfterAdjustingRatio(TRect<double> rect, unsigned char grow);
  void CheckMaxCrop(const TRect<double>& limit, unsigned char keepSize, TRect<double>& crop);
  void CheckMinCrop(COutputSizeItem* item, CImageView* view, const TRect<double>& limit, TRect<double>& crop);
  void ResetCropIntoRect(TRect<double>& crop, const TRect<double>& limit);
  void KeepAspectRatio(COutputSizeItem* item, CImageView* view);
  // The input resolution at which the crop's longer side becomes the item's; null arguments
  // stand for the selected item and the main view.
  void CorrectScale(COutputSizeItem* item, CImageView* view);
  void OnSwapAspectRatio();
  bool GetOutputDimension(bool asPixels, double& width, double& height);

  // Layout 138 without a super commander, the driver's window kind, the page as listener, set
  // up for the purpose and shown. Throws 'nilP' when the layout makes another class.
  CCustomItemWindow* OpenCustomItemWindow(CPurposeItem* purpose);

  // The simple-mode record: filled in host order, turned big-endian to be stored, turned back
  // to host order when read, then taken.
  bool GetUIInfo(Handle handle);
  void GetUIInfoSwapHostToBig(Handle handle);
  void SetUIInfoSwapBigToHost(char* record);
  void SetUIInfo(char* record);

  bool FilmSourcesAvailable() const { return mState.filmSourcesAvailable != 0; }
  const SSimPageState& GetState() const { return mState; }
  // The items of the popups' current entries; null for none or the custom-size entry.
  COutputSizeItem* GetSelectedOutputSizeItem() const;
  CPurposeItem* GetSelectedPurposeItem() const;

 private:
  // What the record reads of the window and of the output-size popup.
  SSimWindowFacts WindowFacts();
  static bool WindowInSimpleMode();
  static bool ProgramOpen();
  CSimItem* ItemAt(LPopupButton* popup, long index) const;
  // The entry of an image-source id among all image sources, 0 when absent.
  long ImageSourcePosition(UInt32 id);
  void SetPopupQuietly(LPopupButton* popup, long value);
  CImageView* MainView() const;

  LPopupButton* mImageSourcePopup = nullptr;
  LPopupButton* mPurposePopup = nullptr;
  LPopupButton* mOutputSizePopup = nullptr;
  SSimPageState mState;
  // Released with the page: the items live as long as their menus.
  CSimItemTree mTree;
};
