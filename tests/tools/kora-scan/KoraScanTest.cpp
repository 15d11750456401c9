// The host program end to end, as a user runs it: each output format read back by
// ImageMagick with its size, depth, resolution and the pixels of the PNG of the same scan, the
// profile of matched colours embedded, a page at 600 dpi in 48 bits taking little memory, and
// wrong values refused before anything scans, with one line and no file left behind; the
// output replaced only by a whole image, the root found from any folder, and the script of a
// session with the user interface checked line by line.
#include <dirent.h>
#include <limits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

// How a run starts: more of the environment, and the folder it runs in.
struct SStart {
  std::vector<std::pair<std::string, std::string>> env;
  std::string folder;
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
  SRun Run(const std::vector<std::string>& args, const SStart& start = {}) { return Wait(Start(args, start)); }

  pid_t Start(const std::vector<std::string>& args, const SStart& start = {}) {
    const std::string out = Path("stdout"), err = Path("stderr");
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:quarantine_size_mb=0:thread_local_quarantine_size_kb=0", 1);
      for (const auto& [name, value] : start.env) setenv(name.c_str(), value.c_str(), 1);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, STDOUT_FILENO);
      dup2(e, STDERR_FILENO);
      if (!start.folder.empty() && chdir(start.folder.c_str()) != 0) _exit(126);
      std::vector<char*> argv{const_cast<char*>(KORA_SCAN)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(KORA_SCAN, argv.data());
      _exit(127);
    }
    return pid;
  }

  SRun Wait(pid_t pid) {
    SRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(Path("stdout"));
    run.err = ReadAll(Path("stderr"));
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
  // The whole bed: 5104 x 7016 pixels of 6 bytes, about 215 MB.
  SRun page = Run({"--resolution", "600", "--depth", "16", "-o", Path("page.png")});
  ASSERT_EQ(page.status, 0) << page.err;
  getrusage(RUSAGE_CHILDREN, &usage);
  EXPECT_EQ(Output("identify -format '%w %h %[bit-depth]' " + Quoted(Path("page.png"))), "5104 7016 16");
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
      // The bed is 10208 x 14032 pixels at 1200 dpi: 216.07 x 297.01 mm.
      {{"-l", "300", "-x", "50"}, "kora-scan: the scan area (-l 300 -t 0 -x 50 -y 297.011) is not on the glass", 1},
      {{"-y", "298"}, "is not on the glass, which is 216.1 x 297.0 mm\n", 1},
      {{"-x", "0"}, "is not on the glass", 1},
      {{"--mode", "Halftone"}, "kora-scan: --mode Halftone is not one the source offers: Lineart, Gray, Color\n", 1},
      {{"--mode", "lineart", "--depth", "8"}, "kora-scan: --depth 8 is refused by the source for Lineart", 1},
      {{"--depth", "4"}, "kora-scan: --depth is 1, 8 or 16, not 4\n", 2},
      {{"--format", "gif"}, "kora-scan: --format is png, pnm or tiff, not 'gif'\n", 2},
      {{"--resolution", "high"}, "kora-scan: --resolution wants a number of 0 or more, not 'high'\n", 2},
      {{"--shades", "3"}, "kora-scan: unknown option '--shades' (see --help)\n", 2},
      // A value the source refuses names the setting and the condition in words.
      {{"--set", "ICAP_PIXELTYPE=7"}, "set 0x0101 ICAP_PIXELTYPE = 7 TWRC_FAILURE, condition 10 (bad value)\n", 1},
      // A value outside the capability's item type never reaches the source, cut to another.
      {{"--set", "CAP_XFERCOUNT=1e9"}, "CAP_XFERCOUNT holds a TWTY_INT16, a whole number from -32768 to 32767\n", 1},
      {{"--set", "CAP_XFERCOUNT=32768"}, "CAP_XFERCOUNT holds a TWTY_INT16, a whole number from -32768 to 32767\n", 1},
      {{"--set", "CAP_XFERCOUNT=1.5"}, "CAP_XFERCOUNT holds a TWTY_INT16, a whole number from -32768 to 32767\n", 1},
      {{"--set", "ICAP_BRIGHTNESS=1e12"}, "ICAP_BRIGHTNESS holds a TWTY_FIX32, a number from -32768 to 32767.99998\n", 1},
      {{"--set", "0x8001=-1"}, "sColorMode holds a TWTY_UINT32, a whole number from 0 to 4294967295\n", 1},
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

// The names in a folder, the hidden ones too.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The root is found from wherever the program runs, whether KORA_ROOT or --root names it
// relative to the working folder; a root that is no folder, or holds no source, says so by name.
TEST_F(KoraScan, ARelativeRootIsFoundAndAWrongOneNamed) {
  const std::string parent = mRoot.Path().substr(0, mRoot.Path().rfind('/'));
  const std::string leaf = mRoot.Path().substr(parent.size() + 1);
  const SStart fromParent = {{{"KORA_ROOT", leaf}}, parent};
  SRun byVariable = Run({"-r", "25", "-x", "10", "-y", "10", "-o", Path("relative.png")}, fromParent);
  EXPECT_EQ(byVariable.status, 0) << byVariable.err;
  EXPECT_EQ(Output("identify -format '%w %h' " + Quoted(Path("relative.png"))), "9 9");
  SRun byOption = Run({"--root", leaf, "-n"}, {{{"KORA_ROOT", "/nowhere"}}, parent});
  EXPECT_EQ(byOption.status, 0) << byOption.err;

  ASSERT_EQ(mkdir(Path("empty").c_str(), 0755), 0);
  char resolved[PATH_MAX];
  ASSERT_TRUE(realpath(Path("empty").c_str(), resolved));
  const std::string empty = resolved;  // as the program names it, made absolute
  struct Case {
    SStart start;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{{{"KORA_ROOT", "no/such/root"}}, mRoot.Path()}, {"-n"},
       "kora-scan: the system root no/such/root (KORA_ROOT) does not exist\n"},
      {{{}, mRoot.Path()}, {"--root", "stdout", "--identity"},
       "kora-scan: the system root stdout (--root) is no folder\n"},
      {{{}, mRoot.Path()}, {"--root", "empty", "--identity"},
       "kora-scan: the system root " + empty + " holds no data source that loads (TWRC_ENDOFLIST)\n"},
      {{{}, mRoot.Path()}, {"--root", "empty", "-n"},
       "kora-scan: the system root " + empty + " holds no data source that loads (open source TWRC_FAILURE)\n"},
  };
  for (const Case& c : cases) {
    SRun r = Run(c.args, c.start);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, c.message);
  }
}

