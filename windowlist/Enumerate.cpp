#include "windowlist/Enumerate.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/Utf.h"
#include "windowlist/HandleText.h"
#include "windowlist/Mark.h"

namespace windowlist {
namespace {

// Only its row can show a hidden window again, so no other window may take
// that row while the window is hidden or asked to hide.
bool HoldsHiddenWindow(platform::WindowSystem& ws, const Row& row) {
  if (!HoldsItsWindow(ws, row)) return false;
  platform::Hwnd holder = HandleOf(row.HandleText());
  return CountsHidden(ws, holder, ws.GetWindowStyle(holder));
}

// Whether a visible window may take over row, which holds another window. A
// selected row keeps the window the user chose to act on, but the foreground
// window takes its row in the walk that selects it; from then on the row is
// selected and keeps it for the rest of that walk.
bool MayTake(platform::WindowSystem& ws, const Row& row, platform::Hwnd hwnd, platform::Hwnd foreground) {
  if (HoldsHiddenWindow(ws, row)) return false;
  return hwnd == foreground || !(row.Selected() && HoldsItsWindow(ws, row));
}

Row* RowHolding(WindowList& rows, const std::string& handle_text) {
  for (std::size_t i = 0; i < rows.Count(); ++i)
    if (rows.At(i).HandleText() == handle_text) return &rows.At(i);
  return nullptr;
}

// The row a marked hidden window keeps: it never takes a live window's row
// (a visible one can be chosen again at any time, a hidden one only through
// its row), so where one holds the row its title finds, it has one of its own.
Row& RowForHidden(platform::WindowSystem& ws, WindowList& rows, Row& found, std::string_view title,
                  std::string handle_text, platform::ThreadId owner) {
  if (!HoldsItsWindow(ws, found)) {
    rows.SetHandleText(found, std::move(handle_text), owner);
    return found;
  }
  if (Row* own = RowHolding(rows, handle_text)) {
    rows.SetHandleText(*own, std::move(handle_text), owner);
    return *own;
  }
  return rows.Add(title, std::move(handle_text), owner, true);
}

// What the rows cleared by a rebuild recorded of their windows.
struct Known {
  std::string caption;
  platform::ThreadId owner;
};
using Owners = std::unordered_map<platform::Hwnd, Known>;

// A rebuild lists again the windows it has just cleared. A visible window
// with the handle and the title its row had keeps the owner the row
// recorded, as a refresh keeps it for a row it leaves where it is, rather
// than asking the window system once more for every window.
platform::ThreadId OwnerOf(platform::WindowSystem& ws, platform::Hwnd hwnd, bool visible, std::string_view title,
                           const Owners& known) {
  if (visible) {
    auto it = known.find(hwnd);
    if (it != known.end() && it->second.caption == title) return it->second.owner;
  }
  return ws.GetWindowThreadId(hwnd);
}

Owners OwnersOf(const WindowList& rows) {
  Owners owners;
  owners.reserve(rows.Count());
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    const Row& row = rows.At(i);
    if (row.Owner() != 0) owners.emplace(HandleOf(row.HandleText()), Known{row.Caption(), row.Owner()});
  }
  return owners;
}

// The row that holds hwnd after the merge, or nullptr if it is left out
// (until its row is free again).
Row* Merge(platform::WindowSystem& ws, WindowList& rows, platform::Hwnd hwnd, bool visible, std::string_view title,
           platform::Hwnd foreground, const Owners& known) {
  std::string handle_text = HandleText(hwnd);
  Row* row = rows.Find(title);
  if (!row) return &rows.Add(title, std::move(handle_text), OwnerOf(ws, hwnd, visible, title, known), !visible);
  if (row->HandleText() == handle_text) {
    // The same handle may name a new window now; asked only where it matters.
    if (!visible || row->Selected() || hwnd == foreground)
      rows.SetHandleText(*row, std::move(handle_text), ws.GetWindowThreadId(hwnd));
    return row;
  }
  if (!visible) return &RowForHidden(ws, rows, *row, title, std::move(handle_text), ws.GetWindowThreadId(hwnd));
  if (!MayTake(ws, *row, hwnd, foreground)) return nullptr;
  rows.SetHandleText(*row, std::move(handle_text), ws.GetWindowThreadId(hwnd));
  return row;
}

// A qualifying window is listed, and so is one that would qualify but for
// being hidden, if it carries the mark: a copy of the program hid it.
bool Read(platform::WindowSystem& ws, platform::Hwnd hwnd, Seen& seen) {
  std::uint32_t style = ws.GetWindowStyle(hwnd);
  bool visible = Qualifies(style);
  if (!visible && !(Qualifies(style | platform::kWsVisible) && IsMarked(ws, hwnd))) return false;
  char16_t text[platform::kTitleBufferSize];
  int count = ws.GetWindowTextW(hwnd, text, platform::kTitleBufferSize);
  if (count <= 0) return false;
  // The count is the other program's word: trust no more than the buffer.
  std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(count), platform::kTitleBufferSize - 1);
  seen = {hwnd, visible, platform::Utf8FromUtf16(std::u16string_view(text, length))};
  return true;
}

