// QuickDraw's offscreens, CopyBits and pictures, and the class library's offscreen, file
// stream and array, as the driver relies on them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Carbon.h"
#include "FixMath.h"
#include "LFileStream.h"
#include "LGWorld.h"
#include "PictReader.h"
#include "TArray.h"
#include "TestRoot.h"

namespace {

// Holds one offscreen for its scope. Creation is checked with EXPECT, which doesn't stop the test,
// so a refused size or depth shows up as a failed expectation here.
struct World {
  GWorldPtr world = nullptr;
  World(SInt16 depth, SInt16 width, SInt16 height, CTabHandle table = nullptr) {
    const Rect r = {0, 0, height, width};
    EXPECT_EQ(NewGWorld(&world, depth, &r, table, nullptr, 0), noErr);
  }
  ~World() { DisposeGWorld(world); }
  // Steps by the pixmap's own row bytes, since rows are padded: 33 one-bit pixels fill 5 bytes,
  // yet the next row starts 8 bytes on.
  UInt8* Row(long y) const {
    PixMapHandle pm = GetGWorldPixMap(world);
    return reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm);
  }
  const BitMap* Bits() const { return GetPortBitMapForCopyBits(world); }
};

TEST(Quickdraw, OffscreensKeepRowsBelowTheLimitAndFreeWhatTheyTook) {
  const long handles = KoraMemLiveHandles();
  {
    World w(1, 33, 2);
    EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(w.world)), 8) << "whole 32-bit words";
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(w.world)), 1);
    // Depth 0 names no depth of its own; here it yields 32 bits.
    World deep(0, 10, 1);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(deep.world)), 32);
  }
  // The inner block has closed, so both destructors have run before the handles are counted.
  EXPECT_EQ(KoraMemLiveHandles(), handles);
  GWorldPtr g = nullptr;
  const Rect wide = {0, 0, 1, 4096};
  EXPECT_EQ(NewGWorld(&g, 32, &wide, nullptr, nullptr, 0), paramErr) << "16384 row bytes";
  EXPECT_EQ(NewGWorld(&g, 24, &wide, nullptr, nullptr, 0), cDepthErr);
  // 4096 pixels at 8 bits are only 4096 row bytes, well under the refused 16384, so the error
  // below comes from memory and not from the size. The setting is global and has to be put back to
  // -1 before anything else allocates.
  KoraMemSetFailAfter(1);
  EXPECT_EQ(NewGWorld(&g, 8, &wide, nullptr, nullptr, 0), memFullErr);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(KoraMemLiveHandles(), handles);
}

// Solid fills and erasures go a row at a time: they lay down exactly what setting each pixel
// does, through a clip of any shape and without one.
TEST(Quickdraw, SolidFillsLayDownWhatSettingEachPixelDoes) {
  RgnHandle clip = NewRgn(), part = NewRgn(), cut = NewRgn();
  const Rect a = {2, 3, 20, 25}, b = {10, 15, 28, 38}, hole = {12, 5, 16, 30};
  // The union less the hole gives rows with differing spans. Row 13 runs from 3 to 37 in the
  // union, and the hole takes 5 to 29, which leaves two pieces: 3 to 4 and 30 to 37.
  RectRgn(clip, &a);
  RectRgn(part, &b);
  UnionRgn(clip, part, clip);
  RectRgn(cut, &hole);
  DiffRgn(clip, cut, clip);
  const RGBColor fore = {0x1234, 0xABCD, 0x7777}, back = {0xFFFF, 0x8000, 0x0101};
  const Rect painted = {1, 1, 29, 39}, erased = {5, 20, 25, 35}, all = {0, 0, 30, 40};
  for (const bool shaped : {true, false}) {
    World rows(32, 40, 30), pixels(32, 40, 30);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    // Clip and colours belong to the port, so each world is given its own before drawing. Both
    // paint first and erase second, so the overlap ends in the back colour in each.
    for (World* w : {&rows, &pixels}) {
      SetGWorld(w->world, nullptr);
      if (shaped) SetClip(clip);
      else ClipRect(&all);
      RGBForeColor(&fore);
      RGBBackColor(&back);
      if (w == &rows) {
        PaintRect(&painted);
        EraseRect(&erased);
        continue;
      }
      for (SInt16 y = painted.top; y < painted.bottom; ++y)
        for (SInt16 x = painted.left; x < painted.right; ++x) SetCPixel(x, y, &fore);
      for (SInt16 y = erased.top; y < erased.bottom; ++y)
        for (SInt16 x = erased.left; x < erased.right; ++x) SetCPixel(x, y, &back);
    }
    // The worlds are disposed at the end of this pass, so the port that was current before must be
    // back by then.
    SetGWorld(savedPort, savedDevice);
    // Compares the 40 visible pixels of 4 bytes each and leaves out whatever padding a row has.
    for (long y = 0; y < 30; ++y)
      EXPECT_EQ(std::memcmp(rows.Row(y), pixels.Row(y), 40 * 4), 0) << "row " << y << (shaped ? " clipped" : "");
  }
  DisposeRgn(clip);
  DisposeRgn(part);
  DisposeRgn(cut);
}

