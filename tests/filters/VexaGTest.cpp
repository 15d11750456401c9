/*
 * Checks a line-by-line image filter that blends an edge-preserving mean with a median, using
 * parameter sets looked up in a binary parameter file. Small files are built in memory from grain
 * sets, synthetic pictures are pushed through VexaGInit, VexaGLine and VexaGEnd by RunGrain, and
 * the bytes that come back are compared with a slow per-pixel Reference or with the plain kernels.
 * Further tests read and write sets through VexaGAccess and pin the error codes. The filter holds
 * one running image as hidden state, so a start has to be matched by VexaGEnd before the next
 * start can succeed.
 */
#include "VexaG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "FilterParamFiles.h"
#include "FilterTeam.h"
#include "MacMemory.h"

namespace {

using namespace filtertest;

constexpr uint32_t kDpi = 600;
// Weights come first, then positions, both in thousandths. Position 200 with weight 0 reads back
// as point[1].x = 0.2 and y = 0, so the weight falls from full to nothing over the first fifth of
// the range.
const SGrainPointSet kExamplePoints = {{1000, 0, 0, 0, 0}, {0, 200, 400, 600, 1000}};
// Full weight at all five positions makes the mean an ordinary average, whatever the difference
// between neighbours.
const SGrainPointSet kFlatPoints = {{1000, 1000, 1000, 1000, 1000}, {0, 250, 500, 750, 1000}};

// One set that serves everything at level 0, reflective, class 0.
SGrainSet FilterSet(uint8_t blend, uint16_t mean10, uint16_t median10, uint8_t num, uint8_t den, uint32_t points = 0) {
  // With 9600 as its highest resolution the set also covers kDpi, and callers need not care which
  // set is picked. Radii are given in tenths, so 15 means 1.5, and num/den is the median ratio.
  return {0, 0, 0, 9600, 0, 1, blend, mean10, points, median10, num, den, 0};
}

SGrainBlock GrainBlock(std::vector<SGrainSet> sets) {
  SGrainBlock b;
  // Document types 0x1000 and 0x2000 map to class 1. A type without an entry, such as the 0x3000
  // of kReflective, falls back to class 0.
  b.classes = {{0x1000, 1}, {0x2000, 1}};
  b.points = {kExamplePoints, kFlatPoints};
  b.sets = std::move(sets);
  return b;
}

// Sets told apart by their carried byte.
SGrainBlock StandardGrain() {
  // Reading across: mode, sub-mode, class, highest resolution, level, function, blend, mean radius
  // in tenths, point set, median radius in tenths, ratio numerator and denominator, carried byte.
  // The tests depend on the order of the rows, since sets[0] is the one changed to provoke errors.
  return GrainBlock({
      {0, 0, 0, 600, 0, 1, 8, 15, 0, 20, 1, 2, 1},
      {0, 0, 0, 1200, 0, 1, 8, 15, 0, 20, 0, 3, 2},
      {0, 0, 1, 9600, 0, 1, 4, 30, 1, 40, 1, 1, 3},
      {1, 1, 0, 9600, 0, 1, 16, 80, 0, 160, 3, 4, 4},
      {1, 0, 0, 9600, 0, 0, 0, 15, 0, 15, 0, 1, 5},
      {0, 1, 0, 9600, 1, 1, 8, 15, 0, 20, 1, 2, 6},
      {0, 0, 0, 9600, 1, 0, 8, 15, 0, 20, 1, 2, 7},
  });
}

FilterParamFile GrainFile(const SGrainBlock& b = StandardGrain()) { return FilterParamFile(0x10a00, b.SubBlock()); }

// Holds mode (0 reflective, 1 film), sub-mode and document type. Wrapping the array in a struct
// lets it be copied, listed in braces and returned to a default, which a bare array does not
// allow.
struct Selector {
  uint16_t v[3];
};
constexpr Selector kReflective = {{0, 0, 0x3000}};

// Both resolutions get the same dpi because VexaGInit refuses an image whose two resolutions
// differ, with code 36.
tagVEXAG_IMAGE_INFO Info(uint32_t width, uint32_t lines, uint16_t samples, uint16_t bits, uint32_t dpi = kDpi) {
  return {width, lines, dpi, dpi, samples, bits};
}

// An image of tightly packed lines.
struct Picture {
  tagVEXAG_IMAGE_INFO info;
  Bytes pixels;
  // Width 9 with 3 samples of 16 bits gives 9 * 3 * 16 / 8 = 54 bytes. There is no padding, so
  // line y starts at y * LineBytes().
  size_t LineBytes() const { return size_t(info.width) * info.samplesPerPixel * info.bitsPerSample / 8; }
  const uint8_t* Line(uint32_t y) const { return pixels.data() + y * LineBytes(); }
  // Sample c of pixel (x, y), clamped into the image.
  uint32_t Sample(int32_t x, int32_t y, int c) const {
    // Clamping repeats the border pixels outward: in a picture 7 wide, x = -2 reads column 0 and x
    // = 8 reads column 6. The casts to signed matter, as unsigned arithmetic would turn -2 into a
    // huge column.
    x = std::clamp<int32_t>(x, 0, int32_t(info.width) - 1);
    y = std::clamp<int32_t>(y, 0, int32_t(info.lines) - 1);
    const uint8_t* p = Line(uint32_t(y)) + (size_t(x) * info.samplesPerPixel + c) * (info.bitsPerSample / 8);
    if (info.bitsPerSample == 8) return *p;
    uint16_t v;
    // Pixels live in a byte buffer, so the 16-bit value is copied out in host byte order instead
    // of being read through a cast pointer.
    std::memcpy(&v, p, 2);
    return v;
  }
  // Differences and medians work on 8-bit levels at either depth; a 16-bit sample contributes its
  // high byte, so 0x1234 counts as 0x12.
  uint32_t Level(int32_t x, int32_t y, int c) const {
    return info.bitsPerSample == 8 ? Sample(x, y, c) : Sample(x, y, c) >> 8;
  }
};

// Grain and noise: smooth shading with random detail and a sharp edge.
Picture Grainy(uint32_t width, uint32_t lines, uint16_t samples, uint16_t bits, uint32_t seed) {
  // The seed is passed by value, so the same arguments give the same picture again.
  Picture p = {Info(width, lines, samples, bits), {}};
  p.pixels.resize(p.LineBytes() * lines);
  for (uint32_t y = 0; y < lines; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < samples; ++c) {
        // In the top line, channel 0 runs from 15360 to 24359 on the left and from 48640 to 57639
        // on the right, which is levels 60 to 95 against 190 to 225. The noise therefore stays
        // partly inside the falling weights while the edge lies outside them.
        uint32_t v = (x < width / 2 ? 60 : 190) * 256 + (NextRandom(&seed) % 9000) + y * 100 + c * 1500;
        // Tall pictures need this limit: 48640 + 8999 + 98 * 100 + 2 * 1500 is 70439, which would
        // wrap to a dark value in 16 bits.
        v = std::min<uint32_t>(v, 65535);
        uint8_t* q = p.pixels.data() + y * p.LineBytes() + (size_t(x) * samples + c) * (bits / 8);
        if (bits == 8) {
          *q = uint8_t(v >> 8);
        } else {
          const uint16_t s = uint16_t(v);
          std::memcpy(q, &s, 2);
        }
      }
    }
  }
  return p;
}

