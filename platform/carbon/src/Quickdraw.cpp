// Offscreen worlds, ports, colour tables and CopyBits. Pixels are converted through 16-bit RGB
// unless source and destination share a layout, in which case they are copied as they are;
// a destination with a colour table takes the nearest entry.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "FixMath.h"
#include "MacMemory.h"
#include "QuickdrawInternals.h"

namespace {

// Guards gPorts and gSeed. It is released before Known, Register and Unregister return, so they
// can be called one after another without deadlock.
std::mutex gPortsLock;
std::set<OpaqueGrafPtr*> gPorts;  // ports made here (offscreens and CreateNewPort)
bool gRefuseTempMem = false;
SInt32 gSeed = 1024;

// Looks the address up without following it, so the dispose calls can ask about a pointer before
// they read any of its fields.
bool Known(OpaqueGrafPtr* p) {
  std::lock_guard<std::mutex> g(gPortsLock);
  return p && gPorts.count(p) != 0;
}

void Register(OpaqueGrafPtr* p) {
  std::lock_guard<std::mutex> g(gPortsLock);
  gPorts.insert(p);
}

void Unregister(OpaqueGrafPtr* p) {
  std::lock_guard<std::mutex> g(gPortsLock);
  gPorts.erase(p);
}

OpaqueGrafPtr* CurrentPort() {
  GrafPtr p = nullptr;
  GetPort(&p);
  return p;
}

bool ValidDepth(SInt16 d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }
bool IsDirect(const PixMap& m) { return m.pixelSize == 16 || m.pixelSize == 32; }

// Disjoint rectangles give an empty result and not an inverted one: columns 0 to 10 and 20 to 30
// first give left 20 and right 10, and right is then raised to 20. Loops over the result simply do
// not run.
Rect Intersect(const Rect& a, const Rect& b) {
  Rect r = {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
            std::min(a.right, b.right)};
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

bool Empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The standard table of an indexed depth: 1 bit white and black, deeper a grey ramp from
// white at index 0 to black at the last index.
CTabHandle MakeDefaultTable(SInt16 depth) {
  const int n = 1 << depth;
  // ColorTable already holds one ColorSpec, hence room for n - 1 more.
  Handle h = NewHandleClear(Size(sizeof(ColorTable) + sizeof(ColorSpec) * (n - 1)));
  if (!h) return nullptr;
  // ctSize holds the last index, not the count. The 0x8000 flag makes TableColour look entries up
  // by position and not by their value field.
  CTabHandle t = reinterpret_cast<CTabHandle>(h);
  (**t).ctSeed = depth;
  (**t).ctFlags = SInt16(0x8000);
  (**t).ctSize = SInt16(n - 1);
  for (int i = 0; i < n; ++i) {
    // At depth 2 the four levels are 65535, 43690, 21845 and 0. TableColour uses the same formula
    // when a map has no table, so the two must stay in step.
    const UInt16 level = UInt16(65535 - (65535L * i) / (n - 1));
    (**t).ctTable[i].value = SInt16(i);
    (**t).ctTable[i].rgb = {level, level, level};
  }
  return t;
}

CTabHandle CopyTable(CTabHandle t) {
  // HandToHand replaces h with a handle to a duplicate, so the caller's table is left alone and
  // the result has its own owner.
  Handle h = reinterpret_cast<Handle>(t);
  if (HandToHand(&h) != noErr) return nullptr;
  return reinterpret_cast<CTabHandle>(h);
}

// A BitMap that is not a pixel map is a 1-bit map with the standard table.
PixMap ViewOf(const BitMap* bits) {
  // The top bit of rowBytes marks a PixMap. The view is a copy of the record, but it shares the
  // pixels and the colour table with the original.
  if (bits->rowBytes & 0x8000) return *reinterpret_cast<const PixMap*>(bits);
  // pmTable stays null, which TableColour reads as the standard ramp: 0 is white and 1 is black.
  PixMap m = {};
  m.baseAddr = bits->baseAddr;
  m.rowBytes = SInt16(bits->rowBytes | 0x8000);
  m.bounds = bits->bounds;
  m.pixelSize = 1;
  m.cmpCount = 1;
  m.cmpSize = 1;
  return m;
}

UInt32 ReadIndex(const PixMap& m, long x, long y) {
  const UInt8* row = reinterpret_cast<const UInt8*>(m.baseAddr) + y * kora_qd::RowBytesOf(m);
  const int d = m.pixelSize;
  if (d == 8) return row[x];
  const long bit = x * d;
  // The leftmost pixel sits in the highest bits. At depth 2, x = 5 starts at bit 10, which is byte
  // 1 with a shift of 8 - 2 - 2 = 4.
  const int shift = 8 - d - int(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << d) - 1);
}

void WriteIndex(const PixMap& m, long x, long y, UInt32 index) {
  UInt8* row = reinterpret_cast<UInt8*>(m.baseAddr) + y * kora_qd::RowBytesOf(m);
  const int d = m.pixelSize;
  if (d == 8) {
    row[x] = UInt8(index);
    return;
  }
  const long bit = x * d;
  const int shift = 8 - d - int(bit % 8);
  // The mask confines the change to one pixel's bits, so neighbours in the same byte are kept and
  // excess high bits of index are dropped. At depth 4, x = 3 lands in byte 1 with shift 0 and mask
  // 0x0F.
  const UInt8 mask = UInt8(((1u << d) - 1) << shift);
  row[bit / 8] = UInt8((row[bit / 8] & ~mask) | ((index << shift) & mask));
}

RGBColor TableColour(CTabHandle t, SInt16 depth, UInt32 index) {
  if (!t) {
    const UInt32 n = 1u << depth;
    // An index past the depth's range is held at the last one, black. At depth 4, index 5 gives
    // 65535 - 21845 = 43690.
    const UInt16 level = UInt16(65535 - (65535L * long(std::min(index, n - 1))) / long(n - 1));
    return {level, level, level};
  }
  const ColorTable& ct = **t;
  // Without the flag, entries are found by their value field, which may be in any order. If none
  // matches, the index is used as a position after all.
  if (!(ct.ctFlags & 0x8000)) {
    for (int i = 0; i <= ct.ctSize; ++i)
      if (UInt32(UInt16(ct.ctTable[i].value)) == index) return ct.ctTable[i].rgb;
  }
  // A table may be shorter than its depth allows; indexes past its end read as black.
  if (index > UInt32(ct.ctSize)) return {0, 0, 0};
  return ct.ctTable[index].rgb;
}

// The index of the nearest table colour; remembered per copy.
class NearestIndex {
 public:
  explicit NearestIndex(const PixMap& m) : mMap(m) {}
  UInt32 operator()(const RGBColor& c) {
    // Packs the three 16-bit components side by side into 48 bits, so different colours cannot
    // share a key.
    const UInt64 key = UInt64(c.red) << 32 | UInt64(c.green) << 16 | c.blue;
    auto it = mCache.find(key);
    if (it != mCache.end()) return it->second;
    const UInt32 n = 1u << mMap.pixelSize;
    UInt32 best = 0;
    UInt64 bestDistance = ~UInt64(0);
    for (UInt32 i = 0; i < n; ++i) {
      const RGBColor e = TableColour(mMap.pmTable, mMap.pixelSize, i);
      const long dr = long(e.red) - c.red, dg = long(e.green) - c.green, db = long(e.blue) - c.blue;
      const UInt64 distance = UInt64(dr * dr) + UInt64(dg * dg) + UInt64(db * db);
      // The strict comparison lets the lowest index win when several entries are equally near, for
      // example duplicates in the table.
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
    mCache[key] = best;
    return best;
  }

 private:
  const PixMap& mMap;
  std::map<UInt64, UInt32> mCache;
};

void WriteDirect(const PixMap& m, long x, long y, const RGBColor& c) {
  UInt8* row = reinterpret_cast<UInt8*>(m.baseAddr) + y * kora_qd::RowBytesOf(m);
  if (m.pixelSize == 32) {
    // Bytes are stored one at a time as 0, red, green, blue, so the layout in memory does not
    // depend on the host's byte order.
    UInt8* p = row + 4 * x;
    p[0] = 0;
    p[1] = UInt8(c.red >> 8);
    p[2] = UInt8(c.green >> 8);
    p[3] = UInt8(c.blue >> 8);
    return;
  }
  // Five bits a component with the top bit clear, high byte first. Red 65535, green 32768 and blue
  // 0 give 0x7C00 | 0x0200 = 0x7E00, stored as 7E 00.
  const UInt16 w = UInt16((c.red >> 11) << 10 | (c.green >> 11) << 5 | (c.blue >> 11));
  row[2 * x] = UInt8(w >> 8);
  row[2 * x + 1] = UInt8(w);
}

// Compares the colours the indexes stand for and not the table handles, so a copied table, or a
// null table against the standard one, still allows indexes to be copied unchanged.
bool SameTables(const PixMap& a, const PixMap& b) {
  if (a.pixelSize != b.pixelSize) return false;
  const UInt32 n = 1u << a.pixelSize;
  for (UInt32 i = 0; i < n; ++i) {
    const RGBColor ca = TableColour(a.pmTable, a.pixelSize, i), cb = TableColour(b.pmTable, b.pixelSize, i);
    if (ca.red != cb.red || ca.green != cb.green || ca.blue != cb.blue) return false;
  }
  return true;
}

// Scales srcRect of src onto dstRect of dst (nearest source pixel), inside clip.
void DrawBits(const PixMap& src, const PixMap& dst, const Rect& srcRect, const Rect& dstRect, const Rect& clip,
              RgnHandle clipRgn = nullptr) {
  // A port without pixels has a null baseAddr, so drawing to or from it ends here without an
  // error.
  if (!src.baseAddr || !dst.baseAddr || !ValidDepth(src.pixelSize) || !ValidDepth(dst.pixelSize)) return;
  const long sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const long dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // Keeps the loops within the destination's pixels; the source is checked pixel by pixel below,
  // as scaling can reach outside its bounds.
  const Rect area = Intersect(Intersect(dstRect, dst.bounds), clip);
  if (Empty(area)) return;
  // Both shortcuts skip the trip through RGBColor. The direct one also carries over the unused
  // byte or bit of a pixel, which WriteDirect would set to zero.
  const bool direct = IsDirect(src) && IsDirect(dst) && src.pixelSize == dst.pixelSize;
  const bool sameIndexed = !IsDirect(src) && !IsDirect(dst) && SameTables(src, dst);
  NearestIndex nearest(dst);
  const long bytesPerPixel = dst.pixelSize / 8;
  for (long y = area.top; y < area.bottom; ++y) {
    // Measured from the full dstRect and not from the clipped area, so clipping does not shift the
    // picture. Stretching 2 rows to 4 reads source rows 0, 0, 1, 1; shrinking 3 to 2 reads rows 0
    // and 1.
    const long sy = srcRect.top + (y - dstRect.top) * sh / dh;
    // Where srcRect reaches beyond the source map, the destination keeps its old pixels.
    if (sy < src.bounds.top || sy >= src.bounds.bottom) continue;
    const long syi = sy - src.bounds.top, dyi = y - dst.bounds.top;
    for (long x = area.left; x < area.right; ++x) {
      const long sx = srcRect.left + (x - dstRect.left) * sw / dw;
      if (sx < src.bounds.left || sx >= src.bounds.right) continue;
      // The region is in the destination's coordinates, and a Point takes the vertical value
      // first.
      if (clipRgn && !PtInRgn(Point{SInt16(y), SInt16(x)}, clipRgn)) continue;
      const long sxi = sx - src.bounds.left, dxi = x - dst.bounds.left;
      if (direct) {
        const UInt8* s = reinterpret_cast<const UInt8*>(src.baseAddr) + syi * kora_qd::RowBytesOf(src) +
                         sxi * bytesPerPixel;
        UInt8* d = reinterpret_cast<UInt8*>(dst.baseAddr) + dyi * kora_qd::RowBytesOf(dst) + dxi * bytesPerPixel;
        std::memcpy(d, s, size_t(bytesPerPixel));
      } else if (sameIndexed) {
        WriteIndex(dst, dxi, dyi, ReadIndex(src, sxi, syi));
      } else {
        const RGBColor c = kora_qd::ReadPixel(src, sxi, syi);
        if (IsDirect(dst))
          WriteDirect(dst, dxi, dyi, c);
        else
          WriteIndex(dst, dxi, dyi, nearest(c));
      }
    }
  }
}

}  // namespace

namespace kora_qd {

// The top two bits of rowBytes are flags and not part of the width, which is why NewGWorld refuses
// rows of 0x4000 bytes or more.
long RowBytesOf(const PixMap& m) { return m.rowBytes & 0x3FFF; }

RGBColor IndexColour(const PixMap& m, UInt32 index) { return TableColour(m.pmTable, m.pixelSize, index); }

RGBColor ReadPixel(const PixMap& m, long x, long y) {
  const UInt8* row = reinterpret_cast<const UInt8*>(m.baseAddr) + y * RowBytesOf(m);
  if (m.pixelSize == 32) {
    const UInt8* p = row + 4 * x;
    // Multiplying by 257 repeats the byte, so 0xFF becomes 0xFFFF and 0x80 becomes 0x8080. The
    // high byte is the original, so WriteDirect gives back the same pixel.
    return {UInt16(p[1] * 257), UInt16(p[2] * 257), UInt16(p[3] * 257)};
  }
  if (m.pixelSize == 16) {
    const UInt16 w = UInt16(row[2 * x] << 8 | row[2 * x + 1]);
    // Fills 16 bits by repeating the five: 31 becomes 65535 and 16 becomes 0x8421. The top five
    // bits are unchanged, so a read and a write back keep the pixel.
    auto widen = [](UInt16 c5) { return UInt16(c5 << 11 | c5 << 6 | c5 << 1 | c5 >> 4); };
    return {widen((w >> 10) & 31), widen((w >> 5) & 31), widen(w & 31)};
  }
  return TableColour(m.pmTable, m.pixelSize, ReadIndex(m, x, y));
}

void PutPixel(OpaqueGrafPtr* p, long x, long y, const RGBColor& colour) {
  const PixMap& m = p->Map();
  // Comes before the write because WriteDirect and WriteIndex do no bounds checks of their own.
  if (!m.baseAddr || x < m.bounds.left || x >= m.bounds.right || y < m.bounds.top || y >= m.bounds.bottom) return;
  if (!InClip(p, x, y)) return;
  if (IsDirect(m)) {
    WriteDirect(m, x - m.bounds.left, y - m.bounds.top, colour);
    return;
  }
  NearestIndex nearest(m);
  WriteIndex(m, x - m.bounds.left, y - m.bounds.top, nearest(colour));
}

OpaqueGrafPtr* Current() { return CurrentPort(); }

bool InClip(const OpaqueGrafPtr* p, long x, long y) {
  // For a clip that is not a rectangle, clip holds the region's bounds, so most far-off points are
  // settled here without asking the region.
  if (x < p->clip.left || x >= p->clip.right || y < p->clip.top || y >= p->clip.bottom) return false;
  return !p->clipRgn || PtInRgn(Point{SInt16(y), SInt16(x)}, p->clipRgn);
}

}  // namespace kora_qd

extern "C" {

// Builds a port that owns its pixels, its PixMap handle and, up to 8 bits, its colour table;
// DisposeGWorld releases them. The output is nulled before the other checks, so a caller that
// passes both pointers finds null there after a failure.
QDErr NewGWorld(GWorldPtr* offscreenGWorld, SInt16 pixelDepth, const Rect* boundsRect, CTabHandle cTable,
                GDHandle, GWorldFlags flags) {
  if (!offscreenGWorld || !boundsRect) return paramErr;
  *offscreenGWorld = nullptr;
  if ((flags & useTempMem) && gRefuseTempMem) return memFullErr;
  // Depth 0 asks for the default, which here is 32 bits.
  const SInt16 depth = pixelDepth == 0 ? 32 : pixelDepth;
  if (!ValidDepth(depth)) return cDepthErr;
  const long width = boundsRect->right - boundsRect->left, height = boundsRect->bottom - boundsRect->top;
  if (width <= 0 || height <= 0) return paramErr;
  // Rows are whole 32-bit words; QuickDraw keeps row bytes below 0x4000.
  const long rowBytes = (width * depth + 31) / 32 * 4;
  if (rowBytes >= 0x4000) return paramErr;

  // Cleared memory is black in a direct map, while in an indexed one it is index 0, which is white
  // in the standard table.
  Ptr pixels = NewPtrClear(Size(rowBytes * height));
  if (!pixels) return memFullErr;
  PixMapHandle pm = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
  CTabHandle table = nullptr;
  // The caller's table is copied, so the caller may dispose of it at once and DisposeGWorld can
  // free the world's own. Direct depths keep a null table.
  if (depth <= 8) table = cTable ? CopyTable(cTable) : MakeDefaultTable(depth);
  if (!pm || (depth <= 8 && !table)) {
    DisposePtr(pixels);
    if (pm) DisposeHandle(reinterpret_cast<Handle>(pm));
    return memFullErr;
  }
  PixMap& m = **pm;
  m.baseAddr = pixels;
  m.rowBytes = SInt16(0x8000 | rowBytes);
  m.bounds = *boundsRect;
  m.hRes = m.vRes = 0x00480000;
  m.pixelType = depth > 8 ? RGBDirect : 0;
  m.pixelSize = depth;
  m.cmpCount = depth > 8 ? 3 : 1;
  m.cmpSize = depth == 32 ? 8 : depth == 16 ? 5 : depth;
  m.pixelFormat = OSType(depth);
  m.pmTable = table;

  auto* port = new OpaqueGrafPtr();
  port->offscreen = true;
  port->pixMap = pm;
  port->portRect = *boundsRect;
  port->clip = *boundsRect;
  Register(port);
  *offscreenGWorld = port;
  return noErr;
}

void DisposeGWorld(GWorldPtr world) {
  // Known has to come first, as it keeps a null or unregistered pointer from being read. Ports
  // from CreateNewPort are left to DisposePort.
  if (!Known(world) || !world->offscreen) return;
  // Moves drawing to the screen port first; otherwise the current port would point at freed
  // memory.
  if (CurrentPort() == world) SetPort(KoraScreenPort());
  kora_qd::ForgetRecorder(world);
  Unregister(world);
  // m lives inside the pixMap handle, so the pixels and the table must be freed before that handle
  // is.
  PixMap& m = **world->pixMap;
  DisposePtr(m.baseAddr);
  if (m.pmTable) DisposeHandle(reinterpret_cast<Handle>(m.pmTable));
  DisposeHandle(reinterpret_cast<Handle>(world->pixMap));
  // The port's destructor disposes of its clip region.
  delete world;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
  if (port) GetPort(port);
  if (gdh) *gdh = GetGDevice();
}

void SetGWorld(CGrafPtr port, GDHandle gdh) {
  SetPort(port);
  // A null device leaves the current one in place.
  if (gdh) SetGDevice(gdh);
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) { return world ? world->pixMap : nullptr; }
// NewGWorld takes pixels from NewPtrClear, a block that does not move, so there is nothing to lock
// and the answer just tells whether there is a map.
Boolean LockPixels(PixMapHandle pm) { return pm != nullptr; }
void UnlockPixels(PixMapHandle) {}
Ptr GetPixBaseAddr(PixMapHandle pm) { return pm ? (**pm).baseAddr : nullptr; }
SInt32 GetPixRowBytes(PixMapHandle pm) { return pm ? SInt32(kora_qd::RowBytesOf(**pm)) : 0; }
SInt16 GetPixDepth(PixMapHandle pm) { return pm ? (**pm).pixelSize : 0; }
// Returns the caller's pointer even when pm is null; the rectangle is then unchanged.
Rect* GetPixBounds(PixMapHandle pm, Rect* bounds) {
  if (pm && bounds) *bounds = (**pm).bounds;
  return bounds;
}

CGrafPtr CreateNewPort(void) {
  // Has no pixMap, so Map() falls back to noPixels, which covers the whole plane with a null
  // baseAddr: drawing leaves no pixels but can still be recorded.
  auto* port = new OpaqueGrafPtr();
  Register(port);
  return port;
}

void DisposePort(CGrafPtr port) {
  // Offscreens are turned away because this path would not free their pixels, map and table.
  if (!Known(port) || port->offscreen) return;
  if (CurrentPort() == port) SetPort(KoraScreenPort());
  kora_qd::ForgetRecorder(port);
  Unregister(port);
  delete port;
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
  if (port && rect) *rect = port->portRect;
  return rect;
}

PixMapHandle GetPortPixMap(CGrafPtr port) { return port ? port->pixMap : nullptr; }

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
  if (!port) return nullptr;
  // Works for ports without a pixMap too. CopyBits recognises the current port by this very
  // address, so a copy of the record would not be treated as the port.
  return reinterpret_cast<const BitMap*>(&port->Map());
}

void SetPortGrafProcs(CGrafPtr port, CQDProcs* procs) {
  // Keeps the pointer and not a copy, so the caller's record must live as long as the port may use
  // it.
  if (port) port->procs = procs;
}

CQDProcs* GetPortGrafProcs(CGrafPtr port) { return port ? port->procs : nullptr; }

void SetStdCProcs(CQDProcs* procs) {
  if (!procs) return;
  // Entries other than the two set below stay null, so code that calls through the record must
  // check them.
  std::memset(procs, 0, sizeof *procs);
  procs->bitsProc = StdBits;
  procs->putPicProc = StdPutPic;
}

void KoraRefuseTempMemGWorlds(Boolean refuse) { gRefuseTempMem = refuse != 0; }

void SetOrigin(SInt16 h, SInt16 v) {
  OpaqueGrafPtr* p = CurrentPort();
  if (!p) return;
  // Works as a move from the present corner. With portRect at (0, 0) and 100 wide, SetOrigin(10,
  // 20) makes left 10, right 110 and top 20.
  const SInt16 dh = SInt16(h - p->portRect.left), dv = SInt16(v - p->portRect.top);
  auto offset = [dh, dv](Rect& r) {
    r.left = SInt16(r.left + dh);
    r.right = SInt16(r.right + dh);
    r.top = SInt16(r.top + dv);
    r.bottom = SInt16(r.bottom + dv);
  };
  offset(p->portRect);
  // The map's bounds move along with portRect, so the same pixels get new coordinates. The clip is
  // not moved and so covers other pixels afterwards.
  if (p->pixMap) offset((**p->pixMap).bounds);  // ports without pixels cover the whole plane
}

OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle) {
  if (!port) return paramErr;
  // Nothing is copied to a screen here; the count is what KoraPortFlushCount reports.
  ++port->flushes;
  return noErr;
}

