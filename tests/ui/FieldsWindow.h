// A driver window of edit fields, a group holding one, a popup, a caption and a button, active
// under a top commander, for the pane helpers and the edit field.
#pragma once
#include <cstring>
#include <string>

#include "CLFEditText.h"
#include "UITestSupport.h"

inline std::string Text(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

inline void SetText(LPane* pane, const std::string& text) {
  Str255 s;
  s[0] = UInt8(text.size());
  std::memcpy(s + 1, text.data(), text.size());
  pane->SetDescriptor(s);
}

inline std::string TextOf(LPane* pane) {
  Str255 s;
  pane->GetDescriptor(s);
  return Text(s);
}

class FieldsWindow : public UIFixture {
 protected:
  void SetUp() override {
    UIFixture::SetUp();
    URegistrar::RegisterClass(CLFEditText::class_ID, &CLFEditText::Create);
    mWindow = LWindow::CreateWindow(1050, &mTop);
    ASSERT_NE(mWindow, nullptr);
    mWindow->Show();
    mWindow->Activate();
  }
  void TearDown() override {
    delete mWindow;
    UIFixture::TearDown();
  }
  LPane* Pane(PaneIDT id) { return mWindow->FindPaneByID(id); }
  CLFEditText* Field(PaneIDT id) { return dynamic_cast<CLFEditText*>(Pane(id)); }

  TopCommander mTop;
  LWindow* mWindow = nullptr;
};