// ready gets one entry per successful call, while output grows only on calls that delivered a
// line, so the two together show both the timing and the bytes.
struct GrainResult {
  uint32_t error = 0;
  std::vector<uint16_t> ready;
  Bytes output;
};

// Sends the image's lines one by one, then calls with no input until every line is out.
GrainResult RunGrain(const Picture& pic, FilterParamFile& file, Selector sel = kReflective, uint16_t level = 0) {
  GrainResult r;
  tagVEXAG_LINE_INFO line = {};
  // Init fills in line.inputLine, the filter's own buffer for the first line. From then on a
  // non-null pointer means the next call expects a line there, and null means no input is wanted.
  r.error = VexaGInit(file.Data(), file.Size(), kModel, sel.v, &pic.info, level, &line);
  if (r.error) return r;
  Bytes out(pic.LineBytes());
  uint32_t sent = 0, received = 0;
  // A normal run takes the line count plus at most the lower reach, which is 16 for the largest
  // median radius. The cap ends the loop if lines stop coming, and the output is then too short to
  // match.
  for (uint32_t calls = 0; received < pic.info.lines && calls < 3 * pic.info.lines + 40; ++calls) {
    if (line.inputLine) std::memcpy(line.inputLine, pic.Line(sent++), pic.LineBytes());
    line.outputLine = out.data();
    r.error = VexaGLine(&line);
    if (r.error) break;
    r.ready.push_back(line.outputReady);
    if (line.outputReady) {
      // The same buffer serves every call, so a delivered line has to be appended before the next
      // one overwrites it.
      Append(r.output, out);
      ++received;
    }
  }
  // Runs after a failed line too; otherwise the next VexaGInit would be refused with 241 because
  // an image is still active.
  VexaGEnd();
  return r;
}

// The filter as its description reads, pixel by pixel, for comparison.
Bytes Reference(const Picture& pic, const tagVEXAG_PARAM& prm) {
  const int channels = pic.info.samplesPerPixel;
  const bool wide = pic.info.bitsPerSample == 16;
  Bytes out(pic.pixels.size());
  // Cutting off the fraction loses nothing: offsets are whole pixels, so with radius 1.5 none
  // beyond 1 can lie inside the circle.
  const int meanReach = int(prm.meanRadius), medianReach = int(prm.medianRadius);
  for (int32_t y = 0; y < int32_t(pic.info.lines); ++y) {
    for (int32_t x = 0; x < int32_t(pic.info.width); ++x) {
      // The pixel itself enters with weight 100, so the later division cannot be by zero. The sum
      // fits 32 bits even at radius 8, where 197 pixels * 100 * 65535 is about 1.29 billion.
      uint32_t sum[3] = {}, weights = 100;
      for (int c = 0; c < channels; ++c) sum[c] = 100 * pic.Sample(x, y, c);
      for (int dy = -meanReach; dy <= meanReach; ++dy) {
        for (int dx = -meanReach; dx <= meanReach; ++dx) {
          // The centre is skipped because it is already counted. The circle includes its rim, and
          // radius 1.5 takes in the diagonals at 1.41, giving all eight neighbours.
          if ((dx == 0 && dy == 0) || prm.meanRadius < std::sqrt(double(dx * dx + dy * dy))) continue;
          uint32_t index = 0;
          for (int c = 0; c < channels; ++c)
            index += uint32_t(std::abs(int(pic.Level(x, y, c)) - int(pic.Level(x + dx, y + dy, c))));
          // The weight table is indexed by the summed difference of three channels, 0 to 765.
          // Tripling a grey difference puts it on the same scale: 51 levels become index 153, as
          // for a colour pixel that differs by 51 in each channel.
          if (channels == 1) index *= 3;
          const uint32_t w = prm.weight[index];
          for (int c = 0; c < channels; ++c) sum[c] += w * pic.Sample(x + dx, y + dy, c);
          weights += w;
        }
      }
      for (int c = 0; c < channels; ++c) {
        std::vector<uint32_t> levels;
        for (int dy = -medianReach; dy <= medianReach; ++dy)
          for (int dx = -medianReach; dx <= medianReach; ++dx)
            if (prm.medianRadius >= std::sqrt(double(dx * dx + dy * dy))) levels.push_back(pic.Level(x + dx, y + dy, c));
        std::sort(levels.begin(), levels.end());
        // The circle is symmetric about its centre, so the count is odd and this is the true
        // middle: radius 2 gives 13 levels and picks element 6. At 16 bits, 257 stretches a level
        // over the full range, 255 becoming 65535.
        const int32_t m = int32_t(levels[(levels.size() + 1) / 2 - 1]) * (wide ? 257 : 1);
        const int32_t p = int32_t(pic.Sample(x, y, c));
        // Moves the pixel towards the median by strength/256, rounding down even when the step is
        // negative. With p = 100, m = 75 and strength 128 the step is -12.5, floored to -13,
        // giving 87; plain integer division would give 88. Strength is at most 256, so v stays
        // between p and m and cannot go negative.
        const int32_t v = p + int32_t(std::floor(double(prm.medianStrength) * (m - p) / 256.0));
        const uint32_t mean = sum[c] / weights;
        // Blend counts sixteenths of the median side. Blend 8 with v = 87 and mean = 90 gives (696
        // + 720) >> 4 = 88, the half being dropped.
        const uint32_t o = (prm.blend * uint32_t(v) + (16 - prm.blend) * mean) >> 4;
        uint8_t* q = out.data() + y * pic.LineBytes() + (size_t(x) * channels + c) * (wide ? 2 : 1);
        if (wide) {
          const uint16_t s = uint16_t(o);
          std::memcpy(q, &s, 2);
        } else {
          *q = uint8_t(o);
        }
      }
    }
  }
  return out;
}

