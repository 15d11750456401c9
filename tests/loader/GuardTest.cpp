// Two real processes share one scanner: the second open fails silently while the first lives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Dialogs.h"
#include "MacMemory.h"
#include "TestRoot.h"

namespace {

// Whether an open of the bundle succeeds in a process of its own, as a host would make it: one
// process knows one bundle by the identifier.
bool OpensInAProcess(const std::string& bundle) {
  pid_t child = ::fork();
  if (child == 0) {
    KoraDataSourceBundle ds(bundle);
    TW_IDENTITY open{};
    open.Id = 6;
    bool ok = ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open) == TWRC_SUCCESS;
    if (ok) ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A process that opens the bundle and holds the scanner until a byte comes on its pipe, then
// closes the source, or until it is killed.
class Holder {
 public:
  explicit Holder(const std::string& bundle) {
    int ready[2];
    if (::pipe(ready) != 0 || ::pipe(mHold) != 0) return;
    mPid = ::fork();
    if (mPid == 0) {
      KoraDataSourceBundle ds(bundle);
      TW_IDENTITY open{};
      open.Id = 5;
      char ok = ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open) == TWRC_SUCCESS ? 'y' : 'n';
      (void)!::write(ready[1], &ok, 1);
      char c;
      (void)!::read(mHold[0], &c, 1);
      if (ok == 'y') ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open);
      ::_exit(0);
    }
    char ok = 0;
    mHolds = mPid > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y';
    for (int fd : ready) ::close(fd);
  }
  ~Holder() {
    Release();
    for (int fd : mHold) ::close(fd);
  }
  bool Holds() const { return mHolds; }
  pid_t Pid() const { return mPid; }
  void Kill() { End(SIGKILL); }
  void Release() { End(0); }

 private:
  void End(int signal) {
    if (mPid <= 0) return;
    if (signal) ::kill(mPid, signal);
    char c = 'x';
    (void)!::write(mHold[1], &c, 1);
    int status;
    ::waitpid(mPid, &status, 0);
    mPid = -1;
  }

  int mHold[2] = {-1, -1};
  pid_t mPid = -1;
  bool mHolds = false;
};

TEST(OneProcessGuard, SecondProcessIsRefusedUntilTheHolderDies) {
  KoraTestRoot root;
  Holder holder(root.DataSourcePath());
  ASSERT_TRUE(holder.Holds());

  KoraAlertClearLog();
  {
    KoraDataSourceBundle ds(root.DataSourcePath());
    for (int attempt = 0; attempt < 2; ++attempt) {  // a refused open leaves the holder's claim
      TW_IDENTITY open{};
      open.Id = 6;
      EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_FAILURE);
      EXPECT_EQ(ds.Status(), TWCC_MAXCONNECTIONS);
    }
    EXPECT_EQ(KoraAlertCount(), 0);
    EXPECT_FALSE(KoraFrameworkLoaded());
  }

  holder.Kill();

  KoraDataSourceBundle ds(root.DataSourcePath());
  TW_IDENTITY open{};
  open.Id = 6;
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
  // The holder released its claim: opening again works.
  open.Id = 6;
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
}

// A refused MSG_OPENDS inside an open session leaves that session and this process's claim:
// another process is still refused until the session is closed.
TEST(OneProcessGuard, ARefusedSecondOpenKeepsTheSessionAndTheClaim) {
  KoraTestRoot root;
  int go[2], answer[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(answer), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(go[1]);  // so that the parent's close ends the loop
    ::close(answer[0]);
    KoraDataSourceBundle ds(root.DataSourcePath());
    char c;
    while (::read(go[0], &c, 1) == 1) {
      TW_IDENTITY open{};
      open.Id = 8;
      char ok = ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open) == TWRC_SUCCESS ? 'y' : 'n';
      if (ok == 'y') ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open);
      (void)!::write(answer[1], &ok, 1);
    }
    ::_exit(0);
  }
  auto childOpens = [&] {
    char c = 'g', ok = 0;
    (void)!::write(go[1], &c, 1);
    return ::read(answer[0], &ok, 1) == 1 && ok == 'y';
  };

  ::close(go[0]);
  ::close(answer[1]);
  KoraDataSourceBundle ds(root.DataSourcePath());
  TW_IDENTITY open{};
  open.Id = 6;
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_FAILURE);
  EXPECT_TRUE(KoraFrameworkLoaded());
  TW_CAPABILITY cap = {ICAP_XRESOLUTION, 0xFFFF, nullptr};
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS);
  if (cap.hContainer) DisposeHandle(reinterpret_cast<Handle>(cap.hContainer));
  EXPECT_FALSE(childOpens());
  EXPECT_EQ(ds.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
  EXPECT_TRUE(childOpens());

  ::close(go[1]);
  int status;
  ::waitpid(child, &status, 0);
  ::close(answer[0]);
}

// The claim belongs to one installation: another root opens beside a holder, while the holder's
// own bundle reached through a link is still refused.
TEST(OneProcessGuard, AClaimHoldsItsOwnBundleOnly) {
  KoraTestRoot held, other;
  const std::string link = other.Path() + "/link-to-held";
  ASSERT_EQ(::symlink(held.Path().c_str(), link.c_str()), 0);
  Holder holder(held.DataSourcePath());
  ASSERT_TRUE(holder.Holds());

  EXPECT_TRUE(OpensInAProcess(other.DataSourcePath()));
  EXPECT_FALSE(OpensInAProcess(link + held.DataSourcePath().substr(held.Path().size())));

  holder.Release();
  EXPECT_TRUE(OpensInAProcess(held.DataSourcePath()));
}

// The segment a process created, found through the system's own listing rather than the key.
int SegmentCreatedBy(pid_t creator) {
  std::ifstream in("/proc/sysvipc/shm");
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    long key, id, perms, size, cpid;
    if (fields >> key >> id >> perms >> size >> cpid && cpid == creator) return int(id);
  }
  return -1;
}

// A holder killed without releasing leaves its claim; when its process id then names another
// live process (ids wrap on a busy machine), that process is not the holder and the claim is
// taken over. The forged claims keep the dead holder's start time and change only its id.
TEST(OneProcessGuard, AClaimWhoseIdNowNamesAnotherProcessIsTakenOver) {
  struct Case {
    const char* holder;
    pid_t pid;
  } cases[] = {
      {"a live unrelated process", ::getppid()},
      {"no process (id 0)", 0},
  };
  for (const Case& c : cases) {
    KoraTestRoot root;
    Holder holder(root.DataSourcePath());
    const int segment = SegmentCreatedBy(holder.Pid());
    const bool held = holder.Holds();
    holder.Kill();
    ASSERT_TRUE(held);
    ASSERT_GE(segment, 0) << "the holder made no guard segment";

    void* at = ::shmat(segment, nullptr, 0);
    ASSERT_NE(at, reinterpret_cast<void*>(-1));
    auto* bytes = static_cast<uint8_t*>(at);
    EXPECT_EQ(bytes[0], 1) << "the dead holder's claim stays";
    const int32_t forged = int32_t(c.pid);
    std::memcpy(bytes + 4, &forged, sizeof forged);
    ::shmdt(at);

    EXPECT_TRUE(OpensInAProcess(root.DataSourcePath())) << c.holder;
    ::shmctl(segment, IPC_RMID, nullptr);  // gone already when the open took the guard down
  }
}

}  // namespace
