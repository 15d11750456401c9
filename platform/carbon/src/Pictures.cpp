// Picture recording in the PICT version 2 format. A picture is its size word and frame, the
// version and extended header records, then one record a drawing: the clip when it changed,
// and CopyBits as PackBitsRect (indexed maps, with their colour table) or DirectBitsRect
// (16 and 32-bit maps, recorded as 32-bit RGB with each row split into its red, green and
// blue planes, packType 4), each row PackBits-compressed from 8 row bytes on (direct rows
// always); the end record closes it. All words are big-endian.
#include <algorithm>
#include <cstring>
#include <vector>

#include "MacMemory.h"
#include "PictReader.h"
#include "QuickdrawInternals.h"
#include "Resources.h"

namespace {

constexpr UInt16 kOpClip = 0x0001;
constexpr UInt16 kOpVersion = 0x0011;
constexpr UInt16 kOpBitsRect = 0x0090;
constexpr UInt16 kOpPackBitsRect = 0x0098;
constexpr UInt16 kOpDirectBitsRect = 0x009A;
constexpr UInt16 kOpEndPic = 0x00FF;
constexpr UInt16 kOpHeader = 0x0C00;
// Fixed keeps the whole number in the high word, and 0x48 is 72.
constexpr Fixed k72dpi = 0x00480000;

OpaqueGrafPtr* CurrentPort() {
  GrafPtr p = nullptr;
  GetPort(&p);
  return p;
}

// True when nothing but the standard procedure would receive the bytes; Put then stores them
// directly and ClosePicture copies them into the handle.
bool KeptInHandle(const OpaqueGrafPtr* port) {
  return !port->procs || !port->procs->putPicProc || port->procs->putPicProc == StdPutPic;
}

// One record's bytes, built before they are handed on.
class Record {
 public:
  void U8(UInt8 v) { mBytes.push_back(v); }
  void U16(UInt16 v) {
    U8(UInt8(v >> 8));
    U8(UInt8(v));
  }
  void U32(UInt32 v) {
    U16(UInt16(v >> 16));
    U16(UInt16(v));
  }
  void R(const Rect& r) {
    U16(UInt16(r.top));
    U16(UInt16(r.left));
    U16(UInt16(r.bottom));
    U16(UInt16(r.right));
  }
  void Bytes(const UInt8* p, size_t n) { mBytes.insert(mBytes.end(), p, p + n); }
  std::vector<UInt8>& Data() { return mBytes; }

