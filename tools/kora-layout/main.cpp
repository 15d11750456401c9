// kora-layout: runs the layout analysis library of the system root on a page image, and lists,
// draws or writes as JSON the records it returns. `kora-layout -h` lists the options.
//
// The page is read as it is stored: a one-bit grey PNG goes straight into the library's rows,
// any other is made one-bit (below half grey is black). The resolution is the file's (pHYs)
// unless --dpi says otherwise. The parameters are the framework's (defaults, then 513 = 128),
// then the named options, then every --param in its order. The exit status is 0 when the
// analysis succeeded, 1 when it or the reading failed, 2 for a wrong command line.
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <climits>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Folders.h"
#include "PageImage.h"
#include "QBX4b.h"
#include "TestChart.h"
#include "UByteOrder.h"

namespace {

// Begins with a slash because main appends it directly to the system root.
const char kLibraryRel[] = "/Library/Image Capture/TWAIN Data Sources/Vistrana Kora 60.ds/Contents/Frameworks/QBX4mb774160";

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// ---- the records ----

const char* TypeName(unsigned type) {
  // These names become the "type" strings of the JSON, so changing one changes the output format.
  // An unlisted type is "other"; the JSON writes the numeric code beside it, so the value is not
  // lost.
  switch (type) {
    case kBSTypeText: return "text";
    case kBSTypeTitle: return "title";
    case kBSTypeCaption: return "caption";
    case kBSTypeHalftone: return "halftone";
    case kBSTypePicture: return "picture";
    case kBSTypeHLine: return "horizontal rule";
    case kBSTypeVLine: return "vertical rule";
    case kBSTypeSlantedLine: return "slanted rule";
    case kBSTypeTable: return "table";
    case kBSTypeRegion: return "region";
    case kBSTypeGroup: return "group";
    default: return "other";
  }
}

// One decoded entry of the result buffer. at points into that buffer, which must therefore outlive
// the record and must not be resized while records are in use.
struct Record {
  const uint8_t* at;
  unsigned id, type, x, y, width, height, order, group;
  int parent = 0;  // the id of the record it belongs to: a cell's table, a caption's object
  // Part16 and Part8 read the entry's type-dependent part, with offsets counted from its start.
  // The same offset means different things for different types, so callers look at type first.
  unsigned Part16(size_t off) const { return UByteOrder::GetU16LE(at + kBSEntryPart + off); }
  unsigned Part8(size_t off) const { return at[kBSEntryPart + off]; }
  // The number of records written after this one that belong to it, as the type part says.
  unsigned Children() const {
    // The count lies at offset 0, 4 or 6 depending on the type. Types without contents give 0, and
    // ReadRecords then opens no level for them.
    switch (type) {
      case kBSTypeRegion: return Part16(0);
      case kBSTypeTable:
      case kBSTypeGroup: return Part16(4);
      case kBSTypeHalftone:
      case kBSTypePicture: return Part16(6);
      default: return 0;
    }
  }
};

// The records with their parents: the buffer lists each record's contents right after it (a
// region's, table's, group's or picture's child count in its type part); a caption's parent is
// the table or picture of its caption group.
std::vector<Record> ReadRecords(const uint8_t* out) {
  using UByteOrder::GetU16LE;
  std::vector<Record> records;
  // The header's count bounds the loop, and buffer order is preserved because the nesting pass
  // below depends on it.
  for (unsigned i = 0, n = GetU16LE(out + kBSHeaderCount); i < n; ++i) {
    const uint8_t* r = out + kBSHeaderBytes + size_t(i) * kBSEntryBytes;
    // The initialisers follow the order of Record's members. parent is left at 0, which means that
    // the record belongs to none.
    records.push_back(Record{r, GetU16LE(r + kBSEntryId), GetU16LE(r + kBSEntryType), GetU16LE(r + kBSEntryX),
                             GetU16LE(r + kBSEntryY), GetU16LE(r + kBSEntryWidth), GetU16LE(r + kBSEntryHeight),
                             GetU16LE(r + kBSEntryOrder), GetU16LE(r + kBSEntryGroup)});
  }
  // A container whose contents are still being read: its index in records and how many direct
  // children are yet to come.
  struct Open {
    size_t index;
    unsigned left;
  };
  std::vector<Open> open;
  // The counts cover direct children, so a stack rebuilds the nesting. Take a table of 2, a region
  // of 1, a text and an empty region: the first region gets the table as parent and the text gets
  // that region; the used-up region is then popped, and the last region gets the table again.
  // Used-up levels must be popped first, or a record would be given to a container that is already
  // complete.
  for (size_t i = 0; i < records.size(); ++i) {
    while (!open.empty() && open.back().left == 0) open.pop_back();
    if (!open.empty()) {
      records[i].parent = int(records[open.back().index].id);
      --open.back().left;
    }
    if (unsigned n = records[i].Children()) open.push_back(Open{i, n});
  }
  // Runs after the nesting pass because it replaces the parent found there. A caption in group 0,
  // or one whose group holds no table or picture, keeps its nested parent; when several objects
  // share the group, the first in buffer order is taken.
  for (Record& c : records) {
    if (c.type != kBSTypeCaption || !c.group) continue;
    for (const Record& o : records)
      if (o.group == c.group && (o.type == kBSTypeTable || o.type == kBSTypePicture || o.type == kBSTypeHalftone)) {
        c.parent = int(o.id);
        break;
      }
  }
  return records;
}

// Prints the fields common to all types in decimal and the first 16 bytes of the type part raw in
// hex, so types that TypeName does not know can be examined too.
void PrintListing(const std::vector<Record>& records, uint32_t bytes) {
  std::printf("%zu records, %u bytes\n", records.size(), bytes);
  for (const Record& r : records) {
    std::printf("%3u type %2u at %u,%u size %u x %u order %u group %u part", r.id, r.type, r.x, r.y, r.width, r.height,
                r.order, r.group);
    for (size_t k = 0; k < 16; ++k) std::printf(" %02x", r.at[kBSEntryPart + k]);
    std::printf("\n");
  }
}

// Takes the result buffer besides the records because a table's border positions lie outside its
// entry. The strings written are fixed names from this program, so nothing needs JSON escaping.
void WriteJson(std::FILE* f, const PageImage& page, int dpi, const std::vector<Record>& records, const uint8_t* out,
               double analysisMs) {
  std::fprintf(f, "{\"page\": {\"width\": %d, \"height\": %d, \"dpi\": %d}, \"analysis_ms\": %.3f, \"records\": [",
               page.width, page.height, dpi, analysisMs);
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    // The comma goes in front of every record but the first, which also keeps an empty list valid.
    // The object stays open here: the switch adds the fields of its type, and the brace after it
    // closes the object for all types.
    std::fprintf(f, "%s\n  {\"id\": %u, \"type\": \"%s\", \"code\": %u, \"x\": %u, \"y\": %u, \"width\": %u, \"height\": %u, "
                 "\"order\": %u, \"group\": %u, \"parent\": %d",
                 i ? "," : "", r.id, TypeName(r.type), r.type, r.x, r.y, r.width, r.height, r.order, r.group, r.parent);
    switch (r.type) {
      case kBSTypeText:
      case kBSTypeTitle:
      case kBSTypeCaption:
        // 2 stands for vertical; any other value is reported as horizontal.
        std::fprintf(f, ", \"direction\": \"%s\"", r.Part8(5) == 2 ? "vertical" : "horizontal");
        break;
      case kBSTypeHalftone:
      case kBSTypePicture:
        std::fprintf(f, ", \"flag\": %u, \"children\": %u", r.Part16(4), r.Part16(6));
        break;
      case kBSTypeHLine:
      case kBSTypeVLine:
      case kBSTypeSlantedLine:
        std::fprintf(f, ", \"from\": [%u, %u], \"to\": [%u, %u], \"dotted\": %s, \"thickness\": %u", r.Part16(0),
                     r.Part16(2), r.Part16(4), r.Part16(6), r.Part8(8) == 2 ? "true" : "false", r.Part8(9));
        break;
      case kBSTypeTable: {
        unsigned columns = r.Part8(10), rows = r.Part8(11);
        std::fprintf(f, ", \"children\": %u, \"ruled\": %s, \"columns\": %u, \"rows\": %u", r.Part16(4),
                     r.Part8(8) == 1 ? "true" : "false", columns, rows);
        // The offset stored in the entry counts from the start of the result buffer, and the first
        // border comes 20 bytes after it. The borders are 16-bit values, one more than there are
        // columns or rows: with 3 columns and 2 rows the column borders take bytes 0 to 7 of data
        // and the row borders bytes 8 to 13.
        const uint8_t* data = out + UByteOrder::GetU32LE(r.at + kBSEntryTableData) + 16 + 4;
        std::fprintf(f, ", \"column_borders\": [");
        for (unsigned k = 0; k <= columns; ++k) std::fprintf(f, "%s%u", k ? ", " : "", UByteOrder::GetU16LE(data + 2 * k));
        std::fprintf(f, "], \"row_borders\": [");
        for (unsigned k = 0; k <= rows; ++k)
          std::fprintf(f, "%s%u", k ? ", " : "", UByteOrder::GetU16LE(data + 2 * (columns + 1) + 2 * k));
        std::fprintf(f, "]");
        break;
      }
      case kBSTypeRegion:
        std::fprintf(f, ", \"children\": %u", r.Part16(0));
        // The cell fields are written for a region whose first column is not 0; other regions get
        // their child count alone, so a reader of the JSON must treat "cell" as optional.
        if (r.Part8(4))
          std::fprintf(f, ", \"cell\": {\"first_column\": %u, \"first_row\": %u, \"last_column\": %u, \"last_row\": %u, \"edges\": %u}",
                       r.Part8(4), r.Part8(5), r.Part8(6), r.Part8(7), r.Part16(2));
        break;
      case kBSTypeGroup:
        std::fprintf(f, ", \"children\": %u", r.Part16(4));
        break;
      default:
        break;
    }
    std::fprintf(f, "}");
  }
  std::fprintf(f, "\n]}\n");
}

