/*
 * Maps class IDs to the functions that create their objects, keeping windows, panes, attachments
 * and control implementations in separate tables. The RegisterClass overloads choose the table by
 * the type of the creator, and the Find functions read the same tables back through Lookup.
 * RegisterLibraryClasses enters the built-in classes, so it has to run before they can be looked
 * up.
 */
#include "URegistrar.h"

#include <map>

#include "LBevelButton.h"
#include "LControl.h"
#include "LGABevelButtonImp.h"
#include "LPopupButton.h"
#include "LScrollerView.h"
#include "LSeparatorLine.h"
#include "LStdControls.h"
#include "LTableView.h"
#include "LWindow.h"
#include "UControlRegistry.h"

namespace {

// Each creator type instantiates its own static map, so one ID can stand for a pane and for an
// attachment without a clash. The map is built on first use, which lets static initialisers in
// other files register classes.
template <class Creator>
std::map<ClassIDT, Creator>& Table() {
  static std::map<ClassIDT, Creator> table;
  return table;
}

template <class Creator>
Creator Lookup(ClassIDT id) {
  // Searching with find, not operator[], means an unknown ID gives null and leaves no empty entry
  // behind.
  auto& t = Table<Creator>();
  auto it = t.find(id);
  return it == t.end() ? nullptr : it->second;
}

}  // namespace

// Registering an ID again replaces the earlier creator of that type, so the last caller wins.
void URegistrar::RegisterClass(ClassIDT id, WindowCreator creator) { Table<WindowCreator>()[id] = creator; }
void URegistrar::RegisterClass(ClassIDT id, PaneCreator creator) { Table<PaneCreator>()[id] = creator; }
void URegistrar::RegisterClass(ClassIDT id, AttachmentCreator creator) { Table<AttachmentCreator>()[id] = creator; }
void URegistrar::RegisterClass(ClassIDT id, ControlImpCreator creator) { Table<ControlImpCreator>()[id] = creator; }

URegistrar::WindowCreator URegistrar::Find(ClassIDT id) { return Lookup<WindowCreator>(id); }
URegistrar::PaneCreator URegistrar::FindPane(ClassIDT id) { return Lookup<PaneCreator>(id); }
URegistrar::AttachmentCreator URegistrar::FindAttachment(ClassIDT id) { return Lookup<AttachmentCreator>(id); }
URegistrar::ControlImpCreator URegistrar::FindControlImp(ClassIDT id) { return Lookup<ControlImpCreator>(id); }

void URegistrar::RegisterLibraryClasses() {
  static bool done = false;
  // Later calls stop here, so a creator the program has since registered under a library ID is not
  // overwritten.
  if (done) return;
  done = true;
  RegisterClass(FOUR_CHAR("pane"), &CreatePaneFromStream<LPane>);
  RegisterClass(FOUR_CHAR("view"), &CreatePaneFromStream<LView>);
  RegisterClass(LCaption::class_ID, &CreatePaneFromStream<LCaption>);
  RegisterClass(LStaticText::class_ID, &CreatePaneFromStream<LStaticText>);
  RegisterClass(LEditText::class_ID, &CreatePaneFromStream<LEditText>);
  RegisterClass(LPushButton::class_ID, &CreatePaneFromStream<LPushButton>);
  RegisterClass(LCheckBox::class_ID, &CreatePaneFromStream<LCheckBox>);
  RegisterClass(LProgressBar::class_ID, &CreatePaneFromStream<LProgressBar>);
  RegisterClass(LControlPane::class_ID, &CreatePaneFromStream<LControlPane>);
  RegisterClass(LRadioButton::class_ID, &CreatePaneFromStream<LRadioButton>);
  RegisterClass(LRadioGroupView::class_ID, &CreatePaneFromStream<LRadioGroupView>);
  RegisterClass(LLittleArrows::class_ID, &CreatePaneFromStream<LLittleArrows>);
  RegisterClass(LSlider::class_ID, &CreatePaneFromStream<LSlider>);
  RegisterClass(LMultiPanelView::class_ID, &CreatePaneFromStream<LMultiPanelView>);
  RegisterClass(LTableView::class_ID, &CreatePaneFromStream<LTableView>);
  RegisterClass(LScrollerView::class_ID, &CreatePaneFromStream<LScrollerView>);
  RegisterClass(LPopupButton::class_ID, &CreatePaneFromStream<LPopupButton>);
  UControlRegistry::RegisterAMClasses();
  RegisterClass(LBevelButton::class_ID, &CreatePaneFromStream<LBevelButton>);
  RegisterClass(LBevelButton::kImpClassID, &LGABevelButtonImp::Create);
  RegisterClass(LSeparatorLine::class_ID, &CreatePaneFromStream<LSeparatorLine>);
}
