// ippdef: writes the image-processing parameter file ("LFIPPDEF", little-endian) from its
// readable description.
//
//   version 0x00010000                       the header's format version (this by default)
//   block 0x10700 "name" {                   a block, by id; the name is a comment
//     product "RT-51300K" stamp 0x20250601 option 0x0000 {   the model code, blank-padded
//       u8 u16 u32 i16 i32 N    numbers (little-endian)
//       str "text"  hex "00 ff"  fill COUNT VALUE
//       power16 COUNT NUM DEN   COUNT 16-bit entries of a power curve over the full range:
//                               entry i = 65535 * (i / (COUNT - 1)) ^ (NUM / DEN), rounded
//       framed "AUPPSB" 0x00020000 { ... }   a filter module's frame: signature (blank-padded
//                                           to 8), version, size, then the contents and the
//                                           trailer (signature, 0xFFFFFFFF, "/end")
//       table SIZE { ... }  table16 SIZE { ... }  a counted table: a 16-byte header whose
//                                           first field (32 or 16 bits) counts the entries of
//                                           SIZE bytes that follow
//     }
//   }
// Comments run from # to the end of the line. Sizes, counts and offsets are computed.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ParamFileWriter.h"
#include "UByteOrder.h"

namespace {

// One lexical unit. text holds the spelling, or for kString the characters with quotes and escapes
// removed; number means something for kNumber and is 0 otherwise. line is kept so that the parser
// can name the place of an error long after the source text has been consumed.
struct Token {
  enum Kind { kWord, kNumber, kString, kPunct, kEnd } kind;
  std::string text;
  long long number;
  int line;
};

std::string gFile;

// Ends the process instead of returning, so the callers need no error paths. main opens the output
// after parsing, which means a faulty description leaves an existing output file as it was.
[[noreturn]] void Fail(int line, const std::string& why) {
  std::fprintf(stderr, "%s:%d: %s\n", gFile.c_str(), line, why.c_str());
  std::exit(1);
}

// Splits the text in one pass. Every branch moves i forward, and the first character decides the
// kind of token.
std::vector<Token> Lex(const std::string& s) {
  std::vector<Token> out;
  int line = 1;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    // Newlines outside texts are counted here: the comment branch stops in front of its newline,
    // so that one passes through here as well.
    if (c == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '"') {
      std::string t;
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\n') Fail(line, "unterminated text");
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        t += s[i];
      }
      if (i >= s.size()) Fail(line, "unterminated text");
      ++i;
      out.push_back({Token::kString, t, 0, line});
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      // The scan takes letters too, so 0x1F stays one token and 12ab is refused whole instead of
      // being split into a number and a word.
      size_t j = i + 1;
      while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j]))) ++j;
      std::string t = s.substr(i, j - i);
      char* end = nullptr;
      // Base 0 reads 0x as hexadecimal and a leading 0 as octal: 010 is 8, and 08 is refused
      // because strtoll stops at the 8.
      long long v = std::strtoll(t.c_str(), &end, 0);
      if (*end) Fail(line, "bad number " + t);
      out.push_back({Token::kNumber, t, v, line});
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      out.push_back({Token::kWord, s.substr(i, j - i), 0, line});
      i = j;
    } else {
      // Stray characters become punctuation too; the parser refuses them, since it accepts nothing
      // but braces.
      out.push_back({Token::kPunct, std::string(1, c), 0, line});
      ++i;
    }
  }
  // The closing kEnd token lets the parser look at mT[mP] without a bounds check: nothing steps
  // past it, as each method advances only over a token of another kind.
  out.push_back({Token::kEnd, "", 0, line});
  return out;
}


// A recursive-descent parser that decides on the token at mP alone. File, ParseProduct, Body and
// Field follow the nesting of the description; the small methods below them check one token and
// step over it.
class Parser {
 public:
  explicit Parser(std::vector<Token> t) : mT(std::move(t)) {}

  // Version lines may stand between blocks, and the last one wins; without one the caller's value
  // stays. Blocks are appended in the order of the text, which is their order in the written file.
  void File(uint32_t* version, std::vector<SParamBlockDesc>* blocks) {
    while (mT[mP].kind != Token::kEnd) {
      const Token& kw = Word();
      if (kw.text == "version") {
        *version = uint32_t(Number());
      } else if (kw.text == "block") {
        SParamBlockDesc b{uint32_t(Number()), {}};
        if (mT[mP].kind == Token::kString) ++mP;
        Expect("{");
        while (!Next("}")) b.products.push_back(ParseProduct());
        blocks->push_back(std::move(b));
      } else {
        Fail(kw.line, "expected 'block' or 'version'");
      }
    }
  }

 private:
  // stamp and option may come in either order or be left out, which leaves 0. The loop ends at the
  // first token that is not a word, and Body then insists on the brace.
  SParamProductDesc ParseProduct() {
    const Token& kw = Word();
    if (kw.text != "product") Fail(kw.line, "expected 'product'");
    SParamProductDesc p{String(), 0, 0, {}};
    // WriteParamFile resizes the id to 16 characters, so a longer one would be cut there without a
    // message.
    if (p.id.size() > 16) Fail(kw.line, "a product id is at most 16 characters");
    while (mT[mP].kind == Token::kWord) {
      const Token& k = Word();
      if (k.text == "stamp") p.stamp = uint32_t(Number());
      else if (k.text == "option") p.option = uint16_t(Number());
      else Fail(k.line, "expected 'stamp', 'option' or {");
    }
    CByteWriter w(false);
    Body(w);
    p.data = w.Bytes();
    return p;
  }

