#include "windowlist/Actions.h"

#include "windowlist/HandleText.h"

namespace windowlist {

namespace {

// The toggle follows what the user sees: it hides the selection if any of
// its windows is visible and shows it if all of them are hidden. Only when
// none of them exists any more does the tag decide, as it always did.
bool ShouldHide(platform::WindowSystem& ws, WindowList& rows, int tag) {
  bool any_exists = false;
  const std::size_t n = rows.Count();
  for (std::size_t i = 0; i < n; ++i) {
    Row& row = rows.At(i);
    if (!row.Selected()) continue;
    platform::Hwnd hwnd = HandleOf(row.HandleText());
    if (ws.GetWindowThreadId(hwnd) == 0) continue;
    if (ws.GetWindowStyle(hwnd) & platform::kWsVisible) return true;
    any_exists = true;
  }
  return any_exists ? false : tag != 1;
}

}  // namespace

void ToggleSelected(platform::WindowSystem& ws, WindowList& rows, int& tag, platform::Hwnd& cur_wnd) {
  if (rows.SelCount() == 0) return;
  const bool hide = ShouldHide(ws, rows, tag);
  const int cmd = hide ? platform::kSwHide : platform::kSwShow;
  const std::size_t n = rows.Count();
  for (std::size_t i = 0; i < n; ++i) {
    Row& row = rows.At(i);
    if (!row.Selected()) continue;
    cur_wnd = HandleOf(row.HandleText());
    platform::ShowWindowNoWait(ws, cur_wnd, cmd);
  }
  tag = hide ? 1 : 0;  // the last action
}

void ReleaseSelected(platform::WindowSystem& ws, WindowList& rows, platform::Hwnd& cur_wnd) {
  if (rows.SelCount() == 0) return;
  WindowList::Update update(rows);
  const std::size_t n = rows.Count();
  for (std::size_t i = 0; i < n; ++i) {
    Row& row = rows.At(i);
    if (!row.Selected()) continue;
    cur_wnd = HandleOf(row.HandleText());
    platform::ShowWindowNoWait(ws, cur_wnd, platform::kSwShow);
    rows.SetSelected(row, false);
  }
}

}  // namespace windowlist
