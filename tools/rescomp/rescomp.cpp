// rescomp: turns readable resource descriptions into one resource file.
//
//   resource 'STR#' 16300 "optional name" { "first item" "second item" }
//   resource 'vers' 1 { u8 0x01 u8 0x00 u8 0x80 u8 0 u16 0 pstr "1.0" pstr "1.0, ORVIN" }
//
// Items of a 'STR#' are strings; other resources are built from typed fields, all big-endian:
// u8 u16 u32 i8 i16 i32 numbers, type 'ABCD', pstr (length byte + text), cstr (text + zero),
// str (text only), hex "00 ff", fill COUNT VALUE, file "path" (bytes of a file beside the source).
// Strings take the escapes \" \\ \n \r \t \xNN. Comments run from # to the end of the line.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ResFileFormat.h"

namespace {

struct Token {
  enum Kind { kWord, kNumber, kString, kCode, kPunct, kEnd } kind;
  std::string text;
  long long number = 0;
  int line = 0;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& why) {
  std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
  std::exit(1);
}

std::vector<Token> Lex(const std::string& src, const std::string& file) {
  std::vector<Token> out;
  size_t i = 0;
  int line = 1;
  while (i < src.size()) {
    char c = src[i];
    if (c == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '#') {
      while (i < src.size() && src[i] != '\n') ++i;
      continue;
    }
    Token t{Token::kEnd, "", 0, line};
    if (c == '"' || c == '\'') {
      char q = c;
      ++i;
      while (i < src.size() && src[i] != q) {
        char d = src[i++];
        if (d == '\n') Fail(file, line, "unterminated text");
        if (d != '\\') {
          t.text += d;
          continue;
        }
        if (i >= src.size()) Fail(file, line, "bad escape");
        char e = src[i++];
        switch (e) {
          case 'n': t.text += '\n'; break;
          case 'r': t.text += '\r'; break;
          case 't': t.text += '\t'; break;
          case 'x': {
            if (i + 2 > src.size()) Fail(file, line, "bad \\x escape");
            t.text += char(std::strtol(src.substr(i, 2).c_str(), nullptr, 16));
            i += 2;
            break;
          }
          default: t.text += e; break;
        }
      }
      if (i >= src.size()) Fail(file, line, "unterminated text");
      ++i;
      t.kind = q == '"' ? Token::kString : Token::kCode;
      if (t.kind == Token::kCode && t.text.size() != 4) Fail(file, line, "a type is four characters");
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      size_t j = i + 1;
      while (j < src.size() && std::isalnum(static_cast<unsigned char>(src[j]))) ++j;
      t.text = src.substr(i, j - i);
      char* end = nullptr;
      t.number = std::strtoll(t.text.c_str(), &end, 0);
      if (*end) Fail(file, line, "bad number " + t.text);
      t.kind = Token::kNumber;
      i = j;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t j = i;
      while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) || src[j] == '_')) ++j;
      t.text = src.substr(i, j - i);
      t.kind = Token::kWord;
      i = j;
    } else {
      t.text = std::string(1, c);
      t.kind = Token::kPunct;
      ++i;
    }
    out.push_back(t);
  }
  out.push_back(Token{Token::kEnd, "", 0, line});
  return out;
}

void PutBE(std::vector<uint8_t>& o, long long v, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) o.push_back(uint8_t((unsigned long long)v >> (8 * k)));
}