// ---- the overlay ----

class Overlay {
 public:
  // Starts the picture as a grey copy of the page, three bytes a pixel. Black is drawn as 96,
  // which keeps it apart from the red of the marks. The size is computed in size_t because the
  // product for a large page could exceed an int.
  explicit Overlay(const PageImage& p) : mW(p.width), mH(p.height), mRgb(size_t(p.width) * p.height * 3) {
    for (int y = 0; y < mH; ++y)
      for (int x = 0; x < mW; ++x) {
        uint8_t v = p.Black(x, y) ? 96 : 255;
        uint8_t* q = &mRgb[(size_t(y) * mW + x) * 3];
        q[0] = q[1] = q[2] = v;
      }
  }
  // Paints one pixel red and ignores positions outside the page. Frame and Number rely on this
  // clipping, as frames and digits may reach over the edge.
  void Put(int x, int y) {
    if (x < 0 || y < 0 || x >= mW || y >= mH) return;
    uint8_t* p = &mRgb[(size_t(y) * mW + x) * 3];
    p[0] = 230;
    p[1] = 0;
    p[2] = 0;
  }
  // The far edges are part of the rectangle: a width of 10 at x = 5 covers the columns 5 to 14.
  void Frame(int x, int y, int w, int h) {
    for (int i = 0; i < w; ++i) Put(x + i, y), Put(x + i, y + h - 1);
    for (int j = 0; j < h; ++j) Put(x, y + j), Put(x + w - 1, y + j);
  }
  // Draws n with its top left corner at x, y. A glyph has 7 rows of 5 columns with the leftmost
  // column in bit 0x10, and each of its dots becomes a square of dot x dot pixels. Digits are 6
  // dots apart, so at dot = 4 the second one starts 24 pixels to the right. A character without a
  // glyph leaves a gap.
  void Number(int x, int y, unsigned n, int dot) {
    std::string s = std::to_string(n);
    for (size_t i = 0; i < s.size(); ++i) {
      const UInt8* rows = TestChartGlyph(s[i]);
      for (int r = 0; rows && r < 7; ++r)
        for (int k = 0; k < 5; ++k)
          if (rows[r] & (0x10 >> k))
            for (int dy = 0; dy < dot; ++dy)
              for (int dx = 0; dx < dot; ++dx) Put(x + int(i) * 6 * dot + k * dot + dx, y + r * dot + dy);
    }
  }
  bool Write(const char* path, int dpi, std::string* error) const {
    return WritePageOverlay(path, mW, mH, dpi, mRgb, error);
  }

