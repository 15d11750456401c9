#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FileInternals.h"
#include "MacMemory.h"
#include "ResFileFormat.h"
#include "Files.h"
#include "Resources.h"

namespace {

struct Entry {
  kora_res::Resource res;
  Handle handle = nullptr;  // loaded copy, owned by the map until detached
  bool changed = false;
};

struct Map {
  ResFileRefNum refNum;
  std::string path;
  bool dataFork;
  bool writable;
  bool changed = false;
  std::vector<std::unique_ptr<Entry>> entries;
};

std::recursive_mutex gLock;
std::vector<std::unique_ptr<Map>> gMaps;
std::vector<ResFileRefNum> gChain;  // top first
ResFileRefNum gCurrent = 0;
ResFileRefNum gAppMap = -1;
std::atomic<OSErr> gResErr{noErr};

Map* FindMap(ResFileRefNum ref) {
  for (auto& m : gMaps)
    if (m->refNum == ref) return m.get();
  return nullptr;
}

bool FindHandle(Handle h, Map** map, size_t* index) {
  if (!h) return false;
  for (auto& m : gMaps)
    for (size_t i = 0; i < m->entries.size(); ++i)
      if (m->entries[i]->handle == h) {
        *map = m.get();
        *index = i;
        return true;
      }
  return false;
}

// The maps a search from the current file sees, in order.
std::vector<Map*> SearchOrder(bool oneDeep) {
  std::vector<Map*> out;
  auto it = std::find(gChain.begin(), gChain.end(), gCurrent);
  if (it == gChain.end()) {
    if (Map* m = FindMap(gCurrent)) out.push_back(m);  // a detached map searches only itself
    return out;
  }
  for (; it != gChain.end(); ++it) {
    if (Map* m = FindMap(*it)) out.push_back(m);
    if (oneDeep) break;
  }
  return out;
}

Handle Load(Entry& e) {
  if (e.handle) return e.handle;
  Handle h = NewHandle(Size(e.res.data.size()));
  if (!h) {
    gResErr = memFullErr;
    return nullptr;
  }
  if (!e.res.data.empty()) std::memcpy(*h, e.res.data.data(), e.res.data.size());
  e.handle = h;
  return h;
}

void SyncEntry(Entry& e) {
  if (!e.changed || !e.handle) return;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(*e.handle);
  e.res.data.assign(p, p + GetHandleSize(e.handle));
  e.changed = false;
}

bool WriteMap(Map& m) {
  std::vector<kora_res::Resource> all;
  for (auto& e : m.entries) {
    SyncEntry(*e);
    all.push_back(e->res);
  }
  std::vector<uint8_t> bytes = kora_res::Serialize(all);
  bool ok = m.dataFork ? kora_files::WriteWhole(m.path, bytes) : kora_files::WriteResourceFork(m.path, bytes);
  if (ok) m.changed = false;
  return ok;
}

ResFileRefNum OpenMap(const std::string& path, bool dataFork, SInt8 permission) {
  for (auto& m : gMaps) {
    if (m->path == path && m->dataFork == dataFork) {
      gCurrent = m->refNum;
      return m->refNum;
    }
  }
  std::vector<uint8_t> bytes;
  bool read = dataFork ? kora_files::ReadWhole(path, 0, bytes) : kora_files::ReadResourceFork(path, bytes);
  if (!read || bytes.empty()) {
    gResErr = kora_files::Exists(path) ? eofErr : fnfErr;
    return -1;
  }
  std::vector<kora_res::Resource> parsed;
  if (!kora_res::Parse(bytes, parsed)) {
    gResErr = mapReadErr;
    return -1;
  }
  auto m = std::make_unique<Map>();
  m->refNum = kora_files::AllocRefNum();
  m->path = path;
  m->dataFork = dataFork;
  m->writable = permission != fsRdPerm;
  for (auto& r : parsed) {
    auto e = std::make_unique<Entry>();
    e->res = std::move(r);
    m->entries.push_back(std::move(e));
  }
  ResFileRefNum ref = m->refNum;
  gMaps.push_back(std::move(m));
  gChain.insert(gChain.begin(), ref);
  gCurrent = ref;
  gResErr = noErr;
  return ref;
}

}  // namespace