// Brackets each test so that hidden filter state cannot pass from one to the next, and fails a
// test whose image memory is still held after VexaGEnd.
class VexaG : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ending first releases an image that an earlier test may have left running, so that its
    // handles are not counted in the starting number.
    VexaGEnd();
    mHandles = KoraMemLiveHandles();
  }
  void TearDown() override {
    // Allocation failures are switched off first, so a test that stopped halfway cannot leave them
    // on for the tests after it.
    KoraMemSetFailAfter(-1);
    VexaGEnd();
    EXPECT_EQ(KoraMemLiveHandles(), mHandles) << "the raster was left behind";
  }
  long mHandles = 0;
};

// The image size and depth are fixed because these lookups vary only the selector, resolution and
// level. The function returns the access code, and p is filled on success.
uint32_t Read(FilterParamFile& f, Selector sel, uint32_t dpi, uint16_t level, tagVEXAG_PARAM* p) {
  const tagVEXAG_IMAGE_INFO info = Info(10, 10, 1, 8, dpi);
  return VexaGAccess(f.Data(), f.Size(), kModel, sel.v, &info, level, p, kVexaGRead);
}

// ---- Parameter sets ----

TEST_F(VexaG, ReadsTheSetForTheKeys) {
  FilterParamFile f = GrainFile();
  tagVEXAG_PARAM p = {};
  ASSERT_EQ(Read(f, kReflective, 600, 0, &p), 0u);
  EXPECT_EQ(p.carried, 1);
  EXPECT_EQ(p.classId, 0);
  EXPECT_EQ(p.function, 1u);
  EXPECT_EQ(p.blend, 8);
  EXPECT_DOUBLE_EQ(p.meanRadius, 1.5);
  EXPECT_DOUBLE_EQ(p.medianRadius, 2.0);
  EXPECT_DOUBLE_EQ(p.medianRatio, 0.5);
  EXPECT_EQ(p.medianStrength, 128u);
  EXPECT_DOUBLE_EQ(p.point[1].x, 0.2);
  EXPECT_DOUBLE_EQ(p.point[0].y, 1.0);
  // The weights fall from 100 and reach 0 at index 152: a grey neighbour 51 levels off no
  // longer counts.
  const uint8_t head[] = {100, 99, 98, 98, 97};
  // The weight drops in a straight line from 100 to 0 at index 0.2 * 765 = 153, and the fraction
  // is cut off: index 1 gives 99.3, index 3 gives 98.04, and index 151 still gives 1.3.
  EXPECT_TRUE(std::equal(head, head + 5, p.weight));
  EXPECT_EQ(p.weight[151], 1);
  EXPECT_EQ(p.weight[152], 0);
  EXPECT_EQ(*std::max_element(p.weight + 152, p.weight + kVexaGWeights), 0);

  struct Case {
    const char* what;
    Selector sel;
    uint32_t dpi;
    uint16_t level;
    uint8_t carried;  // 0: none (216)
  };
  // A set's resolution is an upper limit, so 601 to 1200 dpi take the 1200 set. The level must
  // match exactly, as must the class that the document type maps to.
  const Case cases[] = {
      {"400 dpi takes the 600 set", kReflective, 400, 0, 1},
      {"800 dpi the 1200 set", kReflective, 800, 0, 2},
      {"2400 dpi none", kReflective, 2400, 0, 0},
      {"text is class 1", {{0, 0, 0x1000}}, 2400, 0, 3},
      {"illustration too", {{0, 0, 0x2ABC}}, 600, 0, 3},
      {"no class entry: class 0", {{0, 0, 0xF000}}, 600, 0, 1},
      {"film, sub-mode 1", {{1, 1, 0x3000}}, 600, 0, 4},
      {"film, sub-mode 0", {{1, 0, 0x3000}}, 600, 0, 5},
      {"reflective reads sub-mode 0 whatever it is given", {{0, 1, 0x3000}}, 600, 1, 7},
      {"level 1", kReflective, 9600, 1, 7},
      {"level 2 has no set", kReflective, 600, 2, 0},
  };
  for (const Case& c : cases) {
    // Clearing p keeps the carried byte of the previous case from passing for a fresh result.
    p = {};
    const uint32_t err = Read(f, c.sel, c.dpi, c.level, &p);
    EXPECT_EQ(err, c.carried ? 0u : 216u) << c.what;
    if (c.carried) {
      EXPECT_EQ(p.carried, c.carried) << c.what;
    }
  }
  // Strength is the ratio times 256: the text set has 1/1 and gives 256, while the 1200 dpi set
  // has 0/3 and gives 0.
  ASSERT_EQ(Read(f, {{0, 0, 0x1000}}, 600, 0, &p), 0u);
  EXPECT_EQ(p.medianStrength, 256u);
  ASSERT_EQ(Read(f, kReflective, 1200, 0, &p), 0u);
  EXPECT_EQ(p.medianStrength, 0u);

  SGrainBlock twice = StandardGrain();
  twice.classes.push_back({0x3000, 1});
  // If the first entry won, type 0x3000 would be class 1 and the carried byte would be 3 instead
  // of 1.
  twice.classes.push_back({0x3000, 0});  // the last entry of a type wins
  FilterParamFile g = GrainFile(twice);
  ASSERT_EQ(Read(g, kReflective, 600, 0, &p), 0u);
  EXPECT_EQ(p.carried, 1);

  // Only a point set, by the record's index.
  const tagVEXAG_IMAGE_INFO info = Info(10, 10, 1, 8);
  tagVEXAG_PARAM q = {};
  q.pointSetIndex = 1;
  // Level 2 has no set, yet the call succeeds, which shows that a points-only read does not search
  // for one. Index 1 selects kFlatPoints; index 2 is past the two point sets and gives 216.
  ASSERT_EQ(VexaGAccess(f.Data(), f.Size(), kModel, kReflective.v, &info, 2, &q, kVexaGReadPoints), 0u);
  EXPECT_DOUBLE_EQ(q.point[2].x, 0.5);
  EXPECT_DOUBLE_EQ(q.point[3].y, 1.0);
  EXPECT_EQ(q.weight[0], 0);  // not rebuilt
  q.pointSetIndex = 2;
  EXPECT_EQ(VexaGAccess(f.Data(), f.Size(), kModel, kReflective.v, &info, 2, &q, kVexaGReadPoints), 216u);
  EXPECT_EQ(VexaGAccess(f.Data(), f.Size(), kModel, kReflective.v, &info, 0, &q, 3), 241u);
  EXPECT_EQ(VexaGAccess(nullptr, f.Size(), kModel, kReflective.v, &info, 0, &q, kVexaGRead), 64u);
}

