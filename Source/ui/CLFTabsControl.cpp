#include "CLFTabsControl.h"

#include "CLFTabsControlImp.h"

CLFTabsControl::CLFTabsControl(LStream* stream, ClassIDT impID) : LTabsControl(stream, impID) {
  if (auto* imp = dynamic_cast<CLFTabsControlImp*>(mControlSubPane->GetControlImp())) {
    imp->ReadDataFromStream(stream);
    // The value named the tab list until the tabs were made; now it is the current tab.
    imp->PostSetValue();
  }
}
