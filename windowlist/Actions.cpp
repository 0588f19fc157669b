#include "windowlist/Actions.h"

#include "windowlist/Mark.h"

namespace windowlist {

namespace {

// The toggle follows what the user sees: it hides the selection if any of
// its windows is visible and shows it if all of them are hidden, a hide or
// show on its way counting as done, so that presses faster than a program
// answers keep their count. Only when none of them exists any more does the
// tag decide, as it always did.
bool ShouldHide(platform::WindowSystem& ws, WindowList& rows, int tag) {
  bool any_exists = false;
  const std::size_t n = rows.Count();
  for (std::size_t i = 0; i < n; ++i) {
    Row& row = rows.At(i);
    if (!row.Selected() || !HoldsItsWindow(ws, row)) continue;
    if (!CountsHidden(ws, row)) return true;
    any_exists = true;
  }
  return any_exists ? false : tag != 1;
}

enum class Done { kAsked, kRefused, kClosed };

// A row whose window is gone acts on nothing, even if its handle now names
// another window. One whose window refused stays as it was: no ask stands.
Done Act(platform::WindowSystem& ws, WindowList& rows, Row& row, bool hide) {
  if (!HoldsItsWindow(ws, row)) {
    rows.SetClosed(row, true);
    return Done::kClosed;
  }
  const bool behind = EarlierAskOnItsWay(ws, row);  // before this ask changes the marks
  if (!(hide ? HideMarked(ws, row.Handle()) : ShowUnmarked(ws, row.Handle()))) {
    if (HoldsItsWindow(ws, row)) return Done::kRefused;
    rows.SetClosed(row, true);  // it closed meanwhile
    return Done::kClosed;
  }
  rows.SetAsk(row, Ask{hide ? Ask::kHide : Ask::kShow, ws.TickCount(), behind});
  rows.SetHidden(row, hide);
  return Done::kAsked;
}

}  // namespace

const Row* ToggleSelected(platform::WindowSystem& ws, WindowList& rows, int& tag) {
  if (rows.SelCount() == 0) return nullptr;
  const bool hide = ShouldHide(ws, rows, tag);
  WindowList::Update update(rows);
  const Row* refused = nullptr;
  bool asked = false;
  const std::size_t n = rows.Count();
  for (std::size_t i = 0; i < n; ++i) {
    Row& row = rows.At(i);
    if (!row.Selected()) continue;
    Done done = Act(ws, rows, row, hide);
    asked = asked || done == Done::kAsked;
    if (done == Done::kRefused && !refused) refused = &row;
  }
  if (asked || !refused) tag = hide ? 1 : 0;  // the last action
  return refused;
}

const Row* ReleaseSelected(platform::WindowSystem& ws, WindowList& rows) {
  if (rows.SelCount() == 0) return nullptr;
  WindowList::Update update(rows);
  const Row* refused = nullptr;
  const std::size_t n = rows.Count();
  for (std::size_t i = 0; i < n; ++i) {
    Row& row = rows.At(i);
    if (!row.Selected()) continue;
    if (Act(ws, rows, row, false) == Done::kRefused && !refused) refused = &row;
    rows.SetSelected(row, false);
  }
  return refused;
}

}  // namespace windowlist
