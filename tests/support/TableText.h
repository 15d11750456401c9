// Tables as their description prints them, kept as text under tests/tables: a line that names
// the table in backticks, then the rows of a '|' table (the first is the header).
// Tests compare a transcribed array with its text copy cell by cell, so a cell copied wrong
// into the code shows up as that cell.
#pragma once
#include <string>
#include <vector>

struct KoraTextTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  bool found = false;
};

// The table named `name` (the text between the backticks) in tests/tables/<file>.
KoraTextTable KoraReadTextTable(const std::string& file, const std::string& name);
// The text following "`name`" up to the end of its line (tables given inline as a list).
std::string KoraReadTextLine(const std::string& file, const std::string& name);
// The whole numbers of a text, in order ("1 1 1 / 1 6 1" gives 1 1 1 1 6 1).
std::vector<long> KoraNumbers(const std::string& text);
