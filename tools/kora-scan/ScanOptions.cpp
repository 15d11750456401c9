/*
 * Turns the arguments into an SScanOptions record by matching each against one static table, whose
 * rows hold the names, the value's placeholder, the help text and a handler. ParseScanOptions
 * finds the row, fetches the value and lets the handler store it; the first failure ends the parse
 * with its reason in error. Once all arguments are read it settles what depends on several
 * options: the output name, the format and whether an output is required. PrintHelp walks the same
 * table, so a row with a help text is both parsed and listed.
 */
#include "ScanOptions.h"

#include <cmath>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "CapNames.h"

namespace {

// Stores one value in the options. It returns false after setting error; for a flag the value is
// empty.
typedef std::function<bool(SScanOptions&, const std::string& value, std::string& error)> SHandler;

struct SOption {
  const char* shortName;  // or null
  const char* longName;   // or null
  const char* value;      // the value's placeholder, null for a flag
  // Null hides the row from the help, as for the second spelling of an option.
  const char* help;
  // One such option on the command line makes the parse demand an output file, unless --dont-scan
  // is given.
  bool scans;  // only for a scan
  SHandler handle;
};

// The whole text must be the number: "150dpi" stops at the d and fails, an empty text converts
// nothing, and NaN fails the comparison with 0. out is overwritten even on failure.
bool Number(const std::string& name, const std::string& text, double& out, std::string& error) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  if (end != text.c_str() && *end == 0 && out >= 0) return true;
  error = name + " wants a number of 0 or more, not '" + text + "'";
  return false;
}

// ID=VALUE, the id in hexadecimal or decimal or by its name.
bool Setting(const std::string& text, SSetting& out) {
  const size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return false;
  const std::string id = text.substr(0, eq), value = text.substr(eq + 1);
  char* end = nullptr;
  // Base 0 takes the radix from the prefix, so 0x1118 and 4376 are the same id, and a leading 0
  // means octal.
  unsigned long n = std::strtoul(id.c_str(), &end, 0);
  if (*end) {
    // Characters left over mean a name. The start value is one past the 16-bit ids, so a name that
    // matches nothing fails the range check below.
    n = 0x10000;
    for (TW_UINT32 i = 0; i <= 0xFFFF; ++i)
      if (id == CapabilityName(TW_UINT16(i))) n = i;
  }
  if (n > 0xFFFF) return false;
  out.id = TW_UINT16(n);
  // Unlike Number, this accepts a negative value.
  out.value = std::strtod(value.c_str(), &end);
  return *end == 0;
}

// The assignment yields true, which is also the handler's report of success.
SHandler Flag(bool SScanOptions::*field) {
  return [field](SScanOptions& o, const std::string&, std::string&) { return o.*field = true; };
}

// The lambda keeps only the name's pointer, so it must be a string literal or live as long as the
// table. Number refuses negatives, so -1 in a field still means that the edge or size was not
// given.
SHandler Millimetres(const char* name, double SScanOptions::*field) {
  return [name, field](SScanOptions& o, const std::string& v, std::string& e) { return Number(name, v, o.*field, e); };
}

SHandler Output() {
  return [](SScanOptions& o, const std::string& v, std::string&) { return o.out = v, true; };
}

