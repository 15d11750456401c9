// ippdef: writes the image-processing parameter file ("LFIPPDEF", little-endian) from its
// readable description.
//
//   version 0x00010000                       the header's format version (this by default)
//   block 0x10700 "name" {                   a block, by id; the name is a comment
//     product "RT-51300K" stamp 0x20250601 option 0x0000 {   the model code, blank-padded
//       u8 u16 u32 i16 i32 N    numbers (little-endian)
//       str "text"  hex "00 ff"  fill COUNT VALUE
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
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "UByteOrder.h"

namespace {

struct Token {
  enum Kind { kWord, kNumber, kString, kPunct, kEnd } kind;
  std::string text;
  long long number;
  int line;
};

std::string gFile;

[[noreturn]] void Fail(int line, const std::string& why) {
  std::fprintf(stderr, "%s:%d: %s\n", gFile.c_str(), line, why.c_str());
  std::exit(1);
}

std::vector<Token> Lex(const std::string& s) {
  std::vector<Token> out;
  int line = 1;
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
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
      size_t j = i + 1;
      while (j < s.size() && std::isalnum(static_cast<unsigned char>(s[j]))) ++j;
      std::string t = s.substr(i, j - i);
      char* end = nullptr;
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
      out.push_back({Token::kPunct, std::string(1, c), 0, line});
      ++i;
    }
  }
  out.push_back({Token::kEnd, "", 0, line});
  return out;
}

struct Product {
  std::string id;
  uint32_t stamp = 0;
  uint16_t option = 0;
  std::vector<uint8_t> data;
};

struct Block {
  uint32_t id = 0;
  std::vector<Product> products;
};

class Parser {
 public:
  explicit Parser(std::vector<Token> t) : mT(std::move(t)) {}

  void File(uint32_t* version, std::vector<Block>* blocks) {
    while (mT[mP].kind != Token::kEnd) {
      const Token& kw = Word();
      if (kw.text == "version") {
        *version = uint32_t(Number());
      } else if (kw.text == "block") {
        Block b;
        b.id = uint32_t(Number());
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
  Product ParseProduct() {
    const Token& kw = Word();
    if (kw.text != "product") Fail(kw.line, "expected 'product'");
    Product p;
    p.id = String();
    if (p.id.size() > 16) Fail(kw.line, "a product id is at most 16 characters");
    p.id.resize(16, ' ');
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

  void Field(CByteWriter& w) {
    const Token& f = Word();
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
    } else if (f.text == "framed") {
      std::string sig = String();
      if (sig.size() > 8) Fail(f.line, "a signature is at most 8 characters");
      sig.resize(8, ' ');
      uint32_t version = uint32_t(Number());
      CByteWriter inner(false);
      Body(inner);
      w.Bytes(sig.data(), 8);
      w.U32(version);
      w.U32(uint32_t(32 + inner.Size() + 16));
      w.Zeros(16);
      w.Bytes(inner.Bytes().data(), inner.Size());
      w.Bytes(sig.data(), 8);
      w.U32(0xFFFFFFFF);
      w.Bytes("/end", 4);
    } else if (f.text == "table" || f.text == "table16") {
      long long entry = Number();
      if (entry <= 0) Fail(f.line, "an entry size is positive");
      CByteWriter inner(false);
      Body(inner);
      if (inner.Size() % size_t(entry)) Fail(f.line, "the table's bytes are not whole entries");
      uint32_t count = uint32_t(inner.Size() / size_t(entry));
      if (f.text == "table16") {
        if (count > 0xFFFF) Fail(f.line, "too many entries for a 16-bit count");
        w.U16(uint16_t(count));
        w.Zeros(14);
      } else {
        w.U32(count);
        w.Zeros(12);
      }
      w.Bytes(inner.Bytes().data(), inner.Size());
    } else {
      Fail(f.line, "unknown field " + f.text);
    }
  }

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
  bool Next(const char* p) {
    if (mT[mP].kind == Token::kEnd) Fail(mT[mP].line, "missing }");
    if (mT[mP].kind != Token::kPunct || mT[mP].text != p) return false;
    ++mP;
    return true;
  }

  std::vector<Token> mT;
  size_t mP = 0;
};

std::vector<uint8_t> Write(uint32_t version, const std::vector<Block>& blocks) {
  // Blocks follow the directory; sub-blocks follow their block's product directory.
  std::vector<std::vector<uint8_t>> images;
  for (const Block& b : blocks) {
    CByteWriter w(false);
    uint32_t at = 32 + 32 * uint32_t(b.products.size());
    size_t total = at;
    for (const Product& p : b.products) total += p.data.size();
    w.Bytes("IPPB    ", 8);
    w.U32(b.id);
    w.U32(uint32_t(total));
    w.U32(uint32_t(b.products.size()));
    w.Zeros(12);
    for (const Product& p : b.products) {
      w.Bytes(p.id.data(), 16);
      w.U32(p.stamp);
      w.U16(0);
      w.U16(p.option);
      w.U32(uint32_t(p.data.size()));
      w.U32(at);
      at += uint32_t(p.data.size());
    }
    for (const Product& p : b.products) w.Bytes(p.data.data(), p.data.size());
    images.push_back(w.Bytes());
  }
  size_t size = 32 + 16 * blocks.size();
  for (auto& i : images) size += i.size();
  CByteWriter w(false);
  w.Bytes("LFIPPDEF", 8);
  w.U32(version);
  w.U32(uint32_t(size));
  w.U32(uint32_t(blocks.size()));
  w.Zeros(12);
  uint32_t offset = uint32_t(32 + 16 * blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    w.U32(blocks[i].id);
    w.U16(0);
    w.U16(0);
    w.U32(uint32_t(images[i].size()));
    w.U32(offset);
    offset += uint32_t(images[i].size());
  }
  for (auto& i : images) w.Bytes(i.data(), i.size());
  return w.Bytes();
}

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
  std::vector<Block> blocks;
  Parser(Lex(src)).File(&version, &blocks);
  std::vector<uint8_t> bytes = Write(version, blocks);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return out ? 0 : 1;
}
