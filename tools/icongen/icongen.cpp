// icongen: draws the driver's icon families as readable resource descriptions. Each icon is a
// 16 x 16 disc in the colour of its group with its number in the group as a block of bits, so
// every icon differs from every other one.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Group {
  int first, count;
  uint32_t rgb;
};

// Tools, pages, buttons, tone tools, the logo, simple-mode items.
constexpr Group kGroups[] = {{20000, 4, 0x3060C0}, {20100, 18, 0x30A050}, {20200, 7, 0xC07020},
                             {20300, 24, 0x9040B0}, {20400, 1, 0xB03030}, {20500, 14, 0x208080}};
constexpr int kSize = 16;

uint32_t Pixel(int x, int y, int number, uint32_t rgb) {
  const int dx = 2 * x + 1 - kSize, dy = 2 * y + 1 - kSize;
  if (dx * dx + dy * dy > kSize * kSize) return 0;  // outside the disc: clear
  // A 3 x 2 block of bits of the number, 3 pixels a bit, white for 1 and black for 0.
  const int bx = (x - 3) / 3, by = (y - 5) / 3;
  if (x >= 3 && y >= 5 && bx < 3 && by < 2) return (number >> (by * 3 + bx) & 1) ? 0xFFFFFFFF : 0xFF000000;
  return 0xFF000000 | rgb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen OUT.r\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out, "# The driver's icon families, drawn by icongen.\n");
  for (const Group& g : kGroups) {
    for (int n = 0; n < g.count; ++n) {
      std::fprintf(out, "resource 'icns' %d {\n  size: u16 %d\n", g.first + n, kSize);
      for (int y = 0; y < kSize; ++y) {
        std::fprintf(out, "  hex \"");
        for (int x = 0; x < kSize; ++x) {
          const uint32_t p = Pixel(x, y, n + 1, g.rgb);
          std::fprintf(out, "%s%02X %02X %02X %02X", x ? " " : "", p >> 24, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
        }
        std::fprintf(out, "\"\n");
      }
      std::fprintf(out, "}\n");
    }
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