TEST_F(VexaG, WritesASetBackInTheFilesEncodings) {
  FilterParamFile f = GrainFile();
  tagVEXAG_PARAM p = {};
  ASSERT_EQ(Read(f, kReflective, 600, 0, &p), 0u);
  // The values chosen are exact in the file's units, tenths for radii and thousandths for points,
  // so they can be compared for equality after the round trip.
  p.blend = 12;
  p.meanRadius = 3.5;
  p.medianRadius = 9.0;
  p.medianRatio = 0.25;
  p.point[1] = {0.3, 0.5};
  p.carried = 99;
  const tagVEXAG_IMAGE_INFO info = Info(10, 10, 1, 8);
  ASSERT_EQ(VexaGAccess(f.Data(), f.Size(), kModel, kReflective.v, &info, 0, &p, kVexaGWrite), 0u);
  tagVEXAG_PARAM q = {};
  ASSERT_EQ(Read(f, kReflective, 600, 0, &q), 0u);
  EXPECT_EQ(q.blend, 12);
  EXPECT_DOUBLE_EQ(q.meanRadius, 3.5);
  EXPECT_DOUBLE_EQ(q.medianRadius, 9.0);
  EXPECT_DOUBLE_EQ(q.medianRatio, 0.25);
  EXPECT_EQ(q.medianStrength, 64u);
  EXPECT_DOUBLE_EQ(q.point[1].x, 0.3);
  EXPECT_DOUBLE_EQ(q.point[1].y, 0.5);
  EXPECT_EQ(q.carried, 99);

  // This snapshot is compared with the whole file after the refused writes, so a write that stored
  // some fields before finding the bad one would show up.
  const Bytes before = f.bytes;
  // Each entry breaks one rule. For example, point[3].x = 0.2 falls below point[2].x = 0.4, so the
  // positions no longer rise. A bad value handed in for writing gives 240, while blend 17 found in
  // the file gives 216.
  const std::function<void(tagVEXAG_PARAM&)> wrong[] = {
      [](tagVEXAG_PARAM& r) { r.function = 2; },       [](tagVEXAG_PARAM& r) { r.blend = 17; },
      [](tagVEXAG_PARAM& r) { r.meanRadius = 8.5; },   [](tagVEXAG_PARAM& r) { r.pointSetIndex = 2; },
      [](tagVEXAG_PARAM& r) { r.point[2].y = 1.1; },   [](tagVEXAG_PARAM& r) { r.point[0].x = 0.1; },
      [](tagVEXAG_PARAM& r) { r.point[3].x = 0.2; },   [](tagVEXAG_PARAM& r) { r.point[4].x = 0.9; },
      [](tagVEXAG_PARAM& r) { r.medianRadius = 1.0; }, [](tagVEXAG_PARAM& r) { r.medianRatio = 1.5; },
  };
  for (size_t i = 0; i < std::size(wrong); ++i) {
    // Starting from the valid set read back above leaves the changed field as the sole reason for
    // a refusal.
    tagVEXAG_PARAM r = q;
    wrong[i](r);
    EXPECT_EQ(VexaGAccess(f.Data(), f.Size(), kModel, kReflective.v, &info, 0, &r, kVexaGWrite), 240u) << i;
  }
  EXPECT_EQ(f.bytes, before);
}

