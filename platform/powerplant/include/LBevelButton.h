// The class library's bevel button: a control drawn by its implementation (a grey-appearance
// bevel button, LGABevelButtonImp) that pushes, toggles or pops up a menu, and shows a title,
// a graphic or both. Its layout data after the control's:
//   i16 behaviour (0 push button, 1 toggle), i16 content type (0 text only, 1 icon suite,
//   3 picture, 132 icon reference), i16 content resource id, i16 text traits id, i16 menu
//   id (0: no menu), pstr title.
// A push button broadcasts its value message on a release inside; a toggle turns its value
// between 0 and 1 (and broadcasts as every value change does). While a toggle is on it is
// selected.
#pragma once
#include "Controls.h"
#include "LControl.h"

class LGABevelButtonImp;

constexpr SInt16 kControlContentTextOnly = 0;
constexpr SInt16 kControlContentIconSuiteRes = 1;
constexpr SInt16 kControlContentPictRes = 3;
constexpr FourCharCode kControlBevelButtonMenuHandleTag = FOUR_CHAR("mhnd");
constexpr FourCharCode kControlBevelButtonMenuValueTag = FOUR_CHAR("mval");

class LBevelButton : public LControlPane {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("bbut");
  static constexpr ClassIDT kImpClassID = FOUR_CHAR("gbbt");
  // The layout data above; the implementation is the one registered under impID.
  LBevelButton(LStream* stream, ClassIDT impID);
  explicit LBevelButton(LStream* stream) : LBevelButton(stream, kImpClassID) {}
  ~LBevelButton() override;

  bool IsPushed() const { return mPushed; }
  bool IsToggle() const { return mBehaviour == 1; }
  bool IsSelected() const { return IsToggle() && mValue != 0; }
  MenuRef GetMacMenuH() const { return mMenu; }
  bool HasPopup() const { return mMenu != nullptr; }
  SInt16 GetCurrentMenuItem() const { return mMenuItem; }
  void SetCurrentMenuItem(SInt16 item) { mMenuItem = item; }
  void SetValue(SInt32 value) override;
  void SetDescriptor(ConstStr255Param text) override;
  StringPtr GetDescriptor(Str255 out) const override;
  LGABevelButtonImp* GetBevelImp() const;

 protected:
  void HotSpotAction(SInt16 hotSpot, Boolean inside, Boolean wasInside) override;
  void DoneTracking(SInt16 hotSpot, Boolean inside) override;
  void HotSpotResult(SInt16 hotSpot) override;
  void ActivateSelf() override;
  void DeactivateSelf() override;
  void EnableSelf() override;
  void DisableSelf() override;

 private:
  SInt16 mBehaviour = 0;
  MenuRef mMenu = nullptr;  // owned
  SInt16 mMenuItem = 0;
};
