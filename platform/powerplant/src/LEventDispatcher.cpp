#include "LEventDispatcher.h"

LEventDispatcher* LEventDispatcher::sCurrentDispatcher = nullptr;

LEventDispatcher::LEventDispatcher() : mSaveDispatcher(sCurrentDispatcher) { sCurrentDispatcher = this; }

LEventDispatcher::~LEventDispatcher() {
  if (sCurrentDispatcher == this) sCurrentDispatcher = mSaveDispatcher;
}

void LEventDispatcher::DispatchEvent(const EventRecord&) {}

void LEventDispatcher::AdjustCursor(const EventRecord&) { ++mCursorAdjusts; }
