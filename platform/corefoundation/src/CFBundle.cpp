/*
 * Opens bundle folders, reads their Info lines into a map, and loads their executable with the
 * dynamic loader when asked or when a symbol is first looked up. Bundles are kept in a
 * process-wide list and found again by path, so creating one twice gives the same object with one
 * more reference. One recursive lock guards the list, the load and unload steps and the main
 * bundle pointer. Loading is a state and not a count: repeated loads open the code once, and a
 * single unload closes it.
 */
#include <dlfcn.h>

#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CFInternal.h"
#include "CoreFoundation/CFBundle.h"

struct __CFBundle : KoraCFObject {
  __CFBundle() : KoraCFObject(kKoraCFBundle) {}
  std::string path;
  // Filled once, before the bundle enters the known list; repeated keys hold their values joined
  // by newlines.
  std::map<std::string, std::string> info;
  // Loader handle, null while the code is not loaded.
  void* handle = nullptr;
  CFStringRef identifier = nullptr;

  // Gives an empty string when Info names no executable; callers test for that before using the
  // path.
  std::string Executable() const {
    auto it = info.find("CFBundleExecutable");
    return it == info.end() ? std::string() : path + "/Contents/MacOS/" + it->second;
  }
};

namespace {

// Recursive because the symbol lookup holds it while calling CFBundleLoadExecutable, which locks
// it again.
std::recursive_mutex gLock;
// Bundles stay known for the life of the process, as the system keeps them.
std::vector<__CFBundle*>& Known() {
  static auto* v = new std::vector<__CFBundle*>();
  return *v;
}
std::string gLastError;
// Borrowed: setting it takes no reference.
CFBundleRef gMainBundle = nullptr;

// Trims spaces, tabs and the carriage return that getline leaves on files with CRLF line ends;
// text of blanks alone gives an empty string.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool ReadInfo(const std::string& bundlePath, std::map<std::string, std::string>& info) {
  std::ifstream in(bundlePath + "/Contents/Info");
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // The first equals sign splits the line, so "key = a=b" gives the key "key" and the value
    // "a=b". Lines without one are skipped.
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    auto it = info.find(key);
    // Repeated keys (plug-in factories) accumulate, one value a line.
    if (it == info.end()) info[key] = value;
    else it->second += "\n" + value;
  }
  return true;
}

}  // namespace

extern "C" {

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  if (!bundleURL) return nullptr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  // Reusing the known object keeps one loader handle and one Info map per path. Info is not read
  // again, so later edits to it go unseen.
  for (__CFBundle* b : Known()) {
    if (b->path == bundleURL->path) {
      CFRetain(b);
      return b;
    }
  }
  std::map<std::string, std::string> info;
  if (!ReadInfo(bundleURL->path, info)) return nullptr;
  auto* b = new __CFBundle();
  b->path = bundleURL->path;
  b->info = std::move(info);
  auto it = b->info.find("CFBundleIdentifier");
  if (it != b->info.end()) b->identifier = MakeString(it->second);
  // A new bundle thus returns with a count of 2: one for the caller, one for the list. After the
  // caller's release it stays at 1 and can be found again.
  CFRetain(b);  // the process keeps one reference
  Known().push_back(b);
  return b;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
  if (!bundleID) return nullptr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  for (__CFBundle* b : Known())
    if (b->identifier && b->identifier->text == bundleID->text) return b;
  return nullptr;
}

CFBundleRef CFBundleGetMainBundle(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  return gMainBundle;
}

void KoraCFBundleSetMainBundle(CFBundleRef bundle) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  gMainBundle = bundle;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) { return bundle ? bundle->identifier : nullptr; }

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) { return bundle ? MakeURL(bundle->path, true) : nullptr; }

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
  if (!bundle || bundle->Executable().empty()) return nullptr;
  return MakeURL(bundle->Executable(), false);
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  return bundle ? MakeURL(bundle->path + "/Contents/Resources", true) : nullptr;
}

