/*
 * Registers a creator that makes an LAMControlImp for a control pane and its kind.
 */
#include "UControlRegistry.h"

#include "LControl.h"
#include "URegistrar.h"

namespace {

LControlImp* CreateSystemControlImp(LControl* pane, UInt32 kind) { return new LAMControlImp(pane, kind); }

}  // namespace

void UControlRegistry::RegisterAMClasses() { URegistrar::RegisterClass(LAMControlImp::class_ID, &CreateSystemControlImp); }
