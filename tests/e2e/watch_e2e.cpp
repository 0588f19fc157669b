// The list follows the desktop by itself: windows opened beside the form
// (not over it, so it does not repaint) and windows shown later are listed
// where this Wine tells a WinEvent hook of them, and whatever changed is
// listed as soon as the form is activated. What this Wine tells is probed
// first, as the program's hook would be told it, and every branch says
// which way it went.
//   watch_e2e.exe [--shot-flag FLAG] ORVEXA_EXE
//   watch_e2e.exe --probe-child                  (the probe's other process)
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "vcl/win32/WatchedEvents.h"
#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;
using Kind = TargetThread::Kind;

namespace {

const char kProbeTitle[] = "E2E probe";

// ---------------------------------------------------------------- the probe
// Another process's top-level window goes through each change, a pause
// apart so that the hook's side sees them one by one.
int ProbeChild() {
  HWND w = MakeProbeWindow(kProbeTitle, WS_OVERLAPPEDWINDOW, kTargetWidth, kTargetHeight);
  PumpFor(400);
  ShowWindow(w, SW_SHOWNA);
  PumpFor(400);
  SetForegroundWindow(w);
  PumpFor(400);
  SetWindowTextA(w, "E2E probe retitled");
  PumpFor(400);
  ShowWindow(w, SW_HIDE);
  PumpFor(400);
  DestroyWindow(w);
  PumpFor(400);
  return 0;
}

std::vector<std::pair<DWORD, HWND>> g_heard;

void CALLBACK OnProbeEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (hwnd && object == OBJID_WINDOW && child == CHILDID_SELF) g_heard.emplace_back(event, hwnd);
}

struct Delivered {
  bool create = false, destroy = false, show = false, hide = false, name = false, foreground = false;
};

// The same hook as the program's: out of context, other processes only.
Delivered ProbeWine() {
  std::vector<HWINEVENTHOOK> hooks;
  for (auto [first, last] : vcl::win32::kWatchedEvents)
    hooks.push_back(SetWinEventHook(first, last, nullptr, OnProbeEvent, 0, 0, vcl::win32::kWatchedEventFlags));
  PROCESS_INFORMATION pi{};
  Delivered d;
  HWND probe = nullptr;
  if (CHECK(StartSelf("--probe-child", &pi))) {
    CHECK(WaitFor([&] { return (probe = FindTopLevel(L"E2E probe")) != nullptr; }, 5000));
    CHECK(WaitFor([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 15000));
    PumpFor(500);  // what is still on its way
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  for (HWINEVENTHOOK h : hooks) UnhookWinEvent(h);
  for (auto [event, hwnd] : g_heard) {
    if (hwnd != probe) continue;
    d.create |= event == EVENT_OBJECT_CREATE;
    d.destroy |= event == EVENT_OBJECT_DESTROY;
    d.show |= event == EVENT_OBJECT_SHOW;
    d.hide |= event == EVENT_OBJECT_HIDE;
    d.name |= event == EVENT_OBJECT_NAMECHANGE;
    d.foreground |= event == EVENT_SYSTEM_FOREGROUND;
  }
  return d;
}

const char* YesNo(bool b) { return b ? "yes" : "no"; }

// ---------------------------------------------------------------- the program
struct Program : OrvexaProcess {
  bool Listed(const char* caption) {
    for (auto& r : ReadRemoteListView(lv))
      if (r.caption == caption) return true;
    return false;
  }
  GUITHREADINFO Gui() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info);
    return info;
  }
};

bool Overlaps(HWND a, HWND b) {
  RECT ra, rb, both;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  return IntersectRect(&both, &ra, &rb) != FALSE;
}

