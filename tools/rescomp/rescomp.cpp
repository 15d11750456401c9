// rescomp: turns readable resource descriptions into one resource file.
//
//   resource 'STR#' 16300 "optional name" { "first item" "second item" }
//   resource 'vers' 1 { u8 0x01 u8 0x00 u8 0x80 u8 0 u16 0 pstr "1.0" pstr "1.0, ORVIN" }
//
// Items of a 'STR#' are strings; other resources are built from typed fields, all big-endian:
// u8 u16 u32 i8 i16 i32 numbers, type 'ABCD', pstr (length byte + text), cstr (text + zero),
// str (text only), hex "00 ff", fill COUNT VALUE, file "path" (bytes of a file beside the source).
// A word and a colon before a field ("rowHeight: i16 18") name it for the reader.
//
// Window layouts ('PPob') are trees of objects:
//   layout 128 "main window" {
//     window 'lfUI' { frame 40 40 640 900 class 6 title "Kora 60" user 0
//       pane 'push' 'Scan' { frame 560 760 584 840 data { message: type 'Scan' ... } }
//       include 140
//     }
//   }
// A pane has an id (a type or a number), a frame (top left bottom right, in its superview),
// and may be hidden, disabled, bound (bind L T R B, 0 or 1 each) and carry a user constant;
// its data are the class's own fields. Attachments (attach 'CLSS' { data { … } }) belong to
// the object they stand in; include puts another layout's objects in its place.
// Strings take the escapes \" \\ \n \r \t \xNN. Comments run from # to the end of the line.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <algorithm>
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

// The reader of one description: typed fields, resources and layouts.
class Compiler {
 public:
  Compiler(const std::string& file, std::vector<Token> toks) : mFile(file), mToks(std::move(toks)) {
    mDir = file.find('/') == std::string::npos ? "." : file.substr(0, file.rfind('/'));
  }

  void Run(std::vector<kora_res::Resource>& out) {
    while (Peek().kind != Token::kEnd) {
      const Token& kw = Expect(Token::kWord, "'resource' or 'layout'");
      kora_res::Resource r;
      if (kw.text == "resource") {
        r = Resource();
      } else if (kw.text == "layout") {
        r = Layout();
      } else {
        Fail(mFile, kw.line, "expected 'resource' or 'layout'");
      }
      for (const auto& prev : out)
        if (prev.type == r.type && prev.id == r.id)
          Fail(mFile, kw.line, "resource " + TypeText(r.type) + " " + std::to_string(r.id) + " given twice");
      out.push_back(std::move(r));
    }
  }

