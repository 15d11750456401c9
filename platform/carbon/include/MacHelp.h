// Help Manager stand-in: help tags, switched on and off as the user's setting, one tag on show
// at a time. Every tag shown and closed is logged for tests and the host to read; a knob makes
// displaying fail.
#pragma once
#include "MacTypes.h"
#include "Quickdraw.h"

typedef OSType HMContentType;
typedef SInt16 HMTagDisplaySide;

constexpr SInt32 kMacHelpVersion = 3;
constexpr HMContentType kHMStringResContentType = FOUR_CHAR("str#");
constexpr HMTagDisplaySide kHMDefaultSide = 0;
constexpr int kHMMinimumContentIndex = 0;
constexpr int kHMMaximumContentIndex = 1;
constexpr OSStatus errHMIllegalContentForMinimumState = -10980;

struct HMStringResType {
  SInt16 hmmResID;
  SInt16 hmmIndex;
};

struct HMHelpContent {
  HMContentType contentType;
  union {
    HMStringResType tagStringRes;
  } u;
};

struct HMHelpContentRec {
  SInt32 version;
  Rect absHotRect;
  HMTagDisplaySide tagSide;
  HMHelpContent content[2];
};

// One entry of the tag log: a tag shown, or the tag on show closed.
struct KoraHelpTagEvent {
  Boolean shown;  // false: closed
  SInt16 list;
  SInt16 index;
  Rect hotRect;
};

extern "C" {
KORA_EXPORT Boolean HMAreHelpTagsDisplayed(void);
// Switching tags off closes the tag on show.
KORA_EXPORT OSStatus HMSetHelpTagsDisplayed(Boolean displayTags);
// Shows the tag in place of any on show; tags switched off or content that is not a string
// list entry (version 3) fail.
KORA_EXPORT OSStatus HMDisplayTag(const HMHelpContentRec* content);

// Test hooks: the log, read from 0 and cleared; whether a tag is on show (and which); the
// error every display answers from now on (noErr: displays work); all back to the start
// (tags off, nothing logged).
KORA_EXPORT UInt32 KoraHelpLogCount(void);
KORA_EXPORT Boolean KoraHelpLogEntry(UInt32 at, KoraHelpTagEvent* entry);
KORA_EXPORT void KoraHelpLogClear(void);
KORA_EXPORT Boolean KoraHelpTagOnShow(KoraHelpTagEvent* tag);
KORA_EXPORT void KoraHelpFailDisplay(OSStatus err);
KORA_EXPORT void KoraHelpReset(void);
}
