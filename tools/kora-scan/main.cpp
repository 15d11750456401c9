// kora-scan: a TWAIN host on the data source manager stand-in.
//
//   kora-scan [--root DIR] [-V] [--identity] [--open-close] [--set ID=VALUE]... [-A]
//   kora-scan -o FILE [--resolution DPI] [--mode MODE] [--depth BITS] [-l MM] [-t MM] [-x MM]
//             [-y MM] [--format png|pnm|tiff] [--glass IMAGE] [--set ID=VALUE]...
//             [--xfer memory|native|file] [--ui SCRIPT [--shots DIR]] [--multi] [--count N]
//             [-n] [-p] [-v]
//
// -o scans without the user interface and writes the image as PNG, PNM or TIFF with its
// resolution (and the profile, when the source matched colours to one). Mode, depth,
// resolution and the scan area are checked against what the source's capabilities offer and
// negotiated first; a value it does not offer is refused before anything scans, and the output
// file is created before the source is enabled. Memory transfers write each row as it comes;
// the picture transfers write the source's PICT beside the output (FILE.pct) and convert it.
// --multi asks for the documents on the glass one by one and takes images for as long as the
// source says some are pending, FILE, FILE-2, ... --count N is the number of images asked for.
// --ui shows the source's user interface and plays the user from a script (see UISession.h).
// With no action it prints the source's identity, then opens and closes it. --set negotiates
// a capability after the source is opened; -A lists every capability the source holds.
// Every failure ends with one line on stderr and a non-zero exit status; -v logs every
// return and condition code on stderr. An output file is replaced only by a whole image: a
// failed scan, or one ended by SIGINT or SIGTERM, leaves what the file held.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "Files.h"
#include "Folders.h"
#include "Host.h"
#include "ImageWriter.h"
#include "KoraSim.h"
#include "OutputFile.h"
#include "ScanOptions.h"