namespace {
std::map<ResType, long> gLoads;  // resources GetResource found, by type
}  // namespace

extern "C" {

ResFileRefNum CurResFile(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return gCurrent;
}

void UseResFile(ResFileRefNum refNum) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (refNum == 0 || FindMap(refNum)) {
    gCurrent = refNum;
    gResErr = noErr;
  } else {
    gResErr = resFNotFound;
  }
}

OSErr ResError(void) { return gResErr; }

ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission) {
  if (!spec) {
    gResErr = paramErr;
    return -1;
  }
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::string path = kora_files::SpecPath(*spec);
  if (path.empty() || !kora_files::Exists(path)) {
    gResErr = path.empty() ? dirNFErr : fnfErr;
    return -1;
  }
  return OpenMap(path, false, permission);
}

void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode script) {
  if (!spec) {
    gResErr = paramErr;
    return;
  }
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::string path = kora_files::SpecPath(*spec);
  if (path.empty()) {
    gResErr = dirNFErr;
    return;
  }
  if (!kora_files::Exists(path)) {
    OSErr err = FSpCreate(spec, creator, fileType, script);
    if (err) {
      gResErr = err;
      return;
    }
  }
  std::vector<uint8_t> fork;
  if (kora_files::ReadResourceFork(path, fork) && !fork.empty()) {
    gResErr = dupFNErr;
    return;
  }
  gResErr = kora_files::WriteResourceFork(path, kora_res::Serialize({})) ? noErr : ioErr;
}

OSErr FSOpenResourceFile(const FSRef* ref, UInt32 forkNameLength, const UInt16*, SInt8 permissions,
                         ResFileRefNum* refNum) {
  if (!ref || !refNum) return paramErr;
  FSSpec spec;
  OSErr err = FSGetCatalogInfoSpec(ref, &spec);
  if (err) return err;
  std::lock_guard<std::recursive_mutex> g(gLock);
  ResFileRefNum r = OpenMap(kora_files::SpecPath(spec), forkNameLength == 0, permissions);
  *refNum = r;
  return r == -1 ? OSErr(gResErr) : noErr;
}

OSErr FSGetDataForkName(HFSUniStr255* name) {
  if (name) name->length = 0;
  return noErr;
}

OSErr FSGetResourceForkName(HFSUniStr255* name) {
  static const char kRsrc[] = "RESOURCE_FORK";
  if (!name) return paramErr;
  name->length = sizeof kRsrc - 1;
  for (size_t i = 0; i < sizeof kRsrc - 1; ++i) name->unicode[i] = UInt16(kRsrc[i]);
  return noErr;
}

void UpdateResFile(ResFileRefNum refNum) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m = FindMap(refNum);
  if (!m) {
    gResErr = resFNotFound;
    return;
  }
  bool dirty = m->changed;
  for (auto& e : m->entries) dirty = dirty || e->changed;
  if (!dirty) {
    gResErr = noErr;
    return;
  }
  if (!m->writable) {
    gResErr = wrPermErr;
    return;
  }
  gResErr = WriteMap(*m) ? noErr : ioErr;
}

void CloseResFile(ResFileRefNum refNum) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m = FindMap(refNum);
  if (!m) {
    gResErr = resFNotFound;
    return;
  }
  UpdateResFile(refNum);
  OSErr err = gResErr;
  for (auto& e : m->entries)
    if (e->handle) DisposeHandle(e->handle);
  auto it = std::find(gChain.begin(), gChain.end(), refNum);
  ResFileRefNum below = 0;
  if (it != gChain.end()) {
    if (it + 1 != gChain.end()) below = *(it + 1);
    gChain.erase(it);
  }
  if (gCurrent == refNum) gCurrent = below;
  if (gAppMap == refNum) gAppMap = -1;
  kora_files::FreeRefNum(refNum);
  gMaps.erase(std::remove_if(gMaps.begin(), gMaps.end(), [&](auto& p) { return p->refNum == refNum; }),
              gMaps.end());
  gResErr = err;
}

