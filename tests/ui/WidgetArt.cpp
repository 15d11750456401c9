// Draws the pictures and icon families of the widget tests as a resource description:
//
//   ui_widget_art OUTPUT.r
//
// 'PICT' 1200: a 40 x 40 round button face, an orange disc of radius 16 shaded from its top
//   left, on a pale blue square (the part outside the button's shape);
// 'PICT' 1201: its mask, the same disc black on white;
// 'icns' 1210, 1211, 1212: 16 x 16 squares, blue, green and red, each with a darker frame;
// 'icns' 1213: a 32 x 32 purple square with a darker frame.
// The pictures are recorded through the QuickDraw stand-in as one CopyBits each, so the
// widgets play them back as any picture.
#include <cstdint>
#include <cstdio>

#include "MacMemory.h"
#include "Quickdraw.h"

namespace {

constexpr int kFace = 40;

bool InDisc(int x, int y) {
  const int dx = 2 * x + 1 - kFace, dy = 2 * y + 1 - kFace;
  return dx * dx + dy * dy <= 32 * 32;
}

uint32_t FacePixel(int x, int y) {
  if (!InDisc(x, y)) return 0xC8DCF0;
  const int shade = (x + y) * 2;  // lighter to the top left
  return uint32_t(0xFF - shade / 4) << 16 | uint32_t(0xA0 - shade / 2) << 8 | 0x20;
}

uint32_t MaskPixel(int x, int y) { return InDisc(x, y) ? 0x000000 : 0xFFFFFF; }

bool WritePicture(FILE* out, int id, const char* name, uint32_t (*pixel)(int, int)) {
  const Rect frame = {0, 0, kFace, kFace};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr) return false;
  PixMapHandle pm = GetGWorldPixMap(world);
  auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
  const long rowBytes = GetPixRowBytes(pm);
  for (int y = 0; y < kFace; ++y)
    for (int x = 0; x < kFace; ++x) {
      const uint32_t p = pixel(x, y);
      UInt8* px = base + y * rowBytes + x * 4;
      px[1] = UInt8(p >> 16);
      px[2] = UInt8(p >> 8);
      px[3] = UInt8(p);
    }
  CGrafPtr port = CreateNewPort();
  SetPort(port);
  OpenCPicParams params = {frame, 0x00480000, 0x00480000, -2, 0, 0};
  PicHandle picture = OpenCPicture(&params);
  CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(port), &frame, &frame, srcCopy, nullptr);
  ClosePicture();
  if (!picture) return false;
  const auto* bytes = reinterpret_cast<const UInt8*>(*picture);
  const long size = GetHandleSize(reinterpret_cast<Handle>(picture));
  std::fprintf(out, "resource 'PICT' %d \"%s\" {\n", id, name);
  for (long i = 0; i < size; i += 32) {
    std::fprintf(out, "  hex \"");
    for (long j = i; j < size && j < i + 32; ++j) std::fprintf(out, "%s%02x", j == i ? "" : " ", bytes[j]);
    std::fprintf(out, "\"\n");
  }
  std::fprintf(out, "}\n");
  KillPicture(picture);
  DisposePort(port);
  DisposeGWorld(world);
  return true;
}

void WriteIcon(FILE* out, int id, int size, uint32_t rgb) {
  const uint32_t dark = (rgb >> 1) & 0x7F7F7F;
  std::fprintf(out, "resource 'icns' %d {\n  size: u16 %d\n", id, size);
  for (int y = 0; y < size; ++y) {
    std::fprintf(out, "  hex \"");
    for (int x = 0; x < size; ++x) {
      const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      const uint32_t p = 0xFF000000u | (edge ? dark : rgb);
      std::fprintf(out, "%s%02X %02X %02X %02X", x ? " " : "", p >> 24, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
    }
    std::fprintf(out, "\"\n");
  }
  std::fprintf(out, "}\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ui_widget_art OUTPUT.r\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out, "# Made by tests/ui/WidgetArt.cpp at build time: the widget tests' pictures and icons.\n");
  bool ok = WritePicture(out, 1200, "round face", FacePixel) && WritePicture(out, 1201, "round mask", MaskPixel);
  WriteIcon(out, 1210, 16, 0x2050D0);
  WriteIcon(out, 1211, 16, 0x20A040);
  WriteIcon(out, 1212, 16, 0xD02020);
  WriteIcon(out, 1213, 32, 0x8030B0);
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