TEST_F(VexaG, RefusesArgumentsAndParameterFilesWithTheirCodes) {
  // The variable may share its name with the library namespace: before :: the language looks up
  // only namespaces, types and templates, so std::function below still resolves. Inside the
  // lambdas, std.sets means this block.
  const SGrainBlock std = StandardGrain();
  struct Case {
    const char* what;
    std::function<void(FilterParamFile&, Selector&, tagVEXAG_IMAGE_INFO&, uint16_t&)> change;
    uint32_t expected;
  };
  // Returns a change that rebuilds the file with set 0 altered. It captures by value because the
  // returned function outlives the arguments of this call.
  auto set = [std](std::function<void(SGrainSet&)> change) {
    return [std, change](FilterParamFile& f, Selector&, tagVEXAG_IMAGE_INFO&, uint16_t&) {
      SGrainBlock b = std;
      change(b.sets[0]);
      f = GrainFile(b);
    };
  };
  // Replaces point set 0, which is the one set 0 refers to, so the bad points are reached by the
  // lookup.
  auto points = [std](SGrainPointSet ps) {
    return [std, ps](FilterParamFile& f, Selector&, tagVEXAG_IMAGE_INFO&, uint16_t&) {
      SGrainBlock b = std;
      b.points[0] = ps;
      f = GrainFile(b);
    };
  };
  typedef tagVEXAG_IMAGE_INFO Info_;
  // The valid case comes first and shows that the unchanged arguments succeed, so each later code
  // comes from its own change. Some cases also fix the order of checks: a zero x resolution
  // differs from the y resolution as well, but must give 34 and not 36.
  const Case cases[] = {
      {"valid", [](FilterParamFile&, Selector&, Info_&, uint16_t&) {}, 0},
      {"mode", [](FilterParamFile&, Selector& s, Info_&, uint16_t&) { s.v[0] = 2; }, 16},
      {"film sub-mode", [](FilterParamFile&, Selector& s, Info_&, uint16_t&) {
         s.v[0] = 1;
         s.v[1] = 2;
       }, 17},
      {"document type", [](FilterParamFile&, Selector& s, Info_&, uint16_t&) { s.v[2] = 0x8000; }, 18},
      {"width", [](FilterParamFile&, Selector&, Info_& i, uint16_t&) { i.width = 0; }, 32},
      {"lines", [](FilterParamFile&, Selector&, Info_& i, uint16_t&) { i.lines = 0; }, 33},
      {"x resolution", [](FilterParamFile&, Selector&, Info_& i, uint16_t&) { i.xResolution = 0; }, 34},
      {"y resolution", [](FilterParamFile&, Selector&, Info_& i, uint16_t&) { i.yResolution = 0; }, 35},
      {"resolutions differ", [](FilterParamFile&, Selector&, Info_& i, uint16_t&) { i.yResolution = 300; }, 36},
      {"samples", [](FilterParamFile&, Selector&, Info_& i, uint16_t&) { i.samplesPerPixel = 2; }, 37},
      {"bits", [](FilterParamFile&, Selector&, Info_& i, uint16_t&) { i.bitsPerSample = 12; }, 38},
      {"level", [](FilterParamFile&, Selector&, Info_&, uint16_t& l) { l = 3; }, 48},
      {"file signature", [](FilterParamFile& f, Selector&, Info_&, uint16_t&) { f.bytes[1] = 'x'; }, 209},
      {"file size", [](FilterParamFile& f, Selector&, Info_&, uint16_t&) { f.Put32(12, 5); }, 210},
      {"block missing", [](FilterParamFile& f, Selector&, Info_&, uint16_t&) { f.Put32(f.BlockEntry(), 0x10400); }, 211},
      {"block header", [](FilterParamFile& f, Selector&, Info_&, uint16_t&) { f.bytes[f.BlockHeader() + 2] = 'x'; },
       213},
      {"product missing", [](FilterParamFile& f, Selector&, Info_&, uint16_t&) { f.bytes[f.ProductEntry() + 9] = 'x'; },
       214},
      {"sub-block size", [](FilterParamFile& f, Selector&, Info_&, uint16_t&) { f.Put32(f.Sub() + 12, 100); }, 215},
      {"sub-block version", [](FilterParamFile& f, Selector&, Info_&, uint16_t&) { f.Put32(f.Sub() + 8, 0x10002); },
       216},
      {"class count past the sub-block",
       [std](FilterParamFile& f, Selector&, Info_&, uint16_t&) { f.Put32(f.Sub() + std.ClassTable(), 0x01000000); },
       215},
      {"set count past the sub-block",
       [std](FilterParamFile& f, Selector&, Info_&, uint16_t&) {
         f.Put32(f.Sub() + std.SetTable(), uint32_t(std.sets.size() + 1));
       },
       215},
      {"no set for the key", [](FilterParamFile&, Selector&, Info_& i, uint16_t&) { i.xResolution = i.yResolution = 9601; },
       216},
      {"function 2", set([](SGrainSet& s) { s.function = 2; }), 216},
      {"blend 17", set([](SGrainSet& s) { s.blend = 17; }), 216},
      {"mean radius 1.4", set([](SGrainSet& s) { s.meanRadius10 = 14; }), 216},
      {"mean radius 8.1", set([](SGrainSet& s) { s.meanRadius10 = 81; }), 216},
      {"point set index", set([](SGrainSet& s) { s.pointSet = 2; }), 216},
      {"median radius 1.4", set([](SGrainSet& s) { s.medianRadius10 = 14; }), 216},
      {"median radius 16.1", set([](SGrainSet& s) { s.medianRadius10 = 161; }), 216},
      {"ratio denominator 0", set([](SGrainSet& s) { s.denominator = 0; }), 216},
      {"ratio above 1", set([](SGrainSet& s) { s.numerator = 3; }), 216},
      {"weight above 1000", points({{1001, 0, 0, 0, 0}, {0, 200, 400, 600, 1000}}), 216},
      {"positions that do not rise", points({{1000, 0, 0, 0, 0}, {0, 250, 250, 750, 1000}}), 240},
      {"first position not 0", points({{1000, 0, 0, 0, 0}, {10, 250, 500, 750, 1000}}), 240},
      {"last position not 1000", points({{1000, 0, 0, 0, 0}, {0, 250, 500, 750, 999}}), 240},
  };
  for (const Case& c : cases) {
    FilterParamFile f = GrainFile();
    Selector sel = kReflective;
    // 500 dpi, reflective, level 0 leads to set 0 with its limit of 600, the set that the changes
    // above alter.
    tagVEXAG_IMAGE_INFO info = Info(16, 8, 3, 16, 500);
    uint16_t level = 0;
    c.change(f, sel, info, level);
    Bytes exact = f.bytes;
    tagVEXAG_LINE_INFO line = {};
    EXPECT_EQ(VexaGInit(exact.data(), uint32_t(exact.size()), kModel, sel.v, &info, level, &line), c.expected)
        << c.what;
    // Ends the image that the valid case started, so that it does not keep running through the
    // later cases.
    VexaGEnd();
  }
  FilterParamFile f = GrainFile();
  const tagVEXAG_IMAGE_INFO info = Info(16, 8, 1, 8);
  tagVEXAG_LINE_INFO line = {};
  EXPECT_EQ(VexaGInit(nullptr, f.Size(), kModel, kReflective.v, &info, 0, &line), 64u);
  EXPECT_EQ(VexaGInit(f.Data(), 0, kModel, kReflective.v, &info, 0, &line), 240u);
  EXPECT_EQ(VexaGInit(f.Data(), f.Size(), nullptr, kReflective.v, &info, 0, &line), 64u);
  EXPECT_EQ(VexaGInit(f.Data(), f.Size(), kModel, kReflective.v, &info, 0, nullptr), 64u);
}