OSErr InsertResourceFile(ResFileRefNum refNum, RsrcChainLocation where) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!FindMap(refNum)) return resFNotFound;
  gChain.erase(std::remove(gChain.begin(), gChain.end(), refNum), gChain.end());
  auto app = std::find(gChain.begin(), gChain.end(), gAppMap);
  switch (where) {
    case kRsrcChainAboveAllMaps: gChain.insert(gChain.begin(), refNum); break;
    case kRsrcChainAboveApplicationMap: gChain.insert(app, refNum); break;
    case kRsrcChainBelowApplicationMap:
      gChain.insert(app == gChain.end() ? app : app + 1, refNum);
      break;
    default: gChain.push_back(refNum); break;
  }
  return noErr;
}

OSErr DetachResourceFile(ResFileRefNum refNum) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!FindMap(refNum)) return resFNotFound;
  gChain.erase(std::remove(gChain.begin(), gChain.end(), refNum), gChain.end());
  return noErr;
}

static Handle Search(ResType type, bool oneDeep, const std::function<bool(const Entry&)>& match) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  for (Map* m : SearchOrder(oneDeep)) {
    for (auto& e : m->entries) {
      if (e->res.type != type || !match(*e)) continue;
      Handle h = Load(*e);
      if (h) gResErr = noErr;
      return h;
    }
  }
  gResErr = resNotFound;
  return nullptr;
}

Handle GetResource(ResType type, ResID id) {
  Handle h = Search(type, false, [id](const Entry& e) { return e.res.id == id; });
  if (h) ++gLoads[type];
  return h;
}

long KoraResourceLoads(ResType type) { return gLoads[type]; }

Handle Get1Resource(ResType type, ResID id) {
  return Search(type, true, [id](const Entry& e) { return e.res.id == id; });
}

Handle GetNamedResource(ResType type, ConstStr255Param name) {
  std::string n = name ? std::string(reinterpret_cast<const char*>(name + 1), name[0]) : "";
  return Search(type, false, [&n](const Entry& e) { return e.res.name == n; });
}

Handle Get1IndResource(ResType type, SInt16 index) {
  SInt16 k = 0;
  return Search(type, true, [&k, index](const Entry&) { return ++k == index; });
}

SInt16 Count1Resources(ResType type) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  SInt16 n = 0;
  for (Map* m : SearchOrder(true))
    for (auto& e : m->entries) n += e->res.type == type;
  gResErr = noErr;
  return n;
}

void ReleaseResource(Handle resource) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m;
  size_t i;
  if (!FindHandle(resource, &m, &i)) {
    gResErr = resNotFound;
    return;
  }
  Entry& e = *m->entries[i];
  e.changed = false;  // unwritten changes are discarded with the copy
  DisposeHandle(e.handle);
  e.handle = nullptr;
  gResErr = noErr;
}

void DetachResource(Handle resource) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m;
  size_t i;
  if (!FindHandle(resource, &m, &i)) {
    gResErr = resNotFound;
    return;
  }
  SyncEntry(*m->entries[i]);
  m->entries[i]->handle = nullptr;
  gResErr = noErr;
}

void LoadResource(Handle) { gResErr = noErr; }

void AddResource(Handle data, ResType type, ResID id, ConstStr255Param name) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m = FindMap(gCurrent);
  Map* owner;
  size_t i;
  if (!data || !m || FindHandle(data, &owner, &i)) {
    gResErr = addResFailed;
    return;
  }
  auto e = std::make_unique<Entry>();
  e->res.type = type;
  e->res.id = id;
  if (name) e->res.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  e->handle = data;
  e->changed = true;
  m->entries.push_back(std::move(e));
  m->changed = true;
  gResErr = noErr;
}