 private:
  std::vector<UInt8> mBytes;
};

// Hands bytes to the port's put-picture procedure, or keeps them for the handle.
void Put(OpaqueGrafPtr* port, const UInt8* data, size_t n) {
  kora_qd::Recorder& rec = *port->recorder;
  while (n > 0) {
    // The procedure takes a signed 16-bit count, so larger data is split: 70000 bytes go out as
    // 32767, 32767 and 4466.
    const size_t chunk = std::min<size_t>(n, 0x7FFF);
    if (KeptInHandle(port))
      rec.kept.insert(rec.kept.end(), data, data + chunk);
    else
      port->procs->putPicProc(data, SInt16(chunk));
    // Counted whichever way the bytes went, because the even-offset test and the final size word
    // depend on it.
    rec.length += UInt32(chunk);
    data += chunk;
    n -= chunk;
  }
}

// Records start on even offsets; a kept picture is padded here, a procedure pads itself.
void BeginRecord(OpaqueGrafPtr* port) {
  if (KeptInHandle(port) && (port->recorder->length & 1)) {
    const UInt8 zero = 0;
    Put(port, &zero, 1);
  }
}

// Puts the start of a record on an even offset. Pixel rows go straight to Put instead, since a pad
// byte between rows would be read as pixel data.
void PutRecord(OpaqueGrafPtr* port, Record& r) {
  BeginRecord(port);
  Put(port, r.Data().data(), r.Data().size());
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

void RecordClip(OpaqueGrafPtr* port) {
  kora_qd::Recorder& rec = *port->recorder;
  // Drawings under an unchanged clip share the record already written.
  if (rec.clipKnown && SameRect(rec.clipRecorded, port->clip)) return;
  Record r;
  r.U16(kOpClip);
  // Two bytes for the size itself and eight for the rectangle.
  r.U16(10);  // a rectangular region: its size and bounds
  r.R(port->clip);
  PutRecord(port, r);
  rec.clipRecorded = port->clip;
  rec.clipKnown = true;
}

// PackBits: a run of 3 to 128 equal bytes is (1 - n, byte); otherwise up to 128 literal bytes
// follow their count - 1.
void PackBits(const UInt8* src, size_t n, std::vector<UInt8>& out) {
  size_t i = 0;
  while (i < n) {
    size_t run = 1;
    while (i + run < n && run < 128 && src[i + run] == src[i]) ++run;
    // Three is the shortest run that saves space; a pair costs two bytes either way and stays
    // among the literals. The bytes A A A B C become FE A, then 01 B C. A full run of 128 gives
    // 0x81, so the no-op code 0x80 is not produced.
    if (run >= 3) {
      out.push_back(UInt8(1 - int(run)));
      out.push_back(src[i]);
      i += run;
      continue;
    }
    size_t start = i, count = 0;
    while (i < n && count < 128) {
      // A literal stretch stops where three equal bytes begin. That cannot happen on its first
      // byte, since the run test above has just failed there, so count is at least 1 and count - 1
      // does not wrap.
      if (i + 2 < n && src[i] == src[i + 1] && src[i] == src[i + 2]) break;
      ++i;
      ++count;
    }
    out.push_back(UInt8(count - 1));
    out.insert(out.end(), src + start, src + start + count);
  }
}

// One row of pixel data: unpacked below 8 row bytes, else its packed length then the data.
void PutRow(OpaqueGrafPtr* port, const std::vector<UInt8>& row, long rowBytes) {
  // The choice rests on the map's row bytes and not on the size of the row, because that is what a
  // reader sees. A direct map 63 pixels wide has 252 row bytes, so its rows get a two-byte length
  // although they hold 189 bytes.
  if (rowBytes < 8) {
    Put(port, row.data(), row.size());
    return;
  }
  std::vector<UInt8> packed;
  // Room for the length is left in front and filled in once it is known. Up to 250 row bytes the
  // packed data is at most 252 bytes, which fits one byte.
  if (rowBytes > 250) packed.resize(2);
  else packed.resize(1);
  PackBits(row.data(), row.size(), packed);
  const size_t length = packed.size() - (rowBytes > 250 ? 2 : 1);
  if (rowBytes > 250) {
    packed[0] = UInt8(length >> 8);
    packed[1] = UInt8(length);
  } else {
    packed[0] = UInt8(length);
  }
  Put(port, packed.data(), packed.size());
}

void PutPixMapFields(Record& r, long rowBytes, const Rect& bounds, SInt16 packType, Fixed hRes, Fixed vRes,
                     SInt16 pixelType, SInt16 pixelSize, SInt16 cmpCount, SInt16 cmpSize) {
  // The high bit tells a reader that a pixel map follows, not a plain bitmap. The fields after it
  // must keep this order and these widths, 46 bytes in all.
  r.U16(UInt16(0x8000 | rowBytes));
  r.R(bounds);
  r.U16(0);  // pmVersion
  r.U16(UInt16(packType));
  r.U32(0);  // packSize
  // A map without a resolution is recorded at 72 dpi.
  r.U32(UInt32(hRes ? hRes : k72dpi));
  r.U32(UInt32(vRes ? vRes : k72dpi));
  r.U16(UInt16(pixelType));
  r.U16(UInt16(pixelSize));
  r.U16(UInt16(cmpCount));
  r.U16(UInt16(cmpSize));
  r.U32(0);  // planeBytes
  r.U32(0);  // pmTable
  r.U32(0);  // reserved
}

void PutIndexed(OpaqueGrafPtr* port, const PixMap& src, const Rect& area, const Rect& dstRect, SInt16 mode) {
  const int d = src.pixelSize;
  const long w = area.right - area.left, h = area.bottom - area.top;
  // Rows are rounded up to whole 16-bit words: 10 pixels of 4 bits need 5 bytes and get 6.
  const long rowBytes = (w * d + 15) / 16 * 2;
  Record r;
  // The limit of 8 must match the one in PutRow, as the opcode tells the reader whether the rows
  // are packed.
  r.U16(rowBytes < 8 ? kOpBitsRect : kOpPackBitsRect);
  PutPixMapFields(r, rowBytes, area, 0, src.hRes, src.vRes, 0, SInt16(d), 1, SInt16(d));
  const int entries = 1 << d;
  if (src.pmTable) {
    const ColorTable& ct = **src.pmTable;
    r.U32(UInt32(ct.ctSeed));
    r.U16(UInt16(ct.ctFlags));
    r.U16(UInt16(ct.ctSize));
    // ctSize is the number of entries less one, hence the <=.
    for (int i = 0; i <= ct.ctSize; ++i) {
      r.U16(UInt16(ct.ctTable[i].value));
      r.U16(ct.ctTable[i].rgb.red);
      r.U16(ct.ctTable[i].rgb.green);
      r.U16(ct.ctTable[i].rgb.blue);
    }
  } else {
    r.U32(UInt32(d));
    r.U16(0x8000);
    r.U16(UInt16(entries - 1));
    for (int i = 0; i < entries; ++i) {
      // A map without a table gets a full one of 2 to the power d entries, so the picture carries
      // its own colours.
      const RGBColor c = kora_qd::IndexColour(src, UInt32(i));
      r.U16(UInt16(i));
      r.U16(c.red);
      r.U16(c.green);
      r.U16(c.blue);
    }
  }
  r.R(area);
  r.R(dstRect);
  r.U16(UInt16(mode));
  // The rows follow this record directly and are read as part of it, so nothing else may be put
  // between them.
  PutRecord(port, r);

  const UInt8* base = reinterpret_cast<const UInt8*>(src.baseAddr);
  const long srcRowBytes = kora_qd::RowBytesOf(src);
  std::vector<UInt8> row(static_cast<size_t>(rowBytes));
  for (long y = 0; y < h; ++y) {
    // Pixels are combined with OR below, so bits left from the row before would show through.
    std::fill(row.begin(), row.end(), 0);
    const UInt8* s = base + (area.top - src.bounds.top + y) * srcRowBytes;
    for (long x = 0; x < w; ++x) {
      const long sb = (area.left - src.bounds.left + x) * d;
      // Pixels fill a byte from its high end. With 4 bits a pixel, pixel 3 starts at bit 12, so it
      // is in byte 1 with a shift of 0. Source and target offsets are worked out separately,
      // because the area may start in the middle of a source byte.
      const UInt32 index = (s[sb / 8] >> (8 - d - sb % 8)) & ((1u << d) - 1);
      const long db = x * d;
      row[size_t(db / 8)] = UInt8(row[size_t(db / 8)] | (index << (8 - d - db % 8)));
    }
    PutRow(port, row, rowBytes);
  }
}

void PutDirect(OpaqueGrafPtr* port, const PixMap& src, const Rect& area, const Rect& dstRect, SInt16 mode) {
  // Readers differ on unpacked 32-bit rows, so the recorded map is at least 3 pixels wide
  // (its rows packed however they are counted); the columns added are black and not drawn.
  const long w = std::max(3L, long(area.right - area.left)), h = area.bottom - area.top;
  // Counts four bytes a pixel although a row stores three: 3 pixels give 12 row bytes and 9 bytes
  // of data, both at least 8.
  const long rowBytes = w * 4;
  Rect bounds = area;
  // The map's bounds take in the added columns, while the source rectangle below stays the real
  // area, which keeps them from being drawn.
  bounds.right = SInt16(area.left + w);
  Record r;
  r.U16(kOpDirectBitsRect);
  r.U32(0x000000FF);  // base address, unused
  PutPixMapFields(r, rowBytes, bounds, 4, src.hRes, src.vRes, RGBDirect, 32, 3, 8);
  r.R(area);
  r.R(dstRect);
  r.U16(UInt16(mode));
  PutRecord(port, r);

  std::vector<UInt8> row(static_cast<size_t>(3 * w));
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      const RGBColor c = area.left + x < area.right
                             ? kora_qd::ReadPixel(src, area.left - src.bounds.left + x, area.top - src.bounds.top + y)
                             : RGBColor{0, 0, 0};
      // Components are 16 bits wide and the picture keeps their high bytes. Each row is all its
      // reds, then greens, then blues.
      row[size_t(x)] = UInt8(c.red >> 8);
      row[size_t(w + x)] = UInt8(c.green >> 8);
      row[size_t(2 * w + x)] = UInt8(c.blue >> 8);
    }
    PutRow(port, row, rowBytes);
  }
}

