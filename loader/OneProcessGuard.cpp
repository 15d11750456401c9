#include "OneProcessGuard.h"

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "CoreFoundation/CoreFoundation.h"
#include "DSIdentifiers.h"

namespace {

struct SGuard {
  uint8_t inUse;
  uint8_t reserved[3];
  int32_t holder;
  uint64_t holderStart;
};
static_assert(sizeof(SGuard) == 16 && offsetof(SGuard, holder) == 4 && offsetof(SGuard, holderStart) == 8,
              "the guard segment is 16 bytes");

int sSharedMemID = -1;
SGuard* sLumiformPID = nullptr;
sem_t* sSemaphoreID = nullptr;

bool BundlePath(std::string& path) {
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(CFSTR(kDSBundleID));
  if (!bundle) return false;
  CFURLRef url = CFBundleCopyBundleURL(bundle);
  if (!url) return false;
  char buf[1024];
  bool ok = CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buf), sizeof buf);
  CFRelease(url);
  if (ok) path = buf;
  return ok;
}

// ftok keeps 16 bits of the inode and 8 of the device, so two installations can share a key and
// refuse each other; the key hashes the whole resolved path instead (a link to the same bundle
// still gives its key). The layout's size is in the seed: a segment of the 8-byte layout is
// never read as this one.
key_t GuardKey(const std::string& path) {
  char resolved[PATH_MAX];
  const char* name = realpath(path.c_str(), resolved) ? resolved : path.c_str();
  uint32_t hash = 2166136261u ^ 3u ^ uint32_t(sizeof(SGuard) << 8);  // FNV-1a
  for (const char* c = name; *c; ++c) hash = (hash ^ uint8_t(*c)) * 16777619u;
  key_t key = key_t(hash);
  return key == IPC_PRIVATE || key == key_t(-1) ? key_t(1) : key;
}

// Field 22 of /proc/PID/stat, after the command name (which may hold spaces and parentheses).
bool StartTime(pid_t pid, uint64_t& ticks) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return false;
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int n = 3; n <= 22; ++n)
    if (!(fields >> field)) return false;
  char* end = nullptr;
  ticks = std::strtoull(field.c_str(), &end, 10);
  return *end == 0 && ticks != 0;
}

// A process of the holder's id that started at another time is not the holder. A holder under
// another user (EPERM) lives; one whose start time cannot be read is given the benefit of the
// doubt. An id of 0 or below names no process (kill would reach a whole group).
bool HolderLives(const SGuard& guard) {
  if (guard.holder <= 0) return false;
  if (kill(guard.holder, 0) != 0 && errno != EPERM) return false;
  uint64_t start = 0;
  return guard.holderStart == 0 || !StartTime(guard.holder, start) || start == guard.holderStart;
}

bool Wait(sem_t* s) {
  while (sem_wait(s) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

bool CreateSharedMemory() {
  std::string path;
  if (!BundlePath(path)) return false;
  sLumiformPID = nullptr;
  sSharedMemID = -1;
  sSemaphoreID = nullptr;
  key_t key = GuardKey(path);
  sSharedMemID = shmget(key, sizeof(SGuard), IPC_CREAT | 0666);
  if (sSharedMemID == -1) return false;
  void* at = shmat(sSharedMemID, nullptr, 0);
  if (at == reinterpret_cast<void*>(-1)) return false;
  sLumiformPID = static_cast<SGuard*>(at);
  // A POSIX semaphore name is one leading slash and no other.
  sem_t* sem = sem_open("/" kDSBundleID, O_CREAT, 0666, 1);
  if (sem == SEM_FAILED) return false;
  sSemaphoreID = sem;
  return true;
}

bool IsUnusedLumiform() {
  if (!sSemaphoreID || !sLumiformPID) return false;
  if (!Wait(sSemaphoreID)) return false;
  const bool free = sLumiformPID->inUse == 0 || !HolderLives(*sLumiformPID);
  if (free) {
    uint64_t start = 0;
    sLumiformPID->inUse = 1;
    sLumiformPID->holder = int32_t(getpid());
    sLumiformPID->holderStart = StartTime(getpid(), start) ? start : 0;
  }
  sem_post(sSemaphoreID);
  return free;
}

void DeleteSharedMemory() {
  if (sSemaphoreID && sLumiformPID && sSharedMemID != -1 && Wait(sSemaphoreID)) {
    // Only this process's own claim is given up.
    if (sLumiformPID->inUse == 1 && sLumiformPID->holder == int32_t(getpid())) sLumiformPID->inUse = 0;
    sem_post(sSemaphoreID);
  }
  if (sSemaphoreID) {
    sem_close(sSemaphoreID);
    sSemaphoreID = nullptr;
  }
  if (sLumiformPID) {
    shmdt(sLumiformPID);
    sLumiformPID = nullptr;
  }
  if (sSharedMemID != -1) {
    shmid_ds info;
    if (shmctl(sSharedMemID, IPC_STAT, &info) == 0 && info.shm_nattch == 0) shmctl(sSharedMemID, IPC_RMID, nullptr);
    sSharedMemID = -1;
  }
}
