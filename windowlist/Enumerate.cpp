#include "windowlist/Enumerate.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/Utf.h"
#include "windowlist/Mark.h"

namespace windowlist {
namespace {

// Only its row can show a hidden window again, so no other window may take
// that row while the window is hidden or asked to hide.
bool HoldsHiddenWindow(platform::WindowSystem& ws, const Row& row) {
  return HoldsItsWindow(ws, row) && CountsHidden(ws, row);
}

// The row that held the window before this walk: the same handle and the
// same owner, whatever its title is now. A row that still reads the
// window's title is taken at its word, as it always was.
Row* RowHolding(const WindowList& rows, const Seen& seen) {
  Row* same_title = nullptr;
  Row* same_owner = nullptr;
  rows.ForEachWithHandle(seen.hwnd, [&](Row& row) {
    if (row.Caption() == seen.title) same_title = &row;
    else if (row.Owner() == seen.owner) same_owner = &row;
  });
  return same_title ? same_title : same_owner;
}

// The owner, asked while the window is the one read. A visible window that
// an unselected row holds under its title is taken at the row's word, so a
// refresh of unchanged windows asks nothing; a hidden or chosen window's
// row can show it or act on it, so its owner is always asked.
platform::ThreadId OwnerAtRead(platform::WindowSystem& ws, const WindowList& rows, const Seen& seen) {
  platform::ThreadId known = 0;
  if (seen.visible)
    rows.ForEachWithHandle(seen.hwnd, [&](Row& row) {
      if (row.Caption() == seen.title && !row.Selected()) known = row.Owner();
    });
  return known ? known : ws.GetWindowThreadId(seen.hwnd);
}

// Whether a window that no row holds may take found, the row its title
// finds. A row whose window is gone is free. A hidden window's row is
// never taken: only it can show the window again. A row that reads another
// live window's longer title is not shared (the window gets a row of its
// own), nor is one a window already holds in this walk: a row never jumps
// between two windows from one walk to the next. Of windows with the same
// title that no row held, the one met later takes the row, and a selected
// row keeps the window the user chose, unless the foreground window is
// being selected.
bool MayTake(platform::WindowSystem& ws, const WindowList& rows, const Row& found, const Seen& seen,
             platform::Hwnd foreground, bool held_before) {
  if (!HoldsItsWindow(ws, found)) return true;
  if (HoldsHiddenWindow(ws, found)) return false;
  bool chosen = seen.hwnd == foreground;
  if (!rows.SameTitle(found, seen.title)) return !rows.MetThisWalk(found) && (chosen || !found.Selected());
  if (held_before) return chosen;
  return chosen || !found.Selected();
}

// What the rows cleared by a rebuild recorded of their windows.
struct Known {
  platform::ThreadId owner;
  bool hidden;
  Ask ask;
};
using Owners = std::unordered_map<platform::Hwnd, Known>;

Owners OwnersOf(const WindowList& rows) {
  Owners owners;
  owners.reserve(rows.Count());
  for (std::size_t i = 0; i < rows.Count(); ++i) {
    const Row& row = rows.At(i);
    if (row.Owner() != 0) owners.emplace(row.Handle(), Known{row.Owner(), row.Hidden(), row.LastAsk()});
  }
  return owners;
}

// The window takes found: the row now reads its title.
Row& Take(WindowList& rows, Row& found, const Seen& seen) {
  rows.SetWindow(found, seen.hwnd, seen.owner);
  rows.SetCaption(found, seen.title);
  return found;
}

// The row for a window that no row held before this walk, or nullptr if it
// is left out: it shares the row of another window with its title.
Row* Place(platform::WindowSystem& ws, WindowList& rows, const Seen& seen, platform::Hwnd foreground,
           const std::unordered_set<const Row*>& held) {
  Row* found = rows.Find(seen.title);
  if (found && !seen.visible) {
    // A marked hidden window takes no live window's row: a visible one can
    // be chosen again at any time, a hidden one only through its row.
    if (!HoldsItsWindow(ws, *found)) return &Take(rows, *found, seen);
    found = nullptr;
  }
  if (!found) return &rows.Add(seen.title, seen.hwnd, seen.owner, !seen.visible);
  if (MayTake(ws, rows, *found, seen, foreground, held.count(found) != 0)) return &Take(rows, *found, seen);
  if (rows.SameTitle(*found, seen.title)) return nullptr;
  return &rows.Add(seen.title, seen.hwnd, seen.owner, false);
}

// The window keeps the row that held it, under its title now. The same
// handle may name a new window of the same title: the row takes the owner
// read where it matters, and ALT+S's foreground window's as it is now.
void Keep(platform::WindowSystem& ws, WindowList& rows, Row& row, const Seen& seen, platform::Hwnd foreground) {
  if (row.Caption() != seen.title)
    rows.SetCaption(row, seen.title);
  else if (seen.hwnd == foreground)
    rows.SetWindow(row, seen.hwnd, ws.GetWindowThreadId(seen.hwnd));
  else if (!seen.visible || row.Selected())
    rows.SetWindow(row, seen.hwnd, seen.owner);
}

// A qualifying window is listed if it is on screen: one the compositor
// cloaks (on another virtual desktop, a suspended app) shows nothing. So is
// one that would qualify but for being hidden, if it carries the mark: a
// copy of the program hid it.
bool ReadWindow(platform::WindowSystem& ws, platform::Hwnd hwnd, Seen& seen) {
  std::uint32_t style = ws.GetWindowStyle(hwnd);
  bool visible = Qualifies(style);
  if (visible && ws.IsCloaked(hwnd)) return false;
  if (!visible && !(Qualifies(style | platform::kWsVisible) && IsMarked(ws, hwnd))) return false;
  char16_t text[platform::kTitleBufferSize];
  int count = ws.GetWindowTextW(hwnd, text, platform::kTitleBufferSize);
  if (count <= 0) return false;
  // The count is the other program's word: trust no more than the buffer.
  std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(count), platform::kTitleBufferSize - 1);
  seen = {hwnd, visible, platform::Utf8FromUtf16(std::u16string_view(text, length))};
  return true;
}

// The row's look and selection, once the window has its row. A rebuild
// carries over what the cleared row knew of the window's last ask.
void Settle(platform::WindowSystem& ws, WindowList& rows, Row& row, const Seen& seen, platform::Hwnd foreground,
            const Owners& known) {
  rows.Met(row);
  rows.SetClosed(row, false);
  auto it = known.find(seen.hwnd);
  if (it != known.end() && it->second.owner == row.Owner()) {
    rows.SetAsk(row, it->second.ask);
    if (it->second.hidden) rows.SetHidden(row, true);
  }
  if (!seen.visible) {
    NoteHidden(ws, seen.hwnd);  // listed hidden: it carries the mark
    rows.SetHidden(row, true);
  } else if (row.Hidden()) {
    rows.SetHidden(row, StillHiding(ws, row));
  }
  if (seen.hwnd == foreground) rows.SetSelected(row, true);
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
      bool visible = (ws.GetWindowStyle(row.Handle()) & platform::kWsVisible) != 0;
      hidden = visible ? row.Hidden() && HidePending(ws, row) : !ShowPending(ws, row);
    }
    rows.SetHidden(row, hidden);
  }
}

}  // namespace

