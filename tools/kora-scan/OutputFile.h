// A file the host writes for the user: made under a new name beside the target and renamed
// over it only once it is whole, so that a failed, cancelled or interrupted scan leaves what
// was there before. A target that is no regular file (a device, a pipe) is written in place
// and never removed.
//
//   Open             the new file, or the device; false with the reason
//   Commit           the new file becomes the target
//   Abandon          the new file is removed; the target stays as it was
//   RemoveOnSignal   SIGINT and SIGTERM remove every new file not yet committed, then end the
//                    program as the signal does (status 130 or 143)
#pragma once
#include <string>

class COutputFile {
 public:
  COutputFile() = default;
  ~COutputFile();  // abandons what was not committed
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // The descriptor is open for writing; the caller closes it (an fdopen'ed stream may own it).
  bool Open(const std::string& target, int& fd, std::string& error);
  const std::string& Target() const { return mTarget; }
  // Where the bytes go until Commit: the new file, or the target itself when written in place.
  const std::string& Path() const { return mPath; }
  bool InPlace() const { return mInPlace; }
  bool Commit(std::string& error);
  void Abandon();

  static void RemoveOnSignal();

 private:
  std::string mTarget;
  std::string mFinal;  // the target, or the file a link names
  std::string mPath;
  bool mInPlace = false;
  bool mPending = false;
  int mSlot = -1;  // in the list the signal handler removes
};
