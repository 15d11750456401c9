// The inputs of the filter benchmarks: strips of a 600 dpi page, 4960 x 1024 pixels of 48-bit
// RGB (samples in the machine's order), with the content a filter's cost depends on:
//   smooth      smooth shading with a fine grain of 8 levels and a dust speck every 389 pixels;
//   photo       real photographs scanned through the simulated scanner (bench/run.sh makes the
//               scan and names it in KORA_BENCH_PHOTO);
//   grain_light, grain_heavy   the photo with film grain (clumps of two pixels) and dust specks
//               added, at two strengths;
//   halftone    the photo printed: each ink a screen of four-pixel cells at its own angle whose
//               dots follow the photo's tone, with the sensor's noise (descreen's input).
// A filter's printed ratio is its worst over the inputs it runs on.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

namespace BenchPages {

constexpr uint32_t kWidth = 4960;
constexpr uint32_t kLines = 1024;
constexpr size_t kSamples = size_t(kWidth) * kLines * 3;

inline std::vector<std::string> Names(bool halftone) {
  std::vector<std::string> names = {"smooth", "photo", "grain_light", "grain_heavy"};
  if (halftone) names.push_back("halftone");
  return names;
}

// Fails the whole program: a benchmark without its input would measure nothing.
[[noreturn]] inline void Fail(const std::string& why) {
  std::fprintf(stderr, "bench inputs: %s\n", why.c_str());
  std::exit(2);
}

struct SNoise {
  uint32_t state;
  uint32_t Next() { return state = state * 1664525u + 1013904223u; }
  // About normal, mean 0, deviation 1 (the sum of four uniforms).
  double Normal() {
    double s = 0;
    for (int i = 0; i < 4; ++i) s += (Next() >> 8) / 16777216.0;
    return (s - 2.0) * 1.7320508;
  }
};

inline uint16_t Clamp16(double v) { return uint16_t(v < 0 ? 0 : v > 65535 ? 65535 : v); }

inline std::vector<uint16_t> Smooth() {
  std::vector<uint16_t> page(kSamples);
  uint32_t noise = 2024;
  for (uint32_t y = 0; y < kLines; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const bool speck = (x * 7 + y * 13) % 389 == 0;
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        uint32_t v = 12000 + x * 30000 / kWidth + y * 15000 / kLines + c * 4000 + (noise >> 21);
        if (speck) v = 2000;
        page[(size_t(y) * kWidth + x) * 3 + c] = uint16_t(v);
      }
    }
  return page;
}

inline std::vector<uint16_t> Photo() {
  const char* path = std::getenv("KORA_BENCH_PHOTO");
  if (!path || !*path) Fail("KORA_BENCH_PHOTO names no scan; run the benchmarks through bench/run.sh");
  cv::Mat scan = cv::imread(path, cv::IMREAD_UNCHANGED);
  if (scan.empty() || scan.type() != CV_16UC3 || scan.cols < int(kWidth) || scan.rows < int(kLines))
    Fail(std::string("the scan ") + path + " is not a 48-bit colour image of at least 4960 x 1024");
  cv::Mat rgb;
  cv::cvtColor(scan(cv::Rect(0, 0, int(kWidth), int(kLines))), rgb, cv::COLOR_BGR2RGB);
  std::vector<uint16_t> page(kSamples);
  for (uint32_t y = 0; y < kLines; ++y)
    std::memcpy(&page[size_t(y) * kWidth * 3], rgb.ptr<uint16_t>(int(y)), size_t(kWidth) * 6);
  return page;
}