void WriteHeader(PicHandle pic, UInt32 length, const Rect& frame) {
  UInt8* p = reinterpret_cast<UInt8*>(*pic);
  // The size word holds the low 16 bits of the length, so 70000 is written as 4464. The handle
  // must already have room for these 10 bytes.
  const UInt16 words[5] = {UInt16(length), UInt16(frame.top), UInt16(frame.left), UInt16(frame.bottom),
                           UInt16(frame.right)};
  for (int i = 0; i < 5; ++i) {
    p[2 * i] = UInt8(words[i] >> 8);
    p[2 * i + 1] = UInt8(words[i]);
  }
}

}  // namespace

namespace kora_qd {

// Records one CopyBits call, or nothing if the port is not recording, the map has no pixels, the
// depth is not handled or the source rectangle misses the map.
void RecordBits(OpaqueGrafPtr* port, const PixMap& src, const Rect& srcRect, const Rect& dstRect, SInt16 mode) {
  if (!port->recorder || !src.baseAddr) return;
  const int d = src.pixelSize;
  if (d != 1 && d != 2 && d != 4 && d != 8 && d != 16 && d != 32) return;
  Rect area = {std::max(srcRect.top, src.bounds.top), std::max(srcRect.left, src.bounds.left),
               std::min(srcRect.bottom, src.bounds.bottom), std::min(srcRect.right, src.bounds.right)};
  if (area.right <= area.left || area.bottom <= area.top) return;
  // The destination shrinks with the part of the source that exists.
  const long sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
  const long dw = dstRect.right - dstRect.left, dh = dstRect.bottom - dstRect.top;
  if (sw <= 0 || sh <= 0) return;
  // Each edge moves in proportion. If a source 100 wide is drawn 200 wide and its first 25 columns
  // lie outside the map, the left edge moves right by 25 * 200 / 100 = 50.
  const Rect dst = {SInt16(dstRect.top + (area.top - srcRect.top) * dh / sh),
                    SInt16(dstRect.left + (area.left - srcRect.left) * dw / sw),
                    SInt16(dstRect.top + (area.bottom - srcRect.top) * dh / sh),
                    SInt16(dstRect.left + (area.right - srcRect.left) * dw / sw)};
  // The clip applies to records after it, so it has to go out before the pixels.
  RecordClip(port);
  if (d >= 16)
    PutDirect(port, src, area, dst, mode);
  else
    PutIndexed(port, src, area, dst, mode);
}

void ForgetRecorder(OpaqueGrafPtr* port) {
  // The picture handle is left alone; OpenCPicture has already given it to its caller.
  delete port->recorder;
  port->recorder = nullptr;
}

}  // namespace kora_qd

