// Scripts of the host's user-interface road, played by its script player against the shown
// user interface. Lines that answer file dialogs are left out (their paths would write
// wherever they name), and so are waits beyond ten seconds, which would only take time. A
// script runs the scanner once at most (a preview, a zoom, a scan or a cancelled one): each run
// takes seconds under the sanitizers, and the session goes on from one input to the next, so a
// zoom still finds the preview an earlier input made.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSession.h"
#include "UISession.h"

namespace {

// The command word as the player reads it: after blanks, in quotes or not.
bool Playable(const std::string& line, bool& ran) {
  size_t at = line.find_first_not_of(" \t\r\v\f");
  if (at == std::string::npos) return true;
  if (line[at] == '"') ++at;
  if (line.compare(at, 4, "nav-") == 0) return false;
  const std::string word = line.substr(at, line.find_first_of(" \t\r\v\f\"", at) - at);
  for (const char* run : {"preview", "cancel-preview", "zoom", "scan", "cancel", "receive"}) {
    if (word != run) continue;
    if (ran) return false;
    ran = true;
  }
  if (line.compare(at, 4, "wait") != 0) return true;
  const size_t digits = line.find_first_of("0123456789", at);
  return digits == std::string::npos || std::strtol(line.c_str() + digits, nullptr, 10) <= 600;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  FuzzSession& session = FuzzSession::Get();
  if (!session.Shown()) return 0;
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  std::string script, line;
  bool ran = false;
  for (int n = 0; n < 40 && std::getline(lines, line); ++n)
    if (Playable(line, ran)) script += line + "\n";
  const SUIEntry entry = [&session](TW_UINT32 group, TW_UINT16 dat, TW_UINT16 message, TW_MEMREF param) {
    return session.Call(group, dat, message, param);
  };
  PlayUIScript(entry, script);
  return 0;
}
