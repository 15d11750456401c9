// The simple page of a main window whose scanner has a film adapter unit, on a model that takes
// one and leaves the multiple-photo button out for film: the film sources are offered, can be
// chosen after the start, and hide that button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPageSimple.h"
#include "LPopupButton.h"
#include "MainWindowFixture.h"
#include "Menus.h"
#include "SimTestSupport.h"
#include "URegistrar.h"
#include "UResourceMgr.h"
#include "UUI.h"

namespace {

ResFileRefNum sFramework = -1;

// The icons come from the framework's file, also while the model's file lies over it.
class FilmUI : public ToolsUI {
 public:
  FilmUI(const SWindowInfo& info, LCommander* super) : ToolsUI(info, super) {
    StCurResFile framework(sFramework);
    RegisterIcons();
  }
  static LWindow* Create(const SWindowInfo& info, LCommander* super) { return new FilmUI(info, super); }
};

class SimplePageFilm : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    sFramework = mFramework;
    URegistrar::RegisterClass(CLumiformUI::class_ID, FilmUI::Create);
    FSRef ref;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(KORA_FILM_MODEL_RSRC), &ref, nullptr), noErr);
    ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &mModel), noErr);
    CIopTestAccess::SetScanner(mIop, new SimTestScanner(true));
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    if (mModel != -1) CloseResFile(mModel);
  }
  bool Visible(PaneIDT id) {
    LPane* pane = mWindow->GetPageSimple()->FindPaneByID(id);
    return pane && pane->IsVisible();
  }

  ResFileRefNum mModel = -1;
};

}  // namespace

TEST_F(SimplePageFilm, AFilmSourceChosenAfterTheStartIsTakenAndHidesTheMultiplePhotoButton) {
  ASSERT_NE(Open(), nullptr);
  CPageSimple* page = mWindow->GetPageSimple();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->FilmSourcesAvailable());
  auto* sources = dynamic_cast<LPopupButton*>(page->FindPaneByID(FOUR_CHAR("sIms")));
  ASSERT_NE(sources, nullptr);
  ASSERT_EQ(CountMenuItems(sources->GetMacMenuH()), 6);
  Str255 text;
  GetMenuItemText(sources->GetMacMenuH(), 5, text);
  EXPECT_EQ(SimText(text), "Color Film, Type 1");

  page->InitializeSetting();
  EXPECT_EQ(page->GetCurrentImageSourceItemID(), 0x11000001u);
  EXPECT_TRUE(Visible(FOUR_CHAR("MuPh")));
  // The user's choice of the first film type: the advanced popup has no entry for film.
  sources->SetValue(5);
  EXPECT_EQ(page->GetCurrentImageSourceItemID(), 0x16000010u);
  EXPECT_EQ(sources->GetValue(), 5);
  EXPECT_FALSE(Visible(FOUR_CHAR("MuPh")));
  EXPECT_FALSE(Visible(FOUR_CHAR("Sepl")));
  // Back on the glass: shown again.
  sources->SetValue(1);
  EXPECT_EQ(page->GetCurrentImageSourceItemID(), 0x11000001u);
  EXPECT_TRUE(Visible(FOUR_CHAR("MuPh")));
  EXPECT_TRUE(Visible(FOUR_CHAR("Sepl")));
}