long KoraPortFlushCount(CGrafPtr port) { return port ? port->flushes : 0; }

void ClipRect(const Rect* r) {
  OpaqueGrafPtr* p = CurrentPort();
  if (!p || !r) return;
  // A plain rectangle needs no region, so any earlier one is freed and set to null, which InClip
  // and FillSolid take as a rectangular clip.
  p->clip = *r;
  if (p->clipRgn) DisposeRgn(p->clipRgn);
  p->clipRgn = nullptr;
}

void SetClip(RgnHandle rgn) {
  OpaqueGrafPtr* p = CurrentPort();
  if (!p || !rgn) return;
  // The port keeps its own copy and reuses it on later calls, so rgn stays the caller's.
  if (!p->clipRgn) p->clipRgn = NewRgn();
  CopyRgn(rgn, p->clipRgn);
  // clip must hold the region's bounds, since InClip and FillWith test or intersect it before they
  // look at the region.
  GetRegionBounds(rgn, &p->clip);
}

void GetClip(RgnHandle rgn) {
  OpaqueGrafPtr* p = CurrentPort();
  if (!p || !rgn) return;
  // Copies into the caller's region, so changing that one later does not affect the port.
  if (p->clipRgn) CopyRgn(p->clipRgn, rgn);
  else RectRgn(rgn, &p->clip);
}

