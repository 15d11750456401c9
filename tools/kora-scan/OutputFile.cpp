/*
 * Puts new contents into a mkostemp file and swaps it in with rename. Open notes the file's path
 * in a static table; Commit and Abandon end the pending state and free the table slot. Once
 * RemoveOnSignal has installed the handler, a signal walks the same table and unlinks the paths in
 * use.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The new files a signal removes, each with its resource companion: fixed storage, since the
// handler may read it at any moment.
constexpr int kSlots = 8;
char sPending[kSlots][2][PATH_MAX];
volatile sig_atomic_t sUsed[kSlots];

// The raised signal stays blocked until this handler returns; the default action then ends the
// program.
void OnSignal(int signal) {
  for (int i = 0; i < kSlots; ++i) {
    if (!sUsed[i]) continue;
    ::unlink(sPending[i][0]);
    ::unlink(sPending[i][1]);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Gives "." for "out.png", "/" for "/out.png" and "a" for "a/out.png".
std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file system's companion of a file, holding its resource fork and Finder information.
std::string Companion(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "._" + path : path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
}

// Gives -1 when the path is too long or the slots are all taken; the file is still written, but
// the handler does not know it.
int Register(const std::string& path) {
  const std::string companion = Companion(path);
  if (companion.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (sUsed[i]) continue;
    std::memcpy(sPending[i][0], path.c_str(), path.size() + 1);
    std::memcpy(sPending[i][1], companion.c_str(), companion.size() + 1);
    // Set after both paths are copied, since the handler reads any slot marked as used.
    sUsed[i] = 1;
    return i;
  }
  return -1;
}

// The umask can only be read by setting it, so it is put back at once; 022 gives 0644.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool Refuse(const std::string& target, int err, std::string& error) {
  error = "cannot write " + target + ": " + std::strerror(err);
  return false;
}

}  // namespace

COutputFile::~COutputFile() { Abandon(); }

bool COutputFile::Open(const std::string& target, int& fd, std::string& error) {
  Abandon();
  mTarget = mFinal = mPath = target;
  mInPlace = false;
  fd = -1;
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Refuse(target, EISDIR, error);
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe takes the bytes as they come and is never replaced.
    mInPlace = true;
    fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    return fd >= 0 || Refuse(target, errno, error);
  }
  // rename needs rights on the folder, not on the target, so without this check a read-only file
  // would be replaced.
  if (exists && ::access(target.c_str(), W_OK) != 0) return Refuse(target, errno, error);
  struct stat link;
  if (exists && ::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(target.c_str(), resolved)) mFinal = resolved;  // the link stays a link
  }
  // In the target's own folder, because rename cannot cross file systems.
  std::string name = Folder(mFinal) + "/.kora-scan-XXXXXX";
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back(0);
  fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) return Refuse(target, errno, error);
  mPath = buffer.data();
  mPending = true;
  mSlot = Register(mPath);
  ::fchmod(fd, exists ? st.st_mode & 07777 : NewFileMode());
  return true;
}

bool COutputFile::Commit(std::string& error) {
  // Also taken for a target written in place, which is never pending.
  if (!mPending) return true;
  if (::rename(mPath.c_str(), mFinal.c_str()) != 0) {
    // Kept because the unlinks in Abandon may change errno.
    const int err = errno;
    Abandon();
    return Refuse(mTarget, err, error);
  }
  const std::string companion = Companion(mPath);
  if (::access(companion.c_str(), F_OK) == 0) ::rename(companion.c_str(), Companion(mFinal).c_str());
  mPending = false;
  if (mSlot >= 0) sUsed[mSlot] = 0;
  mSlot = -1;
  return true;
}

void COutputFile::Abandon() {
  if (!mPending) return;
  ::unlink(mPath.c_str());
  ::unlink(Companion(mPath).c_str());
  mPending = false;
  if (mSlot >= 0) sUsed[mSlot] = 0;
  mSlot = -1;
}

void COutputFile::RemoveOnSignal() {
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}
