/*
 * Tracks help tags as state and a log of events, without drawing anything itself. HMDisplayTag
 * accepts a string-resource tag, closes the one on show and logs the new one; the Kora calls let a
 * caller read the log, force a failure or reset everything. All the state is guarded by gLock.
 */
#include "MacHelp.h"

#include <mutex>
#include <vector>

namespace {

std::mutex gLock;
bool gDisplayed = false;
bool gOnShow = false;
KoraHelpTagEvent gShown = {};
OSStatus gFail = noErr;
std::vector<KoraHelpTagEvent> gLog;

// Logs the closing as a copy of the tag with shown set to false, and does nothing if no tag is up.
// The caller must already hold gLock, which is not recursive.
void CloseLocked() {
  if (!gOnShow) return;
  gOnShow = false;
  KoraHelpTagEvent closed = gShown;
  closed.shown = false;
  gLog.push_back(closed);
}

}  // namespace

extern "C" {

Boolean HMAreHelpTagsDisplayed(void) {
  std::lock_guard<std::mutex> g(gLock);
  return gDisplayed;
}

OSStatus HMSetHelpTagsDisplayed(Boolean displayTags) {
  std::lock_guard<std::mutex> g(gLock);
  gDisplayed = displayTags;
  if (!displayTags) CloseLocked();
  return noErr;
}

OSStatus HMDisplayTag(const HMHelpContentRec* content) {
  std::lock_guard<std::mutex> g(gLock);
  if (!content || content->version != kMacHelpVersion ||
      content->content[kHMMinimumContentIndex].contentType != kHMStringResContentType)
    return paramErr;
  if (!gDisplayed) return errHMIllegalContentForMinimumState;
  if (gFail != noErr) return gFail;
  // Runs after all the checks, so a rejected call leaves the current tag up.
  CloseLocked();
  const HMStringResType& s = content->content[kHMMinimumContentIndex].u.tagStringRes;
  gShown = KoraHelpTagEvent{true, s.hmmResID, s.hmmIndex, content->absHotRect};
  gOnShow = true;
  gLog.push_back(gShown);
  return noErr;
}

UInt32 KoraHelpLogCount(void) {
  std::lock_guard<std::mutex> g(gLock);
  return UInt32(gLog.size());
}

Boolean KoraHelpLogEntry(UInt32 at, KoraHelpTagEvent* entry) {
  std::lock_guard<std::mutex> g(gLock);
  if (!entry || at >= gLog.size()) return false;
  *entry = gLog[at];
  return true;
}

void KoraHelpLogClear(void) {
  std::lock_guard<std::mutex> g(gLock);
  // The tag on show is untouched, so its closing can later be the first entry.
  gLog.clear();
}

Boolean KoraHelpTagOnShow(KoraHelpTagEvent* tag) {
  std::lock_guard<std::mutex> g(gLock);
  if (gOnShow && tag) *tag = gShown;
  return gOnShow;
}

void KoraHelpFailDisplay(OSStatus err) {
  std::lock_guard<std::mutex> g(gLock);
  gFail = err;
}

void KoraHelpReset(void) {
  std::lock_guard<std::mutex> g(gLock);
  gDisplayed = gOnShow = false;
  gFail = noErr;
  gLog.clear();
}

}  // extern "C"