TEST_F(VexaG, TheShippedFileServesEveryKeyUpToTheLargestResolution) {
  Bytes file = ShippedParamFile();
  ASSERT_FALSE(file.empty());
  // Reflective and both film sub-modes are crossed with the types, resolutions and levels. 601
  // lies just past a round limit and 9600 is the highest resolution tried.
  for (const Selector sel : {Selector{{0, 0, 0}}, Selector{{1, 0, 0}}, Selector{{1, 1, 0}}}) {
    for (uint16_t type : {0x0080, 0x1000, 0x2000, 0x3000, 0xF000}) {
      Selector s = sel;
      s.v[2] = type;
      for (uint32_t dpi : {50u, 300u, 600u, 601u, 2400u, 9600u}) {
        for (uint16_t level = 0; level <= 2; ++level) {
          const tagVEXAG_IMAGE_INFO info = Info(10, 10, 3, 8, dpi);
          tagVEXAG_PARAM p = {};
          EXPECT_EQ(VexaGAccess(file.data(), uint32_t(file.size()), kModel, s.v, &info, level, &p, kVexaGRead), 0u)
              << s.v[0] << " " << s.v[1] << " " << type << " " << dpi << " " << level;
        }
      }
    }
  }
}

// ---- The line protocol ----

TEST_F(VexaG, DeliversEveryLineOnceBehindTheBottomReach) {
  // Mean radius 1.5 and median radius 2: the lower reach is 2.
  FilterParamFile f = GrainFile(GrainBlock({FilterSet(16, 15, 20, 0, 1)}));
  for (uint32_t lines : {1u, 2u, 3u, 9u}) {
    Picture pic = Grainy(7, lines, 1, 8, lines);
    GrainResult r = RunGrain(pic, f);
    ASSERT_EQ(r.error, 0u);
    // No output while the lines read before a call are below the reach and below lines - 1.
    std::vector<uint16_t> expected;
    // With 9 lines two calls return nothing and nine deliver, 11 in all. With 2 lines only one
    // call returns nothing, because the image ends before the reach is filled, and a single line
    // comes out at once.
    for (uint32_t read = 0; read < std::min(2u, lines - 1); ++read) expected.push_back(0);
    expected.resize(expected.size() + lines, 1);
    EXPECT_EQ(r.ready, expected) << lines << " lines";
    EXPECT_EQ(r.output, pic.pixels);  // strength 0 and blend 16: the pixel itself
  }

  // Copy: every call gives its own line back, at once.
  FilterParamFile copy = GrainFile(GrainBlock({{0, 0, 0, 9600, 0, 0, 8, 15, 0, 20, 1, 2, 0}}));
  // Function 0 is the copy, so the radii, blend and ratio in its set must have no effect on the
  // bytes.
  Picture pic = Grainy(9, 5, 3, 16, 1);
  GrainResult r = RunGrain(pic, copy);
  EXPECT_EQ(r.ready, std::vector<uint16_t>(5, 1));
  EXPECT_EQ(r.output, pic.pixels);
}

TEST_F(VexaG, CallsOutOfStepChangeNothing) {
  FilterParamFile f = GrainFile(GrainBlock({FilterSet(8, 20, 30, 1, 2)}));
  Picture pic = Grainy(12, 6, 3, 8, 2);
  const GrainResult clean = RunGrain(pic, f);
  ASSERT_EQ(clean.error, 0u);

  tagVEXAG_LINE_INFO line = {};
  ASSERT_EQ(VexaGInit(f.Data(), f.Size(), kModel, kReflective.v, &pic.info, 0, &line), 0u);
  Bytes out(pic.LineBytes()), got, stray(pic.LineBytes());
  uint32_t sent = 0;
  while (got.size() < pic.pixels.size()) {
    // The real line is already in the filter's buffer before the two faulty calls. Had either of
    // them consumed it, later output would shift and differ from the clean run.
    if (line.inputLine) std::memcpy(line.inputLine, pic.Line(sent++), pic.LineBytes());
    // The faulty calls get a copy, so whatever they write to the structure leaves line as the last
    // good call set it.
    tagVEXAG_LINE_INFO wrong = line;
    wrong.inputLine = stray.data();
    wrong.outputLine = out.data();
    EXPECT_EQ(VexaGLine(&wrong), 80u);
    wrong = line;
    wrong.outputLine = nullptr;
    EXPECT_EQ(VexaGLine(&wrong), 81u);
    line.outputLine = out.data();
    ASSERT_EQ(VexaGLine(&line), 0u);
    if (line.outputReady) Append(got, out);
  }
  EXPECT_EQ(got, clean.output);
  EXPECT_EQ(line.inputLine, nullptr);
  // Two different ends: once all lines are delivered a further call gives 82, and after VexaGEnd
  // the same call gives 241.
  EXPECT_EQ(VexaGLine(&line), 82u);
  VexaGEnd();
  EXPECT_EQ(VexaGLine(&line), 241u);  // the raster is gone
}

