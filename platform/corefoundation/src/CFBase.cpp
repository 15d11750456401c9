/*
 * Implements reference counting, equality, strings and path URLs on top of one common object
 * header. Objects start with one reference owned by the creator, and CFRelease deletes them when
 * the count reaches zero. Constant strings are the exception: they sit in a locked table, ignore
 * retain and release, and are taken out of the live count. Strings keep their bytes unchanged
 * whatever encoding is passed, and URLs pass through one helper that trims trailing slashes, so
 * that paths can be compared as plain text.
 */
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "CFInternal.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

namespace {
// Counts objects between constructor and destructor, minus the constant strings, so a balanced
// test returns to its starting value.
std::atomic<long> gLive{0};

// Strips trailing slashes but keeps a lone root: "/a/b//" becomes "/a/b" and "/" stays "/". URL
// equality and the bundle lookup by path rely on this form.
std::string Clean(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}
}  // namespace

KoraCFObject::KoraCFObject(CFTypeID t) : typeID(t) { ++gLive; }
KoraCFObject::~KoraCFObject() { --gLive; }

CFStringRef MakeString(const std::string& s) { return new __CFString(s); }
CFURLRef MakeURL(const std::string& path, bool isDirectory) { return new __CFURL(Clean(path), isDirectory); }

// The cast from a void pointer is valid only while KoraCFObject sits at the start of the object,
// so derived types must keep it as their first, non-virtual base.
static KoraCFObject* Obj(CFTypeRef cf) { return static_cast<KoraCFObject*>(const_cast<void*>(cf)); }

extern "C" {

CFTypeRef CFRetain(CFTypeRef cf) {
  if (cf && !Obj(cf)->immortal) ++Obj(cf)->refCount;
  return cf;
}

void CFRelease(CFTypeRef cf) {
  if (!cf) return;
  KoraCFObject* o = Obj(cf);
  if (o->immortal) return;
  // Decrement and test are one atomic step, so just one of several releasing threads sees zero and
  // deletes.
  if (--o->refCount == 0) delete o;
}

CFIndex CFGetRetainCount(CFTypeRef cf) { return cf ? Obj(cf)->refCount.load() : 0; }
CFTypeID CFGetTypeID(CFTypeRef cf) { return cf ? Obj(cf)->typeID : 0; }
Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
  // The same pointer is equal to itself, and two nulls are equal too; null against an object is
  // not.
  if (a == b) return true;
  if (!a || !b) return false;
  return Obj(a)->Equal(*Obj(b));
}
long KoraCFLiveObjects(void) { return gLive; }

// Equal text gives the same pointer on every call, because the table is keyed by content. Callers
// own nothing and need not release the result.
CFStringRef __CFStringMakeConstantString(const char* cStr) {
  static std::mutex lock;
  static auto* table = new std::unordered_map<std::string, __CFString*>();  // lives as long as the process
  std::lock_guard<std::mutex> g(lock);
  std::string key = cStr ? cStr : "";
  auto it = table->find(key);
  if (it != table->end()) return it->second;
  auto* s = new __CFString(key);
  s->immortal = true;
  // Undoes the increment made by the constructor.
  --gLive;  // constants are not leaks
  (*table)[key] = s;
  return s;
}

CFTypeID CFStringGetTypeID(void) { return kKoraCFString; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding) {
  return cStr ? MakeString(cStr) : nullptr;
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, CFStringEncoding) {
  if (!pStr) return nullptr;
  // The first byte is the length and the text follows without a terminator: 3, 'a', 'b', 'c' gives
  // "abc".
  return MakeString(std::string(reinterpret_cast<const char*>(pStr + 1), pStr[0]));
}

// Counts stored bytes, so a UTF-8 "é" counts as 2.
CFIndex CFStringGetLength(CFStringRef s) { return s ? CFIndex(s->text.size()) : 0; }

Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex bufferSize, CFStringEncoding) {
  // The terminator needs room as well: "hello" fits a buffer of 6 but not one of 5. On failure the
  // buffer is not written.
  if (!s || !buffer || bufferSize <= 0 || CFIndex(s->text.size()) + 1 > bufferSize) return false;
  std::memcpy(buffer, s->text.c_str(), s->text.size() + 1);
  return true;
}

const char* CFStringGetCStringPtr(CFStringRef s, CFStringEncoding) { return s ? s->text.c_str() : nullptr; }

Boolean CFStringGetPascalString(CFStringRef s, StringPtr buffer, CFIndex bufferSize, CFStringEncoding) {
  // A single length byte limits the text to 255 bytes, and that byte counts towards bufferSize:
  // "abc" needs 4. No terminator is written.
  if (!s || !buffer || s->text.size() > 255 || CFIndex(s->text.size()) + 1 > bufferSize) return false;
  buffer[0] = UInt8(s->text.size());
  std::memcpy(buffer + 1, s->text.data(), s->text.size());
  return true;
}

CFStringEncoding CFStringGetSystemEncoding(void) { return kCFStringEncodingUTF8; }
CFStringEncoding CFStringGetFastestEncoding(CFStringRef) { return kCFStringEncodingUTF8; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory) {
  if (!filePath || pathStyle != kCFURLPOSIXPathStyle || filePath->text.empty()) return nullptr;
  return MakeURL(filePath->text, isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory) {
  if (!buffer || bufLen <= 0) return nullptr;
  return MakeURL(std::string(reinterpret_cast<const char*>(buffer), size_t(bufLen)), isDirectory);
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* fsRef) {
  UInt8 path[4096];
  if (FSRefMakePath(fsRef, path, sizeof path) != noErr) return nullptr;
  Boolean dir = false;
  FSRef probe;
  // The path is resolved a second time only to learn whether it is a directory; if that fails, dir
  // keeps its false value.
  FSPathMakeRef(path, &probe, &dir);
  return MakeURL(reinterpret_cast<char*>(path), dir);
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef) {
  if (!url || !fsRef) return false;
  return FSPathMakeRef(reinterpret_cast<const UInt8*>(url->path.c_str()), fsRef, nullptr) == noErr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) {
  if (!url || pathStyle != kCFURLPOSIXPathStyle) return nullptr;
  return MakeString(url->path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
  if (!url || !buffer || CFIndex(url->path.size()) + 1 > maxBufLen) return false;
  std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
  return true;
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory) {
  if (!url || !pathComponent) return nullptr;
  // The root already ends in a slash, so it is joined without another one: "/" plus "x" gives
  // "/x", not "//x".
  std::string p = url->path == "/" ? "/" + pathComponent->text : url->path + "/" + pathComponent->text;
  return MakeURL(p, isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  if (!url) return nullptr;
  size_t k = url->path.rfind('/');
  // "/a/b" has its last slash at 2 and gives "/a"; "/a" has it at 0 and gives "/", as does a path
  // with no slash. The result is marked as a directory.
  return MakeURL(k == 0 || k == std::string::npos ? "/" : url->path.substr(0, k), true);
}

}  // extern "C"
