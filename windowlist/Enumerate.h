// The walk over the top-level windows that fills the window list.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"
#include "windowlist/WindowList.h"

namespace windowlist {

// Whether a window's style makes it one of the listed windows.
inline bool Qualifies(std::uint32_t style) {
  return (style & platform::kQualifyingStyle) == platform::kQualifyingStyle;
}

// Walks from the front window to the back and merges every qualifying,
// titled window into rows: a window takes the first row whose caption begins
// with its title, or gets a row of its own. A hidden window that carries the
// mark (a copy of the program hid it) is listed too, and never takes the row
// of another live window: it gets one of its own. A row that holds a hidden
// window, or is selected and holds another live window, is not taken; with
// select_foreground the foreground window takes its row even if selected,
// and selects it. Every row's look (hidden or not) is brought up to date.
// The walk leaves in cur_wnd the window it stopped at (0 at the end of the
// Z order) and in cur_item the last row a window merged into, if any;
// nothing reads them afterwards. The walk ends even if the Z order changes.
void ListWindows(platform::WindowSystem& ws, platform::Hwnd form, WindowList& rows,
                 platform::Hwnd& cur_wnd, Row*& cur_item, bool clear_first, bool select_foreground);

}  // namespace windowlist
