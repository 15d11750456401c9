// layout-score: scores the records of the layout analysis on a real page against the page's
// ground truth (tests/layout/real/README.md), and holds each page to its figures.
//   layout-score [-v] [--floors FILE] NAME TRUTH RECORDS.json [NAME TRUTH RECORDS.json]...
// RECORDS.json is what `kora-layout --json` writes. Prints one row a page: the truth's text
// blocks, and of them those a text record matches (IoU 0.5), merged with others into one
// record, split into several, missed; the records that reach across a column gutter; Kendall's
// tau of the reading order; captions typed as captions; pictures and tables found; false
// tables; the analysis time. With --floors every page named there must reach its figures (at
// least for the good ones, at most for the others); the exit status is 1 when one falls short.
//
// The idea: a record holds a truth block when it covers half of it. A block is matched by a
// record of IoU 0.5 or more; unmatched, it is merged when a record holds it and another block,
// split when two or more records each cover a tenth of it and half of it together, missed when
// the text records cover less than half of it. A record reaches across a gutter when it covers
// a quarter of each of two columns' blocks that stand side by side (x apart, y overlapping; a
// column's block has two lines or more and is an inch wide or more, which leaves out table
// columns, equations with their numbers and labels).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool verbose = false;

struct Box {
  long x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  long Area() const { return x1 < x0 || y1 < y0 ? 0 : (x1 - x0 + 1) * (y1 - y0 + 1); }
};

long Common(const Box& a, const Box& b) {
  Box c{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return c.Area();
}

double IoU(const Box& a, const Box& b) {
  long c = Common(a, b);
  long u = a.Area() + b.Area() - c;
  return u > 0 ? double(c) / double(u) : 0;
}

struct TruthBlock {
  std::string kind;
  Box box;
  int order = 0, lines = 0;
};

struct Truth {
  int dpi = 300;
  std::vector<TruthBlock> blocks;
  std::vector<Box> pictures, tables;
};

bool ReadTruth(const char* path, Truth* t) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string what;
    s >> what;
    Box b;
    if (what == "page") {
      long w = 0, h = 0;
      s >> w >> h >> t->dpi;
    } else if (what == "block") {
      TruthBlock k;
      s >> k.kind >> b.x0 >> b.y0 >> b.x1 >> b.y1 >> k.order >> k.lines;
      k.box = b;
      t->blocks.push_back(k);
    } else if (what == "picture" || what == "table") {
      s >> b.x0 >> b.y0 >> b.x1 >> b.y1;
      (what == "picture" ? t->pictures : t->tables).push_back(b);
    }
  }
  return true;
}

struct Record {
  std::string type;
  Box box;
  int order = 0;
};

// The number after "key": in a line of the records' JSON, or the fallback.
double Field(const std::string& line, const char* key, double fallback) {
  std::string k = std::string("\"") + key + "\": ";
  size_t at = line.find(k);
  return at == std::string::npos ? fallback : std::atof(line.c_str() + at + k.size());
}

std::string TextField(const std::string& line, const char* key) {
  std::string k = std::string("\"") + key + "\": \"";
  size_t at = line.find(k);
  if (at == std::string::npos) return "";
  size_t from = at + k.size(), to = line.find('"', from);
  return line.substr(from, to - from);
}

bool ReadRecords(const char* path, std::vector<Record>* records, double* ms) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    if (line.find("\"analysis_ms\"") != std::string::npos) *ms = Field(line, "analysis_ms", 0), any = true;
    if (line.find("{\"id\"") == std::string::npos) continue;
    Record r;
    r.type = TextField(line, "type");
    r.box.x0 = long(Field(line, "x", 0));
    r.box.y0 = long(Field(line, "y", 0));
    r.box.x1 = r.box.x0 + long(Field(line, "width", 0)) - 1;
    r.box.y1 = r.box.y0 + long(Field(line, "height", 0)) - 1;
    r.order = int(Field(line, "order", 0));
    records->push_back(r);
  }
  return any;
}

bool IsText(const Record& r) { return r.type == "text" || r.type == "title" || r.type == "caption" || r.type == "other"; }
bool IsPicture(const Record& r) { return r.type == "picture" || r.type == "halftone"; }
bool Scored(const TruthBlock& b) { return b.kind == "text" || b.kind == "caption"; }

