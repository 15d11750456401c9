// The host program end to end, as a user runs it: each output format read back by
// ImageMagick with its size, depth, resolution and the pixels of the PNG of the same scan, the
// profile of matched colours embedded, a page at 600 dpi in 48 bits taking little memory, and
// wrong values refused before anything scans, with one line and no file left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestRoot.h"

namespace {

struct SRun {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A command's standard output, through the shell.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

struct SMode {
  const char* mode;
  const char* depth;
  int bits;
  bool rgb;
  const char* pnm;  // what ImageMagick calls the PNM it reads
};

class KoraScan : public ::testing::Test {
 protected:
  // Runs kora-scan in this test's root; the sanitizers keep no freed memory aside, so the
  // child's resident memory is its own.
  SRun Run(const std::vector<std::string>& args) {
    const std::string out = Path("stdout"), err = Path("stderr");
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, STDOUT_FILENO);
      dup2(e, STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>(KORA_SCAN)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(KORA_SCAN, argv.data());
      _exit(127);
    }
    SRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
  }

  std::string Path(const std::string& leaf) const { return mRoot.Path() + "/" + leaf; }

  // Pixels as ImageMagick reads them, 8 or 16 bits a sample, grey or RGB.
  static std::string Pixels(const std::string& file, int depth, bool rgb) {
    return Output("convert " + Quoted(file) + " -depth " + std::to_string(depth) + (rgb ? " rgb:-" : " gray:-"));
  }

  void ExpectFormatsAgree(const SMode& mode);

  KoraTestRoot mRoot;
};

struct SFormat {
  const char* file;
  const char* extra;  // more options, or empty
  const char* magick;
  bool resolution;  // the format carries one
};

const SFormat kFormats[] = {
    {"scan.pnm", "", "P", false},
    {"scan.tif", "", "TIFF", true},
    {"deflated.tif", "--compression=deflate", "TIFF", true},
    {"typed.out", "--format=tiff", "TIFF", true},
};

// Scans one area into a PNG and into every other format; each reads back as the PNG.
// The glass has colour stripes across and every row alike, so scans compare pixel for pixel
// even where the carriage starts a row early or late on a busy machine.
void KoraScan::ExpectFormatsAgree(const SMode& m) {
  const std::string glass = Path("stripes.png");
  Output("convert -size 2550x1 xc: -channel R -fx '(i%97)/96' -channel G -fx '(i%53)/52' -channel B -fx 'i/w' "
         "+channel -sample '2550x3300!' -depth 8 -density 300 -units PixelsPerInch " + Quoted(glass));
  ASSERT_TRUE(Exists(glass));
  const std::vector<std::string> scan = {"--glass", glass, "--resolution", "50", "--mode", m.mode, "--depth", m.depth,
                                         "-l", "20", "-t", "30", "-x", "40", "-y", "30"};
  std::vector<std::string> args = scan;
  args.insert(args.end(), {"-o", Path("scan.png")});
  SRun png = Run(args);
  ASSERT_EQ(png.status, 0) << m.mode << ": " << png.err;
  const int sampleDepth = m.bits == 1 ? 8 : m.bits;
  const std::string reference = Pixels(Path("scan.png"), sampleDepth, m.rgb);
  // 40 x 30 mm at 50 dpi from 20, 30 mm: edges at pixels 39 and 118 across, 59 and 118 down.
  const std::string expectedSize = "79 59 " + std::to_string(m.bits);
  ASSERT_EQ(Output("identify -format '%w %h %[bit-depth]' " + Quoted(Path("scan.png"))), expectedSize) << m.mode;
  EXPECT_EQ(reference.size(), size_t(79 * 59 * (m.rgb ? 3 : 1) * sampleDepth / 8)) << m.mode;
  const double dpi = std::stod(Output("identify -units PixelsPerInch -format '%x' " + Quoted(Path("scan.png"))));
  EXPECT_NEAR(dpi, 50, 0.05) << m.mode << ": the PNG's pHYs";
  for (const SFormat& f : kFormats) {
    args = scan;
    args.insert(args.end(), {"--output-file", Path(f.file)});
    if (*f.extra) args.push_back(f.extra);
    SRun r = Run(args);
    ASSERT_EQ(r.status, 0) << m.mode << " " << f.file << ": " << r.err;
    const std::string magick = f.magick[0] == 'P' ? m.pnm : f.magick;
    EXPECT_EQ(Output("identify -format '%m %w %h %[bit-depth]' " + Quoted(Path(f.file))), magick + " " + expectedSize)
        << m.mode << " " << f.file;
    if (f.resolution) {
      EXPECT_EQ(Output("identify -format '%x %y %U' " + Quoted(Path(f.file))), "50 50 PixelsPerInch")
          << m.mode << " " << f.file;
    }
    EXPECT_TRUE(Pixels(Path(f.file), sampleDepth, m.rgb) == reference) << m.mode << " " << f.file;
  }
}

TEST_F(KoraScan, GreyReadsBackTheSameInEveryFormat) { ExpectFormatsAgree({"Gray", "8", 8, false, "PGM"}); }

TEST_F(KoraScan, SixteenBitColourReadsBackTheSameInEveryFormat) {
  ExpectFormatsAgree({"color", "16", 16, true, "PPM"});
  EXPECT_EQ(Output("identify -format '%C' " + Quoted(Path("deflated.tif"))), "Zip");
  EXPECT_EQ(Output("identify -format '%C' " + Quoted(Path("scan.tif"))), "None");
}

TEST_F(KoraScan, LineArtReadsBackTheSameInEveryFormat) { ExpectFormatsAgree({"LINEART", "1", 1, false, "PBM"}); }

TEST_F(KoraScan, MatchedColoursCarryTheirProfile) {
  const std::string profile = ReadAll(mRoot.Path() + "/Library/ColorSync/Profiles/sRGB Profile.icc");
  ASSERT_FALSE(profile.empty());
  const std::vector<std::string> scan = {"-r", "50", "-x", "20", "-y", "20"};
  for (const char* file : {"matched.png", "matched.tif"}) {
    std::vector<std::string> args = scan;
    args.insert(args.end(), {"--set", "0x83ED=1", "-o", Path(file)});
    SRun r = Run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Output("convert " + Quoted(Path(file)) + " icc:-") == profile) << file;
  }
  std::vector<std::string> args = scan;
  args.insert(args.end(), {"--set", "0x83ED=2", "-o", Path("plain.png")});
  ASSERT_EQ(Run(args).status, 0);
  EXPECT_EQ(Output("identify -format '%[profiles]' " + Quoted(Path("plain.png"))), "") << "no matching, no profile";
}

