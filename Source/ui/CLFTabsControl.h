// The driver's tab control, named 'lfTb' in window layouts: the class library's tab control
// made with the implementation 'isTb' (CLFTabsControlImp), which draws coloured tabs with
// rounded ends and soft shadows over a coloured panel, above it or to its right.
//   'lfTb': the view's data, the control's (u32 message, i32 value: the 'tab#' id, i32 min,
//   i32 max), i16 kind (128: large tabs), i16 text traits, pstr title (unused), then u32
//   flags (bit 0 east tabs, bit 1 no line under the panel), the selected, unselected and
//   panel colours (3 x u16 each) and u32 title margin.
#pragma once
#include "LTabsControl.h"

class CLFTabsControl : public LTabsControl {
 public:
  static constexpr ClassIDT class_ID = FOUR_CHAR("lfTb");
  static constexpr ClassIDT kImpClassID = FOUR_CHAR("isTb");
  CLFTabsControl(LStream* stream, ClassIDT impID);
  static LPane* Create(LStream* stream) { return new CLFTabsControl(stream, kImpClassID); }
};