// Grain of the given deviation (in 8-bit levels), the same clump on the three channels with a
// little colour, and round specks of one to three pixels across, dark or bright, one every
// speckArea pixels.
inline std::vector<uint16_t> Grained(std::vector<uint16_t> page, double deviation, uint32_t speckArea, uint32_t seed) {
  SNoise noise{seed};
  std::vector<float> clump(size_t(kWidth / 2 + 1) * (kLines / 2 + 1));
  for (float& g : clump) g = float(noise.Normal());
  for (uint32_t y = 0; y < kLines; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double g = clump[size_t(y / 2) * (kWidth / 2 + 1) + x / 2] * 0.8 + noise.Normal() * 0.6;
      for (int c = 0; c < 3; ++c) {
        uint16_t& v = page[(size_t(y) * kWidth + x) * 3 + c];
        v = Clamp16(v + 256.0 * deviation * (g + 0.25 * noise.Normal()));
      }
    }
  const uint32_t specks = kWidth * kLines / speckArea;
  for (uint32_t i = 0; i < specks; ++i) {
    const int cx = int(noise.Next() % kWidth), cy = int(noise.Next() % kLines), r = int(noise.Next() % 2);
    const uint16_t level = (noise.Next() & 1) ? 3000 : 62000;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= int(kWidth) || y >= int(kLines) || dx * dx + dy * dy > r * r) continue;
        for (int c = 0; c < 3; ++c) page[(size_t(y) * kWidth + size_t(x)) * 3 + c] = level;
      }
  }
  return page;
}

// The photo printed with a clustered-dot screen per ink (15, 45 and 75 degrees, four-pixel
// cells), each dot as large as the photo's tone there asks, scanned with sensor noise.
inline std::vector<uint16_t> Halftone(const std::vector<uint16_t>& photo) {
  std::vector<uint16_t> page(kSamples);
  const double angle[3] = {0.2618, 0.7854, 1.309};
  SNoise noise{99};
  for (uint32_t y = 0; y < kLines; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = (size_t(y) * kWidth + x) * 3 + c;
        const double ink = 1.0 - photo[i] / 65535.0;  // the share of the cell the dot covers
        const double ca = std::cos(angle[c]), sa = std::sin(angle[c]);
        const double u = (x * ca + y * sa) / 4.0, v = (y * ca - x * sa) / 4.0;
        const double du = u - std::floor(u) - 0.5, dv = v - std::floor(v) - 0.5;
        const bool dot = du * du + dv * dv < ink * 0.318;
        page[i] = uint16_t((dot ? 9000 : 58000) + (noise.Next() >> 20));
      }
  return page;
}

// The page of that name, made once.
inline const std::vector<uint16_t>& Page48(const std::string& name) {
  static std::map<std::string, std::vector<uint16_t>> pages;
  auto& page = pages[name];
  if (!page.empty()) return page;
  if (name == "smooth")
    page = Smooth();
  else if (name == "photo")
    page = Photo();
  else if (name == "grain_light")
    page = Grained(Page48("photo"), 2.0, 20000, 7);
  else if (name == "grain_heavy")
    page = Grained(Page48("photo"), 6.0, 2000, 11);
  else if (name == "halftone")
    page = Halftone(Page48("photo"));
  else
    Fail("no page named " + name);
  return page;
}

inline const uint8_t* Bytes48(const std::string& name) {
  return reinterpret_cast<const uint8_t*>(Page48(name).data());
}

// The same page at 24 bits: each sample's high byte.
inline const std::vector<uint8_t>& Page24(const std::string& name) {
  static std::map<std::string, std::vector<uint8_t>> pages;
  auto& page = pages[name];
  if (!page.empty()) return page;
  const std::vector<uint16_t>& wide = Page48(name);
  page.resize(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) page[i] = uint8_t(wide[i] >> 8);
  return page;
}

// Stops the program when a fast path's output differs from the plain one's: the fast path
// would then be measuring another filter.
inline void CheckSame(const std::string& what, const std::vector<uint8_t>& fast, const std::vector<uint8_t>& plain) {
  if (fast == plain) {
    std::printf("same output: %s\n", what.c_str());
    return;
  }
  size_t at = 0;
  while (at < fast.size() && at < plain.size() && fast[at] == plain[at]) ++at;
  std::fprintf(stderr, "FAST AND PLAIN DIFFER: %s (sizes %zu and %zu, first difference at byte %zu)\n", what.c_str(),
               fast.size(), plain.size(), at);
  std::exit(3);
}

}  // namespace BenchPages
