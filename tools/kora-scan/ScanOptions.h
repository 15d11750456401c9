// kora-scan's command line, parsed into one record.
//
//   ParseScanOptions   the arguments into SScanOptions, or the one line that says what is wrong
//   PrintHelp          every option, one line each
//
// The options follow the common scanning command line (--resolution, --mode, --depth, -l -t
// -x -y in millimetres, -o, --format, -p, -A, -n, -v, -V, -h) beside the program's own. Only
// the form of a value is checked here; whether the source can scan it (its resolutions,
// modes, depths and glass) is asked of the source once it is open.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "TWAIN/TWAIN.h"

enum class EImageFormat { kPng, kPnm, kTiff };

struct SSetting {
  TW_UINT16 id;
  double value;
};

struct SScanOptions {
  bool help = false;
  bool version = false;
  bool identity = false;
  bool openClose = false;
  bool allOptions = false;  // the capability listing
  bool dontScan = false;    // negotiate and print the settings only
  bool verbose = false;     // the negotiation log on stderr
  bool progress = false;    // also when stderr is no terminal
  std::vector<SSetting> settings;

  std::string root;  // the system root as given with --root
  std::string out;   // scans when set
  EImageFormat format = EImageFormat::kPng;
  bool formatNamed = false;  // else the output's extension decides
  bool deflate = false;  // TIFF only
  std::string xfer = "memory";
  std::string script;  // with the user interface
  std::string shots;   // where the script's windows are written
  std::string glass;
  bool multi = false;  // the documents on the glass, each its own image
  int count = -1;      // the transfers asked for (CAP_XFERCOUNT)
  double dpi = 150;
  std::string mode = "Color";  // as given; the source's pixel types decide
  int depth = 0;               // 0: 1 for line art, else 8
  double left = -1, top = -1, width = -1, height = -1;  // millimetres; -1 keeps the glass's
};

bool ParseScanOptions(int argc, char** argv, SScanOptions& options, std::string& error);
void PrintHelp(std::FILE* to);
// The format of a file name's extension, png when it has none the program writes.
EImageFormat FormatOfPath(const std::string& path);