 private:
  const Token& Peek(size_t ahead = 0) const { return mToks[std::min(mP + ahead, mToks.size() - 1)]; }
  const Token& Expect(Token::Kind k, const char* what) {
    if (mToks[mP].kind != k) Fail(mFile, mToks[mP].line, std::string("expected ") + what);
    return mToks[mP++];
  }
  void ExpectPunct(const char* p) {
    if (mToks[mP].text != p || mToks[mP].kind != Token::kPunct) Fail(mFile, mToks[mP].line, std::string("expected ") + p);
    ++mP;
  }
  static uint32_t Code(const std::string& t) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
  }
  static std::string TypeText(uint32_t t) {
    return std::string{char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
  }
  long long Number() { return Expect(Token::kNumber, "a number").number; }

  // One typed field (a "label:" before it is for the reader only).
  void Field(std::vector<uint8_t>& data) {
    if (Peek().kind == Token::kWord && Peek(1).text == ":") mP += 2;
    const Token& t = Expect(Token::kWord, "a field");
    const std::string& f = t.text;
    if (f == "u8" || f == "i8") PutBE(data, Number(), 1);
    else if (f == "u16" || f == "i16") PutBE(data, Number(), 2);
    else if (f == "u32" || f == "i32") PutBE(data, Number(), 4);
    else if (f == "type") {
      for (char c : Expect(Token::kCode, "a type").text) data.push_back(uint8_t(c));
    } else if (f == "pstr") {
      const std::string& s = Expect(Token::kString, "a string").text;
      if (s.size() > 255) Fail(mFile, t.line, "a string is at most 255 characters");
      data.push_back(uint8_t(s.size()));
      data.insert(data.end(), s.begin(), s.end());
    } else if (f == "cstr" || f == "str") {
      const std::string& s = Expect(Token::kString, "a string").text;
      data.insert(data.end(), s.begin(), s.end());
      if (f == "cstr") data.push_back(0);
    } else if (f == "hex") {
      std::istringstream hs(Expect(Token::kString, "hex digits").text);
      std::string byte;
      while (hs >> byte) data.push_back(uint8_t(std::strtoul(byte.c_str(), nullptr, 16)));
    } else if (f == "fill") {
      long long n = Number();
      long long v = Number();
      data.insert(data.end(), size_t(n), uint8_t(v));
    } else if (f == "file") {
      std::ifstream bin(mDir + "/" + Expect(Token::kString, "a path").text, std::ios::binary);
      if (!bin) Fail(mFile, t.line, "cannot read the included file");
      data.insert(data.end(), std::istreambuf_iterator<char>(bin), std::istreambuf_iterator<char>());
    } else {
      Fail(mFile, t.line, "unknown field " + f);
    }
  }

  void Header(kora_res::Resource& r, uint32_t type) {
    r.type = type;
    r.id = int16_t(Number());
    if (Peek().kind == Token::kString) r.name = mToks[mP++].text;
    ExpectPunct("{");
  }

  kora_res::Resource Resource() {
    kora_res::Resource r;
    const std::string type = Expect(Token::kCode, "a type").text;
    Header(r, Code(type));
    const bool strList = type == "STR#";
    std::vector<std::string> items;
    while (Peek().text != "}") {
      if (Peek().kind == Token::kEnd) Fail(mFile, Peek().line, "missing }");
      if (!strList) {
        Field(r.data);
        continue;
      }
      const Token& t = mToks[mP++];
      if (t.kind != Token::kString) Fail(mFile, t.line, "a string list holds strings");
      if (t.text.size() > 255) Fail(mFile, t.line, "a string is at most 255 characters");
      items.push_back(t.text);
    }
    ++mP;
    if (strList) {
      PutBE(r.data, (long long)items.size(), 2);
      for (auto& s : items) {
        r.data.push_back(uint8_t(s.size()));
        r.data.insert(r.data.end(), s.begin(), s.end());
      }
    }
    return r;
  }

  // layout ID "name" { objects }: a 'PPob' of version 3 (see the class library's LWindow.h).
  kora_res::Resource Layout() {
    kora_res::Resource r;
    Header(r, Code("PPob"));
    std::vector<uint8_t> objects;
    long long count = 0;
    while (Peek().text != "}") {
      Object(objects, true);
      ++count;
    }
    ++mP;
    PutBE(r.data, 3, 2);
    PutBE(r.data, count, 2);
    r.data.insert(r.data.end(), objects.begin(), objects.end());
    return r;
  }

  //   window 'CLSS' { frame T L B R  class N  title "…"  [fields] [objects] }
  //   pane 'CLSS' ID { frame T L B R  [hidden] [disabled] [bind L T R B] [user N] [data { … }] [objects] }
  //   attach 'CLSS' { [data { … }] }
  //   include ID
  void Object(std::vector<uint8_t>& out, bool topLevel) {
    const Token& kw = Expect(Token::kWord, "an object");
    if (kw.text == "include") {
      out.push_back(3);
      PutBE(out, Number(), 2);
      return;
    }
    const bool window = kw.text == "window", attach = kw.text == "attach";
    if (!window && !attach && kw.text != "pane") Fail(mFile, kw.line, "expected window, pane, attach or include");
    if (window && !topLevel) Fail(mFile, kw.line, "a window is a layout's first object");
    const uint32_t classID = Code(Expect(Token::kCode, "a class id").text);
    long long id = 0;
    if (!window && !attach) {
      if (Peek().kind == Token::kCode) id = Code(mToks[mP++].text);
      else id = Number();
    }
    ExpectPunct("{");
    long long frame[4] = {0, 0, 0, 0}, windowClass = 6, user = 0;
    int visible = 1, enabled = 1, bindings = 0;
    std::string title;
    std::vector<uint8_t> data, children;
    long long childCount = 0;
    while (Peek().text != "}") {
      const Token& f = Peek();
      if (f.kind == Token::kEnd) Fail(mFile, f.line, "missing }");
      if (f.kind != Token::kWord) Fail(mFile, f.line, "expected a field of the object");
      if (f.text == "pane" || f.text == "attach" || f.text == "include") {
        if (attach) Fail(mFile, f.line, "an attachment holds no objects");
        Object(children, false);
        ++childCount;
        continue;
      }
      ++mP;
      if (f.text == "frame") {
        for (long long& v : frame) v = Number();
      } else if (f.text == "hidden") {
        visible = 0;
      } else if (f.text == "disabled") {
        enabled = 0;
      } else if (f.text == "bind") {
        for (int bit = 0; bit < 4; ++bit) bindings |= Number() ? 1 << bit : 0;
      } else if (f.text == "user") {
        user = Number();
      } else if (f.text == "class" && window) {
        windowClass = Number();
      } else if (f.text == "title" && window) {
        title = Expect(Token::kString, "a title").text;
        if (title.size() > 255) Fail(mFile, f.line, "a title is at most 255 characters");
      } else if (f.text == "data") {
        ExpectPunct("{");
        while (Peek().text != "}") {
          if (Peek().kind == Token::kEnd) Fail(mFile, Peek().line, "missing }");
          Field(data);
        }
        ++mP;
      } else {
        Fail(mFile, f.line, "unknown field " + f.text);
      }
    }
    ++mP;
    std::vector<uint8_t> stream;
    if (!attach) {
      PutBE(stream, id, 4);
      for (long long v : frame) PutBE(stream, v, 2);
      stream.push_back(uint8_t(visible));
      stream.push_back(uint8_t(enabled));
      stream.push_back(uint8_t(bindings));
      PutBE(stream, user, 4);
    }
    if (window) {
      PutBE(stream, windowClass, 2);
      stream.push_back(uint8_t(title.size()));
      stream.insert(stream.end(), title.begin(), title.end());
    }
    stream.insert(stream.end(), data.begin(), data.end());
    out.push_back(attach ? 2 : 1);
    PutBE(out, classID, 4);
    PutBE(out, (long long)stream.size(), 4);
    out.insert(out.end(), stream.begin(), stream.end());
    if (attach) return;
    PutBE(out, childCount, 2);
    out.insert(out.end(), children.begin(), children.end());
  }

  std::string mFile;
  std::string mDir;
  std::vector<Token> mToks;
  size_t mP = 0;
};

// Adds the resources of one description to out; a type and id given twice is an error.
void Compile(const std::string& file, std::vector<kora_res::Resource>& out) {
  std::ifstream in(file);
  if (!in) Fail(file, 0, "cannot read");
  std::string src((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Compiler(file, Lex(src, file)).Run(out);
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
