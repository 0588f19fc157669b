#include "windowlist/Mark.h"

#include "windowlist/HandleText.h"

namespace windowlist {

bool IsMarked(platform::WindowSystem& ws, platform::Hwnd hwnd) { return ws.GetPropA(hwnd, kHiddenMark) != 0; }

namespace {
void Unmark(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  ws.RemovePropA(hwnd, kHiddenMark);
  ws.RemovePropA(hwnd, kHideSeen);
}
}  // namespace

bool HidePending(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  return IsMarked(ws, hwnd) && ws.GetPropA(hwnd, kHideSeen) == 0;
}

bool HoldsItsWindow(platform::WindowSystem& ws, const Row& row) {
  platform::ThreadId owner = ws.GetWindowThreadId(HandleOf(row.HandleText()));
  return owner != 0 && owner == row.Owner();
}

bool CountsHidden(platform::WindowSystem& ws, platform::Hwnd hwnd, std::uint32_t style) {
  return (style & platform::kWsVisible) == 0 || HidePending(ws, hwnd);
}

void NoteHidden(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  if (ws.GetPropA(hwnd, kHideSeen) == 0) ws.SetPropA(hwnd, kHideSeen, 1);
}

bool StillHiding(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  if (!IsMarked(ws, hwnd)) return false;
  if (ws.GetPropA(hwnd, kHideSeen) == 0) return true;
  Unmark(ws, hwnd);
  return false;
}

// Set only where it is missing: replacing a property need not give back
// the reference the new name took on every system.
void HideMarked(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  ws.RemovePropA(hwnd, kHideSeen);  // this hide has not happened yet
  if (!IsMarked(ws, hwnd)) ws.SetPropA(hwnd, kHiddenMark, 1);
  platform::ShowWindowNoWait(ws, hwnd, platform::kSwHide);
}

void ShowUnmarked(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  platform::ShowWindowNoWait(ws, hwnd, platform::kSwShow);
  Unmark(ws, hwnd);
}

}  // namespace windowlist
