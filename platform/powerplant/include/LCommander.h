// Commanders form the chain that commands and keys travel up. A commander owns its
// subcommanders and deletes them when it goes. One commander is the top of the chain, one the
// target (the commander on duty that keystrokes and commands go to first); a switch of target
// tells the old one (DontBeTarget) and the new one (BeTarget).
#pragma once
#include <vector>

#include "Events.h"
#include "LAttachable.h"
#include "PP_Types.h"

constexpr CommandT cmd_Close = 4;
constexpr CommandT msg_TabSelect = 201;  // may the commander take the tab selection?

// A commander's duty: off, latent (on the chain that was on duty when its window went
// inactive, so it comes back with the window) or on (the target or above it).
enum ETriState : UInt8 { triState_Off = 0, triState_Latent = 1, triState_On = 2 };

class LCommander : public virtual LAttachable {
 public:
  explicit LCommander(LCommander* super = nullptr);
  ~LCommander() override;
  LCommander(const LCommander&) = delete;
  LCommander& operator=(const LCommander&) = delete;

  // Handles a command or passes it up; false when no commander took it. A commander takes
  // the tab selection unless it says otherwise.
  virtual Boolean ObeyCommand(CommandT command, void* ioParam);
  Boolean ProcessCommand(CommandT command, void* ioParam = nullptr) { return ObeyCommand(command, ioParam); }
  LCommander* GetSuperCommander() const { return mSuper; }
  void SetSuperCommander(LCommander* super);
  const std::vector<LCommander*>& GetSubCommanders() const { return mSubs; }
  // Whether a subcommander may go (a field with an entry to confirm may refuse).
  virtual Boolean AllowSubRemoval(LCommander*) { return true; }

  static LCommander* GetTopCommander() { return sTopCommander; }
  static void SetTopCommander(LCommander* commander) { sTopCommander = commander; }
  static LCommander* GetTarget() { return sTarget; }
  // Makes the commander the target at once, telling nobody (null: none).
  static void ForceTargetSwitch(LCommander* commander) { sTarget = commander; }
  static Boolean SwitchTarget(LCommander* commander);
  // The commander is the target.
  bool IsOnDuty() const { return sTarget == this; }
  // Makes the commander the target again (a window: itself).
  virtual void RestoreTarget() { SwitchTarget(this); }
  // A key press offered to the commander: its 814 attachments first, then HandleKeyPress;
  // true when it was taken.
  virtual Boolean ProcessKeyPress(const EventRecord& event);
  ETriState GetOnDuty() const;
  // The subcommander that was, or is, on duty below this one (null when none).
  LCommander* GetLatentSub() const { return mLatentSub; }
  void SetLatentSub(LCommander* sub) { mLatentSub = sub; }
  // A switch of target that leaves the old chain latent (a window going inactive).
  static void SwitchTargetKeepingLatent(LCommander* commander);

 protected:
  // By default a key goes up the chain.
  virtual Boolean HandleKeyPress(const EventRecord& event) { return mSuper ? mSuper->ProcessKeyPress(event) : false; }
  virtual void BeTarget() {}
  virtual void DontBeTarget() {}

 private:
  LCommander* mSuper = nullptr;
  std::vector<LCommander*> mSubs;
  LCommander* mLatentSub = nullptr;
  static LCommander* sTopCommander;
  static LCommander* sTarget;
};
