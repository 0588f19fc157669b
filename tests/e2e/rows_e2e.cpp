// How rows look while another program is in front, where the hot keys are
// used: the selection across the row in the system's highlight colours, a
// hidden window's selected row faded, a closed window's row apart from a
// hidden one's. Read from the screen; the run at 144 DPI does the same.
//   rows_e2e.exe [--shot-flag FLAG] ORVEXA_EXE
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

// Adds to the base process what this test needs: a start that counts only once the list has rows,
// and a way to make one row the sole selection. A true base Start alone is not enough, since the
// list may still be empty for up to the 10 s allowed here.
struct Program : OrvexaProcess {
  bool Start(const std::string& exe) {
    return OrvexaProcess::Start(exe) && WaitFor([&] { return !ReadRemoteListView(lv).empty(); }, 10000);
  }
  // The click goes to a point on the screen, so the form must be in front first. Succeeds only
  // when this row ends up selected and no other is; false if the window has no row.
  bool ClickRow(HWND hwnd) {
    if (!BringToFront(form, 9000)) return false;
    int i = RowOf(hwnd);
    RECT r;
    if (i < 0 || !RemoteItemRect(lv, i, &r)) return false;
    ClickAt({r.left + 20, (r.top + r.bottom) / 2});
    return WaitFor([&] { return Selected(hwnd) && RowsSelected() == 1; }, 2000);
  }
  int RowsSelected() const {
    int n = 0;
    for (auto& r : ReadRemoteListView(lv)) n += r.selected;
    return n;
  }
};

void PressAlt(WORD vk) {
  SendAltKey(vk);
  PumpFor(250);
}

