/*
 * Builds and tears down the private system root a test runs in, and drives a data source bundle
 * through its entry point. The constructor makes a temporary folder, links the build's Library
 * into it, adds empty user and temporary folders and then sets KORA_ROOT; the destructor undoes
 * this. That variable belongs to the whole process, so two roots alive at once would disturb each
 * other. The free functions prepare or read the values tests pass around.
 */
#include "TestRoot.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "CoreFoundation/CoreFoundation.h"
#include "Folders.h"

namespace {

const char kFrameworkRel[] = "/Library/Frameworks/Telvane.framework";

// lstat does not follow links, so a link to a folder counts as a file. RemoveTree relies on this:
// it unlinks such a link instead of descending and deleting the build's own files.
bool IsDir(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Links hold the source path as given, so the build root must be an absolute path. The parent of
// the target must exist, since mkdir makes one level; a source that cannot be opened leaves an
// empty folder.
void Mirror(const std::string& from, const std::string& to) {
  ::mkdir(to.c_str(), 0755);
  DIR* d = ::opendir(from.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string src = from + "/" + n, dst = to + "/" + n;
    if (IsDir(src)) Mirror(src, dst);
    else if (::symlink(src.c_str(), dst.c_str()) != 0) throw std::runtime_error("cannot link " + dst);
  }
  ::closedir(d);
}

void RemoveTree(const std::string& p) {
  if (!IsDir(p)) {
    ::unlink(p.c_str());
    return;
  }
  DIR* d = ::opendir(p.c_str());
  if (d) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") RemoveTree(p + "/" + n);
    }
    ::closedir(d);
  }
  ::rmdir(p.c_str());
}

}  // namespace

std::string KoraTestRoot::BuildRoot() {
  const char* r = std::getenv("KORA_BUILD_ROOT");
  if (!r) throw std::runtime_error("KORA_BUILD_ROOT is not set");
  return r;
}

// Compiled in: a test's environment carries only one variable through the test discovery.
std::string KoraTestRoot::SourceDir() { return KORA_TEST_SOURCE_DIR; }

KoraTestRoot::KoraTestRoot(bool withFramework) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/kora-root-XXXXXX";
  // mkdtemp writes the chosen name over the six X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!::mkdtemp(buf.data())) throw std::runtime_error("cannot make a temporary root");
  mPath = buf.data();
  // Only what the build lays out: the user domain and the temporary folder start empty, so
  // nothing a scan left in the build's own root reaches a test or is written through a link.
  Mirror(BuildRoot() + "/Library", mPath + "/Library");
  // Parents come before children, because each mkdir makes a single level.
  for (const char* dir : {"/User", "/User/Library", "/User/Library/Preferences", "/User/Library/Preferences/Kora 60",
                          "/tmp"})
    if (::mkdir((mPath + dir).c_str(), 0755) != 0) throw std::runtime_error("cannot make " + mPath + dir);
  if (!withFramework) RemoveFramework();
  ::setenv("KORA_ROOT", mPath.c_str(), 1);
}

KoraTestRoot::~KoraTestRoot() {
  ::unsetenv("KORA_ROOT");
  RemoveTree(mPath);
}

std::string KoraTestRoot::DataSourcePath() const {
  return mPath + "/Library/Image Capture/TWAIN Data Sources/Vistrana Kora 60.ds";
}

// Meant for a root without the framework: a file link that already exists makes Mirror throw.
// RemoveFramework leaves Library/Frameworks in place, so the two can alternate.
void KoraTestRoot::InstallFramework() { Mirror(BuildRoot() + kFrameworkRel, mPath + kFrameworkRel); }
void KoraTestRoot::RemoveFramework() { RemoveTree(mPath + kFrameworkRel); }

KoraDataSourceBundle::KoraDataSourceBundle(const std::string& bundlePath) {
  CFStringRef s = CFStringCreateWithCString(nullptr, bundlePath.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  CFRelease(s);
  CFBundleRef b = CFBundleCreate(nullptr, url);
  CFRelease(url);
  mBundle = b;
  // mEntry stays null when the bundle, its executable or the symbol is not found. Check Loaded()
  // before Call or Status, which use the pointer unchecked.
  if (b && CFBundleLoadExecutable(b))
    mEntry = reinterpret_cast<DSENTRYPROC>(CFBundleGetFunctionPointerForName(b, CFSTR("DS_Entry")));
  mApp.Id = 1;
  mApp.ProtocolMajor = 1;
  mApp.ProtocolMinor = 9;
  // A length byte of 4, then the four letters; the rest of the name is already zero.
  std::memcpy(mApp.ProductName, "\004test", 5);
}

KoraDataSourceBundle::~KoraDataSourceBundle() {
  auto b = static_cast<CFBundleRef>(mBundle);
  if (!b) return;
  CFBundleUnloadExecutable(b);
  CFRelease(b);
}

TW_UINT16 KoraDataSourceBundle::Call(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data, TW_IDENTITY* origin) {
  return mEntry(origin ? origin : &mApp, DG, DAT, MSG, static_cast<TW_MEMREF>(data));
}

// Asks as mApp, even if the last Call went out under another origin. The return code is dropped,
// so a request that fills in nothing reads as 0.
TW_UINT16 KoraDataSourceBundle::Status() {
  TW_STATUS st{};
  mEntry(&mApp, DG_CONTROL, DAT_STATUS, MSG_GET, reinterpret_cast<TW_MEMREF>(&st));
  return st.ConditionCode;
}

void* KoraBuildFrameworkBundle() {
  std::string path = KoraTestRoot::BuildRoot() + kFrameworkRel;
  CFStringRef s = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, s, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(s);
  return bundle;
}

bool KoraFrameworkLoaded() {
  CFBundleRef b = CFBundleGetBundleWithIdentifier(CFSTR("com.orvin.telvane"));
  return b && CFBundleIsExecutableLoaded(b);
}

std::string KoraTwainText(const char* field) {
  // Through a signed char, a length above 127 would turn negative and become a huge size.
  return std::string(field + 1, size_t(static_cast<unsigned char>(field[0])));
}

const unsigned char* KoraPString(const char* text) {
  // Each buffer holds the length byte and up to 255 characters; longer text is cut there. No
  // terminator is added, so readers must go by the length.
  static unsigned char buffers[8][256];
  static int next = 0;
  unsigned char* b = buffers[next++ % 8];
  size_t n = std::strlen(text);
  b[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
  std::memcpy(b + 1, text, b[0]);
  return b;
}

std::string KoraDesktopFolder() {
  SInt16 vRefNum = 0;
  SInt32 dirID = 0;
  char path[1024];
  if (FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &vRefNum, &dirID) != noErr ||
      KoraPathOfDir(vRefNum, dirID, path, sizeof path) != noErr)
    return "";
  return path;
}

void KoraWriteSilentSound(const std::string& path, double seconds) {
  const uint32_t rate = 8000, frames = uint32_t(seconds * rate);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };  // the test host is little-endian, like WAVE
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  // One frame is one byte, so the frame count is also the data size and the byte rate equals the
  // sample rate. The 36 covers the header after the RIFF size field: half a second gives 4000
  // frames, a size field of 4036 and a file of 4044 bytes.
  std::fputs("RIFF", f), u32(36 + frames), std::fputs("WAVEfmt ", f), u32(16), u16(1), u16(1), u32(rate);
  u32(rate), u16(1), u16(8), std::fputs("data", f), u32(frames);
  // Samples of 8 bits are unsigned in WAVE, so silence is the midpoint 0x80, not 0.
  for (uint32_t i = 0; i < frames; ++i) std::fputc(0x80, f);
  std::fclose(f);
}
