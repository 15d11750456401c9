// The preferences window and the end-of-scan sound dialog through the host, with the user
// interface shown: the window opened from the correction page, driven by scripted clicks,
// tabs, keys and file dialogs, and the preferences checked as the host sees them once the
// window has closed. Expected values are the script's own choices and the shipped sounds'
// lengths (2000 frames each).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "KoraSim.h"
#include "Movies.h"
#include "PageSession.h"
#include "ScanHost.h"
#include "TWAIN/DSM.h"
#include "TestRoot.h"
#include "UISession.h"

namespace {

constexpr long kSoundFrames = 2000;
const char* const kToPreferences = "click 128 Mode\ntab 128 0x7D0 2\nclick 128 Pref\n";

class PrefsSession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(KoraSim::UseDefaultGlass());
    // The shipped sounds and a folder for temporary files of the test's own.
    std::filesystem::create_directories(mRoot.Path() + "/System/Library");
    std::filesystem::copy(KoraTestRoot::BuildRoot() + "/System/Library/Sounds", mRoot.Path() + "/System/Library/Sounds");
    std::filesystem::create_directories(mRoot.Path() + "/Scratch");
    ASSERT_TRUE(mHost.IsOpen());
  }
  std::string Play(const std::string& script, bool& ok) {
    return page_session::Play(mHost, mRoot, script, std::string(), ok, [&](int) {
      e2e::Image image;
      return mHost.ReadImage(image);
    });
  }
  // The lines the session printed that begin with the text.
  static int Lines(const std::string& out, const std::string& head) {
    std::istringstream in(out);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.compare(0, head.size(), head) == 0;
    return n;
  }
  // The state of a pane of a window as the session last printed it.
  static std::string State(const std::string& out, const std::string& window, const std::string& pane) {
    std::istringstream in(out);
    std::string line, found = "(not printed)";
    const std::string head = "pane " + window + " " + pane + " ";
    while (std::getline(in, line))
      if (line.compare(0, head.size(), head) == 0) found = line.substr(head.size());
    return found;
  }

  KoraTestRoot mRoot;
  e2e::Host mHost;
};

// Every preference of the four tabs reaches the host on OK, and the next scan ends with the
// chosen sound.
TEST_F(PrefsSession, OKHandsEveryPreferenceToTheHostAndTheNextScanPlaysTheSound) {
  std::string s = kToPreferences;
  s += "expect 0x800F 1\nexpect 0x8027 0\nexpect 0x801E 1\nexpect 0x8010 1\nexpect 0x8025 0\nexpect 0x8011 0\n";
  // Start-up: no preview, the last crop, close after scanning, the white border kept.
  s += "click 133 aPTN\nclick 133 aCRO\nclick 133 aAuQ\nclick 133 Whit\n";
  // Files and output: a folder, 16-bit output, and a sound from the audio files.
  s += "tab 133 4000 2\nnav-folder Scratch\nclick 133 TmpB\nclick 133 pBit\n";
  s += "click 133 Sund\nclick 500 FinS\nnav-popup 3\nnav-choose System/Library/Sounds/Chime.wav\nclick 500 FinB\n";
  s += "click 500 Sdok\nwait 5\n";
  // Colour: automatic tone off.
  s += "tab 133 4000 4\nclick 133 aATA\n";
  s += "click 133 pfOK\nwait 5\n";
  s += "expect 0x800F 2\nexpect 0x8032 1\nexpect 0x8010 0\nexpect 0x8011 1\nexpect 0x801E 0\n";
  s += "expect 0x8028 Scratch\nexpect 0x8025 1\nexpect 0x8026 Chime.wav\nexpect 0x8027 1\n";
  // A small scan: advanced mode keeps a resolution of its own.
  s += "tab 128 0x7D0 1\n" + page_session::Enter("aCRs", "50") + "scan\nclose\n";
  const long started = KoraMoviesStarted();
  bool ok = false;
  const std::string out = Play(s, ok);
  ASSERT_TRUE(ok) << out;
  // The audio list offered the shipped sounds.
  EXPECT_NE(out.find("Chime.wav"), std::string::npos) << out;
  for (int wait = 0; wait < 400 && KoraMoviesLive() > 0; ++wait) usleep(10000);
  EXPECT_EQ(KoraMoviesStarted(), started + 1);
  EXPECT_EQ(KoraMoviesLastPlayedFrames(), kSoundFrames) << "played to its end";
}

// Return and Escape act on the window in front: with the sound dialog in front they answer
// it, then they answer the preferences window. Cancel after a sound was chosen hands over the
// sound and nothing else; Command-W with nothing changed hands over nothing.
TEST_F(PrefsSession, KeysAnswerTheFrontWindowAndCancelKeepsOnlyTheSound) {
  std::string s = kToPreferences;
  s += "expect 0x800F 1\nexpect 0x8027 0\nexpect 0x8032 0\n";
  s += "click 133 aPTN\nclick 133 aCRO\ntab 133 4000 2\n";
  s += "click 133 Sund\nclick 500 FinS\nnav-choose System/Library/Sounds/Bell.aiff\nclick 500 FinB\n";
  // Return is the sound dialog's OK; the preferences window stays open behind it.
  s += "key return\nwait 5\npane 133 pfOK\n";
  s += "key escape\nwait 5\n";
  s += "expect 0x8027 1\nexpect 0x8026 Bell.aiff\nexpect 0x800F 1\nexpect 0x8032 0\n";
  // Opened again: nothing changed, Command-W closes it and nothing is handed over.
  s += "click 128 Pref\nclick 133 aPTA\nclick 133 aPTC\nkey cmd-w\nwait 5\nexpect 0x800F 1\nexpect 0x8027 1\n";
  s += "close\n";
  bool ok = false;
  const std::string out = Play(s, ok);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(State(out, "133", "pfOK").find("visible 1") != std::string::npos, true) << out;
}

// The sound dialog's Choose, answered with a folder that does not exist, raises the dialog's
// error from the window's handler: it is shown as an alert, and the dialog goes on as it was,
// so that a sound chosen then is handed over.
TEST_F(PrefsSession, AFailedSoundChoiceIsShownAndTheDialogGoesOn) {
  std::string s = kToPreferences;
  s += "tab 133 4000 2\nclick 133 Sund\nclick 500 FinS\n";
  s += "alert 1\nnav-choose Missing/Bell.aiff\nclick 500 FinB\n";
  s += "nav-choose System/Library/Sounds/Bell.aiff\nclick 500 FinB\nclick 500 Sdok\nwait 5\n";
  s += "click 133 pfOK\nwait 5\nexpect 0x8027 1\nexpect 0x8026 Bell.aiff\nclose\n";
  bool ok = false;
  const std::string out = Play(s, ok);
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(Lines(out, "alert 0 \"An error occurred in the driver.\""), 1) << out;
  EXPECT_EQ(Lines(out, "file-dialog open "), 2) << out;
  EXPECT_NE(out.find("-> -120\n"), std::string::npos) << out;
}

}  // namespace