 private:
  int mW, mH;
  std::vector<uint8_t> mRgb;
};

// ---- the command line ----

// The special-mode bits by what they do (parameter 1025); each named option adds its bit.
struct SpecBit {
  const char* name;
  uint32_t bit;
  const char* help;
};
// Parse and Help both walk this table, so a new entry is at once accepted and listed. Parse looks
// here before it considers the options that take a value, so an entry must not share a name with
// one of those.
const SpecBit kSpecBits[] = {
    {"--frame-tables", 0x10, "frame tables with enough large cells become tables"},
    {"--tables-of-two", 0x20, "tables of two white areas; fewer white areas make a table"},
    {"--tables-of-one", 0x40, "tables of one white area, big frames, pictures from large whites"},
    {"--white-tables", 0x100, "tables cut out of white areas"},
    {"--divide-whites", 0x200, "large white areas divided"},
    {"--no-cell-columns", 0x400, "no column pass when text in cells is split"},
    {"--circles", 0x1000, "cell densities and circular patterns; no ruled-table analysis"},
    {"--trim-components", 0x8000, "of more than 5000 components the 1000 largest kept"},
    {"--components-only", 0x10000, "stop after the component stage"},
    {"--refine-lines", 0x20000, "text lines refined"},
    {"--sections-only", 0x40000, "stop after section forming (reduced coordinates)"},
    {"--no-ruled-tables", 0x400000, "no ruled-table analysis, no white rearrangement"},
    {"--dotted-variant", 0x800000, "the other dotted-line rules of ruled tables"},
    {"--keep-line-groups", 0x1000000, "line groups beside text not split; titles not chained"},
    {"--split-cell-text", 0x2000000, "text in ruled-table cells split at its gaps"},
};