void Visit(platform::WindowSystem& ws, WindowList& rows, const Seen& seen, platform::Hwnd foreground,
           const Owners& known, Row*& cur_item) {
  Row* row = Merge(ws, rows, seen.hwnd, seen.visible, seen.title, foreground, known);
  if (!row) return;
  cur_item = row;
  rows.Met(*row);
  rows.SetClosed(*row, false);
  if (!seen.visible) {
    NoteHidden(ws, seen.hwnd);  // listed hidden: it carries the mark
    rows.SetHidden(*row, true);
  } else if (row->Hidden()) {
    rows.SetHidden(*row, StillHiding(ws, seen.hwnd));
  }
  if (seen.hwnd == foreground) rows.SetSelected(*row, true);
}

// Rows whose window the walk did not meet: hidden by another program,
// closed, or no longer qualifying. Only the first of these looks hidden.
void LookAtUnmet(platform::WindowSystem& ws, WindowList& rows) {
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    Row& row = rows.At(i);
    if (rows.MetThisWalk(row)) continue;
    bool hidden = false;
    bool holds = HoldsItsWindow(ws, row);
    rows.SetClosed(row, !holds);
    if (holds) {
      platform::Hwnd hwnd = HandleOf(row.HandleText());
      std::uint32_t style = ws.GetWindowStyle(hwnd);
      hidden = (style & platform::kWsVisible) == 0 || (row.Hidden() && HidePending(ws, hwnd));
    }
    rows.SetHidden(row, hidden);
  }
}

}  // namespace

// One walk, read whole before it is merged: the same read as the sliced one.
void ListWindows(platform::WindowSystem& ws, platform::Hwnd form, WindowList& rows,
                 platform::Hwnd& cur_wnd, Row*& cur_item, bool clear_first, bool select_foreground) {
  platform::Hwnd foreground = select_foreground ? ws.GetForegroundWindow() : 0;
  DesktopReading reading(form);
  reading.Read(ws, UINT32_MAX);
  reading.MergeInto(ws, rows, cur_wnd, cur_item, clear_first, foreground);
}

DesktopReading::DesktopReading(platform::Hwnd form) : form_(form) {}

bool DesktopReading::Read(platform::WindowSystem& ws, std::uint32_t budget_ms) {
  std::uint32_t start = ws.TickCount();
  // The window read last may have closed since: then the walk starts again
  // at the front. It passes over the windows it has read, also those that
  // the one read last finds behind it when it has come to the front.
  bool restart = last_ == 0 || ws.GetWindowThreadId(last_) == 0;
  platform::Hwnd next = restart ? ws.GetWindow(form_, platform::kGwHwndFirst) : ws.GetWindow(last_, platform::kGwHwndNext);
  for (std::size_t passed = 0; next != 0; next = ws.GetWindow(next, platform::kGwHwndNext)) {
    if (visited_.count(next)) {
      if (++passed > visited_.size()) break;  // the Z order went round
      continue;
    }
    visited_.insert(next);
    last_ = next;
    Seen seen;
    if (windowlist::Read(ws, next, seen)) read_.push_back(std::move(seen));
    if (ws.TickCount() - start >= budget_ms) return false;
  }
  return true;
}

void DesktopReading::MergeInto(platform::WindowSystem& ws, WindowList& rows, platform::Hwnd& cur_wnd,
                               Row*& cur_item, bool clear_first, platform::Hwnd foreground) const {
  WindowList::Update update(rows);
  Owners known;
  if (clear_first) {
    known = OwnersOf(rows);
    rows.Clear();
    cur_item = nullptr;
  }
  rows.BeginWalk();
  for (const Seen& seen : read_) Visit(ws, rows, seen, foreground, known, cur_item);
  cur_wnd = 0;
  LookAtUnmet(ws, rows);
}

}  // namespace windowlist
