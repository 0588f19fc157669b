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
// with its title, or gets a row of its own. A row that holds a hidden window,
// or is selected and holds another live window, is not taken; with
// select_foreground the foreground window takes its row even if selected,
// and selects it. cur_wnd and cur_item are the caller's working fields. The
// walk ends even if the Z order changes under it.
void ListWindows(platform::WindowSystem& ws, platform::Hwnd form, WindowList& rows,
                 platform::Hwnd& cur_wnd, Row*& cur_item, bool clear_first, bool select_foreground);

}  // namespace windowlist