  // Fields up to the closing brace.
  void Body(CByteWriter& w) {
    Expect("{");
    while (!Next("}")) Field(w);
  }

  // Appends one field to w. Frames and tables call Body again with a writer of their own, because
  // their size or count stands before the contents and is known only once these are complete; they
  // can be nested for the same reason.
  void Field(CByteWriter& w) {
    const Token& f = Word();
    // The casts keep the low bits, so signed and unsigned fields share a branch: i16 -1 is written
    // as FF FF.
    if (f.text == "u8") w.U8(uint8_t(Number()));
    else if (f.text == "u16" || f.text == "i16") w.U16(uint16_t(Number()));
    else if (f.text == "u32" || f.text == "i32") w.U32(uint32_t(Number()));
    else if (f.text == "str") {
      std::string s = String();
      w.Bytes(s.data(), s.size());
    } else if (f.text == "hex") {
      std::istringstream in(String());
      std::string b;
      while (in >> b) w.U8(uint8_t(std::strtoul(b.c_str(), nullptr, 16)));
    } else if (f.text == "fill") {
      long long n = Number();
      uint8_t v = uint8_t(Number());
      for (long long i = 0; i < n; ++i) w.U8(v);
    } else if (f.text == "power16") {
      long long n = Number();
      long long num = Number(), den = Number();
      // With one entry the curve below would divide by n - 1 = 0. For "power16 3 2 1" the entries
      // are 0, 65535 * 0.25 = 16383.75 rounded to 16384, and 65535.
      if (n < 2 || num <= 0 || den <= 0) Fail(f.line, "a power curve needs two entries and a positive exponent");
      for (long long i = 0; i < n; ++i)
        w.U16(uint16_t(std::floor(65535.0 * std::pow(double(i) / double(n - 1), double(num) / double(den)) + 0.5)));
    } else if (f.text == "framed") {
      std::string sig = String();
      if (sig.size() > 8) Fail(f.line, "a signature is at most 8 characters");
      uint32_t version = uint32_t(Number());
      CByteWriter inner(false);
      Body(inner);
      std::vector<uint8_t> framed = FrameSubBlock(sig, version, inner.Bytes());
      w.Bytes(framed.data(), framed.size());
    } else if (f.text == "table" || f.text == "table16") {
      long long entry = Number();
      if (entry <= 0) Fail(f.line, "an entry size is positive");
      CByteWriter inner(false);
      Body(inner);
      // The count is derived from the bytes: "table 4" around 12 bytes gives 3, around 10 bytes it
      // is refused, and an empty body gives a count of 0.
      if (inner.Size() % size_t(entry)) Fail(f.line, "the table's bytes are not whole entries");
      uint32_t count = uint32_t(inner.Size() / size_t(entry));
      bool count16 = f.text == "table16";
      if (count16 && count > 0xFFFF) Fail(f.line, "too many entries for a 16-bit count");
      std::vector<uint8_t> table = CountedTable(count, inner.Bytes(), count16);
      w.Bytes(table.data(), table.size());
    } else {
      Fail(f.line, "unknown field " + f.text);
    }
  }

  // The reference points into mT, which does not change after construction, so callers may keep it
  // while they read further tokens.
  const Token& Word() {
    if (mT[mP].kind != Token::kWord) Fail(mT[mP].line, "expected a word");
    return mT[mP++];
  }
  long long Number() {
    if (mT[mP].kind != Token::kNumber) Fail(mT[mP].line, "expected a number");
    return mT[mP++].number;
  }
  std::string String() {
    if (mT[mP].kind != Token::kString) Fail(mT[mP].line, "expected a text");
    return mT[mP++].text;
  }
  void Expect(const char* p) {
    if (mT[mP].text != p || mT[mP].kind != Token::kPunct) Fail(mT[mP].line, std::string("expected ") + p);
    ++mP;
  }
  // Steps over p when it is next, otherwise leaves the position alone. The end of the text is an
  // error here, which is what stops the loops that wait for a closing brace.
  bool Next(const char* p) {
    if (mT[mP].kind == Token::kEnd) Fail(mT[mP].line, "missing }");
    if (mT[mP].kind != Token::kPunct || mT[mP].text != p) return false;
    ++mP;
    return true;
  }

  std::vector<Token> mT;
  size_t mP = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ippdef output description.txt\n");
    return 2;
  }
  gFile = argv[2];
  std::ifstream in(gFile);
  if (!in) Fail(0, "cannot read");
  std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t version = 0x00010000;
  std::vector<SParamBlockDesc> blocks;
  Parser(Lex(src)).File(&version, &blocks);
  std::vector<uint8_t> bytes = WriteParamFile(version, blocks);
  // Binary mode keeps the library from translating bytes that happen to equal a newline.
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return out ? 0 : 1;
}