namespace {

constexpr char kVersion[] = "kora-scan 1.1";
constexpr double kMillimetresPerInch = 25.4;
constexpr TW_UINT16 kMultiScanMode = 0x8414;

// TWAIN's pixel types under the names of the scanning command line.
const char* ModeName(int pixelType) {
  switch (pixelType) {
    case TWPT_BW: return "Lineart";
    case TWPT_GRAY: return "Gray";
    case TWPT_RGB: return "Color";
    case TWPT_PALETTE: return "Palette";
    case TWPT_CMY: return "CMY";
    case TWPT_CMYK: return "CMYK";
    default: return "?";
  }
}

int PixelTypeOfMode(std::string mode) {
  for (char& c : mode) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (mode == "color" || mode == "colour") return TWPT_RGB;
  if (mode == "gray" || mode == "grey") return TWPT_GRAY;
  if (mode == "lineart") return TWPT_BW;
  for (int t = 0; t <= TWPT_CMYK; ++t) {
    std::string name = ModeName(t);
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (mode == name) return t;
  }
  return -1;
}

std::string Figure(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The scan's settings, each checked against what the source offers before it is set. False
// with the one line that names the option and what the source allows.
class Negotiation {
 public:
  Negotiation(Host& host, const SScanOptions& options) : mHost(host), mOptions(options) {}

  bool Run() {
    return Mode() && Depth() && Resolution() && PaperSize() && Area() && Settings();
  }

  void Print() {
    TW_FRAME frame{};
    mHost.GetFrame(frame);
    auto mm = [](TW_FIX32 f) { return (f.Whole + f.Frac / 65536.0) * kMillimetresPerInch; };
    std::printf("mode:       %s\n", ModeName(int(mHost.CurrentNumber(ICAP_PIXELTYPE))));
    std::printf("depth:      %s\n", Figure(mHost.CurrentNumber(ICAP_BITDEPTH)).c_str());
    std::printf("resolution: %s x %s dpi\n", Figure(mHost.CurrentNumber(ICAP_XRESOLUTION)).c_str(),
                Figure(mHost.CurrentNumber(ICAP_YRESOLUTION)).c_str());
    std::printf("area:       -l %.1f -t %.1f -x %.1f -y %.1f mm\n", mm(frame.Left), mm(frame.Top),
                mm(frame.Right) - mm(frame.Left), mm(frame.Bottom) - mm(frame.Top));
  }

 private:
  bool Refuse(const std::string& why) {
    mHost.Failed(why);
    return false;
  }

  bool Mode() {
    const SCapChoices types = mHost.Choices(ICAP_PIXELTYPE);
    mPixelType = PixelTypeOfMode(mOptions.mode);
    if (mPixelType < 0 || !types.Allows(mPixelType)) {
      std::string names;
      for (double t : types.items) names += (names.empty() ? "" : ", ") + std::string(ModeName(int(t)));
      return Refuse("--mode " + mOptions.mode + " is not one the source offers: " + names);
    }
    return mHost.SetCapability(ICAP_PIXELTYPE, mPixelType);
  }

  bool Depth() {
    const int depth = mOptions.depth ? mOptions.depth : mPixelType == TWPT_BW ? 1 : 8;
    // The depths on offer follow the pixel type just set.
    const SCapChoices depths = mHost.Choices(ICAP_BITDEPTH);
    if (!depths.Allows(depth))
      return Refuse("--depth " + Figure(depth) + " is not one the source offers for " + ModeName(mPixelType) + ": " +
                    depths.Text());
    if (mHost.SetCapability(ICAP_BITDEPTH, depth)) return true;
    // The list is the same for every pixel type; the source takes only some for each.
    mHost.ClearFailure();
    return Refuse("--depth " + Figure(depth) + " is refused by the source for " + ModeName(mPixelType) +
                  " (it lists " + depths.Text() + ")");
  }

  bool Resolution() {
    for (TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
      const SCapChoices dpi = mHost.Choices(id);
      if (!dpi.Allows(mOptions.dpi))
        return Refuse("--resolution " + Figure(mOptions.dpi) + " is not one the source offers: " + dpi.Text("dpi"));
    }
    return mHost.SetCapability(ICAP_XRESOLUTION, mOptions.dpi) && mHost.SetCapability(ICAP_YRESOLUTION, mOptions.dpi);
  }

  // The source gives the physical size of the paper size selected, which a session with the
  // user interface may have left at a page smaller than the bed: no fixed size, the whole bed.
  bool PaperSize() { return mHost.SetCapability(ICAP_SUPPORTEDSIZES, TWSS_NONE); }

  // Edges left unset keep the glass's: the left and top at 0, the width and height to its far
  // edges.
  bool Area() {
    const double glassWidth = mHost.CurrentNumber(ICAP_PHYSICALWIDTH) * kMillimetresPerInch;
    const double glassHeight = mHost.CurrentNumber(ICAP_PHYSICALHEIGHT) * kMillimetresPerInch;
    const double l = mOptions.left >= 0 ? mOptions.left : 0, t = mOptions.top >= 0 ? mOptions.top : 0;
    const double w = mOptions.width >= 0 ? mOptions.width : glassWidth - l;
    const double h = mOptions.height >= 0 ? mOptions.height : glassHeight - t;
    // The source gives the glass in whole pixels at the scan's resolution and counts an area's
    // pixels cut: an area is on the glass while it ends within the glass's last pixel.
    const double pixel = kMillimetresPerInch / mOptions.dpi, hair = 1e-6;
    if (w <= 0 || h <= 0 || l + w >= glassWidth + pixel - hair || t + h >= glassHeight + pixel - hair) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "the scan area (-l %g -t %g -x %g -y %g) is not on the glass, which is %.1f x %.1f mm", l, t, w, h,
                    glassWidth, glassHeight);
      return Refuse(text);
    }
    return mHost.SetFrame(l / kMillimetresPerInch, t / kMillimetresPerInch, (l + w) / kMillimetresPerInch,
                          (t + h) / kMillimetresPerInch);
  }

  bool Settings() {
    for (const SSetting& s : mOptions.settings)
      if (!mHost.SetCapability(s.id, s.value)) return false;
    return true;
  }

  Host& mHost;
  const SScanOptions& mOptions;
  int mPixelType = TWPT_RGB;
};

