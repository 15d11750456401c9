// The end-of-scan sound dialog: whether a sound is played when a scan ends, and which file.
// It edits a copy of the record it is given; OK broadcasts 'ASnd' with the result, Cancel
// broadcasts nothing. The window plays nothing.
#pragma once
#include "CLFWindow.h"
#include "CWindowCloser.h"
#include "LBroadcaster.h"
#include "LListener.h"
#include "Navigation.h"
#include "SSoundData.h"

class CBalloon;

// One kind of file the chooser offers: its Finder type and its name's extension.
struct SSupportFile {
  OSType fileType;
  const unsigned char* extension;  // length-prefixed
};

class CSoundSelectionWindow : public CLFWindow, public LBroadcaster, public LListener {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("SndW");
  static constexpr ResIDT kLayoutID = 500;
  static constexpr MessageT msg_Result = FOUR_CHAR("ASnd");

  CSoundSelectionWindow(const SWindowInfo& info, LCommander* super);
  ~CSoundSelectionWindow() override;
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new CSoundSelectionWindow(info, super); }

  void FinishCreate() override;
  void AttemptClose() override;
  Boolean HandleKeyPress(const EventRecord& event) override;
  void ListenToMessage(MessageT message, void* param) override;
  virtual void DrowFullPathName(FSSpec file);
  Boolean ObeyCommand(CommandT command, void* param) override;

  void Setup(const SSoundData& record);
  void OnCloseSoundWindow(bool ok);
  void OnCheckplayfinishScan(long value);
  // Throws the dialog's error other than a cancel.
  void OnPlayMusicAtfinishScan();
  void InitializeSetting() {}

  static bool IsSupportFile(OSType fileType);
  static bool IsSupportFile(const unsigned char* name);
  static Boolean SoundFilter(AEDesc* item, void* info, void* callBackUD, short filterMode);
  static void NavEventProc(NavEventCallbackMessage selector, NavCBRec* params, void* callBackUD);

  // The file kinds the chooser offers now.
  static const SSupportFile* sSupportFiles;
  static const short* sSupportFileCount;
  static const SSupportFile sSupporMediaFiles[];
  static const SSupportFile sSupporMidiFile[];
  static const SSupportFile sSupporAudioFile[];
  static const SSupportFile sSupporMp3File[];
  static const short sSupportMediaFileCount, sSupportMidiFileCount, sSupportAudioFileCount, sSupportMp3FileCount;

  const FSSpec& GetWorkingFile() const { return mWorkFile; }
  UInt8 GetWorkingFlag() const { return mWorkFlag; }

 private:
  FSSpec mWorkFile;
  UInt8 mWorkFlag = 0;
  UInt8 mAccepted = 0;
  SSoundData mResult;
  CBalloon* mBalloon = nullptr;
  CWindowCloser mCloser{this};
};
