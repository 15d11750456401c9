#include "Icons.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "FileInternals.h"
#include "ResFileFormat.h"

struct OpaqueIconRef {
  UInt16 size = 0;
  std::vector<UInt32> argb;
};

namespace {

std::mutex gLock;
std::map<std::pair<OSType, OSType>, std::unique_ptr<OpaqueIconRef>> gIcons;

bool ReadFamily(const std::string& path, SInt16 id, OpaqueIconRef& icon) {
  std::vector<uint8_t> bytes;
  std::vector<kora_res::Resource> resources;
  if (!(kora_files::ReadResourceFork(path, bytes) && kora_res::Parse(bytes, resources))) {
    bytes.clear();
    resources.clear();
    if (!kora_files::ReadWhole(path, 0, bytes) || !kora_res::Parse(bytes, resources)) return false;
  }
  for (const kora_res::Resource& r : resources) {
    if (r.type != kIconFamilyType || r.id != id || r.data.size() < 2) continue;
    const UInt16 size = UInt16(r.data[0] << 8 | r.data[1]);
    if (size == 0 || r.data.size() < 2 + size_t(size) * size * 4) return false;
    icon.size = size;
    icon.argb.resize(size_t(size) * size);
    for (size_t i = 0; i < icon.argb.size(); ++i) {
      const uint8_t* p = &r.data[2 + i * 4];
      icon.argb[i] = UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    }
    return true;
  }
  return false;
}

// Where the icon's top left lands in the rectangle.
Point Origin(const Rect& r, const OpaqueIconRef& icon) {
  return Point{SInt16(r.top + (r.bottom - r.top - icon.size) / 2), SInt16(r.left + (r.right - r.left - icon.size) / 2)};
}

bool Known(IconRef icon) {
  for (const auto& e : gIcons)
    if (e.second.get() == icon) return true;
  return false;
}

}  // namespace

extern "C" {

OSErr RegisterIconRefFromResource(OSType creator, OSType iconType, const FSSpec* resourceFile, SInt16 resourceID,
                                  IconRef* theIconRef) {
  if (!resourceFile || !theIconRef) return paramErr;
  *theIconRef = nullptr;
  std::lock_guard<std::mutex> g(gLock);
  auto& slot = gIcons[{creator, iconType}];
  if (!slot) {
    auto icon = std::make_unique<OpaqueIconRef>();
    const std::string path = kora_files::SpecPath(*resourceFile);
    if (path.empty() || !ReadFamily(path, resourceID, *icon)) {
      gIcons.erase({creator, iconType});
      return noSuchIconErr;
    }
    slot = std::move(icon);
  }
  *theIconRef = slot.get();
  return noErr;
}

OSErr UnregisterIconRef(OSType creator, OSType iconType) {
  std::lock_guard<std::mutex> g(gLock);
  return gIcons.erase({creator, iconType}) ? noErr : noSuchIconErr;
}

OSErr PlotIconRef(const Rect* theRect, IconAlignmentType, IconTransformType transform, IconServicesUsageFlags,
                  IconRef theIconRef) {
  std::lock_guard<std::mutex> g(gLock);
  if (!theRect || !Known(theIconRef)) return paramErr;
  RGBColor saved;
  GetForeColor(&saved);
  const Point at = Origin(*theRect, *theIconRef);
  for (UInt16 y = 0; y < theIconRef->size; ++y) {
    for (UInt16 x = 0; x < theIconRef->size; ++x) {
      const UInt32 p = theIconRef->argb[size_t(y) * theIconRef->size + x];
      if ((p >> 24) < 0x80) continue;
      UInt32 c[3] = {p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF};
      for (UInt32& v : c) {
        if (transform & kTransformSelected) v /= 2;
        if ((transform & 0xFF) == kTransformDisabled) v = (v + 255) / 2;
      }
      RGBColor colour = {UInt16(c[0] * 257), UInt16(c[1] * 257), UInt16(c[2] * 257)};
      RGBForeColor(&colour);
      Rect dot = {SInt16(at.v + y), SInt16(at.h + x), SInt16(at.v + y + 1), SInt16(at.h + x + 1)};
      PaintRect(&dot);
    }
  }
  RGBForeColor(&saved);
  return noErr;
}

Boolean PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType, IconServicesUsageFlags,
                    IconRef theIconRef) {
  std::lock_guard<std::mutex> g(gLock);
  if (!testPt || !iconRect || !Known(theIconRef)) return false;
  const Point at = Origin(*iconRect, *theIconRef);
  const int x = testPt->h - at.h, y = testPt->v - at.v;
  if (x < 0 || y < 0 || x >= theIconRef->size || y >= theIconRef->size) return false;
  return (theIconRef->argb[size_t(y) * theIconRef->size + size_t(x)] >> 24) >= 0x80;
}

IconRef KoraIconRegistered(OSType creator, OSType iconType) {
  std::lock_guard<std::mutex> g(gLock);
  auto it = gIcons.find({creator, iconType});
  return it == gIcons.end() ? nullptr : it->second.get();
}

}  // extern "C"
