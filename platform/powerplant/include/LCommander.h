// Commanders form the chain that commands travel up. A commander owns its subcommanders and
// deletes them when it goes. One commander is the top of the chain, one the target (the
// commander on duty that keystrokes and commands go to first).
#pragma once
#include <vector>

#include "Events.h"
#include "PP_Types.h"

class LCommander {
 public:
  explicit LCommander(LCommander* super = nullptr);
  virtual ~LCommander();
  LCommander(const LCommander&) = delete;
  LCommander& operator=(const LCommander&) = delete;

  // Handles a command or passes it up; false when no commander took it.
  virtual Boolean ObeyCommand(CommandT command, void* ioParam);
  Boolean ProcessCommand(CommandT command, void* ioParam = nullptr) { return ObeyCommand(command, ioParam); }
  LCommander* GetSuperCommander() const { return mSuper; }
  void SetSuperCommander(LCommander* super);

  static LCommander* GetTopCommander() { return sTopCommander; }
  static void SetTopCommander(LCommander* commander) { sTopCommander = commander; }
  static LCommander* GetTarget() { return sTarget; }
  // Makes the commander the target at once (null: none).
  static void ForceTargetSwitch(LCommander* commander) { sTarget = commander; }
  static Boolean SwitchTarget(LCommander* commander) {
    sTarget = commander;
    return true;
  }
  // The commander is the target.
  bool IsOnDuty() const { return sTarget == this; }
  // Makes the commander the target again (a window: itself).
  virtual void RestoreTarget() { SwitchTarget(this); }
  // A key press offered to the commander: true when it took it; by default it goes up the chain.
  virtual Boolean ProcessKeyPress(const EventRecord& event) { return mSuper ? mSuper->ProcessKeyPress(event) : false; }

 private:
  LCommander* mSuper = nullptr;
  std::vector<LCommander*> mSubs;
  static LCommander* sTopCommander;
  static LCommander* sTarget;
};
