// The simple page: image source, purpose and output size of simple mode, panel 1 of the
// simple panel view. It builds the item tree when it is made and keeps the simple-mode record's
// state; it finds its popups and fills the image-source menu from the tree; as it stands it
// offers the free crop only, and its Preview and Scan buttons ('Prev', 'SScn') broadcast the
// window's preview and scan messages. It opens the custom output-size dialog for a purpose.
#pragma once
#include "CMessageHandler.h"
#include "CSimItemTree.h"
#include "LListener.h"
#include "LView.h"
#include "MacMemory.h"
#include "SSimPageState.h"
#include "TRect.h"

class CCustomItemWindow;
class CLumiformUI;
class COutputSizeItem;
class LPopupButton;
class CPurposeItem;
struct SMultiParam;

class CPageSimple : public LView, public LListener, public CMessageHandler {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("PgSi");
  explicit CPageSimple(LStream* stream);
  // An open custom-size dialog works on the tree's items: it goes first.
  ~CPageSimple() override;
  CPageSimple(const CPageSimple&) = delete;
  CPageSimple& operator=(const CPageSimple&) = delete;
  static LPane* Create(LStream* stream) { return new CPageSimple(stream); }

  static CLumiformUI* sMainUI;

  void FinishCreateSelf() override;

  void ListenToMessage(MessageT, void*) override {}
  void HandleMessage(long, unsigned long, unsigned long) override {}

  // The window hears the page's Preview and Scan buttons.
  void Initialize();
  void InitializeSetting() {}
  void EnterSimpleMode(bool) {}
  // The switch may always happen; no default crop is asked for.
  bool LeaveSimpleMode(bool*) { return true; }
  // The free crop: no fixed output size.
  bool GetOutputDimension(bool pixels, double& width, double& height);
  bool IsRatioFixedMode() { return false; }
  bool IsAvailAspectRatio() { return false; }
  bool ResetOutputSizeItem(bool, bool) { return false; }
  void OnOutputSizeItem(long, unsigned char, unsigned char) {}
  void SetCropAfterAdjustingRatio(TRect<double>, unsigned char) {}
  void SetSimpleDefaultCrop(unsigned char, CPurposeItem*, COutputSizeItem*) {}
  void DoApplyMultiSetting(const SMultiParam&) {}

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

 private:
  // What the record reads of the window and of the output-size popup.
  SSimWindowFacts WindowFacts();
  static bool WindowInSimpleMode();

  LPopupButton* mImageSourcePopup = nullptr;
  LPopupButton* mPurposePopup = nullptr;
  LPopupButton* mOutputSizePopup = nullptr;
  SSimPageState mState;
  // Released with the page: the items live as long as their menus.
  CSimItemTree mTree;
};