void RGBForeColor(const RGBColor* c) {
  if (OpaqueGrafPtr* p = CurrentPort(); p && c) p->fore = *c;
}
void RGBBackColor(const RGBColor* c) {
  if (OpaqueGrafPtr* p = CurrentPort(); p && c) p->back = *c;
}
void GetForeColor(RGBColor* c) {
  if (OpaqueGrafPtr* p = CurrentPort(); p && c) *c = p->fore;
}
void GetBackColor(RGBColor* c) {
  if (OpaqueGrafPtr* p = CurrentPort(); p && c) *c = p->back;
}

void OpColor(const RGBColor* c) {
  // FillWith uses this colour as the weight of each component in blend mode.
  if (OpaqueGrafPtr* p = CurrentPort(); p && c) p->opColor = *c;
}

void GetPortOpColor(CGrafPtr port, RGBColor* color) {
  if (!color) return;
  *color = port ? port->opColor : RGBColor{0, 0, 0};
}

namespace {

// A pattern's bit at a pixel: patterns are aligned to the port's origin.
bool PatternBit(const Pattern& pat, long x, long y) { return (pat.pat[y & 7] >> (7 - (x & 7))) & 1; }

// The one colour a copy of a pattern that is all set or all clear lays down; false for any
// other pattern or mode.
bool SolidColour(const OpaqueGrafPtr* p, const Pattern& pat, SInt16 mode, RGBColor* colour) {
  if (mode != 8) return false;
  // The first row decides which case is tested. A row such as 0xF0 counts as not set and then
  // fails the comparison with 0x00.
  const bool set = pat.pat[0] == 0xFF;
  for (UInt8 row : pat.pat)
    if (row != (set ? 0xFF : 0x00)) return false;
  *colour = set ? p->fore : p->back;
  return true;
}

// A solid copy into a 32-bit map: what PutPixel does pixel by pixel, a row at a time.
void FillSolid(OpaqueGrafPtr* p, const PixMap& m, const Rect& area, const RGBColor& colour) {
  const UInt8 pixel[4] = {0, UInt8(colour.red >> 8), UInt8(colour.green >> 8), UInt8(colour.blue >> 8)};
  UInt32 word;
  // Copying the bytes into a word keeps their order in memory on any host, matching what
  // WriteDirect stores.
  std::memcpy(&word, pixel, 4);
  const long rowBytes = kora_qd::RowBytesOf(m);
  for (long y = area.top; y < area.bottom; ++y) {
    auto* row = reinterpret_cast<UInt8*>(m.baseAddr) + (y - m.bounds.top) * rowBytes;
    if (!p->clipRgn) {
      // No bounds check is needed because FillWith has already cut area to the map and the clip.
      for (long x = area.left; x < area.right; ++x) std::memcpy(row + 4 * (x - m.bounds.left), &word, 4);
      continue;
    }
    Rect bounds;
    const UInt8* in = kora_qd::RegionRow(p->clipRgn, y, &bounds);
    if (!in) continue;
    // The region's row starts at bounds.left, so the columns are narrowed to the bounds before
    // they index it.
    const long from = std::max<long>(area.left, bounds.left), to = std::min<long>(area.right, bounds.right);
    for (long x = from; x < to; ++x)
      if (in[x - bounds.left]) std::memcpy(row + 4 * (x - m.bounds.left), &word, 4);
  }
}

// Fills with a pattern: set bits in the fore colour, clear bits in the back colour (the back
// pattern erases, so its set bits take the fore colour as QuickDraw's do).
void FillWith(const Rect* r, bool fore) {
  OpaqueGrafPtr* p = CurrentPort();
  if (!p || !r) return;
  const PixMap& m = p->Map();
  if (!m.baseAddr) return;
  const Pattern& pat = fore ? p->penPat : p->backPat;
  const Rect area = Intersect(Intersect(*r, m.bounds), p->clip);
  // Erasing copies the back pattern whatever the pen mode is.
  const SInt16 mode = fore ? p->penMode : SInt16(8);
  RGBColor solid;
  if (m.pixelSize == 32 && SolidColour(p, pat, mode, &solid)) return FillSolid(p, m, area, solid);
  for (long y = area.top; y < area.bottom; ++y)
    for (long x = area.left; x < area.right; ++x) {
      const bool bit = PatternBit(pat, x, y);
      switch (mode) {
        case 9:  // patOr
          if (bit) kora_qd::PutPixel(p, x, y, p->fore);
          break;
        case 10:  // patXor
          if (bit) {
            RGBColor c = kora_qd::ReadPixel(m, x - m.bounds.left, y - m.bounds.top);
            // Inverts the pixel and ignores the fore colour. On 16-bit and 32-bit maps a second
            // pass restores the original.
            c = {UInt16(~c.red), UInt16(~c.green), UInt16(~c.blue)};
            kora_qd::PutPixel(p, x, y, c);
          }
          break;
        case 11:  // patBic
          if (bit) kora_qd::PutPixel(p, x, y, p->back);
          break;
        case blend:
          if (bit) {
            const RGBColor d = kora_qd::ReadPixel(m, x - m.bounds.left, y - m.bounds.top);
            auto mix = [](UInt16 s, UInt16 t, UInt16 w) {
              // A weight of 65535 gives the fore colour and 0 keeps the pixel; adding 32767 rounds
              // to nearest. The largest sum, 65535 * 65535 + 32767, still fits in 32 bits. Fore
              // 65535 over 0 with weight 32768 gives 32768.
              return UInt16((UInt32(s) * w + UInt32(t) * (65535u - w) + 32767u) / 65535u);
            };
            const RGBColor& f = p->fore;
            const RGBColor& w = p->opColor;
            kora_qd::PutPixel(p, x, y, {mix(f.red, d.red, w.red), mix(f.green, d.green, w.green), mix(f.blue, d.blue, w.blue)});
          }
          break;
        case addMax:
          if (bit) {
            const RGBColor d = kora_qd::ReadPixel(m, x - m.bounds.left, y - m.bounds.top);
            const RGBColor& f = p->fore;
            // Takes the larger value component by component, so the result can be a colour that
            // neither side had.
            kora_qd::PutPixel(p, x, y, {std::max(f.red, d.red), std::max(f.green, d.green), std::max(f.blue, d.blue)});
          }
          break;
        // Covers patCopy and any mode not listed, and paints clear bits as well as set ones.
        default: kora_qd::PutPixel(p, x, y, bit ? p->fore : p->back);
      }
    }
}

}  // namespace