// Built on the first call and kept, so the option pointers taken by the parser stay valid. Many
// handlers use the comma operator: "return e = text, false" sets the error and returns false,
// "return o.x = v, true" stores and returns true.
const std::vector<SOption>& Options() {
  static const std::vector<SOption> kOptions = {
      {"-h", "--help", nullptr, "print the options and stop", false, Flag(&SScanOptions::help)},
      {"-V", "--version", nullptr, "print the program's version and the source's identity", false,
       Flag(&SScanOptions::version)},
      {nullptr, "--identity", nullptr, "print the source's identity", false, Flag(&SScanOptions::identity)},
      {nullptr, "--open-close", nullptr, "open the source and close it again", false, Flag(&SScanOptions::openClose)},
      {"-A", "--all-options", nullptr, "list every capability of the source (also --caps)", false,
       Flag(&SScanOptions::allOptions)},
      {nullptr, "--caps", nullptr, nullptr, false, Flag(&SScanOptions::allOptions)},
      {nullptr, "--root", "DIR", "the system root the source is found in (else KORA_ROOT)", false,
       [](SScanOptions& o, const std::string& v, std::string& e) {
         if (v.empty()) return e = "--root wants a folder", false;
         return o.root = v, true;
       }},
      {nullptr, "--set", "ID=VALUE", "negotiate a capability, by id (0x1118) or name (ICAP_XRESOLUTION)", false,
       [](SScanOptions& o, const std::string& v, std::string& e) {
         SSetting s;
         if (!Setting(v, s)) return e = "--set wants ID=VALUE, not '" + v + "'", false;
         o.settings.push_back(s);
         return true;
       }},
      {"-o", "--output-file", "FILE", "scan into FILE (also --out)", false, Output()},
      {nullptr, "--out", "FILE", nullptr, false, Output()},
      {nullptr, "--format", "png|pnm|tiff", "the output's format (else by FILE's extension, else png)", true,
       [](SScanOptions& o, const std::string& v, std::string& e) {
         if (v == "png") o.format = EImageFormat::kPng;
         else if (v == "pnm") o.format = EImageFormat::kPnm;
         else if (v == "tiff") o.format = EImageFormat::kTiff;
         else return e = "--format is png, pnm or tiff, not '" + v + "'", false;
         // Remembered apart from the format itself, because png is also the default and could not
         // show whether it was asked for.
         return o.formatNamed = true;
       }},
      {nullptr, "--compression", "none|deflate", "how a TIFF output is compressed (none)", true,
       [](SScanOptions& o, const std::string& v, std::string& e) {
         if (v != "none" && v != "deflate") return e = "--compression is none or deflate, not '" + v + "'", false;
         // Assigned for both words, so the last --compression given wins.
         o.deflate = v == "deflate";
         return true;
       }},
      {"-r", "--resolution", "DPI", "the scan's resolution (150)", true,
       [](SScanOptions& o, const std::string& v, std::string& e) { return Number("--resolution", v, o.dpi, e); }},
      {"-m", "--mode", "MODE", "Color, Gray or Lineart, in any case (also colour, grey)", true,
       [](SScanOptions& o, const std::string& v, std::string&) { return o.mode = v, true; }},
      {"-d", "--depth", "BITS", "bits a sample: 1, 8 or 16 (1 for line art, else 8)", true,
       [](SScanOptions& o, const std::string& v, std::string& e) {
         double d = 0;
         if (!Number("--depth", v, d, e)) return false;
         // The comparison is made on the double, so "8.0" passes and "8.5" is refused before the
         // cast could cut it to 8.
         if (d != 1 && d != 8 && d != 16) return e = "--depth is 1, 8 or 16, not " + v, false;
         o.depth = int(d);
         return true;
       }},
      {"-l", nullptr, "MM", "the scan area's left edge on the glass (0)", true,
       Millimetres("-l", &SScanOptions::left)},
      {"-t", nullptr, "MM", "its top edge (0)", true, Millimetres("-t", &SScanOptions::top)},
      {"-x", nullptr, "MM", "its width (to the glass's right edge)", true, Millimetres("-x", &SScanOptions::width)},
      {"-y", nullptr, "MM", "its height (to the glass's bottom edge)", true, Millimetres("-y", &SScanOptions::height)},
      {nullptr, "--glass", "IMAGE", "put another document on the simulated scanner's glass", false,
       [](SScanOptions& o, const std::string& v, std::string&) { return o.glass = v, true; }},
      {nullptr, "--multi", nullptr, "hand over the documents on the glass one by one (FILE, FILE-2, ...)", false,
       Flag(&SScanOptions::multi)},
      {nullptr, "--count", "N", "the number of images asked for (CAP_XFERCOUNT; -1 all)", true,
       [](SScanOptions& o, const std::string& v, std::string& e) {
         double n = 0;
         if (!Number("--count", v, n, e)) return false;
         if (n != std::floor(n) || n < -1 || n > 32767) return e = "--count is -1 or a whole number up to 32767, not " + v, false;
         o.count = int(n);
         return true;
       }},
      {nullptr, "--xfer", "memory|native|file", "how the image is taken (memory)", true,
       [](SScanOptions& o, const std::string& v, std::string& e) {
         if (v != "memory" && v != "native" && v != "file")
           return e = "--xfer is memory, native or file, not '" + v + "'", false;
         return o.xfer = v, true;
       }},
      {nullptr, "--ui", "SCRIPT", "show the source's user interface and play the user from SCRIPT", true,
       [](SScanOptions& o, const std::string& v, std::string&) { return o.script = v, true; }},
      {nullptr, "--shots", "DIR", "with --ui, write each driver window to DIR/NNN-LAYOUT.png after every command", true,
       [](SScanOptions& o, const std::string& v, std::string&) { return o.shots = v, true; }},
      {"-n", "--dont-scan", nullptr, "negotiate the settings, print them and do not scan", false,
       Flag(&SScanOptions::dontScan)},
      {"-p", "--progress", nullptr, "show the progress on stderr (also when it is no terminal)", false,
       Flag(&SScanOptions::progress)},
      {"-v", "--verbose", nullptr, "show the negotiation with the source on stderr", false,
       Flag(&SScanOptions::verbose)},
  };
  return kOptions;
}

}  // namespace

