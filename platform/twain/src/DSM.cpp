/*
 * Routes TWAIN triplets between a host and one open source, which is a bundle loaded at run time.
 * DSM_Entry sends calls without a destination to ToManager, or to FromSource when a source posts a
 * message, and passes the others to the source's own entry function. The host opens the manager,
 * then a source, and closes them in reverse; steps out of order fail. A failure inside the manager
 * leaves a condition code that the host collects through DAT_STATUS.
 */
#include "TWAIN/DSM.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "CoreFoundation/CoreFoundation.h"
#include "Folders.h"

namespace {

struct Message {
  TW_UINT16 message;
  TW_UINT32 origin;
};

// Copies share one bundle reference and there is no destructor, so exactly one copy must go to
// Unbind. MSG_OPENDS hands its local copy over to gSource this way.
struct Source {
  std::string path;
  CFBundleRef bundle = nullptr;
  DSENTRYPROC entry = nullptr;
  TW_IDENTITY identity{};
};

// Recursive because ToManager calls a source with the lock held, and the source may call DSM_Entry
// again on the same thread.
std::recursive_mutex gLock;
bool gOpen = false;
TW_UINT32 gNextId = 1;
TW_UINT16 gCondition = TWCC_SUCCESS;
std::string gSourcePath;
std::vector<std::string> gListing;
size_t gListPos = 0;
std::vector<std::pair<std::string, TW_UINT32>> gIds;  // a source keeps its Id for the session
Source gSource;
// False with gSource.bundle set means an open failed and the source is being kept for status
// queries.
bool gSourceOpen = false;
std::vector<Message> gMessages;
KoraDSMMessageProc gProc = nullptr;
void* gRefCon = nullptr;

TW_UINT32 IdFor(const std::string& path) {
  for (auto& p : gIds)
    if (p.first == path) return p.second;
  // The first source gets 2, since Id 1 is given to the application when the manager opens.
  gIds.emplace_back(path, ++gNextId);
  return gNextId;
}

std::vector<std::string> SourcePaths() {
  if (!gSourcePath.empty()) return {gSourcePath};
  std::vector<std::string> out;
  for (SInt16 domain : {kLocalDomain, kUserDomain}) {
    SInt16 v;
    SInt32 d;
    if (FindFolder(domain, kKoraDataSourcesFolderType, kDontCreateFolder, &v, &d) != noErr) continue;
    char dir[4096];
    if (KoraPathOfDir(v, d, dir, sizeof dir) != noErr) continue;
    DIR* dp = ::opendir(dir);
    if (!dp) continue;
    std::vector<std::string> found;
    while (dirent* e = ::readdir(dp)) {
      std::string n = e->d_name;
      if (n.size() > 3 && n.compare(n.size() - 3, 3, ".ds") == 0) found.push_back(std::string(dir) + "/" + n);
    }
    ::closedir(dp);
    // The order of readdir is unspecified, so sorting keeps the listing stable within each folder.
    // Local sources come before the user's.
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

// On failure the bundle may already be set, so callers must run Unbind whether or not this
// succeeds.
bool Bind(const std::string& path, Source& s) {
  CFStringRef str = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, str, kCFURLPOSIXPathStyle, true);
  CFRelease(str);
  s.path = path;
  s.bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
  if (url) CFRelease(url);
  if (!s.bundle || !CFBundleLoadExecutable(s.bundle)) return false;
  s.entry = reinterpret_cast<DSENTRYPROC>(CFBundleGetFunctionPointerForName(s.bundle, CFSTR("DS_Entry")));
  return s.entry != nullptr;
}

void Unbind(Source& s) {
  if (s.bundle) {
    // The executable is unloaded while the reference is still held. Resetting the struct
    // afterwards makes a second Unbind do nothing.
    CFBundleUnloadExecutable(s.bundle);
    CFRelease(s.bundle);
  }
  s = Source{};
}

// Asks a source for its identity without keeping it loaded.
bool Identify(const std::string& path, pTW_IDENTITY app, TW_IDENTITY& out) {
  // The open source is answered from its stored identity, so that it is not bound and unbound
  // again while in use.
  if (gSourceOpen && gSource.path == path) {
    out = gSource.identity;
    return true;
  }
  Source s;
  bool ok = Bind(path, s);
  if (ok) {
    std::memset(&out, 0, sizeof out);
    out.Id = IdFor(path);
    ok = s.entry(app, DG_CONTROL, DAT_IDENTITY, MSG_GET, reinterpret_cast<TW_MEMREF>(&out)) == TWRC_SUCCESS;
    // Set again because the source may have overwritten the whole structure, Id included.
    out.Id = IdFor(path);
  }
  Unbind(s);
  return ok;
}

// Compares Pascal strings: byte 0 is the length, and that many bytes after it must match, case
// included.
bool SameName(const char* a, const char* b) { return a[0] == b[0] && std::memcmp(a + 1, b + 1, UInt8(a[0])) == 0; }

TW_UINT16 Fail(TW_UINT16 cc) {
  gCondition = cc;
  return TWRC_FAILURE;
}

TW_UINT16 ToManager(pTW_IDENTITY app, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  if (DG != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
  if (DAT == DAT_PARENT && MSG == MSG_OPENDSM) {
    if (gOpen) return Fail(TWCC_SEQERROR);
    gOpen = true;
    if (app) app->Id = 1;
    return TWRC_SUCCESS;
  }
  if (DAT == DAT_PARENT && MSG == MSG_CLOSEDSM) {
    // The source must be closed before the manager. One left from a failed open does not block
    // this and is unloaded below.
    if (!gOpen || gSourceOpen) return Fail(TWCC_SEQERROR);
    if (gSource.bundle) Unbind(gSource);
    gOpen = false;
    return TWRC_SUCCESS;
  }
  // Handled before the gOpen test, so the reason for a failed call can be read even while the
  // manager is closed. Reading it resets the condition.
  if (DAT == DAT_STATUS && MSG == MSG_GET) {
    if (!pData) return Fail(TWCC_BADVALUE);
    reinterpret_cast<TW_STATUS*>(pData)->ConditionCode = gCondition;
    gCondition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
  }
  if (!gOpen) return Fail(TWCC_SEQERROR);
  auto* id = reinterpret_cast<pTW_IDENTITY>(pData);
  if (DAT != DAT_IDENTITY || !id) return Fail(TWCC_BADPROTOCOL);
  switch (MSG) {
    case MSG_GETFIRST:
    case MSG_GETNEXT:
    case MSG_GETDEFAULT: {
      // MSG_GETFIRST and MSG_GETDEFAULT search afresh, while MSG_GETNEXT goes on through the saved
      // listing from gListPos.
      if (MSG != MSG_GETNEXT) {
        gListing = SourcePaths();
        gListPos = 0;
      }
      while (gListPos < gListing.size()) {
        // Sources that cannot be loaded or identified are passed over, so a default request gives
        // the first one that answers.
        if (Identify(gListing[gListPos++], app, *id)) return TWRC_SUCCESS;
      }
      return MSG == MSG_GETDEFAULT ? Fail(TWCC_NODS) : TWRC_ENDOFLIST;
    }
    case MSG_OPENDS: {
      if (gSourceOpen) return Fail(TWCC_MAXCONNECTIONS);
      if (gSource.bundle) Unbind(gSource);  // the source of an earlier failed open
      std::string chosen;
      for (const std::string& path : SourcePaths()) {
        TW_IDENTITY probe{};
        // An empty product name takes the first path without probing it. Otherwise sources are
        // loaded in turn until one reports the same name.
        if (id->ProductName[0] == 0 || (Identify(path, app, probe) && SameName(probe.ProductName, id->ProductName))) {
          chosen = path;
          break;
        }
      }
      if (chosen.empty()) return Fail(TWCC_NODS);
      Source s;
      if (!Bind(chosen, s)) {
        Unbind(s);
        return Fail(TWCC_NODS);
      }
      id->Id = IdFor(chosen);
      TW_UINT16 rc = s.entry(app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, pData);
      id->Id = IdFor(chosen);
      // Stored after the open call, so it holds what the source wrote together with the manager's
      // Id, against which later destinations are checked.
      s.identity = *id;
      gSource = s;
      // A source whose open failed stays loaded until the next open, so the host can still ask it
      // for its status.
      gSourceOpen = rc == TWRC_SUCCESS;
      return rc;
    }
    case MSG_CLOSEDS: {
      if (!gSourceOpen || id->Id != gSource.identity.Id) return Fail(TWCC_NODS);
      TW_UINT16 rc = gSource.entry(app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, pData);
      Unbind(gSource);
      gSourceOpen = false;
      return rc;
    }
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

TW_UINT16 FromSource(pTW_IDENTITY origin, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData) {
  if (DAT != DAT_CALLBACK || MSG != MSG_INVOKE_CALLBACK || !pData) return Fail(TWCC_BADPROTOCOL);
  auto* cb = reinterpret_cast<TW_CALLBACK*>(pData);
  TW_UINT16 message = TW_UINT16(cb->Message);
  // Recorded before the host's procedure runs, so that procedure already finds the message in the
  // list.
  gMessages.push_back({message, origin->Id});
  if (gProc) gProc(message, gRefCon);
  return TWRC_SUCCESS;
}

}  // namespace

extern "C" {

TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                    TW_MEMREF pData) {
  std::unique_lock<std::recursive_mutex> g(gLock);
  if (!pOrigin) return Fail(TWCC_BADPROTOCOL);
  // A source calling back to the manager.
  if (!pDest && DG == DG_CONTROL && DAT == DAT_CALLBACK) return FromSource(pOrigin, DAT, MSG, pData);
  if (!pDest) return ToManager(pOrigin, DG, DAT, MSG, pData);
  // After a failed open, status requests are the only triplets the source still receives.
  bool statusOfFailed = gSource.bundle && !gSourceOpen && DG == DG_CONTROL && DAT == DAT_STATUS;
  if ((!gSourceOpen && !statusOfFailed) || pDest->Id != gSource.identity.Id) return Fail(TWCC_BADDEST);
  DSENTRYPROC entry = gSource.entry;
  // Closing goes through the manager with the lock held, because it must also unload the bundle
  // and clear gSourceOpen.
  if (DG == DG_CONTROL && DAT == DAT_IDENTITY && MSG == MSG_CLOSEDS) return ToManager(pOrigin, DG, DAT, MSG, TW_MEMREF(pDest));
  // The source may call back into the manager while it works.
  g.unlock();
  return entry(pOrigin, DG, DAT, MSG, pData);
}

void KoraDSMSetSourcePath(const char* bundlePath) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gSourcePath = bundlePath ? bundlePath : "";
}

void KoraDSMSetMessageProc(KoraDSMMessageProc proc, void* refCon) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gProc = proc;
  gRefCon = refCon;
}

long KoraDSMMessageCount(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return long(gMessages.size());
}

TW_UINT16 KoraDSMMessageAt(long index) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  // An index outside the list gives MSG_NULL, and the matching origin call gives 0.
  return index >= 0 && size_t(index) < gMessages.size() ? gMessages[size_t(index)].message : MSG_NULL;
}

TW_UINT32 KoraDSMMessageOriginAt(long index) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return index >= 0 && size_t(index) < gMessages.size() ? gMessages[size_t(index)].origin : 0;
}

void KoraDSMClearMessages(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gMessages.clear();
}

Boolean KoraDSMSourceLoaded(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  // A bundle kept after a failed open reports false, and the test of gSourceOpen keeps a null
  // bundle from reaching CFBundleIsExecutableLoaded.
  return gSourceOpen && CFBundleIsExecutableLoaded(gSource.bundle);
}

}  // extern "C"
