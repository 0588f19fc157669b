#include "windowlist/Enumerate.h"

#include <unordered_set>

#include "windowlist/HandleText.h"

namespace windowlist {
namespace {

void Merge(platform::WindowSystem& ws, WindowList& rows, platform::Hwnd hwnd, platform::Hwnd foreground,
           Row*& cur_item) {
  if (!Qualifies(ws.GetWindowStyle(hwnd))) return;
  char title[platform::kTitleBufferSize];
  int count = ws.GetWindowTextA(hwnd, title, platform::kTitleBufferSize);
  if (count <= 0) return;
  std::string_view text(title, static_cast<std::size_t>(count));
  cur_item = rows.Find(text);
  if (cur_item)
    rows.SetHandleText(*cur_item, HandleText(hwnd));
  else
    cur_item = &rows.Add(text, HandleText(hwnd));
  if (hwnd == foreground) rows.SetSelected(*cur_item, true);
}

}  // namespace

void ListWindows(platform::WindowSystem& ws, platform::Hwnd form, WindowList& rows,
                 platform::Hwnd& cur_wnd, Row*& cur_item, bool clear_first, bool select_foreground) {
  WindowList::Update update(rows);
  // A window moved to the front mid-walk would be met again and again.
  std::unordered_set<platform::Hwnd> visited;
  visited.reserve(rows.Count());  // about as many windows as the last walk met
  if (clear_first) {
    rows.Clear();
    cur_item = nullptr;
  }
  platform::Hwnd foreground = select_foreground ? ws.GetForegroundWindow() : 0;
  for (cur_wnd = ws.GetWindow(form, platform::kGwHwndFirst); cur_wnd != 0 && visited.insert(cur_wnd).second;
       cur_wnd = ws.GetWindow(cur_wnd, platform::kGwHwndNext))
    Merge(ws, rows, cur_wnd, foreground, cur_item);
}

}  // namespace windowlist