EImageFormat FormatOfPath(const std::string& path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a folder: "out.d/scan" has no extension
  // and gives png.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return EImageFormat::kPng;
  std::string ext = path.substr(dot + 1);
  // The cast matters because tolower is undefined for negative char values. "SCAN.TIF" is matched
  // as "tif".
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "pnm" || ext == "pbm" || ext == "pgm" || ext == "ppm") return EImageFormat::kPnm;
  if (ext == "tif" || ext == "tiff") return EImageFormat::kTiff;
  return EImageFormat::kPng;
}

// Handlers write straight into options, so after a false return it holds whatever came before the
// bad argument.
bool ParseScanOptions(int argc, char** argv, SScanOptions& options, std::string& error) {
  bool scans = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i], value;
    // --name=value as well as --name value.
    const size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
    // The cut is at the first '=', so "--set=0x1118=300" becomes "--set" with the value
    // "0x1118=300". Short options are not cut: "-o=x" is looked up whole and is unknown.
    if (eq != std::string::npos) {
      value = a.substr(eq + 1);
      a.erase(eq);
    }
    const SOption* option = nullptr;
    for (const SOption& o : Options())
      if ((o.shortName && a == o.shortName) || (o.longName && a == o.longName)) option = &o;
    if (!option) return error = "unknown option '" + a + "' (see --help)", false;
    if (option->value && eq == std::string::npos) {
      if (i + 1 >= argc) return error = a + " wants " + option->value, false;
      // The next argument is taken whatever it looks like, so "-o -n" names a file "-n" and does
      // not set dontScan.
      value = argv[++i];
    } else if (!option->value && eq != std::string::npos) {
      return error = a + " takes no value", false;
    }
    if (!option->handle(options, value, error)) return false;
    scans = scans || option->scans;
  }
  // This has to come before the two steps below: the invented name then supplies the format, and a
  // script without -o passes the output check.
  if (!options.script.empty() && options.out.empty()) options.out = "scan.png";
  // The format named wins, wherever it stands; the extension decides only when none is named.
  if (!options.formatNamed) options.format = FormatOfPath(options.out);
  // "-r 300" alone is refused, "-r 300 -n" is accepted, and "-A" needs no output because its row
  // is not a scan row.
  if (scans && options.out.empty() && !options.dontScan) return error = "a scan wants -o FILE (or -n)", false;
  return true;
}

void PrintHelp(std::FILE* to) {
  std::fprintf(to, "usage: kora-scan [OPTION]...\n"
                   "With no option it prints the source's identity, then opens and closes it.\n");
  for (const SOption& o : Options()) {
    if (!o.help) continue;
    // Two blanks stand for a missing short name and two more for the ", " after it, so the long
    // names line up in one column.
    std::string names = o.shortName ? o.shortName : "  ";
    if (o.longName) names += std::string(o.shortName ? ", " : "  ") + o.longName;
    if (o.value) names += std::string(" ") + o.value;
    std::fprintf(to, "  %-34s %s\n", names.c_str(), o.help);
  }
}