void RemoveResource(Handle resource) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m;
  size_t i;
  if (!FindHandle(resource, &m, &i)) {
    gResErr = rmvResFailed;
    return;
  }
  m->entries.erase(m->entries.begin() + long(i));  // the handle now belongs to the caller
  m->changed = true;
  gResErr = noErr;
}

void ChangedResource(Handle resource) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m;
  size_t i;
  if (!FindHandle(resource, &m, &i)) {
    gResErr = resNotFound;
    return;
  }
  m->entries[i]->changed = true;
  m->changed = true;
  gResErr = noErr;
}

void WriteResource(Handle resource) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m;
  size_t i;
  if (!FindHandle(resource, &m, &i)) {
    gResErr = resNotFound;
    return;
  }
  if (!m->entries[i]->changed && !m->changed) {
    gResErr = noErr;
    return;
  }
  if (!m->writable) {
    gResErr = wrPermErr;
    return;
  }
  gResErr = WriteMap(*m) ? noErr : ioErr;
}

void GetResInfo(Handle resource, ResID* id, ResType* type, Str255 name) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m;
  size_t i;
  if (!FindHandle(resource, &m, &i)) {
    gResErr = resNotFound;
    return;
  }
  const auto& r = m->entries[i]->res;
  if (id) *id = r.id;
  if (type) *type = r.type;
  if (name) {
    name[0] = UInt8(r.name.size());
    std::memcpy(name + 1, r.name.data(), r.name.size());
  }
  gResErr = noErr;
}

ResFileRefNum HomeResFile(Handle resource) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m;
  size_t i;
  if (!FindHandle(resource, &m, &i)) {
    gResErr = resNotFound;
    return -1;
  }
  gResErr = noErr;
  return m->refNum;
}

long GetResourceSizeOnDisk(Handle resource) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  Map* m;
  size_t i;
  if (!FindHandle(resource, &m, &i)) {
    gResErr = resNotFound;
    return -1;
  }
  return long(m->entries[i]->res.data.size());
}

void SetResLoad(Boolean) {}

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
  if (!theString) return;
  theString[0] = 0;
  std::lock_guard<std::recursive_mutex> g(gLock);
  Handle h = GetResource(FOUR_CHAR("STR#"), strListID);
  if (!h || index < 1) return;
  const UInt8* p = reinterpret_cast<const UInt8*>(*h);
  size_t size = size_t(GetHandleSize(h));
  if (size < 2) return;
  size_t count = size_t(p[0] << 8 | p[1]), pos = 2;
  for (size_t k = 1; k <= count && pos < size; ++k) {
    size_t len = p[pos];
    if (pos + 1 + len > size) return;  // a damaged list yields nothing
    if (k == size_t(index)) {
      std::memcpy(theString, p + pos, len + 1);
      return;
    }
    pos += 1 + len;
  }
}

void KoraResSetApplicationMap(ResFileRefNum refNum) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gAppMap = refNum;
}

long KoraResOpenMaps(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return long(gMaps.size());
}

}  // extern "C"

extern "C" OSErr PBGetFCBInfoSync(FCBPBPtr pb) {
  if (!pb) return paramErr;
  const Map* m = pb->ioFCBIndx == 0 ? FindMap(pb->ioRefNum) : nullptr;
  FSRef ref;
  FSSpec spec;
  pb->ioResult = fnOpnErr;
  if (m && FSPathMakeRef(reinterpret_cast<const UInt8*>(m->path.c_str()), &ref, nullptr) == noErr &&
      FSGetCatalogInfoSpec(&ref, &spec) == noErr) {
    pb->ioVRefNum = spec.vRefNum;
    pb->ioFCBParID = spec.parID;
    if (pb->ioNamePtr) std::memcpy(pb->ioNamePtr, spec.name, size_t(spec.name[0]) + 1);
    pb->ioResult = noErr;
  }
  return pb->ioResult;
}

