// The preferences window: four tabs of preferences over a copy of the record the correction
// page hands it (how the main window starts, automatic tone, colour matching with its profile
// menus, the folder for temporary files with its write test and chooser, the end-of-scan sound,
// 16-bit output, silent mode, a lamp-off time), and the scanner's self test. OK reads every
// control back into the copy and broadcasts 'APre' with it; Cancel broadcasts nothing unless
// a sound was chosen meanwhile. The window writes no setting itself.
#pragma once
#include "CBalloonHandler.h"
#include "CLFWindow.h"
#include "CMessageHandler.h"
#include "CWindowCloser.h"
#include "Files.h"
#include "LBroadcaster.h"
#include "LListener.h"
#include "Menus.h"
#include "Navigation.h"
#include "SPrefsData.h"
#include "TArray.h"

class CBalloon;
class LPopupButton;
struct SConfParam;

class CPrefsWindow : public CLFWindow,
                     public LBroadcaster,
                     public LListener,
                     public CMessageHandler,
                     public CBalloonHandler {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("preW");
  static constexpr MessageT msg_ApplyPrefs = FOUR_CHAR("APre");
  static constexpr long kMsgColorSync = 3000;  // queued: the profile menus after a tab switch
  static constexpr PaneIDT kFolderCaption = FOUR_CHAR("TmpF");
  static constexpr PaneIDT kFolderButton = FOUR_CHAR("TmpB");
  static constexpr ResIDT kPathTraits = 16010;

  CPrefsWindow(const SWindowInfo& info, LCommander* super);
  ~CPrefsWindow() override;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CPrefsWindow(info, super); }

  void FinishCreate() override;
  void AttemptClose() override;
  Boolean HandleKeyPress(const EventRecord& event) override;
  void ListenToMessage(MessageT message, void* ioParam) override;
  void HandleMessage(long message, unsigned long p1, unsigned long p2) override;
  Boolean ObeyCommand(CommandT command, void* param) override;
  // Takes the record and sets every control from it; values out of range are mended in the
  // record.
  virtual void Setup(const SPrefsData& record);

  // The enabling mask of the record's colour setting, or of a given one.
  virtual void GetAvailableTools(unsigned long* mask);
  void OnGrayCoSyBaseItem(unsigned long* mask, EColorSetting setting);
  virtual void UpdateControlSelf(unsigned long* mask);
  void OnColorSetting(EColorSetting setting, bool refresh);
  void CheckColorSync(long tab);
  // Swaps the profile menus out for the empty menu (on false) and back (on true).
  void DoChangeCSMenu(bool on, bool restore);
  // Fills the two profile menus, once per window; the first error's code, else 0.
  OSErr SetupProfileMenuList(const SCMMProfInfo& source, const SCMMProfInfo& target);
  void OnLampOffSpin(long direction);
  // Whether the lamp-off text had to be corrected.
  bool OnLampOffEdit();
  void OnLampOffMode(long mode);
  void OnSilentMode(long value);
  void OnSoundSelection();
  void OnApplySoundSelection(const SSoundData& sound);
  void OnClosePrefsWindow(bool ok);
  Boolean GetIgnoreBalloonByPaneID(long pane) override;

  // 0 when a file can be created, opened for writing and deleted in the folder, else the
  // code of the step that failed. Only a probe the test made itself is deleted.
  static short CheckFolderAccess(const FSSpec& folder);
  // The driver's folder in the user's preferences; out is left alone when there is none.
  virtual void LoadDefultPrefsFolder(FSSpec* out);
  // The same folder, for callers without a window: 0 or why it cannot be had.
  static OSErr FindDefaultFolder(FSSpec* out);
  // Shows the folder's path in 'TmpF', shortened in the middle; a folder whose path cannot
  // be formed gives way, once, to the default folder.
  void DrowFullPathName(FSSpec folder);
  void OnTempFileSaveButton();
  static Boolean TempFileFilter(AEDesc* item, void* info, void* callBackData, NavFilterModes mode);
  void OnTestScanner();

  // The typed path of 'TmpF' (not wired to the field).
  void OnConfirmDescriptor(SConfParam* param);
  // True when the typed path became the chosen folder.
  bool OnReferToEdit();
  // Creates one folder when it does not exist: 0 or the error.
  static OSErr CreateFolder(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name);

  const FSSpec& GetChosenFolder() const { return mChosenFolder; }
  const SPrefsData& GetRecord() const { return mRecord; }
  UInt32 GetChangeFlags() const { return mChangeFlags; }
  bool AreMenusBuilt() const { return mMenusBuilt; }
  const TArray<SCMMProfInfo>& GetSourceProfiles() const { return mSourceProfiles; }
  const TArray<SCMMProfInfo>& GetTargetProfiles() const { return mTargetProfiles; }

  static const SBalloonTip sBalloonPref[];

 protected:
  SPrefsData mRecord;
  UInt32 mChangeFlags = 0;
  CBalloon* mBalloon = nullptr;
  FSSpec mChosenFolder;
  LPane* mTabs = nullptr;
  bool mMenusBuilt = false;
  SInt16 mSavedItems[2] = {0, 0};
  TArray<SCMMProfInfo> mSourceProfiles;
  TArray<SCMMProfInfo> mTargetProfiles;

 private:
  LPopupButton* ProfilePopup(int which);
  void FillProfileMenu(int which, const SCMMProfInfo& reference, unsigned char context, CMProfileFilterUPP filter);

  // A swapped-out profile menu: the popup's user constant holds its slot (1 or 2), since a
  // 32-bit constant cannot hold the menu itself here.
  MenuRef mSwappedMenus[2] = {nullptr, nullptr};
  CWindowCloser mCloser{this};
};