// A command-line scan may take the bed's whole length, 297 mm, whatever paper size a session
// before it left selected.
TEST_F(KoraScan, TheWholeBedScansWhateverPaperSizeWasLeft) {
  ASSERT_EQ(Run({"--set", "ICAP_SUPPORTEDSIZES=3"}).status, 0) << "US letter, 279.4 mm";
  SRun r = Run({"-r", "25", "-m", "grey", "-x", "20", "-y", "297", "-o", Path("bed.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  // 297 mm at 25 dpi: 292.3 rows.
  EXPECT_EQ(Output("identify -format '%w %h' " + Quoted(Path("bed.png"))), "19 292");
}

// The format named wins wherever it stands; the extension decides only when none is named.
TEST_F(KoraScan, TheFormatNamedWinsOverTheExtension) {
  struct Case {
    std::vector<std::string> args;
    const char* file;
    const char* magick;
  } cases[] = {
      {{"--format", "pnm", "-o"}, "named.png", "PGM"},
      {{"--format=tiff", "--out"}, "named.pnm", "TIFF"},
      {{"-o"}, "byname.tif", "TIFF"},
      {{"-o"}, "byname.pgm", "PGM"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-r", "25", "-m", "grey", "-x", "10", "-y", "10"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(Path(c.file));
    SRun r = Run(args);
    ASSERT_EQ(r.status, 0) << c.file << ": " << r.err;
    EXPECT_EQ(Output("identify -format '%m' " + Quoted(Path(c.file))), c.magick) << c.file;
  }
  SRun last = Run({"-r", "25", "-x", "10", "-y", "10", "-o", Path("late.pnm"), "--format", "png"});
  ASSERT_EQ(last.status, 0) << last.err;
  EXPECT_EQ(Output("identify -format '%m' " + Quoted(Path("late.pnm"))), "PNG");
}

// The output is replaced only by a whole image: a failed scan leaves the user's file as it was,
// nothing the program did not make is removed, and no new file stays behind.
TEST_F(KoraScan, AFailedScanLeavesWhatTheOutputHeld) {
  const std::string folder = Path("out");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteFile(folder + "/old.png", "the user's picture");
  ASSERT_EQ(mkdir((folder + "/empty").c_str(), 0755), 0);
  ASSERT_EQ(symlink("/dev/full", (folder + "/full").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
    std::string target;
  } cases[] = {
      {{"-r", "25", "-x", "10", "-y", "10", "--set", "ICAP_XRESOLUTION=0"}, "old.png"},  // the source cannot scan it
      {{"-r", "25", "-x", "10", "-y", "10"}, "empty"},
      {{"-r", "25", "-x", "10", "-y", "10"}, "full"},  // a device that takes no byte
      {{"-r", "25", "-x", "10", "-y", "10", "--xfer", "file", "--depth", "16"}, "old.png"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", folder + "/" + c.target});
    SRun r = Run(args);
    EXPECT_EQ(r.status, 1) << c.target << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(Listing(folder), std::vector<std::string>({"empty", "full", "old.png"})) << c.target;
    EXPECT_EQ(ReadAll(folder + "/old.png"), "the user's picture");
    struct stat st;
    EXPECT_TRUE(lstat((folder + "/full").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  }
  if (geteuid() != 0) {  // the superuser writes whatever the mode says
    ASSERT_EQ(chmod((folder + "/old.png").c_str(), 0444), 0);
    SRun r = Run({"-r", "25", "-x", "10", "-y", "10", "-o", folder + "/old.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kora-scan: cannot write " + folder + "/old.png: Permission denied\n");
    EXPECT_EQ(ReadAll(folder + "/old.png"), "the user's picture");
  }
}

// A whole image replaces the old file and keeps its mode, also through a link to it, which
// stays a link.
TEST_F(KoraScan, AWholeImageReplacesTheOutputInPlace) {
  WriteFile(Path("kept.png"), "old");
  ASSERT_EQ(chmod(Path("kept.png").c_str(), 0640), 0);
  ASSERT_EQ(symlink(Path("kept.png").c_str(), Path("link.png").c_str()), 0);
  SRun r = Run({"-r", "25", "-x", "10", "-y", "10", "-o", Path("link.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(lstat(Path("link.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(Path("kept.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Output("identify -format '%w %h' " + Quoted(Path("kept.png"))), "9 9");
}

// Ended by a signal halfway, the program removes its half-written file, leaves the old one and
// ends as the signal does.
TEST_F(KoraScan, ASignalMidScanLeavesTheOldFile) {
  const std::string folder = Path("signalled");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  WriteFile(folder + "/page.png", "the user's picture");
  for (int signal : {SIGINT, SIGTERM}) {
    const pid_t pid = Start({"-r", "300", "-m", "grey", "-o", folder + "/page.png"});
    // Rows are on their way once the new file beside the output has grown.
    bool writing = false;
    for (int i = 0; i < 6000 && !writing; ++i) {
      for (const std::string& name : Listing(folder)) {
        struct stat st;
        if (name != "page.png" && stat((folder + "/" + name).c_str(), &st) == 0 && st.st_size > 4096) writing = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(writing) << "no rows were written";
    kill(pid, signal);
    SRun r = Wait(pid);
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    EXPECT_EQ(Listing(folder), std::vector<std::string>({"page.png"}));
    EXPECT_EQ(ReadAll(folder + "/page.png"), "the user's picture");
  }
}

// The picture files of a picture transfer: a whole one is kept beside the image, one of a
// cancelled or failed transfer is not.
TEST_F(KoraScan, APictureTransferThatDoesNotEndWholeLeavesNoPicture) {
  const std::string script = Path("scan-cancel.txt");
  WriteFile(script, "scan\ncancel\nclose\n");
  const std::string folder = Path("pictures");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  SRun r = Run({"--ui", script, "--xfer", "file", "-o", folder + "/u.png"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("scan: TWRC_XFERDONE\ncancel: TWRC_CANCEL\n"), std::string::npos) << r.out;
  EXPECT_EQ(Listing(folder), std::vector<std::string>({"._u.pct", "u.pct", "u.png"}));
}

// Every line of a script the player cannot do ends the session with one line that names it,
// and status 1; a script that cannot be read whole shows no window.
TEST_F(KoraScan, AScriptLineThePlayerCannotDoIsAnError) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"# the user\nwait -5\nclose\n", "kora-scan: line 2: wait takes a number of ticks from 0 to 36000, not -5\n"},
      {"wait abc\n", "kora-scan: line 1: wait takes a number of ticks from 0 to 36000, not abc\n"},
      {"wait 99999999999\n", "kora-scan: line 1: wait takes a number of ticks from 0 to 36000, not 99999999999\n"},
      {"shot ../../x\n", "kora-scan: line 1: a shot's name is a file name without a folder, not ../../x\n"},
      {"menu 128 aRes 0\n", "kora-scan: line 1: a menu's items are numbered from 1, not 0\n"},
      {"scan now\n", "kora-scan: line 1: scan takes nothing after it\n"},
      {"click 128 SScn 5 5 hard\n", "kora-scan: line 1: unknown modifier hard (shift, option, control, cmd)\n"},
      {"type \"unclosed\n", "kora-scan: line 1: a quote is not closed\n"},
      {"dance\n", "kora-scan: line 1: unknown command dance\n"},
      // These are found as the line is played.
      {"menu 128 sPps 99\nclose\n", "kora-scan: line 1: the menu of sPps has no item 99 to choose\n"},
      {"menu 128 sPps Nonsense\nclose\n", "kora-scan: line 1: the menu of sPps has no item Nonsense to choose\n"},
      {"click 128 SScn 5000 5000\nclose\n", "lies outside every window\n"},
      {"close\n\n# done\nwait 5\n", "kora-scan: line 4: the session closed at line 1; nothing can follow\n"},
      {"wait 1\n", "kora-scan: line 1: the script ends with the session still open (close ends it)\n"},
  };
  const std::string shots = Path("shots");
  for (const Case& c : cases) {
    const std::string script = Path("script.txt");
    WriteFile(script, c.script);
    SRun r = Run({"--ui", script, "--shots", shots, "-o", Path("ui.png")});
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Path("ui.png"))) << c.script;
  }
  EXPECT_FALSE(Exists(mRoot.Path() + "/../x-128.png"));
}

// A crop drawn on the preview scans at the size its fields show: 411.3 x 770.6 pixels at
// 150 dpi show as 411 x 771, and the image is 411 x 771.
TEST_F(KoraScan, ADrawnCropScansAtTheSizeItsFieldsShow) {
  const std::string script = Path("crop.txt");
  WriteFile(script,
            "click 128 Mode\ntab 128 0x7D0 1\nmenu 128 aRes 3\nmenu 128 aCMd 2\nmenu 128 aUnt 3\npreview\n"
            "drag 128 ImgV 1 1 73 73\ndrag 128 ImgV 405 525 268 268\npane 128 aWiS\npane 128 aHeS\nscan\nclose\n");
  SRun r = Run({"--ui", script, "-o", Path("crop.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  unsigned shownWidth = 0, shownHeight = 0;
  const size_t at = r.out.find("pane 128 aWiS");
  ASSERT_NE(at, std::string::npos) << r.out;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at,
                        "pane 128 aWiS value %*d text \"%u\" enabled %*d visible %*d\npane 128 aHeS value %*d text \"%u\"",
                        &shownWidth, &shownHeight),
            2)
      << r.out;
  EXPECT_EQ(shownHeight, 771u) << "the crop this script draws";
  EXPECT_EQ(Output("identify -format '%w %h' " + Quoted(Path("crop.png"))),
            std::to_string(shownWidth) + " " + std::to_string(shownHeight));
}

// Settings a host can make that change nothing here say so in the listing: the film path's
// dust removal is refused on the glass, and a colour restoration level leaves a scan without
// the user interface as it was.
TEST_F(KoraScan, SettingsThatChangeNothingSaySo) {
  SRun list = Run({"-A"});
  ASSERT_EQ(list.status, 0) << list.err;
  for (const char* id : {"0x8415 sPrim1 ", "0x841D sVexaC ", "0x841E sVexaG "}) {
    const size_t at = list.out.find(id);
    ASSERT_NE(at, std::string::npos) << id;
    const std::string line = list.out.substr(at, list.out.find('\n', at) - at);
    EXPECT_EQ(line.back(), ')') << line;
  }
  SRun film = Run({"--set", "0x8415=1"});
  EXPECT_EQ(film.status, 1);
  EXPECT_EQ(film.err, "kora-scan: set 0x8415 sPrim1 = 1 TWRC_FAILURE, condition 10 (bad value)\n");
  const std::vector<std::string> scan = {"-r", "50", "-x", "30", "-y", "30", "-o"};
  std::vector<std::string> off = scan, high = scan;
  off.push_back(Path("off.pnm"));
  high.insert(high.end(), {Path("high.pnm"), "--set", "0x841D=3"});
  ASSERT_EQ(Run(off).status, 0);
  SRun restored = Run(high);
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_TRUE(ReadAll(Path("off.pnm")) == ReadAll(Path("high.pnm")));
}

}  // namespace