// The result of Parse. The char pointers refer to argv and are not owned.
struct Options {
  const char* input = nullptr;
  // 0 means not given: main then takes the resolution from the file, or 300, and calls the entry
  // that needs no work buffer.
  int dpi = 0, extUnits = 0;
  bool hasRect = false, time = false, quiet = false;
  BSRect rect{};
  const char* overlay = nullptr;
  const char* json = nullptr;
  std::vector<std::pair<int, int>> params;  // the named ones
  // Kept apart from params so that main can apply these last, whatever their place on the command
  // line; a --param thus overrides a named option for the same id.
  std::vector<std::pair<int, int>> later;   // --param, in order, after the named ones
  uint32_t spec = 0;
  // Tells "--spec 0" from no special-mode option at all. Without it a word of 0 could not be set
  // on purpose.
  bool hasSpec = false;
};

void Help(const char* self) {
  std::printf(
      "usage: %s [OPTION]... PAGE.png\n"
      "Runs the layout analysis library of the system root ($KORA_ROOT) on a page image and lists\n"
      "the records it returns. Options may stand before or after the page.\n\n"
      "  -h, --help             this text\n"
      "  --dpi N                the page's resolution (75..600); without it the PNG's pHYs, else 300\n"
      "  --rect X0,Y0,X1,Y1     analyse this rectangle only (inclusive pixels)\n"
      "  --direction D          writing direction (parameter 257): horizontal, vertical, both (the\n"
      "                         default) or auto (decided from the page)\n"
      "  --flow F               column style (258): columns (the default: columns and articles) or\n"
      "                         single (the page read as one flow)\n"
      "  --mode N               analysis mode (259): 1 (the default) or 2 (the variant set 0x820730)\n"
      "  --option N             option 515: 1 (the default), 2 or 3; recorded in the result only\n"
      "  --spec WORD            the special-mode word (1025), decimal or 0x hex; it replaces the mode's\n"
      "                         variants; the options below add their bits to it\n",
      self);
  // The list comes from the table that Parse uses, so the help and the accepted options cannot
  // drift apart.
  for (const SpecBit& b : kSpecBits) std::printf("  %-22s %s (0x%X)\n", b.name, b.help, b.bit);
  std::printf(
      "  --param ID=VALUE       any parameter by its id, after the named ones\n"
      "  --ext-units N          analyse in a work buffer of N units of 64 KB of our own (16..1024)\n"
      "  --json FILE            write the records as JSON (FILE - for the standard output)\n"
      "  --overlay OUT.png      draw the records' frames and reading orders over the page\n"
      "  --time                 print the analysis time and that of the whole program\n"
      "  -q, --quiet            no listing of the records\n\n"
      "Exit status: 0 when the analysis succeeded, 1 when it or reading the page failed (the\n"
      "library's result is named), 2 for a wrong command line.\n");
}