// Listed within the limit; says how long it took.
bool ListedWithin(Program& p, const char* caption, DWORD limit_ms) {
  ULONGLONG start = GetTickCount64();
  bool listed = WaitFor([&] { return p.Listed(caption); }, limit_ms);
  Log("%s %s after %llu ms", caption, listed ? "listed" : "still not listed", GetTickCount64() - start);
  return listed;
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  if (args.Has("--probe-child")) return ProbeChild();
  const std::string shot_flag = args.shot_flag, exe = args.exe;

  Section("what this Wine tells an out-of-context WinEvent hook of another process's window");
  Delivered d = ProbeWine();
  Log("delivered: create %s, show %s, foreground %s, retitle %s, hide %s, destroy %s", YesNo(d.create), YesNo(d.show),
      YesNo(d.foreground), YesNo(d.name), YesNo(d.hide), YesNo(d.destroy));

  // Above the form (at 307, 236), side by side: neither covers it.
  const POINT left{0, 0}, right{kTargetWidth + 20, 0};
  TargetThread targets;
  HWND first = targets.CreateTarget("E2E First", Kind::Qualifying, &left);
  Program p;
  Section("start");
  if (!CHECK(p.Start(exe) && WaitFor([&] { return p.Listed("E2E First"); }, 10000))) return Report();
  CHECK(!Overlaps(first, p.form));

  Section("windows opened beside the form are listed within 1 s, without a repaint");
  HWND opened1 = targets.CreateTarget("E2E Opened 1", Kind::Qualifying, &left);
  HWND opened2 = targets.CreateTarget("E2E Opened 2", Kind::Qualifying, &right);
  CHECK(!Overlaps(opened1, p.form) && !Overlaps(opened2, p.form));
  CHECK(GetForegroundWindow() != p.form);
  if (d.create) {
    Log("branch: this Wine tells of new windows");
    CHECK(ListedWithin(p, "E2E Opened 1", 1000));
    CHECK(ListedWithin(p, "E2E Opened 2", 1000));
  } else {
    Log("branch: this Wine tells of no new window: they wait for the activation below");
  }

  Section("a window made hidden and shown later");
  HWND later = targets.CreateTarget("E2E Shown later", Kind::Hidden, &right);
  PumpFor(300);  // the refresh its creation may bring is over
  CHECK(!p.Listed("E2E Shown later"));
  ShowWindow(later, SW_SHOWNA);
  CHECK(!Overlaps(later, p.form));
  if (d.show) {
    Log("branch: this Wine tells of windows shown");
    CHECK(ListedWithin(p, "E2E Shown later", 1000));
  } else {
    Log("branch: this Wine tells of no window shown: it waits for the activation below");
    PumpFor(600);
    CHECK_MSG(!p.Listed("E2E Shown later"), "listed although no event told of it");
  }

  Section("a retitled window; the list view's own repaint does not walk");
  SetWindowTextA(first, "E2E Renamed");
  PumpFor(300);
  RedrawWindow(p.lv, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  PumpFor(300);
  if (d.name) {
    Log("branch: this Wine tells of retitled windows");
    CHECK(ListedWithin(p, "E2E Renamed", 1000));
  } else {
    Log("branch: this Wine tells of no retitled window: it waits for the activation below");
    CHECK_MSG(!p.Listed("E2E Renamed"), "listed although no event told of it and the form did not paint");
  }

  Section("after the form is activated, what changed is listed at once");
  SetForegroundWindow(p.form);  // nothing covers it: it does not paint
  CHECK(WaitFor([&] { return GetForegroundWindow() == p.form && p.Gui().hwndActive == p.form; }, 3000));
  std::string missing;
  for (const char* caption : {"E2E Opened 1", "E2E Opened 2", "E2E Shown later", "E2E Renamed"})
    if (!p.Listed(caption)) missing += std::string(" [") + caption + "]";
  CHECK_MSG(missing.empty(), "not listed:" + missing);
  Screenshot(shot_flag);

  Section("while the mouse is held down on the list, the refresh waits for its release");
  if (d.create) {
    RECT lr;
    GetWindowRect(p.lv, &lr);
    POINT row{lr.left + 60, lr.top + 30};  // the first row, below the header
    CHECK(MouseButtonAt(row, true));
    PumpFor(300);  // the press reaches the program
    Log("the mouse capture while held: %s", p.Gui().hwndCapture == p.lv ? "the list view" : "none");
    HWND held = targets.CreateTarget("E2E While held", Kind::Qualifying, &left);
    CHECK(!Overlaps(held, p.form));
    PumpFor(600);
    CHECK_MSG(!p.Listed("E2E While held"), "listed while the mouse was held on the list");
    CHECK(MouseButtonAt(row, false));
    CHECK(ListedWithin(p, "E2E While held", 1000));
  } else {
    Log("branch: skipped: this Wine tells of no new window, so no refresh could wait");
  }

  // The activation lists what changed, and the click is read after it: the
  // rows must not move under the click.
  Section("a click that activates the form selects the row the user saw");
  if (!d.show) {
    CHECK(BringToFront(first, 3000));
    HWND shown = targets.CreateTarget("E2E A shown", Kind::Hidden, &right);
    PumpFor(300);  // the refresh its creation may bring is over
    ShowWindow(shown, SW_SHOWNA);  // told of nothing: it will sort in front of the row clicked
    PumpFor(300);
    std::vector<RemoteRow> seen = ReadRemoteListView(p.lv);
    RECT r{};
    CHECK(seen.size() > 1 && RemoteItemRect(p.lv, 1, &r));
    const std::string aimed = seen.size() > 1 ? seen[1].caption : "";
    ClickAt({r.left + 20, (r.top + r.bottom) / 2});
    CHECK(ListedWithin(p, "E2E A shown", 2000));
    std::string selected;
    for (auto& row : ReadRemoteListView(p.lv))
      if (row.selected) selected += "[" + row.caption + "]";
    CHECK_MSG(selected == "[" + aimed + "]", "clicked [" + aimed + "], selected " + selected);
  } else {
    Log("branch: skipped: this Wine tells of windows shown, so no row is out of date when the click comes");
  }

  CHECK(p.Close());
  return Report();
}