std::string Hex(COLORREF c) {
  char text[16];
  snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

COLORREF Midway(COLORREF a, COLORREF b) {
  // Each channel is halved by integer division, which rounds down: 0 and 255 give 127. CheckRow
  // compares exactly, so a different rounding would fail it.
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// The screen's pixels from x to x + width on line y.
std::vector<COLORREF> ScreenLine(int x, int y, int width) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  // The negative height makes the bitmap top-down. At 32 bits a pixel the line needs no padding,
  // so bits can be read as a plain array of DWORDs.
  bi.bmiHeader = {sizeof bi.bmiHeader, width, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<COLORREF> line;
  if (bmp) {
    HGDIOBJ old = SelectObject(dc, bmp);
    BitBlt(dc, 0, 0, width, 1, screen, x, y, SRCCOPY);
    // GDI may batch the BitBlt; without the flush, reading bits directly could see pixels not yet
    // copied.
    GdiFlush();
    for (int i = 0; i < width; ++i) {
      DWORD p = static_cast<DWORD*>(bits)[i];  // 0x00RRGGBB
      line.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    // A bitmap can't be deleted properly while it is selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(bmp);
  }
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return line;
}

// The colour most of a line has: behind the text, the text being the lesser part.
COLORREF Background(const std::vector<COLORREF>& line) {
  std::map<COLORREF, int> counts;
  for (COLORREF c : line) ++counts[c];
  // Stays CLR_INVALID for an empty line, as when the bitmap could not be made. On a tie the lowest
  // COLORREF wins, because the map is ordered and only a greater count replaces the leader.
  COLORREF most = CLR_INVALID;
  int n = 0;
  for (auto& [c, k] : counts)
    if (k > n) most = c, n = k;
  return most;
}

// The background of a row in each of the two columns, read across its middle.
struct RowColours {
  COLORREF caption, handle;
};

RowColours ColoursOfRow(const Program& p, HWND hwnd) {
  int i = p.RowOf(hwnd);
  RECT label;
  std::vector<RemoteColumn> columns = RemoteHeaderTexts(p.lv);
  // CLR_INVALID equals no real colour, so a missing row or an unexpected column count fails
  // CheckRow instead of passing unnoticed.
  if (i < 0 || columns.size() != 2 || !RemoteItemRect(p.lv, i, &label)) return {CLR_INVALID, CLR_INVALID};
  POINT origin{0, 0};
  ClientToScreen(p.lv, &origin);
  // The item's rectangle is already in screen coordinates, so y needs no origin; x is counted from
  // the list's client edge. The inset keeps column borders out: a column 100 wide is read from 3
  // to 96.
  int y = (label.top + label.bottom) / 2, inset = 3;
  return {Background(ScreenLine(origin.x + inset, y, columns[0].width - 2 * inset)),
          Background(ScreenLine(origin.x + columns[0].width + inset, y, columns[1].width - 2 * inset))};
}

void CheckRow(const Program& p, const char* name, HWND hwnd, COLORREF expected) {
  RowColours seen = ColoursOfRow(p, hwnd);
  CHECK_MSG(seen.caption == expected && seen.handle == expected,
            std::string(name) + ": " + Hex(seen.caption) + " and " + Hex(seen.handle) + ", not " + Hex(expected));
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  const std::string shot_flag = args.shot_flag, exe = args.exe;
  // Above the form (at 307, 236), so that none of them covers its list.
  TargetThread targets;
  const POINT at[] = {{0, 0}, {160, 8}, {320, 16}, {480, 24}, {640, 32}, {660, 36}};
  HWND visible = targets.CreateTarget("E2E Visible", TargetThread::Kind::Qualifying, &at[0]);
  HWND hidden = targets.CreateTarget("E2E Hidden", TargetThread::Kind::Qualifying, &at[1]);
  HWND closed = targets.CreateTarget("E2E Closed", TargetThread::Kind::Qualifying, &at[2]);
  HWND away = targets.CreateTarget("E2E Away", TargetThread::Kind::Qualifying, &at[3]);
  HWND gone = targets.CreateTarget("E2E Gone", TargetThread::Kind::Qualifying, &at[4]);
  HWND front = targets.CreateTarget("E2E Front", TargetThread::Kind::Qualifying, &at[5]);

  Program p;
  Section("start");
  if (!CHECK(p.Start(exe))) return Report();

  Section("rows: selected visible, hidden and closed; hidden and closed unselected");
  CHECK_MSG(SelectWithAltS(p, away), p.RowsText());
  PressAlt('X');
  CHECK_MSG(WaitFor([&] { return !IsWindowVisible(away); }, 2000), p.RowsText());
  // A plain click drops the earlier selection, so away stays hidden but unselected. The ALT+S
  // selections further down add to this row, leaving hidden, visible and closed selected together.
  CHECK_MSG(p.ClickRow(hidden), p.RowsText());
  PressAlt('X');
  CHECK_MSG(WaitFor([&] { return !IsWindowVisible(hidden); }, 2000), p.RowsText());
  CHECK_MSG(SelectWithAltS(p, visible), p.RowsText());
  CHECK_MSG(SelectWithAltS(p, closed), p.RowsText());
  targets.Destroy(closed);
  targets.Destroy(gone);
  RedrawWindow(p.form, nullptr, nullptr, RDW_INVALIDATE);  // its walk finds them closed
  PumpFor(500);
  // Guards the colour checks below: a wrong selection would make them compare the wrong states.
  // The row of gone must still be listed although its window is destroyed.
  CHECK_MSG(p.Selected(visible) && p.Selected(hidden) && p.Selected(closed) && !p.Selected(away) &&
                !p.Selected(gone) && p.RowOf(gone) >= 0,
            p.RowsText());

  Section("another program in front: the selection shows across the row in the highlight colours");
  CHECK(BringToFront(front, 3000));
  PumpFor(500);
  CHECK(GetForegroundWindow() == front);
  COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT), window = GetSysColor(COLOR_WINDOW);
  Log("highlight %s, text %s, window %s, grey text %s", Hex(highlight).c_str(),
      Hex(GetSysColor(COLOR_HIGHLIGHTTEXT)).c_str(), Hex(window).c_str(), Hex(GetSysColor(COLOR_GRAYTEXT)).c_str());
  CheckRow(p, "selected visible", visible, highlight);
  CheckRow(p, "selected closed", closed, highlight);
  CheckRow(p, "selected hidden", hidden, Midway(highlight, window));
  CheckRow(p, "hidden", away, window);
  CheckRow(p, "closed", gone, window);
  Screenshot(shot_flag);

  Section("the closed rows act on nothing; ALT+D shows the hidden one");
  PressAlt('D');
  CHECK(WaitFor([&] { return IsWindowVisible(hidden) != FALSE; }, 2000));
  CHECK(!IsWindowVisible(away));
  // Away was not selected, so ALT+D left it hidden. Selecting its row lets ALT+X, which hid it
  // before, show it again, and no target is left hidden when the program closes.
  CHECK(p.ClickRow(away));
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(away) != FALSE; }, 2000));
  CHECK(p.Close());
  return Report();
}
