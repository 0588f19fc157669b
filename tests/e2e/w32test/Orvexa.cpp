#include "w32test/Orvexa.h"

#include <commctrl.h>

#include <cstdint>
#include <cstdlib>

#include "w32test/W32Test.h"

namespace w32test {

std::wstring TextW(HWND hwnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(hwnd, buf, 256);
  return buf;
}

bool OrvexaProcess::Start(const std::string& exe, DWORD timeout_ms) {
  if (!StartProcess("\"" + exe + "\"", &pi)) return false;
  auto is_form = [](HWND hwnd) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    return lstrcmpW(cls, L"TForm1") == 0;
  };
  if (!WaitFor([&] { return (form = FindTopLevelOf(pi.dwProcessId, is_form)) != nullptr; }, timeout_ms))
    return false;
  // The form's window exists a moment before its controls do.
  if (!WaitFor([&] { return (lv = FindChildByClass(form, WC_LISTVIEWW)) != nullptr; }, 10000)) return false;
  return WaitFor([&] { return IsWindowVisible(form) != FALSE; }, 10000);
}

HWND OrvexaProcess::Button(const wchar_t* caption) const {
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (TextW(c) == caption) return c;
  return nullptr;
}

namespace {
// As the ended program's windows go, Wine lets go of the ALT that SendInput
// holds (the X server never saw it): a hot key sent meanwhile comes without
// ALT. Here that was 0-7 ms after the exit; a slow machine takes longer.
void LetExitSettle() { PumpFor(250); }
}  // namespace

bool OrvexaProcess::Close() {
  PostMessageW(form, WM_CLOSE, 0, 0);
  DWORD code = STILL_ACTIVE;
  bool ended = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0 && GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  if (ended && code != 0) Log("the program ended with exit code %lu", code);
  LetExitSettle();
  return ended && code == 0;
}

bool OrvexaProcess::Kill() {
  TerminateProcess(pi.hProcess, 1);
  bool ended = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  LetExitSettle();
  return ended;
}

std::vector<HWND> OrvexaProcess::Notices() const {
  std::vector<HWND> out;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (owner == pi.dwProcessId && IsWindowVisible(w) && lstrcmpW(cls, L"#32770") == 0) out.push_back(w);
  }
  return out;
}

bool OrvexaProcess::WaitForNotice(DWORD timeout_ms) const {
  if (!WaitFor([&] { return !Notices().empty(); }, timeout_ms)) return false;
  // The box takes the foreground a moment after it shows (much later on a
  // slow machine): a window brought forward before that would lose it again.
  WaitFor([&] {
    std::vector<HWND> boxes = Notices();
    return !boxes.empty() && GetForegroundWindow() == boxes[0];
  }, timeout_ms);
  return true;
}

namespace {
int IndexOf(const std::vector<RemoteRow>& rows, HWND hwnd) {
  std::string text = std::to_string(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFF);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].handle_text == text) return static_cast<int>(i);
  return -1;
}
}  // namespace

int OrvexaProcess::RowOf(HWND hwnd) const { return IndexOf(ReadRemoteListView(lv), hwnd); }

std::vector<RemoteRow> OrvexaProcess::RowsHolding(HWND hwnd) const {
  std::vector<RemoteRow> rows = ReadRemoteListView(lv);
  const std::string text = std::to_string(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFF);
  std::erase_if(rows, [&](const RemoteRow& r) { return r.handle_text != text; });
  return rows;
}

// A closed window's row keeps the title it had: only live windows are compared.
std::string OrvexaProcess::RowsNotReadingTheirWindow(const std::string& prefix) const {
  std::string out;
  for (auto& r : ReadRemoteListView(lv)) {
    if (r.caption.rfind(prefix, 0) != 0) continue;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(r.handle_text.c_str(), nullptr, 10)));
    if (!IsWindow(hwnd)) continue;
    const std::string title = WindowTextAnsi(hwnd);
    if (title != r.caption) out += r.caption + "=" + r.handle_text + " (" + title + "); ";
  }
  return Utf8FromAnsi(out);
}

// One read of the list: the row found is the row whose selection is read.
bool OrvexaProcess::Selected(HWND hwnd) const {
  auto rows = ReadRemoteListView(lv);
  int i = IndexOf(rows, hwnd);
  return i >= 0 && rows[i].selected;
}

std::string OrvexaProcess::RowsText() const {
  std::string out;
  for (auto& r : ReadRemoteListView(lv)) out += r.caption + "=" + r.handle_text + (r.selected ? "*" : "") + "; ";
  return Utf8FromAnsi(out);
}

bool SelectWithAltS(const OrvexaProcess& p, HWND hwnd, int tries) {
  for (int attempt = 1; attempt <= tries; ++attempt) {
    if (!BringToFront(hwnd, 3000)) Log("NOTE \"%s\" not in front", WindowTextUtf8(hwnd).c_str());
    SendAltKey('S');
    if (WaitFor([&] { return p.Selected(hwnd); }, 2000)) return true;
    Log("NOTE ALT+S try %d: the foreground went to \"%s\"", attempt, WindowTextUtf8(GetForegroundWindow()).c_str());
  }
  return false;
}

}  // namespace w32test