extern "C" {

PicHandle OpenCPicture(const OpenCPicParams* header) {
  OpaqueGrafPtr* port = CurrentPort();
  // A port records one picture at a time, so a second open before ClosePicture returns null.
  if (!port || !header || port->recorder) return nullptr;
  PicHandle pic = reinterpret_cast<PicHandle>(NewHandleClear(10));
  if (!pic) return nullptr;
  auto* rec = new kora_qd::Recorder();
  rec->picture = pic;
  rec->frame = header->srcRect;
  // Must be attached before the first PutRecord, which writes through the port's recorder.
  port->recorder = rec;
  WriteHeader(pic, 10, rec->frame);

  Record r;
  r.U16(kOpVersion);
  r.U16(0x02FF);
  r.U16(kOpHeader);
  r.U16(UInt16(header->version));
  r.U16(UInt16(header->reserved1));
  r.U32(UInt32(header->hRes));
  r.U32(UInt32(header->vRes));
  r.R(header->srcRect);
  r.U32(UInt32(header->reserved2));
  PutRecord(port, r);
  // The handle holds just the size word and frame at this point; the body is added in
  // ClosePicture.
  return pic;
}

void ClosePicture(void) {
  // The port that was current at OpenCPicture must be current again here, or its recording stays
  // open.
  OpaqueGrafPtr* port = CurrentPort();
  if (!port || !port->recorder) return;
  kora_qd::Recorder& rec = *port->recorder;
  Record r;
  r.U16(kOpEndPic);
  PutRecord(port, r);
  Handle h = reinterpret_cast<Handle>(rec.picture);
  // With the caller's own procedure the body has already gone there, and the handle keeps its
  // 10-byte header alone.
  if (KeptInHandle(port)) {
    SetHandleSize(h, Size(10 + rec.kept.size()));
    // Copied only if the handle grew, as the bytes would otherwise run past its end. The handle is
    // dereferenced after the resize because that may move the block.
    if (MemError() == noErr) std::memcpy(*h + 10, rec.kept.data(), rec.kept.size());
  }
  // Replaces the provisional length written by OpenCPicture. The recorder is freed next, so rec
  // must not be used after that.
  WriteHeader(rec.picture, rec.length, rec.frame);
  kora_qd::ForgetRecorder(port);
}

void KillPicture(PicHandle picture) {
  if (picture) DisposeHandle(reinterpret_cast<Handle>(picture));
}

Rect* QDGetPictureBounds(PicHandle picture, Rect* outRect) {
  if (!picture || !outRect) return outRect;
  const UInt8* p = reinterpret_cast<const UInt8*>(*picture);
  // The casts bring back the sign, so the bytes FF F6 read as -10. The frame starts at offset 2,
  // after the size word.
  auto word = [p](int i) { return SInt16(UInt16(p[i] << 8 | p[i + 1])); };
  *outRect = {word(2), word(4), word(6), word(8)};
  return outRect;
}

void StdPutPic(const void* dataPtr, SInt16 byteCount) {
  OpaqueGrafPtr* port = CurrentPort();
  if (!port || !port->recorder || !dataPtr || byteCount <= 0) return;
  const UInt8* p = static_cast<const UInt8*>(dataPtr);
  // The length is not advanced here, because Put counts the bytes once its procedure returns.
  port->recorder->kept.insert(port->recorder->kept.end(), p, p + byteCount);
}

}  // extern "C"

