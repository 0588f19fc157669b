// The walk over the top-level windows that fills the window list.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/WindowSystem.h"
#include "windowlist/WindowList.h"

namespace windowlist {

// Whether a window's style makes it one of the listed windows.
inline bool Qualifies(std::uint32_t style) {
  return (style & platform::kQualifyingStyle) == platform::kQualifyingStyle;
}

// Walks from the front window to the back and merges every qualifying,
// titled window on screen (not cloaked) into rows. A window that a row already holds (the same
// handle and owner) keeps that row, which takes its title if it changed.
// Any other window takes the first row whose caption begins with its title,
// and the row then reads its title, or gets a row of its own. A hidden
// window that carries the mark (a copy of the program hid it) is listed
// too, and never takes the row of another live window. A row that holds a
// hidden window, another live window with a longer title, a window met in
// this walk or, if selected, another live window is not taken; with
// select_foreground the foreground window takes its row even if selected,
// and selects it. Every row's look (hidden, closed or not) is brought up to
// date. The walk ends even if the Z order changes.
void ListWindows(platform::WindowSystem& ws, platform::Hwnd form, WindowList& rows, bool clear_first,
                 bool select_foreground);

// A window as a walk read it: what it merges the window into rows by.
struct Seen {
  platform::Hwnd hwnd = 0;
  bool visible = false;
  std::string title;
  // Its owner as it was read: a handle that names another window by the
  // merge is not taken for this one.
  platform::ThreadId owner = 0;
};

// The walk of ListWindows read a slice at a time, so that a slow window
// system (another program flooding it with changes) never holds the
// program up for long: Read until it is done, then merge what was read in
// one go. The rows are not touched until then. Windows read early may have
// changed by the end, so a caller that hears of changes meanwhile walks
// again.
class DesktopReading {
 public:
  explicit DesktopReading(platform::Hwnd form);
  // Reads on from where it stopped for about budget_ms, or to the last
  // window: true when it has read them all. The rows, as they will be at
  // the merge, tell which windows' owners are known already.
  bool Read(platform::WindowSystem& ws, const WindowList& rows, std::uint32_t budget_ms);
  // As ListWindows, with the windows read; foreground is selected.
  void MergeInto(platform::WindowSystem& ws, WindowList& rows, bool clear_first = false,
                 platform::Hwnd foreground = 0) const;

 private:
  platform::Hwnd form_;
  platform::Hwnd last_ = 0;
  std::unordered_set<platform::Hwnd> visited_;
  std::vector<Seen> read_;
};

}  // namespace windowlist