// ---- The pixels ----

TEST_F(VexaG, BlendAndStrengthExtremesGiveMeanMedianOrThePixel) {
  struct Case {
    const char* what;
    SGrainSet set;
  };
  const Case cases[] = {
      {"blend 16, strength 0: the pixel", FilterSet(16, 30, 50, 0, 1)},
      {"blend 16, strength 256: the median", FilterSet(16, 20, 35, 1, 1)},
      {"blend 0, even weights: the mean", FilterSet(0, 25, 20, 1, 2, 1)},
      {"blend 0, falling weights: the edge-preserving mean", FilterSet(0, 40, 20, 1, 2, 0)},
      {"half and half", FilterSet(8, 15, 80, 1, 3, 0)},
      {"largest masks", FilterSet(5, 80, 160, 2, 3, 0)},
  };
  struct Size {
    uint32_t width, lines;
  };
  // An ordinary image, one narrower than both reaches (every pixel near an edge) and one
  // shorter than them.
  const Size sizes[] = {{37, 29}, {6, 21}, {30, 3}};
  for (const Case& c : cases) {
    FilterParamFile f = GrainFile(GrainBlock({c.set}));
    tagVEXAG_PARAM prm = {};
    // The reference takes its weights from this same read, so the comparison below covers how
    // weights are applied; the table's own values are pinned in ReadsTheSetForTheKeys.
    ASSERT_EQ(Read(f, kReflective, kDpi, 0, &prm), 0u);
    for (uint16_t samples : {1, 3}) {
      for (uint16_t bits : {8, 16}) {
        for (const Size& s : sizes) {
          Picture pic = Grainy(s.width, s.lines, samples, bits, s.width * 7 + bits + samples);
          GrainResult r = RunGrain(pic, f);
          ASSERT_EQ(r.error, 0u);
          EXPECT_EQ(r.output, Reference(pic, prm)) << c.what << ", " << samples * bits << " bits, " << s.width << " x "
                                                   << s.lines;
          // Here v equals the pixel and (16 * v) >> 4 gives it back, so the output can be checked
          // against the input without relying on Reference.
          if (c.set.blend == 16 && c.set.numerator == 0) {
            EXPECT_EQ(r.output, pic.pixels);
          }
        }
      }
    }
  }
}

TEST_F(VexaG, AMeanWithFallingWeightsKeepsAnEdge) {
  // Grey 8-bit, weights 0 from a difference of 51 levels on: a step of 100 levels stays sharp.
  FilterParamFile f = GrainFile(GrainBlock({FilterSet(0, 30, 20, 0, 1, 0)}));
  Picture pic = {Info(20, 12, 1, 8), Bytes(240, 0)};
  // The sides hold 50 to 52 and 150 to 152. Across the step the difference is at least 98 levels,
  // index 294, with weight 0; within a side it is at most 2 levels, index 6, with weight 96.
  // Columns 9 and 10 therefore average only their own side.
  for (uint32_t y = 0; y < 12; ++y)
    for (uint32_t x = 0; x < 20; ++x) pic.pixels[y * 20 + x] = uint8_t((x < 10 ? 50 : 150) + (x + y) % 3);
  GrainResult r = RunGrain(pic, f);
  ASSERT_EQ(r.error, 0u);
  for (uint32_t y = 0; y < 12; ++y) {
    EXPECT_LE(r.output[y * 20 + 9], 53) << y;
    EXPECT_GE(r.output[y * 20 + 10], 150) << y;
  }
}

// The fast kernels and their threads against the plain kernels, which define the output.
struct KernelChoice {
  explicit KernelChoice(bool plain) { VexaGUsePlainKernels(plain); }
  ~KernelChoice() { VexaGUsePlainKernels(false); }
};

GrainResult RunWith(bool plain, unsigned threads, const Picture& pic, FilterParamFile& file, Selector sel = kReflective,
                    uint16_t level = 0) {
  // The choice and the team must both outlive RunGrain, so they are named objects; an unnamed
  // temporary would be gone before the image started.
  KernelChoice choice(plain);
  StFilterTeam team(threads);
  return RunGrain(pic, file, sel, level);
}