void EraseRect(const Rect* r) { FillWith(r, false); }
void PaintRect(const Rect* r) { FillWith(r, true); }

void SetCPixel(SInt16 h, SInt16 v, const RGBColor* cPix) {
  if (OpaqueGrafPtr* p = CurrentPort(); p && cPix) kora_qd::PutPixel(p, h, v, *cPix);
}

// Ports made here are reported as unbuffered; another port counts as buffered when it belongs to a
// window.
Boolean QDIsPortBuffered(CGrafPtr port) { return Known(port) ? false : port && port->window != nullptr; }

SInt32 GetCTSeed(void) {
  std::lock_guard<std::mutex> g(gPortsLock);
  // Raised before it is returned, so the first seed is 1025, clear of the standard tables, which
  // use their depth as seed.
  return ++gSeed;
}

void DisposeCTable(CTabHandle cTable) {
  if (cTable) DisposeHandle(reinterpret_cast<Handle>(cTable));
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode,
              RgnHandle maskRgn) {
  if (!srcBits || !dstBits || !srcRect || !dstRect) return;
  OpaqueGrafPtr* port = CurrentPort();
  // Copies into the current port go through its bitsProc, so a replaced procedure sees them and
  // StdBits can record them. Other destinations are drawn directly and limited by their own
  // bounds, not by a port's clip.
  if (port && dstBits == GetPortBitMapForCopyBits(port)) {
    QDBitsUPP bits = port->procs && port->procs->bitsProc ? port->procs->bitsProc : StdBits;
    bits(srcBits, srcRect, dstRect, mode, maskRgn);
    return;
  }
  const PixMap dst = ViewOf(dstBits);
  DrawBits(ViewOf(srcBits), dst, *srcRect, *dstRect, dst.bounds);
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, SInt16, RgnHandle maskRgn) {
  if (!srcBits || !maskBits || !dstBits || !srcRect || !maskRect || !dstRect) return;
  const PixMap src = ViewOf(srcBits), mask = ViewOf(maskBits), dst = ViewOf(dstBits);
  if (!src.baseAddr || !mask.baseAddr || !dst.baseAddr) return;
  // There is no scaling: the smaller width and height are used, and an empty or inverted rectangle
  // leaves the loops with nothing to do.
  const long w = std::min(srcRect->right - srcRect->left, dstRect->right - dstRect->left);
  const long h = std::min(srcRect->bottom - srcRect->top, dstRect->bottom - dstRect->top);
  NearestIndex nearest(dst);
  auto inside = [](const PixMap& m, long x, long y) {
    return x >= m.bounds.left && x < m.bounds.right && y >= m.bounds.top && y < m.bounds.bottom;
  };
  // A black mask (0) gives the source and a white one (65535) keeps the destination. Source 0 over
  // 65535 with mask 32768 gives 32768.
  auto blend = [](UInt16 s, UInt16 d, UInt16 m) { return UInt16((UInt32(s) * (65535 - m) + UInt32(d) * m) / 65535); };
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      const long sx = srcRect->left + x, sy = srcRect->top + y;
      const long mx = maskRect->left + x, my = maskRect->top + y;
      const long dx = dstRect->left + x, dy = dstRect->top + y;
      // A pixel is skipped unless it lies within all three maps, as the reads and writes below are
      // unchecked.
      if (!inside(src, sx, sy) || !inside(mask, mx, my) || !inside(dst, dx, dy)) continue;
      if (maskRgn && !PtInRgn(Point{SInt16(dy), SInt16(dx)}, maskRgn)) continue;
      const RGBColor s = kora_qd::ReadPixel(src, sx - src.bounds.left, sy - src.bounds.top);
      const RGBColor m = kora_qd::ReadPixel(mask, mx - mask.bounds.left, my - mask.bounds.top);
      const RGBColor d = kora_qd::ReadPixel(dst, dx - dst.bounds.left, dy - dst.bounds.top);
      const RGBColor out = {blend(s.red, d.red, m.red), blend(s.green, d.green, m.green), blend(s.blue, d.blue, m.blue)};
      if (IsDirect(dst))
        WriteDirect(dst, dx - dst.bounds.left, dy - dst.bounds.top, out);
      else
        WriteIndex(dst, dx - dst.bounds.left, dy - dst.bounds.top, nearest(out));
    }
}

