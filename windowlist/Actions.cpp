#include "windowlist/Actions.h"

#include "windowlist/HandleText.h"

namespace windowlist {

void ToggleSelected(platform::WindowSystem& ws, WindowList& rows, int& tag, platform::Hwnd& cur_wnd) {
  if (rows.SelCount() == 0) return;
  int cmd = tag == 1 ? platform::kSwShow : platform::kSwHide;
  const std::size_t n = rows.Count();
  for (std::size_t i = 0; i < n; ++i) {
    Row& row = rows.At(i);
    if (!row.Selected()) continue;
    cur_wnd = HandleOf(row.HandleText());
    platform::ShowWindowNoWait(ws, cur_wnd, cmd);
  }
  tag = tag == 1 ? 0 : 1;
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
