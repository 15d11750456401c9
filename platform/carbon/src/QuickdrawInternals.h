// What the QuickDraw files share: the port record and the picture recorder.
#pragma once
#include <vector>

#include "Quickdraw.h"

struct OpaqueWindowPtr;

namespace kora_qd {

// An open picture on one port.
struct Recorder {
  PicHandle picture = nullptr;
  Rect frame = {};
  std::vector<UInt8> kept;     // the records, when the picture is kept in its handle
  UInt32 length = 10;          // bytes of the picture so far, size and frame included
  Rect clipRecorded = {};      // the clip the picture last recorded
  bool clipKnown = false;
};

}  // namespace kora_qd

struct OpaqueGrafPtr {
  OpaqueWindowPtr* window = nullptr;
  bool offscreen = false;
  // The port's pixels: an offscreen's handle (pixels owned), or, for other ports, a map
  // without pixels covering the whole plane.
  PixMapHandle pixMap = nullptr;
  PixMap noPixels = {nullptr, SInt16(0x8000), {-32767, -32767, 32767, 32767}, 0, 0, 0, 0x00480000, 0x00480000,
                     RGBDirect, 32, 3, 8, 0, nullptr, nullptr};
  Rect portRect = {-32767, -32767, 32767, 32767};
  Rect clip = {-32767, -32767, 32767, 32767};
  RGBColor fore = {0, 0, 0};
  RGBColor back = {65535, 65535, 65535};
  RGBColor opColor = {0, 0, 0};
  CQDProcs* procs = nullptr;
  kora_qd::Recorder* recorder = nullptr;
  // The pen, the back pattern and the text settings.
  Point penLoc = {0, 0};
  Point penSize = {1, 1};
  SInt16 penMode = 8;  // patCopy
  Pattern penPat = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
  Pattern backPat = {{0, 0, 0, 0, 0, 0, 0, 0}};
  SInt16 txFont = 0;
  SInt16 txSize = 0;
  Style txFace = 0;
  SInt16 txMode = 1;  // srcOr
  // A clip that is not a rectangle (clip then holds its bounds), owned.
  RgnHandle clipRgn = nullptr;
  // Times the port's buffer was flushed to the screen.
  long flushes = 0;

  OpaqueGrafPtr() = default;
  ~OpaqueGrafPtr() {
    if (clipRgn) DisposeRgn(clipRgn);
  }
  OpaqueGrafPtr(const OpaqueGrafPtr&) = delete;
  OpaqueGrafPtr& operator=(const OpaqueGrafPtr&) = delete;

  PixMap& Map() { return pixMap ? **pixMap : noPixels; }
};

namespace kora_qd {

// Records one CopyBits into the port's open picture.
void RecordBits(OpaqueGrafPtr* port, const PixMap& src, const Rect& srcRect, const Rect& dstRect, SInt16 mode);
// Drops the picture of a port that goes away.
void ForgetRecorder(OpaqueGrafPtr* port);
// Reads and writes one pixel as 16-bit RGB; x and y are relative to the map's first pixel.
RGBColor ReadPixel(const PixMap& map, long x, long y);
// The colour of an index of an indexed map (its table, or the standard one).
RGBColor IndexColour(const PixMap& map, UInt32 index);
long RowBytesOf(const PixMap& map);
// Sets one pixel of the port, inside its map and clip; x and y in the port's coordinates.
void PutPixel(OpaqueGrafPtr* port, long x, long y, const RGBColor& colour);
// The current port, or null.
OpaqueGrafPtr* Current();
// Whether a point of a port lies inside its clip.
bool InClip(const OpaqueGrafPtr* port, long x, long y);
// A line drawn while a region is open: its edge, for the region CloseRgn makes.
void RecordRegionLine(Point from, Point to);
// The region's row v, one byte a pixel (non-zero inside) from bounds->left, and the region's
// bounds; null for a row the region does not reach.
const UInt8* RegionRow(RgnHandle region, long v, Rect* bounds);
}  // namespace kora_qd

bool KoraRegionIsOpen();

namespace kora_qd {

}  // namespace kora_qd
