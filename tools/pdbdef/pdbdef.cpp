// pdbdef: writes the two device parameter database files from their readable description.
//
//   pdbdef DESCRIPTION MASKING-AND-GAMMA-FILE TONE-FILE
//
// The description has four sections, in the order the masking and gamma file holds them:
//   section colour8 | grey8 | colour16 | grey16
//   masking DIVISOR  then 27 coefficients (red, green, blue output, nine terms each:
//                    R G B R² G² B² RG GB BR), the weights being coefficient / DIVISOR
//   gamma E...       the second base gamma: entry i = round(65535 x (i / 65535)^(1 / E)),
//                    three exponents (red, green, blue) for colour, one for grey
// and the tone record of the tone file:
//   points X Y ...   at most 15 bending points in 16-bit units
// Comments run from # to the end of the line. The masking and gamma file is big-endian; the
// tone record is handed to its readers unconverted, so its words are little-endian, the
// order of the processors the driver runs on.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "UByteOrder.h"

namespace {

constexpr int kMaskingWords = 27;
constexpr long kGammaEntries = 65536;
constexpr size_t kMaskingFileSize = 1048800;
constexpr size_t kToneRecordSize = 128;
constexpr size_t kMaxPoints = 15;

const char* const kSections[] = {"colour8", "grey8", "colour16", "grey16"};

struct Section {
  std::string name;
  long divisor = 0;
  std::vector<long> coefficients;
  std::vector<double> gammas;
};

std::string gFile;
int gLine = 0;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "%s:%d: %s\n", gFile.c_str(), gLine, why.c_str());
  std::exit(1);
}

// The words of the description with the line each stands on.
struct SWord {
  std::string text;
  int line;
};

std::vector<SWord> Words(std::istream& in) {
  std::vector<SWord> words;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    line = line.substr(0, line.find('#'));
    std::istringstream s(line);
    for (std::string w; s >> w;) words.push_back({w, n});
  }
  return words;
}

class Reader {
 public:
  explicit Reader(std::vector<SWord> words) : mWords(std::move(words)) {}
  bool AtEnd() const { return mNext >= mWords.size(); }
  bool PeekNumber() const {
    if (AtEnd()) return false;
    const char c = mWords[mNext].text[0];
    return c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9');
  }
  std::string Next() {
    if (AtEnd()) Fail("unexpected end");
    gLine = mWords[mNext].line;
    return mWords[mNext++].text;
  }
  double Number() {
    const std::string w = Next();
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    if (*end) Fail("not a number: " + w);
    return v;
  }
  long Integer(long lo, long hi) {
    const double v = Number();
    if (v != std::floor(v) || v < lo || v > hi) Fail("out of range: " + std::to_string(v));
    return long(v);
  }

 private:
  std::vector<SWord> mWords;
  size_t mNext = 0;
};

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void PutGamma(CByteWriter& w, double exponent) {
  for (long i = 0; i < kGammaEntries; ++i)
    w.U16(uint16_t(std::lround(65535.0 * std::pow(double(i) / 65535.0, 1.0 / exponent))));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pdbdef DESCRIPTION MASKING-AND-GAMMA-FILE TONE-FILE\n");
    return 2;
  }
  gFile = argv[1];
  std::ifstream in(gFile);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", gFile.c_str());
    return 1;
  }
  Reader r(Words(in));
  std::vector<Section> sections;
  std::vector<uint32_t> points;
  while (!r.AtEnd()) {
    const std::string w = r.Next();
    if (w == "section") {
      Section s;
      s.name = r.Next();
      if (sections.size() >= 4 || s.name != kSections[sections.size()])
        Fail("sections go colour8, grey8, colour16, grey16");
      sections.push_back(s);
    } else if (w == "masking") {
      if (sections.empty()) Fail("masking outside a section");
      Section& s = sections.back();
      s.divisor = r.Integer(1, 32767);
      for (int k = 0; k < kMaskingWords; ++k) s.coefficients.push_back(r.Integer(-32768, 32767));
    } else if (w == "gamma") {
      if (sections.empty()) Fail("gamma outside a section");
      Section& s = sections.back();
      while (r.PeekNumber()) {
        const double e = r.Number();
        if (!(e > 0 && e <= 10)) Fail("a gamma lies in 0 .. 10");
        s.gammas.push_back(e);
      }
    } else if (w == "points") {
      while (r.PeekNumber()) points.push_back(uint32_t(r.Integer(0, 65535)));
      if (points.size() % 2 || points.size() / 2 > kMaxPoints || points.size() < 4)
        Fail("2 to 15 bending points, each x and y");
      for (size_t i = 2; i < points.size(); i += 2)
        if (points[i] <= points[i - 2]) Fail("bending points rise in x");
    } else {
      Fail("unknown word: " + w);
    }
  }
  if (sections.size() != 4) Fail("four sections are needed");
  if (points.empty()) Fail("the tone record needs its points");

  CByteWriter masking;
  for (const Section& s : sections) {
    gLine = 0;
    const size_t tables = s.name.rfind("colour", 0) == 0 ? 3 : 1;
    if (s.coefficients.size() != kMaskingWords) Fail(s.name + ": masking missing");
    if (s.gammas.size() != tables) Fail(s.name + ": " + std::to_string(tables) + " gamma exponents expected");
    for (long c : s.coefficients) masking.S16(int16_t(c));
    masking.S16(int16_t(s.divisor));
    for (double e : s.gammas) PutGamma(masking, e);
  }
  if (masking.Size() != kMaskingFileSize) Fail("masking and gamma file of the wrong size");

  CByteWriter tone(false);
  tone.U32(uint32_t(points.size() / 2));
  tone.U32(0);  // not read
  for (uint32_t p : points) tone.U32(p);
  tone.Zeros(kToneRecordSize - tone.Size());

  WriteFile(argv[2], masking.Bytes());
  WriteFile(argv[3], tone.Bytes());
  return 0;
}