// Returns the exit status for a wrong command line, so Parse can report and leave in one
// statement.
int Usage(const char* self, const std::string& why) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", self, why.c_str(), self);
  return 2;
}

// Accepts a whole string as an int, in decimal, octal with a leading 0, or hex with 0x; *out is
// untouched on failure.
bool ParseInt(const char* s, int* out) {
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old error would otherwise refuse a
  // good number.
  errno = 0;
  long v = std::strtol(s, &end, 0);
  // The test of *s is needed for the empty string, where strtol stops at once and *end is already
  // 0. The limits matter where long is wider than int: 0x80000000 is refused there instead of
  // wrapping.
  if (!*s || *end || errno || v < INT_MIN || v > INT_MAX) return false;
  *out = int(v);
  return true;
}

// Returns -1 when the command line is good, else the exit status.
int Parse(int argc, char** argv, Options* o) {
  const char* self = argv[0];
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      Help(self);
      return 0;
    }
    // A lone "-" counts as a page name, not an option. The page may stand anywhere, but a second
    // one is an error.
    if (a.empty() || a[0] != '-' || a == "-") {
      if (o->input) return Usage(self, "more than one page: " + a);
      o->input = argv[i];
      continue;
    }
    bool named = false;
    for (const SpecBit& b : kSpecBits)
      if (a == b.name) o->spec |= b.bit, o->hasSpec = named = true;
    if (named) continue;
    if (a == "--time") {
      o->time = true;
      continue;
    }
    if (a == "-q" || a == "--quiet") {
      o->quiet = true;
      continue;
    }
    static const char* const kWithValue[] = {"--dpi", "--ext-units", "--overlay", "--json", "--rect", "--direction",
                                             "--flow", "--mode", "--option", "--spec", "--param"};
    // The name is checked before a value is fetched, so a mistyped last option is reported as
    // unknown and not as lacking its value.
    if (std::find_if(std::begin(kWithValue), std::end(kWithValue), [&](const char* k) { return a == k; }) ==
        std::end(kWithValue))
      return Usage(self, "unknown option " + a);
    // The next argument is taken as it is, even when it begins with a dash; this is what lets
    // "--json -" name the standard output. Advancing i keeps the value from being read as an
    // option in the next round.
    const char* v = i + 1 < argc ? argv[++i] : nullptr;
    if (!v) return Usage(self, a + " wants a value");
    int n = 0;
    // Each test joins the name with the check of its value. A known option with a bad value, such
    // as "--dpi 0", therefore fails all the tests and ends in the last branch, which reports both.
    if (a == "--dpi" && ParseInt(v, &n) && n > 0) o->dpi = n;
    else if (a == "--ext-units" && ParseInt(v, &n) && n >= 16 && n <= 1024) o->extUnits = n;
    else if (a == "--overlay") o->overlay = v;
    else if (a == "--json") o->json = v;
    else if (a == "--rect" && std::sscanf(v, "%d,%d,%d,%d", &o->rect.x0, &o->rect.y0, &o->rect.x1, &o->rect.y1) == 4)
      o->hasRect = true;
    else if (a == "--direction") {
      std::string d = v;
      // 0 marks a word that is not in the list; the values passed on start at 1.
      int t = d == "horizontal" ? 1 : d == "vertical" ? 2 : d == "both" ? 3 : d == "auto" ? 4 : 0;
      if (!t) return Usage(self, "--direction is horizontal, vertical, both or auto");
      o->params.emplace_back(kBSParamDocumentType, t);
    } else if (a == "--flow") {
      std::string d = v;
      int t = d == "single" ? 1 : d == "columns" ? 2 : 0;
      if (!t) return Usage(self, "--flow is single or columns");
      o->params.emplace_back(kBSParamColumnStyle, t);
    } else if (a == "--mode" && ParseInt(v, &n)) o->params.emplace_back(kBSParamMode, n);
    else if (a == "--option" && ParseInt(v, &n)) o->params.emplace_back(kBSParamOption, n);
    else if (a == "--spec" && ParseInt(v, &n)) o->spec |= uint32_t(n), o->hasSpec = true;
    else if (a == "--param") {
      std::string p = v;
      size_t eq = p.find('=');
      int id = 0, val = 0;
      // The split is at the first '=', and both sides go through ParseInt: "1025=0x10" sets
      // parameter 1025 to 16, while "1025=" is refused because its value is empty.
      if (eq == std::string::npos || !ParseInt(p.substr(0, eq).c_str(), &id) || !ParseInt(p.c_str() + eq + 1, &val))
        return Usage(self, "--param wants ID=VALUE");
      o->later.emplace_back(id, val);
    } else return Usage(self, "bad option or value: " + a + " " + v);
  }
  if (!o->input) return Usage(self, "no page given");
  return -1;
}

