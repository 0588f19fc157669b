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
// An ask stands for what the window will be until a walk finds it done, or
// for as long as a program may go without answering before Windows calls it
// hung (IsHungAppWindow); from then on, while it does not answer.
inline constexpr std::uint32_t kAskStandsMs = 5000;

bool IsMarked(platform::WindowSystem& ws, platform::Hwnd hwnd);

// The row's handle still names the window it took: one of the same thread.
// A handle closed, or given to another program's window, counts as closed.
bool HoldsItsWindow(platform::WindowSystem& ws, const Row& row);

// A hide asked of the row's window has not happened yet: it is marked, no
// walk has found it hidden, and the ask is recent or its program does not
// answer. A marked window visible otherwise was shown again by its program.
bool HidePending(platform::WindowSystem& ws, const Row& row);
// A show this program asked of the row's window has not happened yet.
bool ShowPending(platform::WindowSystem& ws, const Row& row);

// The last ask of the row's window may still be on its way (asked before
// the window is acted on again): a hide while the window is visible and no
// walk found it hidden, a show while it is hidden, or one that was itself
// behind another, since the window then shows an earlier ask's effect.
bool EarlierAskOnItsWay(platform::WindowSystem& ws, const Row& row);

// What the user will see of the row's window once what was asked of it has
// happened: a hide on its way counts as hidden, a show on its way as shown.
bool CountsHidden(platform::WindowSystem& ws, const Row& row);

// This program asked the row's window to hide lately and no walk has found
// it hidden yet: where no event tells of the hide, a walk must look again.
bool HideUnseen(platform::WindowSystem& ws, const Row& row);
bool AnyHideUnseen(platform::WindowSystem& ws, const WindowList& rows);

// A walk found a marked window hidden.
void NoteHidden(platform::WindowSystem& ws, platform::Hwnd hwnd);
// A walk found the row's window visible while the row shows it hidden: true
// while the hide is pending. One that was found hidden before was shown
// again by someone else: it is no longer this program's to show, and loses
// its marks.
bool StillHiding(platform::WindowSystem& ws, const Row& row);

// Marks, then hides: a copy that ends in between leaves a marked window it
// can list again. False when the system refused: the window's program runs
// at a higher integrity level (its properties are denied, and UIPI drops a
// hide without a word, so none is asked), or the hide was not taken. The
// window is then left as it was, unmarked by this call.
bool HideMarked(platform::WindowSystem& ws, platform::Hwnd hwnd);
// Shows, then removes the mark; false, asking nothing, as HideMarked.
bool ShowUnmarked(platform::WindowSystem& ws, platform::Hwnd hwnd);

}  // namespace windowlist
