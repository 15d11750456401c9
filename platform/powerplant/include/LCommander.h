// Commanders form the chain that commands travel up. A commander owns its subcommanders and
// deletes them when it goes.
#pragma once
#include <vector>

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

 private:
  LCommander* mSuper = nullptr;
  std::vector<LCommander*> mSubs;
};