// The profile the source matched colours to, read from the profiles folder; none when it
// matches none.
std::vector<uint8_t> MatchedProfile(Host& host) {
  constexpr TW_UINT16 kColorMatching = 0x83ED, kProfileName = 0x8423;
  constexpr double kMatching = 1;
  if (host.CurrentNumber(ICAP_PIXELTYPE) != TWPT_RGB || host.CurrentNumber(kColorMatching) != kMatching) return {};
  const std::string name = host.CurrentText(kProfileName);
  SInt16 volume = 0;
  SInt32 folder = 0;
  char path[1024];
  if (name.empty() || FindFolder(kOnSystemDisk, kColorSyncProfilesFolderType, kDontCreateFolder, &volume, &folder) ||
      KoraPathOfDir(volume, folder, path, sizeof path))
    return {};
  std::ifstream in(std::string(path) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Opens the source, negotiates, and scans into the output; the output keeps what it held when
// the scan fails.
bool Scan(Host& host, const SScanOptions& options) {
  if (!host.OpenSource()) return false;
  Negotiation negotiation(host, options);
  bool ok = negotiation.Run();
  if (ok && options.dontScan) negotiation.Print();
  if (ok && options.multi) ok = host.SetCapability(kMultiScanMode, 1);
  if (ok && options.count != -1) ok = host.SetCapability(CAP_XFERCOUNT, options.count);
  if (ok && !options.dontScan && !options.script.empty()) {
    ok = host.ScanWithUI(options.script, options.xfer, options.out, options.format, options.deflate, options.shots);
  } else if (ok && !options.dontScan && options.multi) {
    ok = host.ScanEach(options.xfer, options.out, options.format, options.deflate);
  } else if (ok && !options.dontScan) {
    std::unique_ptr<CImageWriter> writer = CImageWriter::Make(options.format, options.deflate);
    ok = writer->Create(options.out);
    if (!ok) host.Failed(writer->Error());
    const std::vector<uint8_t> profile = ok ? MatchedProfile(host) : std::vector<uint8_t>();
    ok = ok && host.ScanBy(options.xfer, Host::Numbered(options.out, 1, ".pct"), *writer, profile);
    if (ok && !writer->Finish()) {
      host.Failed(writer->Error());
      ok = false;
    }
    if (ok) std::fprintf(stderr, "kora-scan: wrote %s\n", options.out.c_str());
    if (!ok) writer->Discard();
  }
  return host.CloseSource() && ok;
}

bool Session(Host& host, const SScanOptions& o) {
  bool ok = true;
  if (o.version) std::printf("%s\n", kVersion);
  if (o.identity || o.version) ok = host.PrintIdentity() && ok;
  if (!o.openClose && !o.allOptions && o.settings.empty()) return ok;
  if (!host.OpenSource()) return false;
  for (const SSetting& s : o.settings) ok = host.SetCapability(s.id, s.value) && ok;
  if (o.allOptions) ok = host.ListCapabilities() && ok;
  return host.CloseSource() && ok;
}

// The system root, made absolute once, so that the source and every folder it names are found
// from it whatever folder a path is later taken from. False with the line that names a root
// that is no folder.
bool ResolveRoot(const SScanOptions& options, std::string& error) {
  std::string root = options.root, named = "--root";
  const char* variable = std::getenv("KORA_ROOT");
  if (root.empty() && variable && *variable) root = variable, named = "KORA_ROOT";
  if (root.empty()) {
    char path[PATH_MAX];
    KoraSystemRoot(path, sizeof path);
    root = path, named = "the default root";
  }
  char resolved[PATH_MAX];
  struct stat st;
  const bool exists = realpath(root.c_str(), resolved) && stat(resolved, &st) == 0;
  if (!exists || !S_ISDIR(st.st_mode)) {
    error = "the system root " + root + " (" + named + ") " + (exists ? "is no folder" : "does not exist");
    return false;
  }
  return setenv("KORA_ROOT", resolved, 1) == 0 || (error = "cannot set KORA_ROOT", false);
}

}  // namespace

int main(int argc, char** argv) {
  SScanOptions options;
  std::string error;
  if (!ParseScanOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "kora-scan: %s\n", error.c_str());
    return 2;
  }
  if (options.help) {
    PrintHelp(stdout);
    return 0;
  }

  const bool scans = !options.out.empty() || options.dontScan;
  if (!scans && !options.identity && !options.openClose && !options.allOptions && !options.version &&
      options.settings.empty())
    options.identity = options.openClose = true;
  // The source's alerts are on the log; the last one also ends a failure's line.
  KoraAlertSetEcho(options.verbose);
  std::string why;
  if (!options.glass.empty() && !KoraSim::SetGlass(options.glass, &why)) {
    std::fprintf(stderr, "kora-scan: cannot put %s on the glass: %s\n", options.glass.c_str(), why.c_str());
    return 1;
  }
  if (!ResolveRoot(options, error)) {
    std::fprintf(stderr, "kora-scan: %s\n", error.c_str());
    return 1;
  }
  COutputFile::RemoveOnSignal();

  Host host;
  host.SetLog(options.verbose);
  host.SetProgress(options.progress || isatty(STDERR_FILENO));
  bool ok = host.OpenManager();
  if (ok) ok = scans ? Scan(host, options) : Session(host, options);
  host.CloseManager();
  if (ok) return 0;
  std::fprintf(stderr, "kora-scan: %s\n", host.Failure().empty() ? "failed" : host.Failure().c_str());
  return 1;
}
