/*
 * Splits a script into words line by line and checks the form of every command before handing the
 * list back. ReadUIScript looks up the first word in kCommands and calls that row's check, which
 * returns an empty string for a good line or the reason it is wrong. The first bad line stops the
 * reading, with its number in error. The checks share the lookups for keys, modifiers and
 * capabilities that are defined at the end, outside the unnamed namespace.
 */
#include "UIScript.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "CapNames.h"
#include "Events.h"

namespace {

typedef std::vector<std::string> Words;

// The whole word must be a number within the range; base 0 makes "0x10" 16 and "010" 8. A leading
// blank, possible in a quoted word, is refused here because strtol would skip it. errno is cleared
// first since strtol sets it only on overflow. out is written only on success.
bool Whole(const std::string& w, long min, long max, long* out = nullptr) {
  if (w.empty() || std::isspace(static_cast<unsigned char>(w[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(w.c_str(), &end, 0);
  if (*end || errno == ERANGE || n < min || n > max) return false;
  if (out) *out = n;
  return true;
}

// Windows by their layout id; panes by a four-character id or a number.
bool Window(const std::string& w) { return Whole(w, 1, 0x7FFFFFFF); }
// Any four characters pass as an id, so "1234" is accepted without the number test.
bool Pane(const std::string& w) { return w.size() == 4 || Whole(w, 0, 0x7FFFFFFF); }
bool Coordinate(const std::string& w) { return Whole(w, -32768, 32767); }

// Checks the words from index from to the end; none left is fine, as modifiers are optional.
std::string Modifiers(const Words& words, size_t from) {
  UInt32 modifier;
  for (size_t i = from; i < words.size(); ++i)
    if (!UIModifier(words[i], modifier)) return "unknown modifier " + words[i] + " (shift, option, control, cmd)";
  return "";
}

std::string None(const Words& w) { return w.size() == 1 ? "" : w[0] + " takes nothing after it"; }

// form is used only when words are missing, so callers that have already checked the count pass an
// empty one.
std::string WindowAndPane(const Words& w, const char* form) {
  if (w.size() < 3) return w[0] + " takes " + form;
  if (!Window(w[1])) return "a window is named by its layout number, not " + w[1];
  if (!Pane(w[2])) return "a pane is named by its four-character id or its number, not " + w[2];
  return "";
}

std::string Click(const Words& w) {
  std::string why = WindowAndPane(w, "a window, a pane, a point and modifiers");
  if (!why.empty()) return why;
  size_t rest = 3;
  // The wide range asks only whether the word is a number at all. "40000" is thus reported as a
  // bad point and not as an unknown modifier, while "shift" leaves rest at 3 and is read as a
  // modifier.
  if (w.size() > 3 && Whole(w[3], -0x7FFFFFFF, 0x7FFFFFFF)) {
    if (w.size() < 5 || !Coordinate(w[3]) || !Coordinate(w[4])) return "a point is two numbers from -32768 to 32767";
    rest = 5;
  }
  return Modifiers(w, rest);
}

std::string Hover(const Words& w) {
  std::string why = WindowAndPane(w, "a window, a pane and a point");
  if (!why.empty()) return why;
  // Three words leave the point out and five give it; hover has no modifiers.
  if (w.size() != 3 && (w.size() != 5 || !Coordinate(w[3]) || !Coordinate(w[4])))
    return "hover takes a window, a pane and a point of two numbers from -32768 to 32767";
  return "";
}

std::string Drag(const Words& w) {
  std::string why = WindowAndPane(w, "a window, a pane and two points");
  if (!why.empty()) return why;
  if (w.size() < 7) return "drag takes a window, a pane and two points";
  for (size_t i = 3; i < 7; ++i)
    if (!Coordinate(w[i])) return "a point is two numbers from -32768 to 32767, not " + w[i];
  size_t rest = 7;
  // Words 3 to 6 are the two points. A number after them must be the step count, so "0" gets the
  // message about steps; any other word starts the modifiers.
  if (w.size() > 7 && Whole(w[7], -0x7FFFFFFF, 0x7FFFFFFF)) {
    if (!Whole(w[7], 1, 1000)) return "a drag takes 1 to 1000 steps, not " + w[7];
    rest = 8;
  }
  return Modifiers(w, rest);
}

std::string Tab(const Words& w) {
  if (w.size() != 4) return "tab takes a window, a tab control and a tab number";
  std::string why = WindowAndPane(w, "");
  if (!why.empty()) return why;
  return Whole(w[3], 1, 99) ? "" : "tabs are numbered from 1, not " + w[3];
}

std::string Key(const Words& w) {
  if (w.size() < 2) return "key takes key names";
  for (size_t i = 1; i < w.size(); ++i) {
    std::string name = w[i];
    // "cmd-q" is checked as "q" and "cmd-period" as ".". A bare "cmd-" is too short to be cut and
    // ends up as an unknown key.
    if (name.size() > 4 && name.compare(0, 4, "cmd-") == 0) name = name.substr(4) == "period" ? "." : name.substr(4);
    if (!UIKeyNamed(name) && name.size() != 1) return "unknown key " + w[i];
  }
  return "";
}

// A quoted empty text is still a word, so it passes.
std::string Type(const Words& w) { return w.size() == 2 ? "" : "type takes one text (quote it when it holds spaces)"; }

std::string Wait(const Words& w) {
  if (w.size() == 2 && Whole(w[1], 0, kUIMaxWaitTicks)) return "";
  return "wait takes a number of ticks from 0 to " + std::to_string(kUIMaxWaitTicks) +
         (w.size() == 2 ? ", not " + w[1] : std::string());
}

std::string Alert(const Words& w) {
  if (w.size() == 2 && Whole(w[1], 1, 3)) return "";
  return "alert takes the number of a button: 1 (default), 2 (cancel) or 3 (other)";
}

std::string Capability(const std::string& name) {
  UInt16 id;
  return UICapabilityID(name, id) ? "" : "unknown capability " + name;
}

std::string Cap(const Words& w) { return w.size() == 2 ? Capability(w[1]) : "cap takes a capability"; }
std::string Expect(const Words& w) {
  return w.size() == 3 ? Capability(w[1]) : "expect takes a capability and a value";
}

std::string PaneState(const Words& w) {
  return w.size() == 3 ? WindowAndPane(w, "") : "pane takes a window and a pane";
}

// Shots stay in the shots folder: a name is one file name's part.
std::string Shot(const Words& w) {
  if (w.size() != 2) return "shot takes a name";
  const std::string& name = w[1];
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    return "a shot's name is a file name without a folder, not " + name;
  return "";
}

std::string Menu(const Words& w) {
  if (w.size() != 4) return "menu takes a window, a popup and an item";
  std::string why = WindowAndPane(w, "");
  if (!why.empty()) return why;
  // An item is a number or its text: "0" is a number outside the range and is refused, "Letter"
  // goes on as text.
  if (Whole(w[3], -0x7FFFFFFF, 0x7FFFFFFF) && !Whole(w[3], 1, 0xFFFF))
    return "a menu's items are numbered from 1, not " + w[3];
  return w[3].empty() ? "a menu item's text is not empty" : "";
}

std::string Help(const Words& w) {
  return w.size() == 2 && (w[1] == "on" || w[1] == "off") ? "" : "help takes on or off";
}

// Quotes can produce an empty word, hence the second test. Several commands share this check, so
// the message takes its name from the line.
std::string FilePath(const Words& w) { return w.size() == 2 && !w[1].empty() ? "" : w[0] + " takes a path"; }

std::string NavPopup(const Words& w) {
  return w.size() == 2 && Whole(w[1], 1, 0x7FFF) ? "" : "nav-popup takes an item number from 1";
}

// The check receives the whole line, with the command itself as word 0.
struct SCommand {
  const char* name;
  std::string (*check)(const Words&);
};

const SCommand kCommands[] = {
    {"scan", None},     {"cancel", None},        {"close", None},        {"reopen", None},
    {"preview", None},  {"cancel-preview", None}, {"zoom", None},        {"receive", None},
    {"arm-cancel", None}, {"nav-cancel", None},  {"click", Click},       {"drag", Drag},
    {"hover", Hover},   {"tab", Tab},            {"key", Key},           {"type", Type},
    {"wait", Wait},     {"alert", Alert},        {"cap", Cap},           {"expect", Expect},
    {"pane", PaneState}, {"shot", Shot},         {"menu", Menu},         {"help", Help},
    {"nav-choose", FilePath}, {"nav-save", FilePath}, {"nav-folder", FilePath}, {"nav-popup", NavPopup},
};

// The words of a line; false for a quote that is not closed.
bool Split(const std::string& line, Words& out) {
  size_t i = 0;
  while (i < line.size()) {
    // A carriage return counts as a blank too, so lines ending in CR LF split the same way.
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    // A quote opens only at the start of a word and has no escape: a"b c" splits into a"b and c".
    // Two quotes together give an empty word.
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      out.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
    out.push_back(line.substr(i, end - i));
    i = end;
  }
  return true;
}

}  // namespace

// Replaces what lines held. On failure it keeps the good commands before the bad line.
bool ReadUIScript(const std::string& text, std::vector<SUIScriptLine>& lines, std::string& error) {
  lines.clear();
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Numbers start at 1 and count blank and comment lines, so they match a text editor's.
    SUIScriptLine command{number, {}};
    if (!Split(line, command.words)) {
      error = "line " + std::to_string(number) + ": a quote is not closed";
      return false;
    }
    // A quoted empty first word is no problem here: indexing a string at its length yields a null
    // character, and the line becomes an unknown command.
    if (command.words.empty() || command.words[0][0] == '#') continue;
    // Stands unless a row matches, whose check then replaces it, with an empty string when the
    // line is good.
    std::string why = "unknown command " + command.words[0];
    for (const SCommand& c : kCommands)
      if (command.words[0] == c.name) why = c.check(command.words);
    if (!why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    lines.push_back(std::move(command));
  }
  return true;
}

// The result points into a static table, so it stays valid and is not to be freed; null means no
// such name. Names are compared with their case.
const SUIKey* UIKeyNamed(const std::string& name) {
  static const SUIKey kNamed[] = {{"return", 13, 36}, {"enter", 3, 76},   {"tab", 9, 48},     {"escape", 27, 53},
                                  {"delete", 8, 51},  {"left", 28, 123},  {"right", 29, 124}, {"up", 30, 126},
                                  {"down", 31, 125}};
  for (const SUIKey& k : kNamed)
    if (name == k.name) return &k;
  return nullptr;
}

// An unknown word leaves modifier untouched.
bool UIModifier(const std::string& word, UInt32& modifier) {
  if (word == "shift") modifier = shiftKey;
  else if (word == "option") modifier = optionKey;
  else if (word == "control") modifier = controlKey;
  else if (word == "cmd") modifier = cmdKey;
  else return false;
  return true;
}

bool UICapabilityID(const std::string& name, UInt16& id) {
  char* end = nullptr;
  errno = 0;
  const unsigned long n = std::strtoul(name.c_str(), &end, 0);
  // strtoul accepts a minus sign and wraps the value, so it is refused by its character. An empty
  // name would otherwise read as 0. A number that fails here goes on to the name search.
  if (!name.empty() && *end == 0 && errno != ERANGE && n <= 0xFFFF && name[0] != '-') {
    id = UInt16(n);
    // 0 is written to id but reported as no capability, in step with the search below, which
    // starts at 1.
    return n != 0;
  }
  for (unsigned i = 1; i <= 0xFFFF; ++i)
    if (name == CapabilityName(UInt16(i))) {
      id = UInt16(i);
      return true;
    }
  return false;
}
