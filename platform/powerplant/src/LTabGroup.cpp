/*
 * Moves the target among a group's subcommanders when Tab is pressed, backwards with Shift, and
 * passes other keys on to LCommander.
 */
#include "LTabGroup.h"

#include <algorithm>
#include <vector>

#include "LEditText.h"
#include "UKeyFilters.h"

namespace {

bool TakesTab(LCommander* c) {
  // A commander that is not a pane needs only to obey msg_TabSelect.
  auto* pane = dynamic_cast<LPane*>(c);
  return (!pane || (pane->IsEnabled() && pane->IsVisible())) && c->ObeyCommand(msg_TabSelect, nullptr);
}

}  // namespace

LTabGroup* LTabGroup::Enclosing(const LPane* pane) {
  for (LView* v = pane ? pane->GetSuperView() : nullptr; v; v = v->GetSuperView())
    if (auto* group = dynamic_cast<LTabGroup*>(v)) return group;
  return nullptr;
}

void LTabGroup::RotateTarget(bool backwards) {
  const std::vector<LCommander*>& subs = GetSubCommanders();
  if (subs.empty()) return;
  // The sub on duty: the target or the one of ours it lies below.
  LCommander* onDuty = GetTarget();
  while (onDuty && onDuty->GetSuperCommander() != this) onDuty = onDuty->GetSuperCommander();
  const size_t n = subs.size();
  auto at = std::find(subs.begin(), subs.end(), onDuty);
  // With no sub on duty, the start is chosen so that the first step lands on the first sub, or on
  // the last going backwards.
  size_t from = at == subs.end() ? (backwards ? 0 : n - 1) : size_t(at - subs.begin());
  for (size_t step = 1; step <= n; ++step) {
    // Adding n - step avoids going below zero: with 3 subs, one step back from 0 is (0 + 2) % 3 =
    // 2.
    LCommander* next = subs[(from + (backwards ? n - step : step)) % n];
    if (next == onDuty || !TakesTab(next)) continue;
    SwitchTarget(next);
    if (auto* field = dynamic_cast<LEditText*>(next)) field->SelectAll();
    return;
  }
}

Boolean LTabGroup::HandleKeyPress(const EventRecord& event) {
  if (UInt8(event.message & 0xFF) != char_Tab) return LCommander::HandleKeyPress(event);
  RotateTarget((event.modifiers & shiftKey) != 0);
  return true;
}
