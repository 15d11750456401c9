/*
 * Keeps a registry of colour icons keyed by creator and type, and draws or hit-tests them by
 * reference. Registration reads an icon family from a resource file into a list of ARGB images;
 * PlotIconRef and PtInIconRef then choose an image with ImageFor and place it with Origin, so a
 * hit agrees with what was drawn. An IconRef is the bare address of an object the registry owns,
 * and it lasts until UnregisterIconRef. The exported calls hold gLock while they touch the
 * registry or an icon in it.
 */
#include "Icons.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "FileInternals.h"
#include "ResFileFormat.h"

struct OpaqueIconRef {
  struct Image {
    UInt16 size = 0;
    std::vector<UInt32> argb;
  };
  std::vector<Image> images;  // smallest first
};

namespace {

std::mutex gLock;
std::map<std::pair<OSType, OSType>, std::unique_ptr<OpaqueIconRef>> gIcons;

// The data is a run of records, each a big-endian 16-bit side followed by side times side pixels
// of four bytes. A side of 16 is stored as 00 10 and needs 1024 bytes after it. A zero side, a
// short record or an empty run fails the whole family.
bool ReadImages(const std::vector<uint8_t>& data, OpaqueIconRef& icon) {
  size_t at = 0;
  while (at < data.size()) {
    if (data.size() - at < 2) return false;
    const UInt16 size = UInt16(data[at] << 8 | data[at + 1]);
    at += 2;
    const size_t bytes = size_t(size) * size * 4;
    if (size == 0 || data.size() - at < bytes) return false;
    OpaqueIconRef::Image image;
    image.size = size;
    image.argb.resize(size_t(size) * size);
    for (size_t i = 0; i < image.argb.size(); ++i, at += 4)
      image.argb[i] = UInt32(data[at]) << 24 | UInt32(data[at + 1]) << 16 | UInt32(data[at + 2]) << 8 | data[at + 3];
    icon.images.push_back(std::move(image));
  }
  // ImageFor relies on this order, both for its fallback to the first image and for its last match
  // being the largest.
  std::sort(icon.images.begin(), icon.images.end(), [](const auto& a, const auto& b) { return a.size < b.size; });
  return !icon.images.empty();
}

bool ReadFamily(const std::string& path, SInt16 id, OpaqueIconRef& icon) {
  std::vector<uint8_t> bytes;
  std::vector<kora_res::Resource> resources;
  if (!(kora_files::ReadResourceFork(path, bytes) && kora_res::Parse(bytes, resources))) {
    // A failed first attempt may have left something in either vector, so both start empty for the
    // second.
    bytes.clear();
    resources.clear();
    if (!kora_files::ReadWhole(path, 0, bytes) || !kora_res::Parse(bytes, resources)) return false;
  }
  for (const kora_res::Resource& r : resources)
    if (r.type == kIconFamilyType && r.id == id) return ReadImages(r.data, icon);
  return false;
}

// The largest image that fits the rectangle, else the smallest.
const OpaqueIconRef::Image& ImageFor(const Rect& r, const OpaqueIconRef& icon) {
  // The shorter side decides: with images of 16, 32 and 48, a rectangle 40 wide and 20 high gets
  // the 16.
  const int room = std::min(r.right - r.left, r.bottom - r.top);
  const OpaqueIconRef::Image* best = &icon.images.front();
  for (const auto& image : icon.images)
    if (image.size <= room) best = &image;
  return *best;
}

// Where the image's top left lands in the rectangle.
Point Origin(const Rect& r, const OpaqueIconRef::Image& image) {
  // The spare room is halved on both axes, so a 16 image in a 32 square starts 8 in. An image
  // larger than the rectangle gets a negative offset and overhangs it: 16 in 10 starts at -3.
  return Point{SInt16(r.top + (r.bottom - r.top - image.size) / 2), SInt16(r.left + (r.right - r.left - image.size) / 2)};
}

// Compares addresses without dereferencing the argument, so a null or unregistered reference can
// be turned down before it is read. The caller must hold gLock.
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
  // A key that is already registered returns its existing icon, and the file and resource ID
  // passed this time are not looked at.
  if (!slot) {
    auto icon = std::make_unique<OpaqueIconRef>();
    const std::string path = kora_files::SpecPath(*resourceFile);
    if (path.empty() || !ReadFamily(path, resourceID, *icon)) {
      // The lookup above has already inserted an empty slot, which must go or the key would seem
      // registered with a null icon.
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
  const OpaqueIconRef::Image& image = ImageFor(*theRect, *theIconRef);
  // Colour, blend weight and pen are changed for the pixels below, so the port's own values are
  // kept here and put back at the end.
  RGBColor saved, savedOp;
  GetForeColor(&saved);
  GrafPtr port = nullptr;
  GetPort(&port);
  GetPortOpColor(port, &savedOp);
  PenState pen;
  GetPenState(&pen);
  const Point at = Origin(*theRect, image);
  for (UInt16 y = 0; y < image.size; ++y) {
    for (UInt16 x = 0; x < image.size; ++x) {
      const UInt32 p = image.argb[size_t(y) * image.size + x];
      const UInt32 alpha = p >> 24;
      if (alpha == 0) continue;
      UInt32 c[3] = {p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF};
      for (UInt32& v : c) {
        if (transform & kTransformSelected) v /= 2;
        if ((transform & 0xFF) == kTransformDisabled) v = (v + 255) / 2;
      }
      // Multiplying by 257 spreads 8 bits over the full 16-bit range: 0xFF becomes 0xFFFF and 0x80
      // becomes 0x8080.
      RGBColor colour = {UInt16(c[0] * 257), UInt16(c[1] * 257), UInt16(c[2] * 257)};
      RGBForeColor(&colour);
      // An edge pixel of the shape lays its colour over what is there by its opacity.
      PenNormal();
      if (alpha < 0xFF) {
        const RGBColor weight = {UInt16(alpha * 257), UInt16(alpha * 257), UInt16(alpha * 257)};
        OpColor(&weight);
        PenMode(blend);
      }
      Rect dot = {SInt16(at.v + y), SInt16(at.h + x), SInt16(at.v + y + 1), SInt16(at.h + x + 1)};
      PaintRect(&dot);
    }
  }
  OpColor(&savedOp);
  SetPenState(&pen);
  RGBForeColor(&saved);
  return noErr;
}

Boolean PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType, IconServicesUsageFlags,
                    IconRef theIconRef) {
  std::lock_guard<std::mutex> g(gLock);
  if (!testPt || !iconRect || !Known(theIconRef)) return false;
  const OpaqueIconRef::Image& image = ImageFor(*iconRect, *theIconRef);
  const Point at = Origin(*iconRect, image);
  const int x = testPt->h - at.h, y = testPt->v - at.v;
  if (x < 0 || y < 0 || x >= image.size || y >= image.size) return false;
  // Only pixels at least about half opaque count as hit, so a faint edge that is drawn may still
  // miss.
  return (image.argb[size_t(y) * image.size + size_t(x)] >> 24) >= 0x80;
}

IconRef KoraIconRegistered(OSType creator, OSType iconType) {
  std::lock_guard<std::mutex> g(gLock);
  auto it = gIcons.find({creator, iconType});
  return it == gIcons.end() ? nullptr : it->second.get();
}

}  // extern "C"
