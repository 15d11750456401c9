// The connection to the maker's companion application for the life of the object: the open
// request to every running companion at construction, the close notice to each that consented
// at destruction. The companions are found by type, creator and name (item 5 of string list
// 16050, then of 16051 when that list exists: the second model's companion).
#pragma once

constexpr int kCompanionCount = 2;

class StBMInit {
 public:
  // connected becomes 1 when every running companion consented (or none runs), else 0.
  explicit StBMInit(unsigned char* connected);
  ~StBMInit();
  StBMInit(const StBMInit&) = delete;
  StBMInit& operator=(const StBMInit&) = delete;

  bool IsConnected() const { return mConnected; }

 private:
  bool mConnected = false;
  unsigned char mConsented[kCompanionCount] = {0, 0};
};
