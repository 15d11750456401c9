// The preferences window: it edits a copy of the preferences record the correction page
// hands it. What stands here: the record taken in and the folder for temporary files, with
// its write test, chooser, filter, path display and the default folder; the test-scan
// dialog is opened from it.
#pragma once
#include "CLFWindow.h"
#include "Files.h"
#include "LBroadcaster.h"
#include "LListener.h"
#include "Navigation.h"
#include "SPrefsData.h"

struct SConfParam;

class CPrefsWindow : public CLFWindow, public LBroadcaster, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("preW");
  static constexpr PaneIDT kFolderCaption = FOUR_CHAR("TmpF");
  static constexpr PaneIDT kFolderButton = FOUR_CHAR("TmpB");
  static constexpr ResIDT kPathTraits = 16010;

  CPrefsWindow(const SWindowInfo& info, LCommander* super);
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CPrefsWindow(info, super); }

  void ListenToMessage(MessageT message, void* ioParam) override;
  // Takes the record and shows its folder.
  virtual void Setup(const SPrefsData& record);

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

 protected:
  SPrefsData mRecord;
  UInt32 mChangeFlags = 0;
  FSSpec mChosenFolder;
};
