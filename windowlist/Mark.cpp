#include "windowlist/Mark.h"

namespace windowlist {

bool IsMarked(platform::WindowSystem& ws, platform::Hwnd hwnd) { return ws.GetPropA(hwnd, kHiddenMark) != 0; }

namespace {

void Unmark(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  ws.RemovePropA(hwnd, kHiddenMark);
  ws.RemovePropA(hwnd, kHideSeen);
}

bool AskedLately(platform::WindowSystem& ws, const Row& row, Ask::Kind kind) {
  return row.LastAsk().kind == kind && ws.TickCount() - row.LastAsk().at < kAskStandsMs;
}

}  // namespace

bool HoldsItsWindow(platform::WindowSystem& ws, const Row& row) {
  platform::ThreadId owner = ws.GetWindowThreadId(row.Handle());
  return owner != 0 && owner == row.Owner();
}

// A hide asked in a burst of asks stands its whole time: what a walk found
// done may have been an earlier hide. Another copy's hide has no ask in
// this row: only a hung program keeps it pending.
bool HidePending(platform::WindowSystem& ws, const Row& row) {
  platform::Hwnd hwnd = row.Handle();
  if (!IsMarked(ws, hwnd)) return false;
  if (AskedLately(ws, row, Ask::kHide) && row.LastAsk().behind_another) return true;
  if (ws.GetPropA(hwnd, kHideSeen) != 0) return false;
  return AskedLately(ws, row, Ask::kHide) || ws.IsHungAppWindow(hwnd);
}

bool ShowPending(platform::WindowSystem& ws, const Row& row) {
  if (row.LastAsk().kind != Ask::kShow) return false;
  return AskedLately(ws, row, Ask::kShow) || ws.IsHungAppWindow(row.Handle());
}

bool EarlierAskOnItsWay(platform::WindowSystem& ws, const Row& row) {
  const Ask& last = row.LastAsk();
  if (last.kind == Ask::kNone || !AskedLately(ws, row, last.kind)) return false;
  if (last.behind_another) return true;
  platform::Hwnd hwnd = row.Handle();
  bool visible = (ws.GetWindowStyle(hwnd) & platform::kWsVisible) != 0;
  if (last.kind == Ask::kHide) return visible && IsMarked(ws, hwnd) && ws.GetPropA(hwnd, kHideSeen) == 0;
  return !visible;
}

bool HideUnseen(platform::WindowSystem& ws, const Row& row) {
  platform::Hwnd hwnd = row.Handle();
  return AskedLately(ws, row, Ask::kHide) && IsMarked(ws, hwnd) && ws.GetPropA(hwnd, kHideSeen) == 0;
}

bool AnyHideUnseen(platform::WindowSystem& ws, const WindowList& rows) {
  for (std::size_t i = 0; i < rows.Count(); ++i)
    if (HideUnseen(ws, rows.At(i))) return true;
  return false;
}

bool CountsHidden(platform::WindowSystem& ws, const Row& row) {
  if ((ws.GetWindowStyle(row.Handle()) & platform::kWsVisible) == 0) return !ShowPending(ws, row);
  return HidePending(ws, row);
}

void NoteHidden(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  if (ws.GetPropA(hwnd, kHideSeen) == 0) ws.SetPropA(hwnd, kHideSeen, 1);
}

// A marked window neither pending nor found hidden keeps its mark: a busy
// program may still carry the hide out, and then the mark lists it.
bool StillHiding(platform::WindowSystem& ws, const Row& row) {
  if (HidePending(ws, row)) return true;
  platform::Hwnd hwnd = row.Handle();
  if (IsMarked(ws, hwnd) && ws.GetPropA(hwnd, kHideSeen) != 0) Unmark(ws, hwnd);
  return false;
}

// Set only where it is missing: replacing a property need not give back
// the reference the new name took on every system. The first change of a
// property tells whether the window takes any from this program.
bool HideMarked(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  ws.RemovePropA(hwnd, kHideSeen);  // this hide has not happened yet
  if (ws.PropDenied()) return false;
  bool marked_now = false;
  if (!IsMarked(ws, hwnd)) {
    marked_now = ws.SetPropA(hwnd, kHiddenMark, 1);
    if (!marked_now && ws.PropDenied()) return false;
  }
  if (platform::ShowWindowNoWait(ws, hwnd, platform::kSwHide)) return true;
  if (marked_now) ws.RemovePropA(hwnd, kHiddenMark);
  return false;
}

// The note goes first, as the change that tells whether the window takes
// any; a copy that ends right after leaves the window hidden and marked,
// which the next walk notes again.
bool ShowUnmarked(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  ws.RemovePropA(hwnd, kHideSeen);
  if (ws.PropDenied() || !platform::ShowWindowNoWait(ws, hwnd, platform::kSwShow)) return false;
  ws.RemovePropA(hwnd, kHiddenMark);
  return true;
}

}  // namespace windowlist