// Name "icon", type "png" and folder "en" give <bundle>/Contents/Resources/en/icon.png. The file
// is opened as a probe, so null also means that it cannot be read.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
                                 CFStringRef subDirName) {
  if (!bundle || !resourceName) return nullptr;
  std::string p = bundle->path + "/Contents/Resources/";
  if (subDirName) p += subDirName->text + "/";
  p += resourceName->text;
  if (resourceType && !resourceType->text.empty()) p += "." + resourceType->text;
  std::ifstream probe(p);
  return probe ? MakeURL(p, false) : nullptr;
}

// Returns a string that the caller must not release. A key repeated in Info comes back as one
// string with a newline between its values.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  if (!bundle || !key) return nullptr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  auto it = bundle->info.find(key->text);
  if (it == bundle->info.end()) return nullptr;
  // The bundle owns what it hands out ("get" rule); constants live as long as the process.
  return __CFStringMakeConstantString(it->second.c_str());
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
  if (!bundle) return false;
  std::lock_guard<std::recursive_mutex> g(gLock);
  // An already loaded bundle succeeds without a second dlopen, so one dlclose in the unload is
  // enough to balance it.
  if (bundle->handle) return true;
  std::string exe = bundle->Executable();
  if (exe.empty()) {
    gLastError = "bundle names no executable";
    return false;
  }
  // RTLD_NOW makes an unresolved function fail here and not at its first call. RTLD_LOCAL keeps
  // the symbols out of the resolution of libraries loaded later, so two bundles may export the
  // same name.
  bundle->handle = ::dlopen(exe.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!bundle->handle) {
    // Read at once, since dlerror clears its message when read and later loader calls may replace
    // it.
    const char* e = ::dlerror();
    gLastError = e ? e : "cannot load";
    return false;
  }
  return true;
}

// Closes the code however many times a load was requested. Function and data pointers obtained
// from the bundle must not be used afterwards.
void CFBundleUnloadExecutable(CFBundleRef bundle) {
  if (!bundle) return;
  std::lock_guard<std::recursive_mutex> g(gLock);
  if (!bundle->handle) return;
  ::dlclose(bundle->handle);
  bundle->handle = nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) { return bundle && bundle->handle; }

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
  if (!bundle || !functionName) return nullptr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  // Looks up in loaded code and loads it on demand, so a mere lookup can run the library's
  // initialisers.
  if (!bundle->handle && !CFBundleLoadExecutable(bundle)) return nullptr;
  return ::dlsym(bundle->handle, functionName->text.c_str());
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName) {
  // dlsym finds functions and data alike, so both lookups share one path.
  return CFBundleGetFunctionPointerForName(bundle, symbolName);
}

// Gives -1 when no executable is named, the file is not found or it cannot be opened. The close
// function ignores that value, so a failed open may be passed on to it.
ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle) {
  if (!bundle) return -1;
  auto it = bundle->info.find("CFBundleExecutable");
  if (it == bundle->info.end()) return -1;
  std::string p = bundle->path + "/Contents/Resources/" + it->second + ".rsrc";
  FSRef ref;
  if (FSPathMakeRef(reinterpret_cast<const UInt8*>(p.c_str()), &ref, nullptr) != noErr) return -1;
  ResFileRefNum refNum = -1;
  if (FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum) != noErr) return -1;
  return refNum;
}

void CFBundleCloseBundleResourceMap(CFBundleRef, ResFileRefNum refNum) {
  if (refNum != -1) CloseResFile(refNum);
}

// Holds the text of the latest failed load; a later success does not clear it.
const char* KoraCFBundleLastError(void) { return gLastError.c_str(); }

long KoraCFBundlesLoaded(void) {
  std::lock_guard<std::recursive_mutex> g(gLock);
  long n = 0;
  for (__CFBundle* b : Known()) n += b->handle != nullptr;
  return n;
}

}  // extern "C"