void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, SInt16 mode, RgnHandle) {
  OpaqueGrafPtr* port = CurrentPort();
  if (!port || !srcBits || !srcRect || !dstRect) return;
  const PixMap src = ViewOf(srcBits);
  // Recorded before drawing and with the unclipped rectangles, so a port without pixels still gets
  // the copy into its picture.
  if (port->recorder) kora_qd::RecordBits(port, src, *srcRect, *dstRect, mode);
  const PixMap& dst = port->Map();
  DrawBits(src, dst, *srcRect, *dstRect, port->clip, port->clipRgn);
}

Fixed FixRatio(SInt16 numer, SInt16 denom) {
  // Division by zero gives the extreme value with the sign of numer; 0 / 0 counts as positive.
  if (denom == 0) return numer < 0 ? Fixed(0x80000000u) : Fixed(0x7FFFFFFF);
  // The shift makes a 16.16 result: 3 / 2 is 196608 / 2 = 0x18000, or 1.5. The numerator is
  // widened first because the shift needs more than 16 bits.
  return Fixed((SInt64(numer) << 16) / denom);
}

long KoraPortCount(void) {
  // Counts offscreens and CreateNewPort ports not yet disposed of.
  std::lock_guard<std::mutex> g(gPortsLock);
  return long(gPorts.size());
}

}  // extern "C"