struct Score {
  int blocks = 0, matched = 0, merged = 0, split = 0, missed = 0, gutter = 0;
  double tau = 1;
  int captions = 0, captionsTyped = 0, pictures = 0, picturesFound = 0, tables = 0, tablesFound = 0,
      falseTables = 0;
  double ms = 0;
};

// Kendall's tau between the truth's order of the blocks and the orders of the records that
// hold them; pairs held by one record are ties and left out.
double Tau(const std::vector<std::pair<int, int>>& truthAndRecord) {
  long concordant = 0, discordant = 0;
  for (size_t i = 0; i < truthAndRecord.size(); ++i)
    for (size_t j = i + 1; j < truthAndRecord.size(); ++j) {
      long dt = truthAndRecord[j].first - truthAndRecord[i].first;
      long dr = truthAndRecord[j].second - truthAndRecord[i].second;
      if (dt == 0 || dr == 0) continue;
      ((dt > 0) == (dr > 0) ? concordant : discordant)++;
    }
  return concordant + discordant ? double(concordant - discordant) / double(concordant + discordant) : 1;
}

Score Measure(const Truth& t, const std::vector<Record>& records) {
  Score s;
  std::vector<const TruthBlock*> blocks;
  for (const TruthBlock& b : t.blocks)
    if (Scored(b)) blocks.push_back(&b);
  s.blocks = int(blocks.size());
  std::vector<const Record*> texts;
  for (const Record& r : records)
    if (IsText(r)) texts.push_back(&r);
  auto holds = [](const Record* r, const TruthBlock* b) { return 2 * Common(r->box, b->box) >= b->box.Area(); };
  std::vector<std::pair<int, int>> orders;
  for (const TruthBlock* b : blocks) {
    const Record* best = nullptr;
    long bestCommon = 0, cover = 0;
    int pieces = 0;
    bool matched = false, merged = false;
    for (const Record* r : texts) {
      long c = Common(r->box, b->box);
      cover += c;
      if (10 * c >= b->box.Area()) ++pieces;
      if (c > bestCommon) best = r, bestCommon = c;
      if (IoU(r->box, b->box) >= 0.5) matched = true;
      if (holds(r, b))
        for (const TruthBlock* o : blocks)
          if (o != b && holds(r, o)) merged = true;
    }
    if (best && 2 * bestCommon >= b->box.Area()) orders.emplace_back(b->order, best->order);
    if (b->kind == "caption") {
      ++s.captions;
      for (const Record* r : texts)
        if (r->type == "caption" && IoU(r->box, b->box) >= 0.5) ++s.captionsTyped;
    }
    if (matched) ++s.matched;
    else if (merged) ++s.merged;
    else if (2 * cover < b->box.Area()) ++s.missed;
    else if (pieces >= 2) ++s.split;
  }
  // columns: paragraphs of two lines or more, an inch wide or more
  auto column = [&](const TruthBlock* b) { return b->lines >= 2 && b->box.x1 - b->box.x0 + 1 >= t.dpi; };
  for (const Record* r : texts) {
    bool across = false;
    for (const TruthBlock* a : blocks)
      for (const TruthBlock* b : blocks) {
        if (a == b || a->box.x1 >= b->box.x0 || !column(a) || !column(b)) continue;  // a left of b
        if (std::min(a->box.y1, b->box.y1) < std::max(a->box.y0, b->box.y0)) continue;
        if (4 * Common(r->box, a->box) >= a->box.Area() && 4 * Common(r->box, b->box) >= b->box.Area()) {
          if (verbose && !across)
            std::fprintf(stderr, "across: record %ld,%ld-%ld,%ld holds blocks %d and %d\n", r->box.x0, r->box.y0, r->box.x1,
                         r->box.y1, a->order, b->order);
          across = true;
        }
      }
    s.gutter += across ? 1 : 0;
  }
  s.tau = Tau(orders);
  s.pictures = int(t.pictures.size());
  for (const Box& p : t.pictures)
    for (const Record& r : records)
      if (IsPicture(r) && IoU(r.box, p) >= 0.5) {
        ++s.picturesFound;
        break;
      }
  s.tables = int(t.tables.size());
  for (const Box& p : t.tables)
    for (const Record& r : records)
      if (r.type == "table" && IoU(r.box, p) >= 0.5) {
        ++s.tablesFound;
        break;
      }
  for (const Record& r : records) {
    if (r.type != "table") continue;
    bool onTable = false;
    for (const Box& p : t.tables) onTable |= 2 * Common(r.box, p) >= r.box.Area();
    s.falseTables += onTable ? 0 : 1;
  }
  return s;
}

