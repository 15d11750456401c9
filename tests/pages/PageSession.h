// Scripted sessions of the main window's pages through the end-to-end host: playing a script
// and reading what the session printed.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScanHost.h"
#include "TestRoot.h"
#include "UISession.h"

namespace page_session {

// Plays the script through the host's source, each transfer taken by take(index); what the
// session printed. ok tells whether the session ran to its end.
template <class Take>
std::string Play(e2e::Host& host, const KoraTestRoot& root, const std::string& text, const std::string& shots,
                 bool& ok, Take take) {
  const std::string script = root.Path() + "/session.txt";
  std::ofstream(script) << text;
  testing::internal::CaptureStdout();
  ok = RunUISession(host.App(), host.Source(), script, take, shots);
  return testing::internal::GetCapturedStdout();
}

// A session test's root and host; every transfer of a played script is kept in images.
class Session : public testing::Test {
 protected:
  std::string Play(const std::string& text, const std::string& shots = std::string()) {
    return page_session::Play(host, root, text, shots, ok, [this](int) {
      images.emplace_back();
      return host.ReadImage(images.back());
    });
  }

  KoraTestRoot root;
  e2e::Host host;
  bool ok = false;
  std::vector<e2e::Image> images;
};

// The printed state of a pane the nth time it was printed (from 0).
inline std::string PaneState(const std::string& out, const std::string& pane, int nth) {
  std::istringstream in(out);
  std::string line;
  const std::string head = "pane 128 " + pane + " ";
  while (std::getline(in, line))
    if (line.compare(0, head.size(), head) == 0 && nth-- == 0) return line.substr(head.size());
  return "(not printed)";
}

// The text a pane showed the nth time it was printed.
inline std::string PaneText(const std::string& out, const std::string& pane, int nth) {
  const std::string state = PaneState(out, pane, nth);
  if (state == "(not printed)") return state;
  const size_t a = state.find("text \""), b = state.find('"', a + 6);
  return a == std::string::npos ? "(no text)" : state.substr(a + 6, b - a - 6);
}

inline int Count(const std::string& out, const std::string& what) {
  int n = 0;
  for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
  return n;
}

// Clears a field of a page and types into it, Return confirming; the idle passes then take
// the messages that hold clicks back.
inline std::string Enter(const std::string& field, const std::string& text) {
  return "click 128 " + field + "\nkey down delete delete delete delete delete delete delete\ntype " + text +
         "\nkey return\nwait 10\n";
}

}  // namespace page_session