TEST_F(KoraScan, APageAt600DpiIn48BitsIsWrittenRowByRow) {
  // The program's own memory first, on a scan too small to count.
  SRun small = Run({"-r", "600", "-d", "16", "-x", "5", "-y", "5", "-o", Path("small.png")});
  ASSERT_EQ(small.status, 0) << small.err;
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const long baseKiB = usage.ru_maxrss;
  // The whole glass: 5100 x 6600 pixels of 6 bytes, about 200 MB.
  SRun page = Run({"--resolution", "600", "--depth", "16", "-o", Path("page.png")});
  ASSERT_EQ(page.status, 0) << page.err;
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_EQ(Output("identify -format '%w %h %[bit-depth]' " + Quoted(Path("page.png"))), "5104 6600 16");
  // The small scan's peak holds what every scan holds: the libraries, the simulated scanner's
  // glass image (27 MB) and, in a sanitizer build, the sanitizers' run time. The page's rows
  // must not add up on top of it.
  EXPECT_LT(usage.ru_maxrss - baseKiB, 64L * 1024) << "peak " << usage.ru_maxrss << " KiB, base " << baseKiB;
}

TEST_F(KoraScan, WrongValuesAreRefusedBeforeAnythingScans) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
    int status;
  } cases[] = {
      {{"-r", "0"}, "kora-scan: --resolution 0 is not one the source offers: 25..9600 dpi in steps of 1\n", 1},
      {{"--resolution", "99999"}, "kora-scan: --resolution 99999 is not one the source offers: 25..9600 dpi", 1},
      {{"-l", "300", "-x", "50"}, "kora-scan: the scan area (-l 300 -t 0 -x 50 -y 279.4) is not on the glass", 1},
      {{"-y", "297"}, "is not on the glass, which is 216.1 x 279.4 mm\n", 1},
      {{"-x", "0"}, "is not on the glass", 1},
      {{"--mode", "Halftone"}, "kora-scan: --mode Halftone is not one the source offers: Lineart, Gray, Color\n", 1},
      {{"--mode", "lineart", "--depth", "8"}, "kora-scan: --depth 8 is refused by the source for Lineart", 1},
      {{"--depth", "4"}, "kora-scan: --depth is 1, 8 or 16, not 4\n", 2},
      {{"--format", "gif"}, "kora-scan: --format is png, pnm or tiff, not 'gif'\n", 2},
      {{"--resolution", "high"}, "kora-scan: --resolution wants a number of 0 or more, not 'high'\n", 2},
      {{"--shades", "3"}, "kora-scan: unknown option '--shades' (see --help)\n", 2},
  };
  for (const Case& c : cases) {
    for (bool verbose : {false, true}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-o", Path("refused.png")});
      if (verbose) args.push_back("-v");
      SRun r = Run(args);
      EXPECT_EQ(r.status, c.status) << c.message;
      EXPECT_FALSE(Exists(Path("refused.png"))) << c.message;
      EXPECT_EQ(r.err.find("enable source"), std::string::npos) << c.message << ": a scan started";
      if (verbose) continue;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  // A folder that does not exist is found out before the source is enabled.
  SRun r = Run({"-o", Path("no/such/folder/scan.tif"), "-v"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("kora-scan: cannot write " + Path("no/such/folder/scan.tif") + ": No such file or directory"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("enable source"), std::string::npos) << "a scan started";
}

// --multi takes the documents of the glass one by one: the chart's page, which covers the
// glass, is the one found, trimmed by a pixel or two. A run the source refuses ends with its condition code.
TEST_F(KoraScan, MultiHandsOverTheGlassAndCountsThePending) {
  SRun r = Run({"--multi", "--resolution", "50", "--mode", "grey", "-o", Path("glass.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  unsigned width = 0, height = 0;
  int pending = -1;
  const std::string line = Path("glass.png") + ": %u x %u pixels, %d pending";
  ASSERT_EQ(std::sscanf(r.out.c_str(), line.c_str(), &width, &height, &pending), 3) << r.out;
  EXPECT_NEAR(width, 425, 2.0) << "8.5 inches of glass at 50 dpi";
  EXPECT_NEAR(height, 11.69 * 50, 2.0);
  EXPECT_EQ(pending, 0);
  EXPECT_TRUE(Exists(Path("glass.png")));
  EXPECT_FALSE(Exists(Path("glass-2.png")));

  SRun refused = Run({"--multi", "--count", "2", "--mode", "grey", "--depth", "16", "-o", Path("deep.png")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("condition"), std::string::npos) << refused.err;
}

// 76.2 mm is a hair under 3 in as a double; the frame's bottom keeps its inch.
TEST_F(KoraScan, AnEdgeAHairUnderAWholeInchKeepsItsInch) {
  SRun r = Run({"-n", "--resolution", "75", "--mode", "grey", "-t", "50.8", "-x", "50.8", "-y", "25.4"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("area:       -l 0.0 -t 50.8 -x 50.8 -y 25.4 mm\n"), std::string::npos) << r.out;
}

TEST_F(KoraScan, DontScanPrintsTheNegotiatedSettings) {
  SRun r = Run({"-n", "--resolution", "300", "--mode", "grey", "-l", "25.4", "-t", "50.8", "-x", "76.2", "-y", "30"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "mode:       Gray\n"
            "depth:      8\n"
            "resolution: 300 x 300 dpi\n"
            "area:       -l 25.4 -t 50.8 -x 76.2 -y 30.0 mm\n");
  EXPECT_EQ(r.err, "");
  SRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--resolution DPI", "--mode MODE", "--depth BITS", "-o, --output-file FILE",
                             "--format png|pnm|tiff", "-p, --progress", "-A, --all-options", "-V, --version",
                             "-n, --dont-scan", "-v, --verbose", "-l MM", "-y MM"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

}  // namespace