TEST(Quickdraw, CopyBitsConvertsThroughColourTablesAndScales) {
  // An 8-bit grey ramp (the standard table: white at index 0) into 32 bits, doubled.
  World grey(8, 2, 1), rgb(32, 4, 2);
  grey.Row(0)[0] = 0;
  grey.Row(0)[1] = 255;
  const Rect from = {0, 0, 1, 2}, to = {0, 0, 2, 4};
  CopyBits(grey.Bits(), rgb.Bits(), &from, &to, srcCopy, nullptr);
  for (long y = 0; y < 2; ++y) {
    // Each pixel is an unused byte, then red, green and blue. The doubling turns one white and one
    // black source pixel into two of each, on both rows.
    EXPECT_EQ(std::vector<UInt8>(rgb.Row(y), rgb.Row(y) + 16),
              (std::vector<UInt8>{0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
  }
  // Back into 1 bit by the nearest colour; the destination's bounds clip.
  World bw(1, 3, 1);
  // Source columns 0 to 3 land on -1 to 2, so column 0 is lost. White, black, black is then 0, 1,
  // 1 from the high bit: 0110 0000, or 0x60.
  const Rect all = {0, 0, 2, 4}, past = {0, -1, 1, 3};
  CopyBits(rgb.Bits(), bw.Bits(), &all, &past, srcCopy, nullptr);
  EXPECT_EQ(bw.Row(0)[0], 0x60) << "the first source pixel falls outside: white, black, black";

  // Ports without pixels draw nothing.
  CGrafPtr port = CreateNewPort();
  CopyBits(grey.Bits(), GetPortBitMapForCopyBits(port), &from, &from, srcCopy, nullptr);
  DisposePort(port);
}

TEST(Quickdraw, PicturesKeptInTheirHandleAreWellFormed) {
  World grey(8, 5, 3);
  // Every pixel gets a different index, from 0 to 84, so one that is moved or repeated shows up.
  for (long y = 0; y < 3; ++y)
    for (long x = 0; x < 5; ++x) grey.Row(y)[x] = UInt8(40 * y + x);
  CGrafPtr port = CreateNewPort();
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  OpenCPicParams params = {{0, 0, 3, 5}, FixRatio(72, 1), FixRatio(72, 1), -2, 0, 0};
  PicHandle pic = OpenCPicture(&params);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(OpenCPicture(&params), nullptr) << "one picture a port";
  ClipRect(&params.srcRect);
  // The image is split at column 3 so that the picture holds two separate copies, which the reader
  // must join again.
  const Rect part = {0, 0, 3, 3}, rest = {0, 3, 3, 5};
  CopyBits(grey.Bits(), GetPortBitMapForCopyBits(port), &part, &part, srcCopy, nullptr);
  CopyBits(grey.Bits(), GetPortBitMapForCopyBits(port), &rest, &rest, srcCopy, nullptr);
  // Closes the picture of the current port, so it comes before the saved port is put back.
  ClosePicture();
  SetPort(saved);
  DisposePort(port);

  const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
  // A picture file starts with a 512-byte header that the handle lacks; zeros take its place for
  // the reader.
  std::vector<uint8_t> file(512, 0);
  file.insert(file.end(), *reinterpret_cast<Handle>(pic), *reinterpret_cast<Handle>(pic) + size);
  const SPict p = ReadPict(file);
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.sizeWord, size);
  EXPECT_EQ(p.frame, (SPictRect{0, 0, 3, 5}));
  ASSERT_EQ(p.copies.size(), 2u);
  EXPECT_EQ(p.copies[0].opcode, 0x0090) << "rows under 8 bytes are not packed";
  // The grey ramp falls from white, so index i reads as 255 - i. At y 2, x 4 the index is 84, and
  // the red byte at 3 * 14 = 42 is 171.
  for (long y = 0; y < 3; ++y)
    for (long x = 0; x < 5; ++x) EXPECT_EQ(p.rgb[size_t(3 * (y * 5 + x))], 255 - (40 * y + x));
  Rect bounds;
  QDGetPictureBounds(pic, &bounds);
  EXPECT_EQ(bounds.right, 5);
  KillPicture(pic);
}

TEST(PowerPlant, OffscreenWorldsDrawAndCopy) {
  const Rect r = {0, 0, 2, 2};
  RGBColor blue = {0, 0, 65535};
  LGWorld world(r, 32, 0, nullptr, nullptr, &blue);
  GrafPtr before;
  GetPort(&before);
  ASSERT_TRUE(world.BeginDrawing());
  GrafPtr during;
  GetPort(&during);
  EXPECT_EQ(during, world.GetMacGWorld());
  world.EndDrawing();
  GetPort(&during);
  EXPECT_EQ(during, before);
  World copy(32, 2, 2);
  world.CopyImage(copy.world, r);
  EXPECT_EQ(std::vector<UInt8>(copy.Row(1), copy.Row(1) + 4), (std::vector<UInt8>{0, 0, 0, 255}));
  // 5000 pixels of 4 bytes make 20000 row bytes; the class throws where NewGWorld returns an
  // error.
  const Rect tooWide = {0, 0, 1, 5000};
  EXPECT_THROW({ LGWorld w(tooWide, 32); }, LException);
}

TEST(PowerPlant, FileStreamsWriteReadAndThrow) {
  KoraTestRoot root;
  FSSpec spec;
  ASSERT_EQ(KoraSpecOfPath((root.Path() + "/stream").c_str(), &spec), fnfErr) << "not there yet";
  LFileStream stream(spec);
  SInt32 n = 1;
  // PutBytes reports failure by its result and sets n to the bytes written, whereas the block
  // calls below throw.
  EXPECT_EQ(stream.PutBytes("x", n), fnOpnErr);
  EXPECT_EQ(n, 0);
  stream.CreateNewDataFile(FOUR_CHAR("????"), FOUR_CHAR("TEXT"));
  EXPECT_THROW(stream.CreateNewDataFile(FOUR_CHAR("????"), FOUR_CHAR("TEXT")), LException) << "it exists";
  stream.OpenDataFork(fsRdWrPerm);
  stream.WriteBlock("abcdef", 6);
  // Overwrites in place: "abcdef" becomes "abXYef", the length stays 6, and two back from the end
  // is "ef".
  stream.SetMarker(2, streamFrom_Start);
  stream.WriteBlock("XY", 2);
  EXPECT_EQ(stream.GetLength(), 6);
  stream.SetMarker(-2, streamFrom_End);
  char tail[3] = {0};
  stream.ReadBlock(tail, 2);
  EXPECT_STREQ(tail, "ef");
  EXPECT_THROW(stream.ReadBlock(tail, 1), LException) << "at the end";
  // The marker is at the end, so two more bytes would need more room than the one allowed. The
  // limit is global, and -1 lifts it.
  KoraFilesSetDiskSpace(1);
  EXPECT_THROW(stream.WriteBlock("12", 2), LException);
  KoraFilesSetDiskSpace(-1);
  stream.CloseDataFork();
  EXPECT_EQ(KoraFilesOpenCount(), 0);
}

TEST(PowerPlant, ArraysIndexFromOneAndRefuseBadIndexes) {
  TArray<int> a;
  EXPECT_EQ(a.AddItem(10), 1);
  a.AddItem(30);
  // The arguments are count, index, item: 10, 30 becomes 10, 20, 20, 30, and the result is the
  // index of the first new item.
  EXPECT_EQ(a.InsertItemsAt(2, 2, 20), 2);
  EXPECT_EQ(a.InsertItemsAt(1, 99, 40), 5) << "past the end appends";
  int v = 0;
  ASSERT_TRUE(a.FetchItemAt(3, v));
  EXPECT_EQ(v, 20);
  EXPECT_FALSE(a.FetchItemAt(0, v));
  EXPECT_FALSE(a.FetchItemAt(6, v));
  // Five are asked for from index 2 but four remain; the count is cut to those, leaving just 10.
  a.RemoveItemsAt(5, 2);  // as many as there are
  EXPECT_EQ(a.GetCount(), 1);
  // Indexes 7 and 9 lie beyond the single item, so neither this removal nor the set below changes
  // anything.
  a.RemoveItemsAt(1, 7);
  a.SetItemAt(9, 1);
  EXPECT_EQ(a[1], 10);
  a.AddItem(11);
  EXPECT_EQ(a.FetchIndexOf(11), 2);
  TArrayIterator<int> it(a);
  std::vector<int> seen;
  while (it.Next(v)) seen.push_back(v);
  EXPECT_EQ(seen, (std::vector<int>{10, 11}));
}

}  // namespace
