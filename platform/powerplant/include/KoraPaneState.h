// What the class library publishes of its windows for a host program outside the bundle, as
// system window properties: each pane's port frame (creator 'Kpan', the pane id as tag, a
// Rect), its state (creator 'Kpst', a KoraPaneState) and the window's offscreen (creator
// 'Koff', tag 'offs', a GWorldPtr), renewed whenever the window draws, and the id of the
// window's layout (creator 'Koff', tag 'lyid', an SInt32).
#pragma once
#include "MacTypes.h"

constexpr OSType kKoraPaneFrameCreator = FOUR_CHAR("Kpan");
constexpr OSType kKoraPaneStateCreator = FOUR_CHAR("Kpst");
constexpr OSType kKoraOffscreenCreator = FOUR_CHAR("Koff");
constexpr OSType kKoraOffscreenTag = FOUR_CHAR("offs");
constexpr OSType kKoraLayoutIDTag = FOUR_CHAR("lyid");

struct KoraPaneState {
  SInt32 value;
  UInt8 enabled;
  UInt8 visible;
  UInt8 active;
  Str255 text;
};