// The figures a page is held to: good ones at least, bad ones at most.
struct Floor {
  std::map<std::string, double> at;
};

bool ReadFloors(const char* path, std::map<std::string, Floor>* floors) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name, key;
    double value = 0;
    s >> name;
    Floor& f = (*floors)[name];
    while (s >> key >> value) f.at[key] = value;
  }
  return true;
}

std::vector<std::pair<std::string, double>> Figures(const Score& s) {
  return {{"matched", s.matched},          {"merged", s.merged},         {"split", s.split},
          {"missed", s.missed},            {"gutter", s.gutter},         {"tau", s.tau},
          {"captions", s.captionsTyped},   {"pictures", s.picturesFound}, {"tables", s.tablesFound},
          {"false-tables", s.falseTables}};
}

bool Good(const std::string& key) {
  return key == "matched" || key == "tau" || key == "captions" || key == "pictures" || key == "tables";
}

void PrintRow(const std::string& name, const Score& s) {
  std::printf("| %s | %d | %d | %d | %d | %d | %d | %.3f | %d/%d | %d/%d | %d/%d | %d | %.1f |\n", name.c_str(),
              s.blocks, s.matched, s.merged, s.split, s.missed, s.gutter, s.tau, s.captionsTyped, s.captions,
              s.picturesFound, s.pictures, s.tablesFound, s.tables, s.falseTables, s.ms);
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, Floor> floors;
  int i = 1;
  const char* floorsPath = nullptr;
  if (i < argc && std::strcmp(argv[i], "-v") == 0) verbose = true, ++i;
  if (i + 1 < argc && std::strcmp(argv[i], "--floors") == 0) {
    floorsPath = argv[i + 1];
    if (!ReadFloors(floorsPath, &floors)) {
      std::fprintf(stderr, "layout-score: cannot read %s\n", floorsPath);
      return 2;
    }
    i += 2;
  }
  if (argc - i < 3 || (argc - i) % 3) {
    std::fprintf(stderr, "usage: layout-score [-v] [--floors FILE] NAME TRUTH RECORDS.json [NAME TRUTH RECORDS.json]...\n");
    return 2;
  }
  std::printf("| page | blocks | matched | merged | split | missed | across gutter | tau | captions | pictures | tables | "
              "false tables | ms |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  Score total;
  total.tau = 0;  // the sum, for the mean
  std::vector<std::string> short_;
  int pages = 0;
  for (; i < argc; i += 3) {
    std::string name = argv[i];
    Truth truth;
    std::vector<Record> records;
    double ms = 0;
    if (!ReadTruth(argv[i + 1], &truth) || !ReadRecords(argv[i + 2], &records, &ms)) {
      std::fprintf(stderr, "layout-score: cannot read %s or %s\n", argv[i + 1], argv[i + 2]);
      return 2;
    }
    Score s = Measure(truth, records);
    s.ms = ms;
    PrintRow(name, s);
    ++pages;
    total.blocks += s.blocks, total.matched += s.matched, total.merged += s.merged, total.split += s.split;
    total.missed += s.missed, total.gutter += s.gutter, total.tau += s.tau, total.captions += s.captions;
    total.captionsTyped += s.captionsTyped, total.pictures += s.pictures, total.picturesFound += s.picturesFound;
    total.tables += s.tables, total.tablesFound += s.tablesFound, total.falseTables += s.falseTables;
    total.ms += s.ms;
    auto f = floors.find(name);
    if (floorsPath && f == floors.end()) short_.push_back(name + ": no figures in " + floorsPath);
    if (f == floors.end()) continue;
    for (const auto& [key, value] : Figures(s)) {
      auto want = f->second.at.find(key);
      if (want == f->second.at.end()) continue;
      bool ok = Good(key) ? value >= want->second - 1e-9 : value <= want->second + 1e-9;
      if (!ok) {
        char why[160];
        std::snprintf(why, sizeof why, "%s: %s %g, the page's figure is %s %g", name.c_str(), key.c_str(), value,
                      Good(key) ? "at least" : "at most", want->second);
        short_.push_back(why);
      }
    }
  }
  if (pages > 1) {
    total.tau /= pages;
    PrintRow("all (tau: mean)", total);
  }
  for (const std::string& s : short_) std::printf("short: %s\n", s.c_str());
  return short_.empty() ? 0 : 1;
}
