#include "Startup.h"

#include <windows.h>
#include <commctrl.h>

#include "Timing.h"
#include "w32test/W32Test.h"

namespace bench {
namespace {

constexpr double kLimitMs = 15000;

struct Search {
  DWORD pid;
  const wchar_t* cls;
  HWND found = nullptr;
};

BOOL CALLBACK Match(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  wchar_t cls[64] = {};
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != s->pid || !GetClassNameW(hwnd, cls, 64) || lstrcmpW(cls, s->cls) != 0) return TRUE;
  s->found = hwnd;
  return FALSE;
}

HWND VisibleWindow(DWORD pid, const wchar_t* cls) {
  Search s{pid, cls};
  EnumWindows(Match, reinterpret_cast<LPARAM>(&s));
  return s.found && IsWindowVisible(s.found) ? s.found : nullptr;
}

// Answered, and with the rows wanted in its list view (the reply comes once its first paint
// is over, since the program takes sent messages only between two of its own).
bool Ready(HWND form, int rows) {
  DWORD_PTR r = 0;
  if (rows == 0) return SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r) != 0;
  HWND lv = w32test::FindChildByClass(form, WC_LISTVIEWW);
  return lv && SendMessageTimeoutW(lv, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 5000, &r) && static_cast<int>(r) >= rows;
}

// Polls at 1 ms: the figures are tens of milliseconds and the machine has few cores.
template <class F>
bool Poll(double start, F&& done) {
  while (!done()) {
    if (NowMs() - start > kLimitMs) return false;
    Sleep(1);
  }
  return true;
}

bool Close(const PROCESS_INFORMATION& pi, HWND form) {
  if (form) PostMessageW(form, WM_CLOSE, 0, 0);
  bool ended = WaitForSingleObject(pi.hProcess, 10000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return ended;
}

}  // namespace

bool TimeStart(const Starter& program, StartTimes& times) {
  PROCESS_INFORMATION pi{};
  std::string cmd = "\"" + program.exe + "\"";
  double start = NowMs();
  if (!w32test::StartProcess(cmd, &pi)) return false;
  HWND form = nullptr;
  bool ok = Poll(start, [&] { return (form = VisibleWindow(pi.dwProcessId, program.window_class)) != nullptr; });
  times.visible = NowMs() - start;
  ok = ok && Poll(start, [&] { return Ready(form, program.rows); });
  times.ready = NowMs() - start;
  return Close(pi, form) && ok;
}

}  // namespace bench