// ---- playback

extern "C" {

PicHandle GetPicture(SInt16 pictureID) { return reinterpret_cast<PicHandle>(GetResource(FOUR_CHAR("PICT"), pictureID)); }

void DrawPicture(PicHandle picture, const Rect* dstRect) {
  if (!picture || !*picture || !dstRect) return;
  // The reader takes a picture file: its 512-byte header, then the picture.
  const auto* bytes = reinterpret_cast<const UInt8*>(*picture);
  std::vector<uint8_t> file(512, 0);
  file.insert(file.end(), bytes, bytes + GetHandleSize(reinterpret_cast<Handle>(picture)));
  const SPict pict = ReadPict(file);
  if (!pict.error.empty() || pict.frame.Width() <= 0 || pict.frame.Height() <= 0) return;
  // The frame is moved to the origin, so just its size matters from here on.
  const Rect frame = {0, 0, SInt16(pict.frame.Height()), SInt16(pict.frame.Width())};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr) return;
  PixMapHandle pm = GetGWorldPixMap(world);
  auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
  const long rowBytes = GetPixRowBytes(pm);
  // The reader gives three bytes a pixel and the offscreen world uses four, with the first one
  // unused; red, green and blue therefore go to offsets 1 to 3.
  for (int y = 0; y < pict.frame.Height(); ++y)
    for (int x = 0; x < pict.frame.Width(); ++x)
      for (int c = 0; c < 3; ++c)
        base[y * rowBytes + x * 4 + 1 + c] = pict.rgb[(size_t(y) * size_t(pict.frame.Width()) + size_t(x)) * 3 + size_t(c)];
  GrafPtr port = CurrentPort();
  // CopyBits scales the picture from its own size to the destination rectangle.
  if (port) CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &frame, dstRect, srcCopy, nullptr);
  DisposeGWorld(world);
}

}  // extern "C"
