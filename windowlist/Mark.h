// The mark on every window the program hides: a window property that any
// copy of the program can read, and that goes with the window.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"
#include "windowlist/WindowList.h"

namespace windowlist {

// Always set, read and removed by name: the property then holds its own
// reference to the name's global atom, which no copy's exit can take away.
inline constexpr char kHiddenMark[] = "OrvexaHidden";
// Beside the mark once a walk found the window hidden: the hide took effect,
// and a marked window visible after that was shown again by someone else.
inline constexpr char kHideSeen[] = "OrvexaHideSeen";

bool IsMarked(platform::WindowSystem& ws, platform::Hwnd hwnd);
// Marked, and not yet found hidden: a hide was asked that has not happened.
bool HidePending(platform::WindowSystem& ws, platform::Hwnd hwnd);

// The row's handle still names the window it took: one of the same thread.
// A handle closed, or given to another program's window, counts as closed.
bool HoldsItsWindow(platform::WindowSystem& ws, const Row& row);

// A window this program asked to hide counts as hidden even while it is
// still visible: a hung program hides it when it answers again, or never.
bool CountsHidden(platform::WindowSystem& ws, platform::Hwnd hwnd, std::uint32_t style);

// A walk found a marked window hidden.
void NoteHidden(platform::WindowSystem& ws, platform::Hwnd hwnd);
// A walk found a window visible whose row shows it hidden: true while the
// hide is pending. One that was found hidden before was shown again by
// someone else: it is no longer this program's to show, and loses its marks.
bool StillHiding(platform::WindowSystem& ws, platform::Hwnd hwnd);

// Marks, then hides: a copy that ends in between leaves a marked window it
// can list again. A window that refuses the mark is hidden all the same.
void HideMarked(platform::WindowSystem& ws, platform::Hwnd hwnd);
// Shows, then removes the marks.
void ShowUnmarked(platform::WindowSystem& ws, platform::Hwnd hwnd);

}  // namespace windowlist