// Puts the library's result codes into words for the error message. The number is printed beside
// the text, so an unlisted code can still be told apart.
const char* ResultName(int32_t r) {
  switch (r) {
    case kBSOk: return "success";
    case kBSBadImage: return "image or rectangle refused";
    case kBSBufferTooSmall: return "result buffer too small";
    case kBSBadParameters: return "parameter set invalid";
    case kBSNoWorkMemory: return "no work memory";
    case kBSAnalysisFailed: return "the analysis failed";
    default: return "unknown result";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  Options o;
  // -1 lets the run go on; 0 after the help and 2 after a usage error end the program before a
  // page or the library is touched.
  if (int status = Parse(argc, argv, &o); status >= 0) return status;

  PageImage page;
  std::string error;
  if (!ReadPageImage(o.input, &page, &error)) {
    std::fprintf(stderr, "%s: cannot read %s: %s\n", argv[0], o.input, error.c_str());
    return 1;
  }
  // The option comes first, then the file's value, then 300. The two messages below go to the
  // standard error, so they do not mix with the listing or the JSON on the standard output.
  int dpi = o.dpi ? o.dpi : page.dpi ? page.dpi : 300;
  if (o.dpi && page.dpi && o.dpi != page.dpi)
    std::fprintf(stderr, "%s: --dpi %d differs from the %d dpi of %s; analysing at %d dpi\n", argv[0], o.dpi,
                 page.dpi, o.input, o.dpi);
  if (!o.dpi && !page.dpi) std::fprintf(stderr, "%s: %s states no resolution; taken as 300 dpi\n", argv[0], o.input);
  const Clock::time_point read = Clock::now();

  char root[1024];
  KoraSystemRoot(root, sizeof root);
  std::string library = std::string(root) + kLibraryRel;
  // RTLD_NOW resolves the library's symbols here, so a missing one shows up as a load error and
  // not in the middle of the analysis. The handle is not closed, because the function pointers
  // taken from it are used below.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "%s: cannot load %s: %s\n", argv[0], library.c_str(), dlerror());
    return 1;
  }
  // dlsym returns an untyped address, so nothing checks these casts: the types must match the
  // library's entries exactly, or the calls would pass wrong arguments.
  auto set = reinterpret_cast<void (*)(int32_t, int32_t)>(dlsym(handle, "QBX4b_setParameter"));
  auto run = reinterpret_cast<int32_t (*)(const BSImage*, const BSRect*, void*, int32_t, int32_t)>(
      dlsym(handle, "QBX4b_doBlockSelection"));
  auto runExt = reinterpret_cast<int32_t (*)(const BSImage*, const BSRect*, void*, int32_t, int32_t, void*, int32_t)>(
      dlsym(handle, "QBX4b_doBlockSelection_ExtMem"));
  // All three entries are required, although a run uses just one of run and runExt.
  if (!set || !run || !runExt) {
    std::fprintf(stderr, "%s: %s lacks its entries\n", argv[0], library.c_str());
    return 1;
  }
  set(kBSParamReset, 1);
  set(kBSParamWorkUnits, 128);
  for (const auto& p : o.params) set(p.first, p.second);
  // Set after the named parameters because the word replaces the variants that --mode chooses, and
  // before the --param list, which has the last say.
  if (o.hasSpec) set(kBSParamVariants, int32_t(o.spec));
  for (const auto& p : o.later) set(p.first, p.second);

  // The image refers to the rows in page.bits without owning them, so page must stay unchanged
  // through the call.
  BSImage image{page.bits.data(), page.rowBytes, page.width, page.height, dpi, 1};
  // One MiB for the result. Its size is passed to the library, which has a result code of its own
  // for a buffer that is too small.
  std::vector<uint8_t> out(1 << 20);
  // Allocated as 64-bit words so that the buffer is aligned to them. A unit is 64 KB: 16 units
  // make 131072 words, or 1 MiB. Without --ext-units the vector stays empty and run is called
  // instead. It is allocated before the clock is read, so its cost does not count as analysis
  // time.
  std::vector<uint64_t> work(o.extUnits > 0 ? size_t(o.extUnits) * 65536 / 8 : 0);
  const Clock::time_point before = Clock::now();
  int32_t result = o.extUnits ? runExt(&image, o.hasRect ? &o.rect : nullptr, out.data(), int32_t(out.size()), 0,
                                       work.empty() ? nullptr : work.data(), o.extUnits)
                              : run(&image, o.hasRect ? &o.rect : nullptr, out.data(), int32_t(out.size()), 0);
  const Clock::time_point after = Clock::now();
  std::printf("page %d x %d at %d dpi: result %d\n", page.width, page.height, dpi, result);
  if (result != kBSOk) {
    // Pushes the buffered result line out before the message on the standard error, so the two
    // appear in order when both go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: analysis of %s failed: result %d (%s)\n", argv[0], o.input, result, ResultName(result));
    return 1;
  }

  // The buffer is decoded only after a successful result, and the records keep pointing into out
  // from here on.
  std::vector<Record> records = ReadRecords(out.data());
  if (!o.quiet) PrintListing(records, UByteOrder::GetU32LE(&out[kBSHeaderTotalBytes]));
  const double analysisMs = Ms(before, after);
  if (o.json) {
    // "-" borrows the standard output, which is not closed afterwards because the timing line may
    // still be printed to it.
    bool toStdout = std::strcmp(o.json, "-") == 0;
    std::FILE* f = toStdout ? stdout : std::fopen(o.json, "w");
    if (!f) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], o.json);
      return 1;
    }
    WriteJson(f, page, dpi, records, out.data(), analysisMs);
    if (!toStdout) std::fclose(f);
  }
  if (o.overlay) {
    Overlay picture(page);
    for (const Record& r : records) {
      picture.Frame(int(r.x), int(r.y), int(r.width), int(r.height));
      // Records with order 0 get a frame but no number. The digits start 2 pixels inside the frame
      // and grow with the resolution: dots of 4 pixels at 300 dpi, and at least 1 pixel below 75
      // dpi.
      if (r.order) picture.Number(int(r.x) + 2, int(r.y) + 2, r.order, std::max(1, dpi / 75));
    }
    if (!picture.Write(o.overlay, dpi, &error)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], o.overlay, error.c_str());
      return 1;
    }
  }
  if (o.time) {
    // Taken after the JSON and the overlay are written, so the whole time includes them, while the
    // analysis time covers the library call alone.
    const double whole = Ms(start, Clock::now());
    std::printf("time: analysis %.2f ms; reading the page %.2f ms; the whole program %.2f ms\n", analysisMs,
                Ms(start, read), whole);
  }
  return 0;
}
