/*
 * Carries out Mac file calls on a POSIX file system. An FSSpec becomes a path through a table of
 * folder ids, and the path is what the system calls use. The data fork is the file itself; Finder
 * info and the resource fork share a companion file beside it, behind a fixed header. Open forks
 * are found by reference number, and each remembers how many header bytes to hide from positions
 * and sizes. Added volumes are a layer of attributes over paths, and one recursive lock guards the
 * shared tables.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "FileInternals.h"
#include "MacMemory.h"
#include "MoreFilesExtras.h"

namespace kora_files {
namespace {

// Recursive because calls that hold it use helpers that take it again: OpenFork reaches DirPath
// through SpecPath, then AllocRefNum.
std::recursive_mutex gLock;
// gDirs and gDirIds are inverses of each other and must change together, as DirIDOf does. An id
// stands for a path, not for the folder that happened to be there when the id was given out.
std::map<SInt32, std::string> gDirs = {{fsRtDirID, "/"}};
std::map<std::string, SInt32> gDirIds = {{"/", fsRtDirID}};
SInt32 gNextDir = 100;
// An FSRef stores an index into this list, so removing or reordering entries would make existing
// refs name other files.
std::vector<std::string> gRefPaths;  // FSRef payloads
// Kept apart from gOpen because AllocRefNum is also offered to other code: a number can be taken
// without being an open fork here.
std::set<SInt16> gUsedRefNums;
// Bytes that FSWrite may still write; a negative value means no limit.
SInt64 gDiskSpace = -1;
long gTransfers = 0;

struct OpenFile {
  int fd;
  size_t base;  // companion header for resource forks
  // The main file's path even when fd is the companion, so checks by path find both forks.
  std::string path;
  // The access really obtained, which can be less than what fsCurPerm first tried for.
  bool write;
};
std::map<SInt16, OpenFile> gOpen;

// Works on the text alone and does not resolve links: "/a/./b/../c/" gives "/a/c". The result
// starts with a slash and has no trailing one except for "/" itself, and ".." at the root is
// dropped. Table keys and path comparisons rely on this one spelling.
std::string Normalize(const std::string& p) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string c = p.substr(i, j - i);
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!c.empty() && c != ".") {
      parts.push_back(c);
    }
    i = j + 1;
  }
  std::string out;
  for (auto& c : parts) out += "/" + c;
  return out.empty() ? "/" : out;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// "/a/b" gives "/a"; "/a" and "/" both give "/", so repeated calls settle at the root.
std::string Parent(const std::string& path) {
  size_t k = path.rfind('/');
  if (k == 0 || k == std::string::npos) return "/";
  return path.substr(0, k);
}

std::string Base(const std::string& path) {
  size_t k = path.rfind('/');
  return k == std::string::npos ? path : path.substr(k + 1);
}

// A Mac name may hold a slash but not a colon, and a POSIX name the reverse, so the two are
// exchanged; DiskName turns them back. Names over 63 bytes are cut, so a caller that needs the
// exact name checks the length first.
void SetMacName(Str63 dst, const std::string& diskName) {
  size_t n = diskName.size() > 63 ? 63 : diskName.size();
  dst[0] = UInt8(n);
  for (size_t i = 0; i < n; ++i) dst[i + 1] = diskName[i] == ':' ? '/' : UInt8(diskName[i]);
}

OSErr ErrnoToOSErr(int e) {
  switch (e) {
    case ENOENT: return fnfErr;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM: return permErr;
    case ENOSPC: return dskFulErr;
    case ENAMETOOLONG: return bdNamErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    default: return ioErr;
  }
}

// Stores the high byte first whatever the host's byte order, so companions can move between
// machines.
void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Layout: mark at 0, type at 4, creator at 8, flags at 12, location v at 14 and h at 16, folder at
// 18; bytes 20 to 31 stay zero. DecodeInfo reads the same offsets, so the two must change
// together.
void EncodeInfo(const FInfo& fi, uint8_t* h) {
  std::memset(h, 0, kCompanionHeader);
  std::memcpy(h, "KAD1", 4);
  PutU32(h + 4, fi.fdType);
  PutU32(h + 8, fi.fdCreator);
  h[12] = uint8_t(fi.fdFlags >> 8);
  h[13] = uint8_t(fi.fdFlags);
  // The cast gives negative coordinates a defined bit pattern: -2 becomes 0xFFFE, stored as FF FE,
  // and DecodeInfo's cast to SInt16 restores -2.
  h[14] = uint8_t(uint16_t(fi.fdLocation.v) >> 8);
  h[15] = uint8_t(fi.fdLocation.v);
  h[16] = uint8_t(uint16_t(fi.fdLocation.h) >> 8);
  h[17] = uint8_t(fi.fdLocation.h);
  h[18] = uint8_t(uint16_t(fi.fdFldr) >> 8);
  h[19] = uint8_t(fi.fdFldr);
}

bool DecodeInfo(const uint8_t* h, FInfo& fi) {
  if (std::memcmp(h, "KAD1", 4) != 0) return false;
  fi.fdType = GetU32(h + 4);
  fi.fdCreator = GetU32(h + 8);
  fi.fdFlags = UInt16(h[12] << 8 | h[13]);
  fi.fdLocation.v = SInt16(h[14] << 8 | h[15]);
  fi.fdLocation.h = SInt16(h[16] << 8 | h[17]);
  fi.fdFldr = SInt16(h[18] << 8 | h[19]);
  return true;
}

// The companion's header, read or a fresh one; false when the companion is missing.
bool ReadHeader(const std::string& path, uint8_t* h) {
  int fd = ::open(CompanionPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = ::read(fd, h, kCompanionHeader);
  ::close(fd);
  // The decoded info is thrown away; decoding serves to check the mark. A short or unmarked
  // companion is reported like a missing one.
  FInfo fi;
  return n == ssize_t(kCompanionHeader) && DecodeInfo(h, fi);
}

// With null info a valid companion is left alone and a missing one gets a blank header. With info
// the header is rewritten either way.
bool EnsureCompanion(const std::string& path, const FInfo* info) {
  uint8_t h[kCompanionHeader];
  bool had = ReadHeader(path, h);
  if (had && !info) return true;
  FInfo fi{};
  if (info) fi = *info;
  EncodeInfo(fi, h);
  // Opened without O_TRUNC and written only at offset 0, so a resource fork behind the header
  // survives a change of Finder info.
  int fd = ::open(CompanionPath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = ::pwrite(fd, h, kCompanionHeader, 0) == ssize_t(kCompanionHeader);
  ::close(fd);
  return ok;
}

// 0 stands for the default volume. Numbers from KoraFilesAddVolume are not accepted here, because
// specs always carry the main volume's number.
bool ValidVolume(SInt16 vRefNum) { return vRefNum == kKoraVolumeRefNum || vRefNum == 0; }

// The volume model: roots of added volumes and the Finder flags of folders.
struct Volume {
  SInt16 vRefNum;
  KoraVolumeInfo info;
};
std::map<std::string, Volume> gVolumes;
std::map<std::string, UInt16> gFolderFlags;
// Counts down from the main volume's number, so an added volume cannot share it.
SInt16 gNextVolume = kKoraVolumeRefNum - 1;

// The added volume whose root holds the path (the deepest), or null.
const Volume* VolumeOf(const std::string& path, bool* isRoot = nullptr) {
  const Volume* found = nullptr;
  size_t best = 0;
  for (const auto& [root, volume] : gVolumes) {
    // The character after the root must be a slash: "/vol" holds "/vol/a" but not "/volume". Root
    // "/" already ends in one and skips that test.
    const bool inside = path == root || (path.compare(0, root.size(), root) == 0 && path.size() > root.size() &&
                                         (root == "/" || path[root.size()] == '/'));
    if (inside && root.size() >= best) {
      best = root.size();
      found = &volume;
      // Written only when some volume holds the path, so callers must set their own starting
      // value.
      if (isRoot) *isRoot = path == root;
    }
  }
  return found;
}

bool Locked(const std::string& path) {
  const Volume* volume = VolumeOf(Normalize(path));
  return volume && volume->info.readOnly;
}

OSErr OpenFork(const FSSpec* spec, SInt8 permission, SInt16* refNum, bool rsrc) {
  if (!spec || !refNum) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::string path = SpecPath(*spec);
  if (path.empty()) return dirNFErr;
  if (!Exists(path)) return fnfErr;
  if (IsDirectory(path)) return fnfErr;
  bool write = permission == fsWrPerm || permission == fsRdWrPerm || permission == fsRdWrShPerm ||
               permission == fsCurPerm;
  if (write && permission != fsCurPerm && Locked(path)) return vLckdErr;
  // A data fork has one writer: a second open for writing gets the first's path and opWrErr.
  if (!rsrc && (permission == fsWrPerm || permission == fsRdWrPerm)) {
    for (const auto& [ref, f] : gOpen) {
      // A base of 0 marks a data fork, so an open resource fork of the same file does not count as
      // its writer.
      if (f.base == 0 && f.write && f.path == path) {
        *refNum = ref;
        return opWrErr;
      }
    }
  }
  std::string target = path;
  if (rsrc) {
    // The open below does not create files, so a writer needs the companion made first. A reader
    // must not cause one to appear.
    if (write && !EnsureCompanion(path, nullptr)) return ioErr;
    target = CompanionPath(path);
  }
  int fd = ::open(target.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  // fsCurPerm asks for whatever access is allowed, so a refused read-write open is tried again for
  // reading. Clearing write makes later FSWrite and SetEOF calls return wrPermErr.
  if (fd < 0 && write && permission == fsCurPerm) {
    write = false;
    fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  }
  // A missing companion means the file has no resource fork, which is reported as eofErr rather
  // than as a missing file.
  if (fd < 0) return rsrc && errno == ENOENT ? eofErr : ErrnoToOSErr(errno);
  if (rsrc) {
    uint8_t h[kCompanionHeader];
    if (::pread(fd, h, kCompanionHeader, 0) != ssize_t(kCompanionHeader)) {
      ::close(fd);
      return eofErr;
    }
  }
  ::lseek(fd, off_t(rsrc ? kCompanionHeader : 0), SEEK_SET);
  SInt16 ref = AllocRefNum();
  gOpen[ref] = OpenFile{fd, rsrc ? kCompanionHeader : 0, path, write};
  *refNum = ref;
  return noErr;
}

// The caller must hold gLock and must not use the pointer after the entry is erased.
OpenFile* Find(SInt16 refNum) {
  auto it = gOpen.find(refNum);
  return it == gOpen.end() ? nullptr : &it->second;
}

}  // namespace

// Id 0 stands for the process's current directory and so can change between calls. An unknown id
// gives an empty string, which callers turn into dirNFErr.
std::string DirPath(SInt32 dirID) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (dirID == 0) {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? Normalize(buf) : "/";
  }
  auto it = gDirs.find(dirID);
  return it == gDirs.end() ? std::string() : it->second;
}

// Gives the same id for every spelling of a path and makes a new one on first use. It does not
// check that the folder exists.
SInt32 DirIDOf(const std::string& path) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::string p = Normalize(path);
  auto it = gDirIds.find(p);
  if (it != gDirIds.end()) return it->second;
  SInt32 id = gNextDir++;
  gDirIds[p] = id;
  gDirs[id] = p;
  return id;
}

std::string DiskName(ConstStr255Param macName) {
  std::string s;
  if (!macName) return s;
  // The name "a/b" becomes "a:b" on disk; left as it was, the slash would split it into two path
  // components.
  for (int i = 1; i <= macName[0]; ++i) s += macName[i] == '/' ? ':' : char(macName[i]);
  return s;
}

// The root's parent id means "/" whatever the name says, and an empty name means the parent folder
// itself. The result is empty only when the parent id is unknown.
std::string SpecPath(const FSSpec& spec) {
  if (spec.parID == fsRtParID) return "/";
  std::string dir = DirPath(spec.parID);
  if (dir.empty()) return dir;
  if (spec.name[0] == 0) return dir;
  return Join(dir, DiskName(spec.name));
}

std::string CompanionPath(const std::string& path) { return Join(Parent(path), "._" + Base(path)); }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool MakeDirs(const std::string& path) {
  std::string p = Normalize(path);
  if (IsDirectory(p)) return true;
  if (p != "/" && !MakeDirs(Parent(p))) return false;
  // The second test accepts a folder that someone else created between the check above and mkdir.
  return ::mkdir(p.c_str(), 0755) == 0 || IsDirectory(p);
}

bool ReadWhole(const std::string& path, size_t offset, std::vector<uint8_t>& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // An offset equal to the size is valid and gives an empty result; a larger one fails.
  bool ok = ::fstat(fd, &st) == 0 && size_t(st.st_size) >= offset;
  if (ok) {
    out.resize(size_t(st.st_size) - offset);
    size_t got = 0;
    while (ok && got < out.size()) {
      ssize_t n = ::pread(fd, out.data() + got, out.size() - got, off_t(offset + got));
      // pread may return less than asked, so the loop goes on; 0 before the expected end means the
      // file shrank, and the read fails.
      if (n <= 0) ok = false;
      got += n > 0 ? size_t(n) : 0;
    }
  }
  ::close(fd);
  return ok;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = bytes.empty() || ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  // The close result counts too, because some write errors are reported only then.
  return ::close(fd) == 0 && ok;
}

bool ReadResourceFork(const std::string& path, std::vector<uint8_t>& fork) {
  uint8_t h[kCompanionHeader];
  if (!ReadHeader(path, h)) return false;
  return ReadWhole(CompanionPath(path), kCompanionHeader, fork);
}

bool WriteResourceFork(const std::string& path, const std::vector<uint8_t>& fork) {
  uint8_t h[kCompanionHeader];
  // With no valid companion the fork gets a blank header, so type and creator read as 0 until they
  // are set.
  if (!ReadHeader(path, h)) EncodeInfo(FInfo{}, h);
  std::vector<uint8_t> all(h, h + kCompanionHeader);
  all.insert(all.end(), fork.begin(), fork.end());
  // Write beside and rename, so a failed write never loses the old fork.
  std::string tmp = CompanionPath(path) + ".new";
  if (!WriteWhole(tmp, all)) {
    ::unlink(tmp.c_str());
    return false;
  }
  return ::rename(tmp.c_str(), CompanionPath(path).c_str()) == 0;
}

// Takes the lowest free number, so a closed fork's number is soon used again and must not be kept.
// 0 means none is left.
SInt16 AllocRefNum() {
  std::lock_guard<std::recursive_mutex> g(gLock);
  for (SInt16 r = 1; r < 32767; ++r) {
    if (gUsedRefNums.insert(r).second) return r;
  }
  return 0;
}

void FreeRefNum(SInt16 refNum) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gUsedRefNums.erase(refNum);
}

}  // namespace kora_files

using namespace kora_files;

extern "C" {

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
  if (!spec) return paramErr;
  if (!ValidVolume(vRefNum)) return nsvErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::string dir = DirPath(dirID);
  if (dir.empty()) return dirNFErr;
  std::string name = fileName ? std::string(reinterpret_cast<const char*>(fileName + 1), fileName[0]) : "";
  if (name.find(':') != std::string::npos) {
    // A partial path: ":a:b", with "::" for the parent folder.
    if (name[0] != ':') return nsvErr;
    size_t i = 1;
    std::string last;
    while (i <= name.size()) {
      size_t j = name.find(':', i);
      if (j == std::string::npos) j = name.size();
      std::string c = name.substr(i, j - i);
      bool more = j < name.size();
      // ":a:b" steps into a and leaves b as the name; "::b" goes up one folder first; ":a:" ends
      // with an empty name and so means folder a itself.
      if (c.empty()) {
        if (more) dir = Parent(dir);
      } else if (more) {
        std::string sub = Join(dir, c);
        if (!IsDirectory(sub)) return dirNFErr;
        dir = sub;
      } else {
        last = c;
      }
      i = j + 1;
    }
    name = last;
  }
  if (name.size() > 63) return bdNamErr;
  spec->vRefNum = kKoraVolumeRefNum;
  // No name means the folder itself, described by its parent's id and its own name. The root has
  // no parent folder, so it gets the special parent id and the volume name.
  if (name.empty()) {
    if (dir == "/") {
      spec->parID = fsRtParID;
      SetMacName(spec->name, "Kora");
      return noErr;
    }
    spec->parID = DirIDOf(Parent(dir));
    SetMacName(spec->name, Base(dir));
    return noErr;
  }
  if (!IsDirectory(dir)) return dirNFErr;
  spec->parID = DirIDOf(dir);
  spec->name[0] = UInt8(name.size());
  std::memcpy(spec->name + 1, name.data(), name.size());
  // The spec is complete even when fnfErr is returned, so a caller can pass it on to FSpCreate.
  return Exists(SpecPath(*spec)) ? noErr : fnfErr;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
  if (!source || !newRef) return paramErr;
  std::string path = SpecPath(*source);
  if (path.empty()) return dirNFErr;
  if (!Exists(path)) return fnfErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::memset(newRef, 0, sizeof *newRef);
  // The ref holds a mark and a list index in host byte order, so it has meaning only within this
  // process. Later renames do not update the stored path.
  std::memcpy(newRef->hidden, "KREF", 4);
  gRefPaths.push_back(Normalize(path));
  uint32_t idx = uint32_t(gRefPaths.size() - 1);
  std::memcpy(newRef->hidden + 4, &idx, 4);
  return noErr;
}

static bool RefPath(const FSRef* ref, std::string& path) {
  if (!ref || std::memcmp(ref->hidden, "KREF", 4) != 0) return false;
  uint32_t idx;
  std::memcpy(&idx, ref->hidden + 4, 4);
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (idx >= gRefPaths.size()) return false;
  path = gRefPaths[idx];
  return true;
}

OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  std::string p;
  if (!RefPath(ref, p)) return errFSBadFSRef;
  // The size must cover the closing zero byte: "/ab" needs 4.
  if (!path || p.size() + 1 > maxPathSize) return -2110;  // buffersTooSmall
  std::memcpy(path, p.c_str(), p.size() + 1);
  return noErr;
}

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (!path || !ref) return paramErr;
  FSSpec spec;
  // A path that does not exist stops here with fnfErr, so refs are made only for existing items.
  OSErr err = KoraSpecOfPath(reinterpret_cast<const char*>(path), &spec);
  if (err) return err;
  if (isDirectory) *isDirectory = IsDirectory(SpecPath(spec));
  return FSpMakeFSRef(&spec, ref);
}

OSErr FSGetCatalogInfoSpec(const FSRef* ref, FSSpec* spec) {
  std::string p;
  if (!RefPath(ref, p)) return errFSBadFSRef;
  return KoraSpecOfPath(p.c_str(), spec);
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode) {
  if (!spec) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::string path = SpecPath(*spec);
  if (path.empty() || !IsDirectory(Parent(path))) return dirNFErr;
  // On a read-only volume an existing file still reports the duplicate name, as it would
  // elsewhere.
  if (Locked(path)) return Exists(path) ? dupFNErr : vLckdErr;
  // O_EXCL makes an existing file fail as dupFNErr instead of being opened.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoToOSErr(errno);
  ::close(fd);
  FInfo fi{};
  fi.fdType = fileType;
  fi.fdCreator = creator;
  ::unlink(CompanionPath(path).c_str());  // a stale companion must not give the new file old resources
  if (!EnsureCompanion(path, &fi)) return ioErr;
  return noErr;
}

OSErr FSpDirCreate(const FSSpec* spec, ScriptCode, SInt32* createdDirID) {
  if (!spec) return paramErr;
  std::string path = SpecPath(*spec);
  if (path.empty() || !IsDirectory(Parent(path))) return dirNFErr;
  if (Locked(path)) return vLckdErr;
  if (::mkdir(path.c_str(), 0755) != 0) return ErrnoToOSErr(errno);
  if (createdDirID) *createdDirID = DirIDOf(path);
  return noErr;
}

OSErr FSpDelete(const FSSpec* spec) {
  if (!spec) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  std::string path = SpecPath(*spec);
  if (path.empty()) return dirNFErr;
  if (!Exists(path)) return fnfErr;
  if (Locked(path)) return vLckdErr;
  // Either open fork blocks the delete, since both are entered under the main file's path.
  for (auto& kv : gOpen)
    if (kv.second.path == path) return fBsyErr;
  if (IsDirectory(path)) {
    // Only an empty folder can be removed; one with contents is reported as busy.
    if (::rmdir(path.c_str()) != 0) return errno == ENOTEMPTY ? fBsyErr : ErrnoToOSErr(errno);
    return noErr;
  }
  if (::unlink(path.c_str()) != 0) return ErrnoToOSErr(errno);
  ::unlink(CompanionPath(path).c_str());
  return noErr;
}

OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName) {
  if (!spec || !newName) return paramErr;
  std::string path = SpecPath(*spec);
  if (path.empty()) return dirNFErr;
  if (!Exists(path)) return fnfErr;
  std::string target = Join(Parent(path), DiskName(newName));
  // POSIX rename silently replaces an existing target, so the duplicate has to be caught first.
  if (Exists(target)) return dupFNErr;
  if (::rename(path.c_str(), target.c_str()) != 0) return ErrnoToOSErr(errno);
  if (Exists(CompanionPath(path))) ::rename(CompanionPath(path).c_str(), CompanionPath(target).c_str());
  return noErr;
}

OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest) {
  // Swaps the data forks only; names, Finder info and resource forks stay where they are.
  if (!source || !dest) return paramErr;
  std::string a = SpecPath(*source), b = SpecPath(*dest);
  if (a.empty() || b.empty()) return dirNFErr;
  if (!Exists(a) || !Exists(b)) return fnfErr;
  // The exchange is one step, so neither name is missing at any moment. A fork opened earlier
  // follows its data to the other name.
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) return ErrnoToOSErr(errno);
  return noErr;
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info) {
  if (!spec || !info) return paramErr;
  std::string path = SpecPath(*spec);
  if (path.empty()) return dirNFErr;
  if (!Exists(path) || IsDirectory(path)) return fnfErr;
  uint8_t h[kCompanionHeader];
  std::memset(info, 0, sizeof *info);
  // Without a valid companion the zeroed info stands and the call still succeeds.
  if (ReadHeader(path, h)) DecodeInfo(h, *info);
  return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info) {
  if (!spec || !info) return paramErr;
  std::string path = SpecPath(*spec);
  if (path.empty()) return dirNFErr;
  if (!Exists(path) || IsDirectory(path)) return fnfErr;
  return EnsureCompanion(path, info) ? noErr : ioErr;
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  return OpenFork(spec, permission, refNum, false);
}
OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  return OpenFork(spec, permission, refNum, true);
}

OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, SInt8 perm, SInt16* refNum) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
  return err ? err : FSpOpenDF(&spec, perm, refNum);
}

// On return count holds the bytes really read: asking for 100 with 40 left gives 40 and eofErr,
// and those 40 bytes are valid.
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer) {
  if (!count || *count < 0 || (!buffer && *count)) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  OpenFile* f = Find(refNum);
  if (!f) return rfNumErr;
  ++gTransfers;
  size_t want = size_t(*count), got = 0;
  while (got < want) {
    ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *count = SInt32(got);
      return ioErr;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  *count = SInt32(got);
  return got < want ? eofErr : noErr;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer) {
  if (!count || *count < 0 || (!buffer && *count)) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  OpenFile* f = Find(refNum);
  if (!f) return rfNumErr;
  if (!f->write) return wrPermErr;
  ++gTransfers;
  size_t want = size_t(*count), done = 0;
  OSErr result = noErr;
  // With 10 bytes left, a write of 25 stores 10, sets count to 10 and returns dskFulErr. A system
  // error in the loop replaces that result.
  if (gDiskSpace >= 0 && SInt64(want) > gDiskSpace) {
    want = size_t(gDiskSpace);
    result = dskFulErr;
  }
  while (done < want) {
    ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result = n < 0 ? ErrnoToOSErr(errno) : ioErr;
      break;
    }
    done += size_t(n);
  }
  // Charges the bytes really written, including those that overwrite old data.
  if (gDiskSpace >= 0) gDiskSpace -= SInt64(done);
  *count = SInt32(done);
  return result;
}

OSErr FSClose(SInt16 refNum) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  OpenFile* f = Find(refNum);
  if (!f) return rfNumErr;
  int rc = ::close(f->fd);
  // The entry and its number are given up even when close reports an error, because the descriptor
  // is not to be used again.
  gOpen.erase(refNum);
  FreeRefNum(refNum);
  return rc == 0 ? noErr : ioErr;
}

OSErr GetEOF(SInt16 refNum, SInt32* logEOF) {
  if (!logEOF) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  OpenFile* f = Find(refNum);
  if (!f) return rfNumErr;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return ioErr;
  *logEOF = SInt32(size_t(st.st_size) - f->base);
  return noErr;
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF) {
  if (logEOF < 0) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  OpenFile* f = Find(refNum);
  if (!f) return rfNumErr;
  if (!f->write) return wrPermErr;
  if (gDiskSpace >= 0) {
    struct stat st;
    // Both sides count the header, as st_size does for a resource fork. With a 100-byte data fork
    // and 20 bytes left, a length of 120 passes and 121 fails.
    if (::fstat(f->fd, &st) == 0 && SInt64(logEOF) + SInt64(f->base) > SInt64(st.st_size) + gDiskSpace)
      return dskFulErr;
  }
  return ::ftruncate(f->fd, off_t(f->base) + logEOF) == 0 ? noErr : ErrnoToOSErr(errno);
}

OSErr GetFPos(SInt16 refNum, SInt32* filePos) {
  if (!filePos) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  OpenFile* f = Find(refNum);
  if (!f) return rfNumErr;
  off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
  if (pos < 0) return ioErr;
  *filePos = SInt32(pos - off_t(f->base));
  return noErr;
}

OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  OpenFile* f = Find(refNum);
  if (!f) return rfNumErr;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return ioErr;
  SInt64 eof = SInt64(st.st_size) - SInt64(f->base);
  SInt64 cur = SInt64(::lseek(f->fd, 0, SEEK_CUR)) - SInt64(f->base);
  SInt64 target;
  // Only the low two bits choose the mode; any others are ignored.
  switch (posMode & 3) {
    case fsAtMark: return noErr;
    case fsFromStart: target = posOff; break;
    case fsFromLEOF: target = eof + posOff; break;
    default: target = cur + posOff; break;
  }
  // A position before the start leaves the mark where it was.
  if (target < 0) return posErr;
  // The mark never passes the end of the file: the file grows only by writing.
  OSErr result = noErr;
  // With 50 bytes in the fork, a request for 80 puts the mark at 50 and returns eofErr.
  if (target > eof) {
    target = eof;
    result = eofErr;
  }
  ::lseek(f->fd, off_t(target + SInt64(f->base)), SEEK_SET);
  return result;
}

OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock) {
  if (!paramBlock) return paramErr;
  HFileInfo& pb = paramBlock->hFileInfo;
  if (pb.ioFDirIndex < 1) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  const std::string dir = DirPath(pb.ioDirID);
  if (dir.empty()) return dirNFErr;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return dirNFErr;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // Names starting with "._" are companions, which a Mac caller must see as part of their file
    // and not as files.
    if (name == "." || name == ".." || name.compare(0, 2, "._") == 0) continue;
    names.push_back(name);
  }
  ::closedir(d);
  // readdir promises no order, and the folder is read afresh on each call, so sorting keeps an
  // index on the same item while the contents are unchanged.
  std::sort(names.begin(), names.end());
  // Callers count up from 1 and take fnfErr as the end of the list.
  if (size_t(pb.ioFDirIndex) > names.size()) return fnfErr;
  const std::string& name = names[size_t(pb.ioFDirIndex) - 1];
  if (pb.ioNamePtr) {
    const size_t n = std::min<size_t>(name.size(), 63);
    pb.ioNamePtr[0] = UInt8(n);
    for (size_t i = 0; i < n; ++i) pb.ioNamePtr[1 + i] = name[i] == ':' ? '/' : UInt8(name[i]);
  }
  pb.ioFlAttrib = IsDirectory(Join(dir, name)) ? kioFlAttribDirMask : 0;
  pb.ioFlParID = pb.ioDirID;
  return noErr;
}

OSErr FlushVol(ConstStr63Param, SInt16) { return noErr; }

// For a folder the id is its own; for a file it is that of the parent in the spec.
OSErr FSpGetDirectoryID(const FSSpec* spec, SInt32* theDirID, Boolean* isDirectory) {
  if (!spec || !theDirID) return paramErr;
  std::string path = SpecPath(*spec);
  if (path.empty()) return dirNFErr;
  if (!Exists(path)) return fnfErr;
  bool dir = IsDirectory(path);
  if (isDirectory) *isDirectory = dir;
  *theDirID = dir ? DirIDOf(path) : spec->parID;
  return noErr;
}

OSErr GetDirectoryID(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, SInt32* theDirID, Boolean* isDirectory) {
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
  return err ? err : FSpGetDirectoryID(&spec, theDirID, isDirectory);
}

OSErr FSpGetFullPath(const FSSpec* spec, SInt16* fullPathLength, Handle* fullPath) {
  if (!spec || !fullPathLength || !fullPath) return paramErr;
  std::string path = SpecPath(*spec);
  if (path.empty()) return dirNFErr;
  // Mac form: volume name, then colon-separated components.
  std::string mac = "Kora";
  // Swaps the separators: file "/a/b" gives "Kora:a:b", a folder there "Kora:a:b:", and the root
  // just "Kora:".
  for (char c : path) mac += c == '/' ? ':' : (c == ':' ? '/' : c);
  // A folder's path ends in a colon.
  if (IsDirectory(path) && mac.back() != ':') mac += ':';
  // The length is returned as an SInt16, which can hold no more than this.
  if (mac.size() > 32767) return paramErr;
  OSErr err = PtrToHand(mac.data(), fullPath, Size(mac.size()));
  if (err) return err;
  *fullPathLength = SInt16(mac.size());
  // The handle has been filled in even when this returns fnfErr, so the caller has it to dispose
  // of in both cases.
  return Exists(path) ? noErr : fnfErr;
}

OSErr GetCatInfoNoName(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, DirInfo* pb) {
  if (!pb) return paramErr;
  FSSpec spec;
  OSErr err = FSMakeFSSpec(vRefNum, dirID, name, &spec);
  if (err) return err;
  std::lock_guard<std::recursive_mutex> g(gLock);
  const std::string path = Normalize(SpecPath(spec));
  DirInfo& info = *pb;
  info = DirInfo{};
  bool root = path == "/";
  // root keeps its starting value unless an added volume holds the path. An added volume at "/vol"
  // makes "/vol" report the root ids, as a disk of its own would.
  const Volume* volume = VolumeOf(path, &root);
  info.ioVRefNum = volume ? volume->vRefNum : kKoraVolumeRefNum;
  const bool folder = IsDirectory(path);
  info.ioFlAttrib = folder ? kioFlAttribDirMask : 0;
  info.ioDrDirID = root ? fsRtDirID : folder ? DirIDOf(path) : 0;
  info.ioDrParID = root ? fsRtParID : spec.parID;
  // Folder flags come from KoraFilesSetFolderFlags, not from a companion; a folder without an
  // entry reports 0.
  auto flags = gFolderFlags.find(path);
  info.ioDrUsrWds.frFlags = flags == gFolderFlags.end() ? 0 : flags->second;
  return noErr;
}

OSErr HGetVolParms(ConstStr255Param, SInt16 vRefNum, GetVolParmsInfoBuffer* volParmsInfo, SInt32* infoSize) {
  if (!volParmsInfo) return paramErr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  *volParmsInfo = GetVolParmsInfoBuffer{};
  volParmsInfo->vMVersion = 3;
  if (infoSize) *infoSize = SInt32(sizeof *volParmsInfo);
  // The main volume reports no server address and no attributes; the loop fills them in for added
  // volumes.
  if (ValidVolume(vRefNum)) return noErr;
  for (const auto& entry : gVolumes) {
    const Volume& volume = entry.second;
    if (volume.vRefNum != vRefNum) continue;
    volParmsInfo->vMServerAdr = volume.info.serverAddress;
    if (volume.info.ejectable) volParmsInfo->vMExtendedAttributes |= 1L << bIsEjectable;
    return noErr;
  }
  return nsvErr;
}

SInt16 KoraFilesAddVolume(const char* rootPath, const KoraVolumeInfo* info) {
  if (!rootPath || rootPath[0] != '/') return 0;
  std::lock_guard<std::recursive_mutex> g(gLock);
  const std::string root = Normalize(rootPath);
  auto it = gVolumes.find(root);
  // Adding the same root again replaces its info but keeps its number, so numbers already handed
  // out stay right.
  const SInt16 ref = it != gVolumes.end() ? it->second.vRefNum : gNextVolume--;
  gVolumes[root] = Volume{ref, info ? *info : KoraVolumeInfo{}};
  return ref;
}

void KoraFilesSetFolderFlags(const char* path, UInt16 finderFlags) {
  if (!path || path[0] != '/') return;
  std::lock_guard<std::recursive_mutex> g(gLock);
  gFolderFlags[Normalize(path)] = finderFlags;
}

// gNextVolume is left as it is, so volumes added after a reset do not reuse old numbers.
void KoraFilesResetVolumes(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gVolumes.clear();
  gFolderFlags.clear();
}

Boolean KoraFilesVolumeOf(const char* path, SInt16* vRefNum, KoraVolumeInfo* info, Boolean* isRoot) {
  if (!path || path[0] != '/') return false;
  std::lock_guard<std::recursive_mutex> g(gLock);
  bool root = false;
  // Finds added volumes only; a path that just the main volume holds makes the call return false.
  const Volume* volume = VolumeOf(Normalize(path), &root);
  if (!volume) return false;
  if (vRefNum) *vRefNum = volume->vRefNum;
  if (info) *info = volume->info;
  if (isRoot) *isRoot = root;
  return true;
}

OSErr KoraPathOfDir(SInt16 vRefNum, SInt32 dirID, char* path, UInt32 size) {
  if (!ValidVolume(vRefNum)) return nsvErr;
  std::string p = DirPath(dirID);
  if (p.empty()) return dirNFErr;
  if (!path || p.size() + 1 > size) return paramErr;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return noErr;
}

OSErr KoraPathOfSpec(const FSSpec* spec, char* path, UInt32 size) {
  if (!spec) return paramErr;
  std::string p = SpecPath(*spec);
  if (p.empty()) return dirNFErr;
  if (!path || p.size() + 1 > size) return paramErr;
  std::memcpy(path, p.c_str(), p.size() + 1);
  return noErr;
}

OSErr KoraSpecOfPath(const char* path, FSSpec* spec) {
  if (!path || !spec || path[0] != '/') return paramErr;
  std::string p = Normalize(path);
  spec->vRefNum = kKoraVolumeRefNum;
  if (p == "/") {
    spec->parID = fsRtParID;
    SetMacName(spec->name, "Kora");
    return noErr;
  }
  std::string base = Base(p);
  // Refused rather than cut, because a shortened name would point to a different file.
  if (base.size() > 63) return bdNamErr;
  if (!IsDirectory(Parent(p))) return dirNFErr;
  spec->parID = DirIDOf(Parent(p));
  SetMacName(spec->name, base);
  // As in FSMakeFSSpec, the spec is filled in when the item is missing but its folder exists.
  return Exists(p) ? noErr : fnfErr;
}

OSErr KoraDirIDOfPath(const char* path, SInt16* vRefNum, SInt32* dirID) {
  if (!path || path[0] != '/') return paramErr;
  if (!IsDirectory(path)) return dirNFErr;
  if (vRefNum) *vRefNum = kKoraVolumeRefNum;
  if (dirID) *dirID = DirIDOf(path);
  return noErr;
}

void KoraFilesSetDiskSpace(SInt64 bytes) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gDiskSpace = bytes;
}

// Counts FSRead and FSWrite calls that got as far as a transfer, not bytes; a call with a bad
// number is left out.
long KoraFilesTransferCount(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return gTransfers;
}

// Counts forks, so a file with both forks open adds two.
long KoraFilesOpenCount(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return long(gOpen.size());
}

}  // extern "C"