// One walk, read whole before it is merged: the same read as the sliced one.
void ListWindows(platform::WindowSystem& ws, platform::Hwnd form, WindowList& rows, bool clear_first,
                 bool select_foreground) {
  platform::Hwnd foreground = select_foreground ? ws.GetForegroundWindow() : 0;
  DesktopReading reading(form);
  reading.Read(ws, rows, UINT32_MAX);
  reading.MergeInto(ws, rows, clear_first, foreground);
}

DesktopReading::DesktopReading(platform::Hwnd form) : form_(form) {}

bool DesktopReading::Read(platform::WindowSystem& ws, const WindowList& rows, std::uint32_t budget_ms) {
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
    if (ReadWindow(ws, next, seen) && (seen.owner = OwnerAtRead(ws, rows, seen)) != 0) read_.push_back(std::move(seen));
    if (ws.TickCount() - start >= budget_ms) return false;
  }
  return true;
}

// Windows that rows hold keep them first; only then does the title decide
// for the others, so a renamed window never leaves its row behind.
void DesktopReading::MergeInto(platform::WindowSystem& ws, WindowList& rows, bool clear_first,
                               platform::Hwnd foreground) const {
  WindowList::Update update(rows);
  Owners known;
  if (clear_first) {
    known = OwnersOf(rows);
    rows.Clear();
  }
  rows.BeginWalk();
  std::vector<const Seen*> unheld;
  std::unordered_set<const Row*> held;
  for (const Seen& seen : read_) {
    Row* row = RowHolding(rows, seen);
    if (!row || rows.MetThisWalk(*row)) {
      unheld.push_back(&seen);
      continue;
    }
    Keep(ws, rows, *row, seen, foreground);
    held.insert(row);
    Settle(ws, rows, *row, seen, foreground, known);
  }
  for (const Seen* seen : unheld)
    if (Row* row = Place(ws, rows, *seen, foreground, held))
      Settle(ws, rows, *row, *seen, foreground, known);
  LookAtUnmet(ws, rows);
}

}  // namespace windowlist
