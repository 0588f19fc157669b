#include "windowlist/Enumerate.h"

#include <unordered_set>

#include "windowlist/HandleText.h"

namespace windowlist {
namespace {

bool Exists(platform::WindowSystem& ws, platform::Hwnd hwnd) { return ws.GetWindowThreadId(hwnd) != 0; }

// Only its row can show a hidden window again, so no other window may take
// that row while the window is hidden.
bool HoldsHiddenWindow(platform::WindowSystem& ws, platform::Hwnd holder) {
  return Exists(ws, holder) && (ws.GetWindowStyle(holder) & platform::kWsVisible) == 0;
}

// Whether hwnd may take over row, which holds another window. A selected
// row keeps the window the user chose to act on, but the foreground window
// takes its row in the walk that selects it; from then on the row is
// selected and keeps it for the rest of that walk.
bool MayTake(platform::WindowSystem& ws, const Row& row, platform::Hwnd holder, platform::Hwnd hwnd,
             platform::Hwnd foreground) {
  if (HoldsHiddenWindow(ws, holder)) return false;
  return hwnd == foreground || !(row.Selected() && Exists(ws, holder));
}

void Merge(platform::WindowSystem& ws, WindowList& rows, platform::Hwnd hwnd, platform::Hwnd foreground,
           Row*& cur_item) {
  if (!Qualifies(ws.GetWindowStyle(hwnd))) return;
  char title[platform::kTitleBufferSize];
  int count = ws.GetWindowTextA(hwnd, title, platform::kTitleBufferSize);
  if (count <= 0) return;
  std::string_view text(title, static_cast<std::size_t>(count));
  std::string handle_text = HandleText(hwnd);
  cur_item = rows.Find(text);
  if (!cur_item) {
    cur_item = &rows.Add(text, std::move(handle_text));
  } else if (cur_item->HandleText() != handle_text) {
    // A window left out here stays unlisted until its row is free again.
    if (!MayTake(ws, *cur_item, HandleOf(cur_item->HandleText()), hwnd, foreground)) return;
    rows.SetHandleText(*cur_item, std::move(handle_text));
  }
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
