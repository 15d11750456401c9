// The class library's tab control: a control view whose implementation shows the tabs. Its
// value is the current tab (1-based), its maximum the number of tabs; per tab, data tags
// set the title and icon ('tabi') and the enabled state ('enab'); 'rect' gives the content.
#pragma once
#include "LControlView.h"

class LTabsControl : public LControlView {
 public:
  static constexpr FourCharCode kTabInfoTag = FOUR_CHAR("tabi");
  static constexpr FourCharCode kEnabledTag = FOUR_CHAR("enab");
  static constexpr FourCharCode kContentRectTag = FOUR_CHAR("rect");
  using LControlView::LControlView;
};

// The record of a 'tabi' data tag: 260 bytes, big-endian as the system's.
struct ControlTabInfoRec {
  SInt16 version;
  SInt16 iconSuiteID;
  Str255 name;
};
