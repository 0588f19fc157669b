// Hide/show and release of the windows behind the selected rows.
#pragma once

#include "platform/WindowSystem.h"
#include "windowlist/WindowList.h"

namespace windowlist {

// One toggle for the whole list: hides the selected windows if any of them
// is visible, else shows them; the tag records the last action (1: hid,
// 0: showed) and is touched only when something was selected and not every
// window refused it. A window that refused (a program running as
// administrator) keeps its row as it was. Returns the first row whose
// window refused, or nullptr.
const Row* ToggleSelected(platform::WindowSystem& ws, WindowList& rows, int& tag);

// Shows every selected window and clears its selection; the toggle stays.
// Returns the first row whose window refused, as ToggleSelected.
const Row* ReleaseSelected(platform::WindowSystem& ws, WindowList& rows);

}  // namespace windowlist
