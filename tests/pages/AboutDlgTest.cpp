// The about window over an open session against the simulated scanner: the model's name, the
// device layer's version (or no version line when the device cannot tell), and the command
// chain given back to the controller when the box goes.
#include <string>

#include "AboutDlg.h"
#include "CIop.h"
#include "LAttachment.h"
#include "LPeriodical.h"
#include "LWindow.h"
#include "TwainSession.h"

namespace {

class About : public Session {
 protected:
  std::string Text(PaneIDT id) {
    LWindow* window = LWindow::FindWindowByID(AboutDlg::kLayoutID);
    LPane* pane = window ? window->FindPaneByID(id) : nullptr;
    if (!pane) return "(none)";
    Str255 s;
    pane->GetDescriptor(s);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
  }
  bool Visible(PaneIDT id) {
    LWindow* window = LWindow::FindWindowByID(AboutDlg::kLayoutID);
    LPane* pane = window ? window->FindPaneByID(id) : nullptr;
    return pane && pane->IsVisible();
  }
  static bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }
};

TEST_F(About, ShowsTheModelAndTheDeviceLayersVersionThenGivesTheChainBack) {
  Start();
  ASSERT_EQ(Open(), S);
  CIop* controller = CIop::GetIop();
  ASSERT_EQ(LCommander::GetTopCommander(), controller);
  {
    AboutDlg about;
    about.Initialize();
    EXPECT_EQ(LCommander::GetTopCommander(), &about);
    AboutDlg::CreateAboutDialog();
    LWindow* window = LWindow::FindWindowByID(AboutDlg::kLayoutID);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(GetWindowKind(window->GetMacWindow()), 19999);
    EXPECT_EQ(Text(AboutDlg::kDeviceName), "Vistrana Kora 60 Color Scanner");
    // The version the plug-in reports for the simulated scanner, after the layout's caption.
    const std::string version = Text(AboutDlg::kLLDVersion);
    EXPECT_TRUE(EndsWith(version, "1.00")) << version;
    EXPECT_GT(version.size(), 4u);
    EXPECT_TRUE(Visible(AboutDlg::kLLDVersion));
    // The box's own close command closes the window and marks the box closed.
    EXPECT_TRUE(about.ObeyCommand(AboutDlg::kCloseCommand, nullptr));
    EXPECT_EQ(LWindow::FindWindowByID(AboutDlg::kLayoutID), nullptr);
    EXPECT_FALSE(about.IsOpen());
  }
  EXPECT_EQ(LCommander::GetTopCommander(), controller);
}

TEST_F(About, TheSecondModelHasItsOwnName) {
  MirrorSecondModelFiles();
  Start("Vistrana Kora 60 II");
  ASSERT_EQ(Open(), S);
  AboutDlg about;
  AboutDlg::CreateAboutDialog();
  EXPECT_EQ(Text(AboutDlg::kDeviceName), "Vistrana Kora 60 II Color Scanner");
  AboutDlg::DeleteAboutDialog();
  EXPECT_EQ(LWindow::FindWindowByID(AboutDlg::kLayoutID), nullptr);
}

TEST_F(About, ADeviceThatCannotAnswerHidesTheVersionLine) {
  Start();
  ASSERT_EQ(Open(), S);
  KoraSim::Unplug(true);
  AboutDlg about;
  AboutDlg::CreateAboutDialog();
  EXPECT_EQ(Text(AboutDlg::kDeviceName), "Vistrana Kora 60 Color Scanner");
  EXPECT_FALSE(Visible(AboutDlg::kLLDVersion));
  KoraSim::Unplug(false);
}

// One step of the box's event loop: idle time for a null event unless an attachment of the
// event message vetoes it; repeaters get their time either way.
TEST_F(About, AnEventStepGivesIdleTimeUnlessVetoed) {
  struct Task : LPeriodical {
    int runs = 0;
    void SpendTime(const EventRecord&) override { ++runs; }
  } idler, repeater;
  struct Veto : LAttachment {
    Veto() : LAttachment(810, false) {}
    void ExecuteSelf(MessageT, void*) override {}
  };
  AboutDlg about;
  idler.StartIdling();
  repeater.StartRepeating();
  EventRecord null = {nullEvent, 0, 0, {0, 0}, 0};
  about.ProcessNextEvent(null);
  EXPECT_EQ(idler.runs, 1);
  EXPECT_EQ(repeater.runs, 1);
  about.AddAttachment(new Veto);
  about.ProcessNextEvent(null);
  EXPECT_EQ(idler.runs, 1);
  EXPECT_EQ(repeater.runs, 2);
  idler.StopIdling();
  repeater.StopRepeating();
}

}  // namespace
