// The dialog of a purpose's own output sizes (layout 138): a list of up to ten sizes, and a
// name, width, height and unit to add a size, replace one by adding under its name, or delete
// one. It works on copies; Save and Close broadcast 'ROsm' with an SCustomItemData, which the
// simple page answers, and the dialog then closes.
#pragma once
#include "CImageValue.h"
#include "CLFWindow.h"
#include "CWindowCloser.h"
#include "LBroadcaster.h"
#include "LListener.h"
#include "ShowMessage.h"
#include "TArray.h"

class CBalloon;
class CLFEditText;
class COutputSizeItem;
class CPurposeItem;
class CSimItem;
class CSimpleList;
struct SConfParam;

// The record broadcast with 'ROsm'.
struct SCustomItemData {
  UInt8 saved;    // 1 Save, 0 Close
  UInt32 lastID;  // the last size added or replaced, 0 when none
  TArray<COutputSizeItem*>* items;
};

// The parameter of message -20062: the limits in the unit (0 inch, 1 centimetre, 5 pixel).
using SCropErrorParam = SSizeParam;

class CCustomItemWindow : public CLFWindow, public LListener, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("CSwi");
  static constexpr ResIDT kLayoutID = 138;
  static constexpr MessageT msg_Result = FOUR_CHAR("ROsm");
  static constexpr long kMaxSizes = 10;

  CCustomItemWindow(const SWindowInfo& info, LCommander* super);
  ~CCustomItemWindow() override;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CCustomItemWindow(info, super); }

  void FinishCreate() override;
  virtual void Setup(CPurposeItem* purpose);
  void ListenToMessage(MessageT message, void* param) override;
  Boolean HandleKeyPress(const EventRecord& event) override;
  // The close command hides the dialog at once; it goes at the next pass of the event loop,
  // so that the button whose message closed it is not deleted under its own feet.
  Boolean ObeyCommand(CommandT command, void* param) override;

  // Deletes every open dialog working on a purpose of this registry (its tree is going).
  static void DeleteWindowsOf(const TArray<CSimItem*>* registry);

  CPurposeItem* GetPurpose() const { return mPurpose; }
  const TArray<COutputSizeItem*>& GetWorkingList() const { return mItems; }

  // The parts of the dialog, in the order of its own working.
  void ResetItemScreen();
  void GetDefaultName(unsigned char* name) const;
  bool GetSelectedCellData(unsigned char* name, unsigned char* widthText, unsigned char* heightText,
                           unsigned long* unit, CImageValue* width, CImageValue* height, COutputSizeItem* size);
  static void CCustomValue(const CImageValue& length, double& number, short& decimals, unsigned long unit);
  static void SetValueToEditText(CLFEditText* field, const CImageValue& length, unsigned long unit);
  void FlungB();
  void OnConfirmDescriptor(SConfParam* param);
  bool CheckOutputLimitsValue(CImageValue& length, unsigned long unit, bool isWidth, SCropErrorParam& error) const;
  bool CheckRatioLimitsValue(const CImageValue& width, const CImageValue& height) const;
  void CheckRegisterEntry();
  // Trims the name's spaces; under the double-byte script the full-width space as well.
  static void AdjustTitleString(unsigned char* name);
  void UnitsControl(long index);
  void AddB();
  bool Savearia();
  void DeleteB();
  void SaveB();
  void CloseB();

  unsigned long GetItemSrcResolution() const;
  unsigned long GetDefaultUnits() const;
  unsigned long GetIndexToUnits(long index) const;
  static long GetUnitsToIndex(unsigned long unit);

 private:
  unsigned long PopupUnit() const;
  // The working-list size of a row (1-based), null outside the list.
  COutputSizeItem* SizeAt(UInt32 row) const;
  UInt32 SelectedRow() const;
  void ShowSize(const unsigned char* name, const unsigned char* widthText, const unsigned char* heightText,
                unsigned long unit);
  void SelectRow(UInt32 row);
  COutputSizeItem* FirstFixedSize() const;

  CPurposeItem* mPurpose = nullptr;
  TArray<COutputSizeItem*> mItems;
  CBalloon* mBalloon = nullptr;
  CSimpleList* mList = nullptr;
  CImageValue mWidth;
  CImageValue mHeight;
  CLFEditText* mNameField = nullptr;
  CLFEditText* mWidthField = nullptr;
  CLFEditText* mHeightField = nullptr;
  SCustomItemData mData = {0, 0, nullptr};
  CWindowCloser mCloser{this};
};