TEST_F(VexaG, TheFastKernelsGiveThePlainKernelsBytes) {
  struct Size {
    uint32_t width, lines;
  };
  // One pixel; narrower than the masks; as tall as the windows; odd widths from 1 to 3 x the
  // window high, so lines meet both the top and the bottom.
  const Size sizes[] = {{1, 1}, {9, 40}, {33, 33}, {47, 17}, {101, 99}, {70, 2}};
  const SGrainSet sets[] = {FilterSet(8, 15, 20, 1, 2), FilterSet(5, 80, 160, 2, 3, 0), FilterSet(0, 40, 100, 1, 1, 1),
                            FilterSet(16, 25, 65, 1, 3, 0)};
  for (const SGrainSet& set : sets) {
    FilterParamFile f = GrainFile(GrainBlock({set}));
    for (uint16_t samples : {1, 3}) {
      for (uint16_t bits : {8, 16}) {
        for (const Size& s : sizes) {
          const Picture pic = Grainy(s.width, s.lines, samples, bits, s.width + s.lines + bits);
          // Each run ends its image and restores the kernel choice before the next begins, so the
          // two can follow each other in one declaration.
          const GrainResult plain = RunWith(true, 1, pic, f), fast = RunWith(false, 1, pic, f);
          ASSERT_EQ(plain.error, 0u);
          EXPECT_EQ(fast.error, 0u);
          EXPECT_EQ(fast.output, plain.output) << "mean " << set.meanRadius10 << " median " << set.medianRadius10 << ", "
                                               << samples * bits << " bits, " << s.width << " x " << s.lines;
        }
      }
    }
  }

  // Every set the shipped file holds, at each depth.
  FilterParamFile file = GrainFile();
  file.bytes = ShippedParamFile();
  ASSERT_FALSE(file.bytes.empty());
  std::vector<std::vector<double>> seen;
  for (const Selector sel : {Selector{{0, 0, 0x3000}}, Selector{{1, 0, 0x1000}}, Selector{{1, 1, 0x2000}},
                             Selector{{0, 0, 0xF000}}, Selector{{0, 0, 0x1000}}, Selector{{0, 0, 0x2000}}}) {
    for (uint32_t dpi : {300u, 600u, 1200u, 2400u}) {
      for (uint16_t level = 0; level <= 2; ++level) {
        tagVEXAG_PARAM p = {};
        ASSERT_EQ(Read(file, sel, dpi, level, &p), 0u);
        // Different keys often lead to the same set, so sets are told apart by the values that
        // shape the output. Strength stands in for the ratio, and copy sets are skipped because
        // they use no kernel.
        const std::vector<double> key = {double(p.function), double(p.blend), p.meanRadius, p.medianRadius,
                                         double(p.medianStrength), double(p.pointSetIndex)};
        if (p.function == 0 || std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
        seen.push_back(key);
        for (uint16_t samples : {1, 3}) {
          for (uint16_t bits : {8, 16}) {
            Picture pic = Grainy(61, 37, samples, bits, dpi + level);
            // Grainy stamps 600 dpi on its pictures. Without this change RunGrain would look up
            // the 600 dpi set each time, not the one just read into p.
            pic.info.xResolution = pic.info.yResolution = dpi;
            const GrainResult plain = RunWith(true, 1, pic, file, sel, level);
            ASSERT_EQ(plain.error, 0u);
            EXPECT_EQ(RunWith(false, 1, pic, file, sel, level).output, plain.output)
                << "shipped set at " << dpi << " dpi, level " << level << ", " << samples * bits << " bits";
          }
        }
      }
    }
  }
  // Guards against a loop that passes because it skipped everything, as it would if the file held
  // nothing but copy sets.
  EXPECT_GT(seen.size(), 1u);

  // Lines wide enough to be cut among threads, evenly or not.
  FilterParamFile f = GrainFile(GrainBlock({FilterSet(5, 80, 160, 2, 3, 0)}));
  for (uint16_t bits : {8, 16}) {
    // 1100 pixels divide evenly among 2 and 4 threads but leave 2 over among 3. The largest masks
    // make each piece read well beyond its own borders.
    const Picture pic = Grainy(1100, 12, 3, bits, 5);
    const GrainResult plain = RunWith(true, 1, pic, f);
    for (unsigned threads : {2u, 3u, 4u})
      EXPECT_EQ(RunWith(false, threads, pic, f).output, plain.output) << threads << " threads, " << 3 * bits << " bits";
  }
}

// ---- State ----

TEST_F(VexaG, ASecondStartWhileAnImageRunsIsRefusedAndChangesNothing) {
  FilterParamFile f = GrainFile(GrainBlock({FilterSet(8, 20, 30, 1, 2)}));
  Picture pic = Grainy(10, 8, 1, 16, 3);
  const GrainResult clean = RunGrain(pic, f);

  tagVEXAG_LINE_INFO line = {}, other = {};
  ASSERT_EQ(VexaGInit(f.Data(), f.Size(), kModel, kReflective.v, &pic.info, 0, &line), 0u);
  const tagVEXAG_IMAGE_INFO wider = Info(400, 50, 3, 16);
  // The refused start asks for a much larger image; had it touched the buffers, the rest of the
  // first image would come out wrong. The next call gives 216 rather than 241, so the set lookup
  // comes before the check for a running image.
  EXPECT_EQ(VexaGInit(f.Data(), f.Size(), kModel, kReflective.v, &wider, 0, &other), 241u);
  EXPECT_EQ(VexaGInit(f.Data(), f.Size(), kModel, kReflective.v, &wider, 2, &other), 216u);
  Bytes out(pic.LineBytes()), got;
  uint32_t sent = 0;
  while (got.size() < pic.pixels.size()) {
    if (line.inputLine) std::memcpy(line.inputLine, pic.Line(sent++), pic.LineBytes());
    line.outputLine = out.data();
    ASSERT_EQ(VexaGLine(&line), 0u);
    if (line.outputReady) Append(got, out);
  }
  EXPECT_EQ(got, clean.output);
  VexaGEnd();
}

TEST_F(VexaG, WithoutARasterNoLineIsTaken) {
  FilterParamFile f = GrainFile(GrainBlock({FilterSet(8, 20, 30, 1, 2)}));
  Picture pic = Grainy(10, 8, 3, 8, 4);
  tagVEXAG_LINE_INFO line = {};
  Bytes out(pic.LineBytes());
  line.outputLine = out.data();
  EXPECT_EQ(VexaGLine(&line), 241u);  // nothing started
  // Makes the very next allocation fail, so the start is refused with 224 after its arguments and
  // file have been accepted.
  KoraMemSetFailAfter(0);
  EXPECT_EQ(VexaGInit(f.Data(), f.Size(), kModel, kReflective.v, &pic.info, 0, &line), 224u);
  KoraMemSetFailAfter(-1);
  EXPECT_EQ(VexaGLine(&line), 241u);
  // The only set is for level 0, so this start fails at the lookup, a different point from the
  // failed allocation, and must equally leave no image behind.
  EXPECT_EQ(VexaGInit(f.Data(), f.Size(), kModel, kReflective.v, &pic.info, 1, &line), 216u);
  EXPECT_EQ(VexaGLine(&line), 241u);
  EXPECT_EQ(RunGrain(pic, f).error, 0u);  // and a good start afterwards works
}

}  // namespace