// Adds the resources of one description to out; a type and id given twice is an error.
void Compile(const std::string& file, std::vector<kora_res::Resource>& out) {
  std::ifstream in(file);
  if (!in) Fail(file, 0, "cannot read");
  std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string dir = file.find('/') == std::string::npos ? "." : file.substr(0, file.rfind('/'));
  std::vector<Token> toks = Lex(src, file);
  size_t p = 0;
  auto expect = [&](Token::Kind k, const char* what) -> const Token& {
    if (toks[p].kind != k) Fail(file, toks[p].line, std::string("expected ") + what);
    return toks[p++];
  };
  while (toks[p].kind != Token::kEnd) {
    const Token& kw = expect(Token::kWord, "'resource'");
    if (kw.text != "resource") Fail(file, kw.line, "expected 'resource'");
    kora_res::Resource r;
    const std::string& type = expect(Token::kCode, "a type").text;
    r.type = uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 | uint32_t(uint8_t(type[2])) << 8 |
             uint8_t(type[3]);
    r.id = int16_t(expect(Token::kNumber, "an id").number);
    if (toks[p].kind == Token::kString) r.name = toks[p++].text;
    if (toks[p].text != "{") Fail(file, toks[p].line, "expected {");
    ++p;
    bool strList = type == "STR#";
    std::vector<std::string> items;
    while (toks[p].text != "}") {
      const Token& t = toks[p++];
      if (t.kind == Token::kEnd) Fail(file, t.line, "missing }");
      if (strList) {
        if (t.kind != Token::kString) Fail(file, t.line, "a string list holds strings");
        if (t.text.size() > 255) Fail(file, t.line, "a string is at most 255 characters");
        items.push_back(t.text);
        continue;
      }
      if (t.kind != Token::kWord) Fail(file, t.line, "expected a field");
      const std::string& f = t.text;
      if (f == "u8" || f == "i8") PutBE(r.data, expect(Token::kNumber, "a number").number, 1);
      else if (f == "u16" || f == "i16") PutBE(r.data, expect(Token::kNumber, "a number").number, 2);
      else if (f == "u32" || f == "i32") PutBE(r.data, expect(Token::kNumber, "a number").number, 4);
      else if (f == "type") {
        for (char c : expect(Token::kCode, "a type").text) r.data.push_back(uint8_t(c));
      } else if (f == "pstr") {
        const std::string& s = expect(Token::kString, "a string").text;
        if (s.size() > 255) Fail(file, t.line, "a string is at most 255 characters");
        r.data.push_back(uint8_t(s.size()));
        r.data.insert(r.data.end(), s.begin(), s.end());
      } else if (f == "cstr" || f == "str") {
        const std::string& s = expect(Token::kString, "a string").text;
        r.data.insert(r.data.end(), s.begin(), s.end());
        if (f == "cstr") r.data.push_back(0);
      } else if (f == "hex") {
        std::istringstream hs(expect(Token::kString, "hex digits").text);
        std::string byte;
        while (hs >> byte) r.data.push_back(uint8_t(std::strtoul(byte.c_str(), nullptr, 16)));
      } else if (f == "fill") {
        long long n = expect(Token::kNumber, "a count").number;
        long long v = expect(Token::kNumber, "a value").number;
        r.data.insert(r.data.end(), size_t(n), uint8_t(v));
      } else if (f == "file") {
        std::ifstream bin(dir + "/" + expect(Token::kString, "a path").text, std::ios::binary);
        if (!bin) Fail(file, t.line, "cannot read the included file");
        r.data.insert(r.data.end(), std::istreambuf_iterator<char>(bin), std::istreambuf_iterator<char>());
      } else {
        Fail(file, t.line, "unknown field " + f);
      }
    }
    ++p;
    if (strList) {
      PutBE(r.data, (long long)items.size(), 2);
      for (auto& s : items) {
        r.data.push_back(uint8_t(s.size()));
        r.data.insert(r.data.end(), s.begin(), s.end());
      }
    }
    for (const auto& prev : out)
      if (prev.type == r.type && prev.id == r.id) Fail(file, kw.line, "resource " + type + " " + std::to_string(r.id) + " given twice");
    out.push_back(std::move(r));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rescomp output.rsrc input.r...\n");
    return 2;
  }
  std::vector<kora_res::Resource> out;
  for (int i = 2; i < argc; ++i) Compile(argv[i], out);
  std::vector<uint8_t> bytes = kora_res::Serialize(out);
  std::ofstream o(argv[1], std::ios::binary);
  o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return o ? 0 : 1;
}
