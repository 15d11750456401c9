/*
 * Reads expected values out of text files so that tests can hold them against arrays in the code.
 * Both readers open the file anew on each call and scan to the first line with the name in
 * backticks, then take the table below it or the rest of that line. A file that cannot be opened
 * throws, while an absent name gives an empty result.
 */
#include "TableText.h"

#include <cctype>
#include <fstream>
#include <stdexcept>

#include "TestRoot.h"

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// Only text between two bars is a cell: "|1|2|" gives 1 and 2, but "|1|2" gives just 1.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  size_t at = line.find('|');
  while (at != std::string::npos) {
    size_t next = line.find('|', at + 1);
    if (next == std::string::npos) break;
    cells.push_back(Trim(line.substr(at + 1, next - at - 1)));
    at = next;
  }
  return cells;
}

std::ifstream Open(const std::string& file) {
  std::ifstream in(KoraTestRoot::SourceDir() + "/tests/tables/" + file);
  if (!in) throw std::runtime_error("no table text " + file);
  return in;
}

}  // namespace

KoraTextTable KoraReadTextTable(const std::string& file, const std::string& name) {
  std::ifstream in = Open(file);
  const std::string mark = "`" + name + "`";
  KoraTextTable t;
  std::string line;
  bool named = false;
  while (std::getline(in, line)) {
    const std::string s = Trim(line);
    if (!named) {
      named = s.find(mark) != std::string::npos;
      continue;
    }
    // Blank lines may stand between the name and the header; after the header a blank line ends
    // the table.
    if (s.empty() && !t.found) continue;
    if (s.empty() || s[0] != '|') break;
    if (s.compare(0, 4, "|---") == 0) continue;
    if (!t.found) {
      t.header = Cells(s);
      t.found = true;
    } else {
      t.rows.push_back(Cells(s));
    }
  }
  return t;
}

std::string KoraReadTextLine(const std::string& file, const std::string& name) {
  std::ifstream in = Open(file);
  const std::string mark = "`" + name + "`";
  std::string line;
  while (std::getline(in, line)) {
    const std::string s = Trim(line);
    const size_t at = s.find(mark);
    if (at != std::string::npos) return s.substr(at + mark.size());
  }
  return "";
}

std::vector<long> KoraNumbers(const std::string& text) {
  std::vector<long> numbers;
  for (size_t i = 0; i < text.size();) {
    // A minus counts only right before a digit, so "3-5" gives 3 and -5.
    const bool sign = text[i] == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (!sign && !std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t used = 0;
    numbers.push_back(std::stol(text.substr(i), &used));
    i += used;
  }
  return numbers;
}
