// The script of a session with the user interface, read and checked whole before any of it is
// played, so that a command the player cannot do is found before the windows open.
//
//   ReadUIScript   the text into its commands; false with one line that names the script's
//                  line and what is wrong with it
//   UIKeyNamed     a key of the key command: return, tab, an arrow and the rest
//   UIModifier     a modifier word of click and drag as its event modifier
//
// One command a line, its words split at blanks; a word in double quotes may hold blanks.
// Blank lines and lines from # are skipped. The forms each command takes are in UISession.h;
// what depends on the windows (a pane that is not there, a popup without the item) is found
// when the line is played.
#pragma once
#include <string>
#include <vector>

#include "MacTypes.h"

struct SUIScriptLine {
  int number;  // from 1
  std::vector<std::string> words;
};

bool ReadUIScript(const std::string& text, std::vector<SUIScriptLine>& lines, std::string& error);

struct SUIKey {
  const char* name;
  char character;
  UInt32 code;
};
const SUIKey* UIKeyNamed(const std::string& name);
bool UIModifier(const std::string& word, UInt32& modifier);
// A capability by its number (0x1118, 4376) or its name (ICAP_XRESOLUTION, sColorMode).
bool UICapabilityID(const std::string& name, UInt16& id);

// The longest wait a script may ask for, in ticks: ten minutes.
constexpr long kUIMaxWaitTicks = 36000;
