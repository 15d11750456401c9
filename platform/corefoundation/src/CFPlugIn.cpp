/*
 * Registers the factories that a bundle's Info declares and creates instances by calling the named
 * function in the bundle's code. Plug-ins are found by path and factories by UUID, in process-wide
 * lists under one recursive lock. A registered instance holds one reference to its plug-in, so the
 * plug-in dies only after its owners and instances have let go. Its destructor then removes the
 * factories and queues the code for unloading, which is put off while a plug-in call is in
 * progress.
 */
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CFInternal.h"
#include "CoreFoundation/CFPlugIn.h"

struct __CFPlugIn : KoraCFObject {
  __CFPlugIn() : KoraCFObject(kKoraCFPlugIn) {}
  ~__CFPlugIn() override;
  std::string path;
  CFBundleRef bundle = nullptr;
};

namespace {

struct Factory {
  CFUUIDBytes id;
  std::string function;
  std::vector<CFUUIDBytes> types;
  // Not retained: the plug-in's destructor erases its factories, so the pointer does not outlive
  // its target.
  __CFPlugIn* plugIn;
  // Matches the number of plug-in references taken by CFPlugInAddInstanceForFactory and not yet
  // given back.
  long instances;
};

// Recursive because a factory function runs with the lock held and calls back to register its
// instance, and because a release under the lock can run the plug-in destructor.
std::recursive_mutex gLock;
std::vector<Factory> gFactories;
// Holds no references; the destructor takes the entry out.
std::vector<__CFPlugIn*> gPlugIns;
// Code whose plug-in died while the plug-in itself was running (an instance removed from its
// own release function): unloading it there would pull the code from under the caller.
std::vector<CFBundleRef> gPendingUnload;
// A depth and not a flag, since a factory may itself create or remove instances before it returns.
int gInsidePlugIn = 0;

bool Same(const CFUUIDBytes& a, const CFUUIDBytes& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Writes out only on success, so callers must check the result before using the bytes.
bool ParseUUID(const std::string& text, CFUUIDBytes* out) {
  CFStringRef s = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  CFUUIDRef u = CFUUIDCreateFromString(nullptr, s);
  CFRelease(s);
  if (!u) return false;
  *out = CFUUIDGetUUIDBytes(u);
  CFRelease(u);
  return true;
}

// The result points into the vector, so adding or erasing a factory can invalidate it; look it up
// again after such a change.
Factory* FindFactory(const CFUUIDBytes& id) {
  for (Factory& f : gFactories)
    if (Same(f.id, id)) return &f;
  return nullptr;
}

// Splits the newline-joined value of a repeated key back into lines; a missing key gives an empty
// list.
std::vector<std::string> InfoLines(CFBundleRef bundle, const char* key) {
  std::vector<std::string> lines;
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  CFTypeRef v = CFBundleGetValueForInfoDictionaryKey(bundle, k);
  CFRelease(k);
  if (!v || CFGetTypeID(v) != kKoraCFString) return lines;
  std::istringstream in(TextOf(static_cast<CFStringRef>(v)));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Static registration from the bundle's Info; a factory another plug-in registered first stays its.
void RegisterFactories(__CFPlugIn* p) {
  for (const std::string& line : InfoLines(p->bundle, "CFPlugInFactories")) {
    std::istringstream words(line);
    std::string id, function;
    CFUUIDBytes u;
    // Skips a line that lacks a word, has a malformed UUID or names a factory already registered;
    // the other lines still count.
    if (!(words >> id >> function) || !ParseUUID(id, &u) || FindFactory(u)) continue;
    gFactories.push_back(Factory{u, function, {}, p, 0});
  }
  // Runs after the factories pass because a type can be attached only to a factory that is already
  // registered.
  for (const std::string& line : InfoLines(p->bundle, "CFPlugInTypes")) {
    std::istringstream words(line);
    std::string type, id;
    CFUUIDBytes t, f;
    if (!(words >> type >> id) || !ParseUUID(type, &t) || !ParseUUID(id, &f)) continue;
    Factory* factory = FindFactory(f);
    // A plug-in may add types only to its own factories, not to one that another plug-in
    // registered under the same UUID.
    if (factory && factory->plugIn == p) factory->types.push_back(t);
  }
}

// Does nothing while plug-in code may still be on the stack; the queue then waits for a later
// call.
void UnloadPending() {
  if (gInsidePlugIn) return;
  for (CFBundleRef b : gPendingUnload) CFBundleUnloadExecutable(b);
  gPendingUnload.clear();
}

}  // namespace

__CFPlugIn::~__CFPlugIn() {
  std::lock_guard<std::recursive_mutex> g(gLock);
  // Walks backwards so that erasing an entry does not shift those still to be checked.
  for (size_t i = gFactories.size(); i-- > 0;)
    if (gFactories[i].plugIn == this) gFactories.erase(gFactories.begin() + long(i));
  for (size_t i = 0; i < gPlugIns.size(); ++i) {
    if (gPlugIns[i] != this) continue;
    gPlugIns.erase(gPlugIns.begin() + long(i));
    break;
  }
  if (!bundle) return;
  // The bundle object itself is kept by the process; only its code goes.
  gPendingUnload.push_back(bundle);
  // Closes the code now unless a plug-in call is running. The code must go through this queue
  // because the caller may be returning into it.
  UnloadPending();
  CFRelease(bundle);
}

extern "C" {

CFTypeID CFPlugInGetTypeID(void) { return kKoraCFPlugIn; }

CFPlugInRef CFPlugInCreate(CFAllocatorRef, CFURLRef plugInURL) {
  if (!plugInURL || CFGetTypeID(plugInURL) != kKoraCFURL) return nullptr;
  std::lock_guard<std::recursive_mutex> g(gLock);
  // Code left by an earlier plug-in is closed first; otherwise, recreating a plug-in for the same
  // path could have its fresh code unloaded by the old entry.
  UnloadPending();
  for (__CFPlugIn* p : gPlugIns) {
    if (p->path == plugInURL->path) {
      // The second creator gets the same plug-in with one more reference, and the factories are
      // not registered twice.
      CFRetain(p);
      return p;
    }
  }
  CFBundleRef bundle = CFBundleCreate(nullptr, plugInURL);
  if (!bundle) return nullptr;
  auto* p = new __CFPlugIn();
  p->path = plugInURL->path;
  // Takes over the reference from CFBundleCreate; the destructor releases it.
  p->bundle = bundle;
  gPlugIns.push_back(p);
  RegisterFactories(p);
  return p;
}

CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) { return plugIn ? plugIn->bundle : nullptr; }

void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID, CFUUIDRef typeUUID) {
  if (!factoryUUID || !typeUUID) return nullptr;
  CFUUIDBytes id = CFUUIDGetUUIDBytes(factoryUUID), type = CFUUIDGetUUIDBytes(typeUUID);
  std::lock_guard<std::recursive_mutex> g(gLock);
  UnloadPending();
  Factory* f = FindFactory(id);
  if (!f) return nullptr;
  bool makesType = false;
  // The factory must list the requested type in Info; this is settled before any code is loaded.
  for (const CFUUIDBytes& t : f->types) makesType = makesType || Same(t, type);
  if (!makesType) return nullptr;
  // Copied out because the factory function may change gFactories and leave f dangling.
  __CFPlugIn* p = f->plugIn;
  CFStringRef name = CFStringCreateWithCString(nullptr, f->function.c_str(), kCFStringEncodingUTF8);
  auto fn = reinterpret_cast<CFPlugInFactoryFunction>(CFBundleGetFunctionPointerForName(p->bundle, name));
  CFRelease(name);
  if (!fn) return nullptr;
  CFRetain(p);  // the factory may register and drop instances while it runs
  ++gInsidePlugIn;
  void* instance = fn(allocator, typeUUID);
  --gInsidePlugIn;
  // Released after the depth drops, so a last reference can unload the code at once when no outer
  // call is active. With one owner the count goes from 1 to 2 for the call, to 3 when the factory
  // registers an instance, and back to 2 here.
  CFRelease(p);
  return instance;
}

void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) {
  if (!factoryID) return;
  std::lock_guard<std::recursive_mutex> g(gLock);
  Factory* f = FindFactory(CFUUIDGetUUIDBytes(factoryID));
  if (!f) return;
  ++f->instances;
  // One reference per instance keeps the code loaded even after the host releases its own.
  CFRetain(f->plugIn);
}

void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) {
  if (!factoryID) return;
  std::lock_guard<std::recursive_mutex> g(gLock);
  Factory* f = FindFactory(CFUUIDGetUUIDBytes(factoryID));
  // A removal without a matching add is ignored, so it cannot take away a reference held by
  // someone else.
  if (!f || f->instances == 0) return;
  --f->instances;
  // Saved before the release, which may destroy the plug-in and erase the factory that f points
  // to.
  __CFPlugIn* p = f->plugIn;
  // Called from the plug-in's own code: a last release must not unload it yet.
  ++gInsidePlugIn;
  // If this was the last reference, the factories vanish now but the code stays mapped until a
  // later create call or plug-in destruction empties the queue.
  CFRelease(p);
  --gInsidePlugIn;
}

// An unknown factory gives -1, which tells it apart from a registered one with 0 instances.
long KoraCFPlugInInstanceCount(CFUUIDRef factoryID) {
  if (!factoryID) return -1;
  std::lock_guard<std::recursive_mutex> g(gLock);
  Factory* f = FindFactory(CFUUIDGetUUIDBytes(factoryID));
  return f ? f->instances : -1;
}

}  // extern "C"
