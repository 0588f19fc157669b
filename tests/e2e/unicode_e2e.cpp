// Titles beyond the ANSI code page through the real program: each window is
// listed as it is, in a row of its own though the code page reads two of
// them alike, and hiding one hides only it.
//   unicode_e2e.exe --shot-flag FLAG ORVEXA_EXE
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

// Korean, Japanese in Hangul, an emoji (a surrogate pair), and all of them
// beside Chinese and an accent. The code page reads the first two alike.
const char* const kTitles[] = {"한국어.txt - Editor", "일본어.txt - Editor", "😀 Party - Browser", "报告-한글-😀-é.txt"};

std::string HandleText(HWND hwnd) { return std::to_string(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFF); }

// The rows of these windows, in list order.
std::vector<RemoteRow> Ours(HWND lv, const std::vector<HWND>& windows) {
  std::vector<RemoteRow> out;
  for (auto& r : ReadRemoteListViewW(lv))
    for (HWND w : windows)
      if (r.handle_text == HandleText(w)) out.push_back(r);
  return out;
}

// Each window has one row, captioned with its whole title.
bool EachInARowOfItsOwn(const std::vector<RemoteRow>& rows, const std::vector<HWND>& windows) {
  if (rows.size() != windows.size()) return false;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    bool found = false;
    for (auto& r : rows) found = found || (r.handle_text == HandleText(windows[i]) && r.caption == kTitles[i]);
    if (!found) return false;
  }
  return true;
}

std::string Describe(const std::vector<RemoteRow>& rows) {
  std::string out;
  for (auto& r : rows) out += r.caption + "=" + r.handle_text + ";";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  const std::string shot_flag = args.shot_flag, exe = args.exe;
  TargetThread targets;
  std::vector<HWND> windows;
  for (const char* t : kTitles) windows.push_back(targets.CreateTargetW(t));
  CHECK_EQ(WindowTextAnsi(windows[0]), WindowTextAnsi(windows[1]));  // "???.txt - Editor" both

  OrvexaProcess p;
  Section("each title listed as it is, in a row of its own");
  if (!CHECK(p.Start(exe))) return Report();
  // Wine may still be placing the new windows: a later paint meets them.
  std::vector<RemoteRow> rows;
  CHECK_MSG(WaitFor([&] {
    RedrawWindow(p.form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    rows = Ours(p.lv, windows);
    return EachInARowOfItsOwn(rows, windows);
  }, 5000), Describe(rows));
  // In the order of the system's locale, which is the code page's.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::wstring a = WideFromUtf8(rows[i - 1].caption), b = WideFromUtf8(rows[i].caption);
    CHECK_MSG(CompareStringW(LOCALE_SYSTEM_DEFAULT, 0, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN,
              rows[i - 1].caption + " / " + rows[i].caption);
  }
  SetForegroundWindow(p.form);
  PumpFor(300);
  Screenshot(shot_flag);

  Section("hiding one hides only it");
  CHECK_MSG(SelectWithAltS(p, windows[0]), p.RowsText());
  SendAltKey('X');
  CHECK(WaitFor([&] { return !IsWindowVisible(windows[0]); }, 2000));
  PumpFor(300);
  for (std::size_t i = 1; i < windows.size(); ++i) CHECK_MSG(IsWindowVisible(windows[i]), kTitles[i]);
  SendAltKey('X');
  CHECK(WaitFor([&] { return IsWindowVisible(windows[0]) != FALSE; }, 2000));
  SendAltKey('D');
  PumpFor(250);
  CHECK(p.Close());
  return Report();
}
