// Timings of the real program under Wine with many listed windows: the bare
// walk over the top-level windows, a repaint refresh, a rebuild, and how long
// the ALT+X and ALT+S hot keys take to show their effect.
//   wine_bench.exe [--shot-flag FLAG] [--windows N] [--reps N] ORVEXA_EXE
//   wine_bench.exe --targets N READY_EVENT QUIT_EVENT      (child, see below)
// Prints a table, goal lines "GOAL name PASS|MISS ..." and "FIGURE name value" lines for
// scripts, then "1 passed, 0 failed" when every measurement ran (a missed goal is no failure).
//
// The target windows live in a child copy of this program. Under Wine, GetWindowTextA on a
// window of the caller's own process sends WM_GETTEXT to the owner thread, while on another
// process's window it only asks the server; with the targets in a third process, the walk
// timed here and the program's own walk make the same kind of calls.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

// WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW: the style a listed window has.
constexpr DWORD kQualifying = WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW;
constexpr int kTitleBuffer = 255;  // the walk's GetWindowTextA buffer
constexpr int kTargetThreads = 4;
constexpr double kPollLimitMs = 10000;

std::string TargetTitle(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Bench %04d - Document", i);
  return buf;
}

// Whether the run went as planned: a problem is logged here and fails the one check at the
// end (the run), while a figure that misses its goal fails nothing.
int g_problems = 0;

bool Need(bool ok, const std::string& what) {
  if (!ok) {
    ++g_problems;
    Log("PROBLEM: %s", what.c_str());
  }
  return ok;
}

double NowMs() {
  static const double freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * 1000.0 / freq;
}

struct Stats {
  int n = 0;
  double median = 0, min = 0, max = 0;
};

Stats Of(std::vector<double> v) {
  Stats s;
  s.n = static_cast<int>(v.size());
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.min = v.front();
  s.max = v.back();
  std::size_t m = v.size() / 2;
  s.median = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  return s;
}

// ------------------------------------------------------------------ child: the targets
struct CreateJob {
  TargetThread* thread;
  int first, step, count;
  int made = 0;
};

DWORD WINAPI CreateTargets(void* p) {
  auto* job = static_cast<CreateJob*>(p);
  for (int i = job->first; i <= job->count; i += job->step)
    if (job->thread->CreateTarget(TargetTitle(i).c_str())) ++job->made;
  return 0;
}

int TargetsMain(int count, const char* ready_name, const char* quit_name) {
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready_name);
  HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, quit_name);
  if (!ready || !quit) return 2;
  double t0 = NowMs();
  {
    TargetThread threads[kTargetThreads];
    CreateJob jobs[kTargetThreads];
    HANDLE creators[kTargetThreads];
    for (int k = 0; k < kTargetThreads; ++k) {
      jobs[k] = CreateJob{&threads[k], k + 1, kTargetThreads, count};
      creators[k] = CreateThread(nullptr, 0, CreateTargets, &jobs[k], 0, nullptr);
    }
    WaitForMultipleObjects(kTargetThreads, creators, TRUE, INFINITE);
    int made = 0;
    for (int k = 0; k < kTargetThreads; ++k) {
      made += jobs[k].made;
      CloseHandle(creators[k]);
    }
    Log("targets: %d windows on %d threads in %.0f ms", made, kTargetThreads, NowMs() - t0);
    SetEvent(ready);
    WaitForSingleObject(quit, INFINITE);
  }  // the threads destroy their windows
  CloseHandle(ready);
  CloseHandle(quit);
  return 0;
}

// ------------------------------------------------------------------ the program, from outside
// The running program, with what the timings ask of it.
struct Program : OrvexaProcess {
  // -1 when the program does not answer within the timeout.
  LRESULT Ask(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0, DWORD timeout_ms = 10000) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, timeout_ms, &r)) return -1;
    return static_cast<LRESULT>(r);
  }
  int Count() { return static_cast<int>(Ask(lv, LVM_GETITEMCOUNT)); }
  bool RowSelected(int row) { return (Ask(lv, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED) != 0; }
};

// The child that owns the targets.
struct Targets {
  PROCESS_INFORMATION pi{};
  HANDLE ready = nullptr, quit = nullptr;

  bool Start(int count) {
    std::string base = "OrvexaBench" + std::to_string(GetCurrentProcessId());
    ready = CreateEventA(nullptr, TRUE, FALSE, (base + "Ready").c_str());
    quit = CreateEventA(nullptr, TRUE, FALSE, (base + "Quit").c_str());
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string cmd = "\"" + std::string(self) + "\" --targets " + std::to_string(count) + " " + base + "Ready " +
                      base + "Quit";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(self, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    HANDLE both[2] = {ready, pi.hProcess};
    return WaitForMultipleObjects(2, both, FALSE, 600000) == WAIT_OBJECT_0;
  }
  void Stop() {
    if (!pi.hProcess) return;
    SetEvent(quit);
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(ready);
    CloseHandle(quit);
    pi.hProcess = nullptr;
  }
};

// The top-level windows, front to back, as one snapshot.
BOOL CALLBACK AddWindow(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

std::vector<HWND> ZOrder() {
  std::vector<HWND> all;
  EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&all));
  return all;
}

bool Bring(HWND hwnd) {
  SetForegroundWindow(hwnd);
  return WaitFor([&] { return GetForegroundWindow() == hwnd; }, 3000);
}

// Returns once the paint of hwnd (the form or its list view), invalidated first if asked, is
// over: the paint takes the update region away as it begins (BeginPaint), and a message sent
// to the program while it paints is answered when it ends. *pending tells whether the update
// region was seen at all (it is not when the program took the paint at once).
// RedrawWindow(RDW_UPDATENOW) from another process does not serve here under Wine: the
// program's thread, woken by the invalidation, may take the paint itself while RedrawWindow
// sends a WM_PAINT of its own, and the form's paint handler then runs twice.
bool PaintAndWait(Program& p, HWND hwnd, bool invalidate, bool* pending = nullptr) {
  if (invalidate) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE);
  double a = NowMs();
  bool seen = false;
  while (GetUpdateRect(hwnd, nullptr, FALSE)) {
    seen = true;
    if (NowMs() - a > kPollLimitMs) return false;
  }
  if (pending) *pending = seen;
  return p.Ask(p.form, WM_NULL) != -1;
}

// ------------------------------------------------------------------ the walk without any list
struct WalkCount {
  int windows = 0, qualifying = 0, titled = 0;
};

// The calls of the program's walk, in its order: GetWindowInfo on every window, the title of
// the qualifying ones. With every_title, the title of every window.
WalkCount BareWalk(HWND start, bool every_title) {
  WalkCount c;
  for (HWND h = GetWindow(start, GW_HWNDFIRST); h && c.windows < 1000000; h = GetWindow(h, GW_HWNDNEXT)) {
    ++c.windows;
    WINDOWINFO info{};
    info.cbSize = sizeof info;
    GetWindowInfo(h, &info);
    bool qualifies = (info.dwStyle & kQualifying) == kQualifying;
    c.qualifying += qualifies;
    if (!qualifies && !every_title) continue;
    char title[kTitleBuffer];
    if (GetWindowTextA(h, title, kTitleBuffer) > 0 && qualifies) ++c.titled;
  }
  return c;
}

// The walk's three calls timed apart, each over every window: where its time goes.
struct WalkParts {
  double get_window = 0, get_window_info = 0, get_window_text = 0, get_window_long = 0;
};

WalkParts TimeWalkParts(HWND start) {
  WalkParts t;
  std::vector<HWND> all;
  double a = NowMs();
  for (HWND h = GetWindow(start, GW_HWNDFIRST); h && all.size() < 1000000; h = GetWindow(h, GW_HWNDNEXT))
    all.push_back(h);
  t.get_window = NowMs() - a;
  std::vector<HWND> qualifying;
  a = NowMs();
  for (HWND h : all) {
    WINDOWINFO info{};
    info.cbSize = sizeof info;
    GetWindowInfo(h, &info);
    if ((info.dwStyle & kQualifying) == kQualifying) qualifying.push_back(h);
  }
  t.get_window_info = NowMs() - a;
  a = NowMs();
  for (HWND h : qualifying) {
    char title[kTitleBuffer];
    GetWindowTextA(h, title, kTitleBuffer);
  }
  t.get_window_text = NowMs() - a;
  // not a call of the walk: the style alone, for comparison with GetWindowInfo
  a = NowMs();
  for (HWND h : all) GetWindowLongW(h, GWL_STYLE);
  t.get_window_long = NowMs() - a;
  return t;
}

// ------------------------------------------------------------------ hot keys and showing
// A thread of ours with the ALT+Q hot key: when its WM_HOTKEY arrives.
struct HotKeyProbe {
  HANDLE thread = nullptr, got = nullptr, registered = nullptr;
  DWORD tid = 0;
  bool ok = false;
  volatile double stamp = 0;

  static DWORD WINAPI Main(void* p) {
    auto* self = static_cast<HotKeyProbe*>(p);
    MSG m;
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
    self->ok = RegisterHotKey(nullptr, 1, MOD_ALT, 'Q') != FALSE;
    SetEvent(self->registered);
    while (GetMessageW(&m, nullptr, 0, 0) > 0)
      if (m.message == WM_HOTKEY) {
        self->stamp = NowMs();
        SetEvent(self->got);
      }
    if (self->ok) UnregisterHotKey(nullptr, 1);
    return 0;
  }
  bool Start() {
    got = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    registered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread = CreateThread(nullptr, 0, Main, this, 0, &tid);
    WaitForSingleObject(registered, 5000);
    return ok;
  }
  void Stop() {
    if (!thread) return;
    PostThreadMessageW(tid, WM_QUIT, 0, 0);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    CloseHandle(got);
    CloseHandle(registered);
    thread = nullptr;
  }
};

// Hides or shows the target, by ShowWindowAsync from here or by an ALT+X press; returns the
// ms until IsWindowVisible says so (kPollLimitMs at most).
enum class By { Async, AltX };
double ShowAndPoll(HWND target, By by, bool visible) {
  double a = NowMs();
  if (by == By::Async)
    ShowWindowAsync(target, visible ? SW_SHOW : SW_HIDE);
  else
    SendAltKey('X');
  while ((IsWindowVisible(target) != FALSE) != visible && NowMs() - a < kPollLimitMs) {
  }
  return NowMs() - a;
}

// ------------------------------------------------------------------ report
struct Line {
  std::string name, what;
  Stats s;
};
std::vector<Line> g_lines;
std::vector<std::string> g_figures;

void Figure(const std::string& name, double value) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "FIGURE %s %.3f", name.c_str(), value);
  g_figures.push_back(buf);
}

void Record(const std::string& name, const std::string& what, const std::vector<double>& samples,
            bool with_max = false) {
  Stats s = Of(samples);
  g_lines.push_back({name, what, s});
  Figure(name + "_ms", s.median);
  Figure(name + "_min_ms", s.min);
  if (with_max) Figure(name + "_max_ms", s.max);
  Log("  %-22s n=%-3d median %9.3f ms  min %9.3f  max %9.3f", name.c_str(), s.n, s.median, s.min, s.max);
}

// A dimensionless figure: median of per-round ratios.
void Ratio(const std::string& name, const std::string& what, const std::vector<double>& samples) {
  Stats s = Of(samples);
  g_lines.push_back({name, what + " (ratio, not ms)", s});
  Figure(name + "_ratio", s.median);
  Log("  %-22s n=%-3d median %9.3f x   min %9.3f  max %9.3f", name.c_str(), s.n, s.median, s.min, s.max);
}

const Stats* Find(const std::string& name) {
  for (auto& l : g_lines)
    if (l.name == name) return &l.s;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--targets") == 0) return TargetsMain(std::atoi(argv[2]), argv[3], argv[4]);
  std::string shot_flag, exe;
  int windows = 1000, reps = 15;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--shot-flag" && i + 1 < argc)
      shot_flag = argv[++i];
    else if (a == "--windows" && i + 1 < argc)
      windows = std::atoi(argv[++i]);
    else if (a == "--reps" && i + 1 < argc)
      reps = std::atoi(argv[++i]);
    else
      exe = a;
  }
  const int key_reps = std::max(3, reps * 2 / 3);

  Section("setup");
  Targets targets;
  double t0 = NowMs();
  if (!targets.Start(windows)) {
    CHECK_MSG(false, "the target windows were not made");
    return Report();
  }
  Log("targets ready after %.0f ms", NowMs() - t0);

  // Right after many windows are made, Wine keeps reordering them for a few seconds (late
  // activations, one window after another); the program starts once the order holds still.
  {
    double a = NowMs();
    std::vector<HWND> last = ZOrder(), now;
    double still_since = NowMs();
    while (NowMs() - still_since < 1500 && NowMs() - a < 60000) {
      Sleep(250);
      now = ZOrder();
      if (now != last) still_since = NowMs();
      last.swap(now);
    }
    Log("the Z order held still for 1.5 s after %.0f ms", NowMs() - a);
    Figure("zorder_settle_ms", NowMs() - a);
  }

  Program p;
  t0 = NowMs();
  if (!p.Start(exe, 30000)) {
    CHECK_MSG(false, "program did not start: " + exe);
    targets.Stop();
    return Report();
  }
  // The first paint lists the windows. Windows moved to the front while the walk goes on
  // (behind them) are left out until the next paint: then the form is repainted until all
  // are there.
  bool filled = WaitFor([&] { return p.Count() >= windows; }, 20000);
  int first_rows = p.Count();
  Log("program listed %d rows %.0f ms after its start", first_rows, NowMs() - t0);
  Figure("first_paint_rows", first_rows);
  for (int tries = 0; !filled && tries < 10; ++tries) {
    PaintAndWait(p, p.form, true);
    filled = p.Count() >= windows;
    Log("  after one more paint of the form: %d rows", p.Count());
  }
  std::vector<RemoteRow> rows = ReadRemoteListView(p.lv, 10000);
  int bench_rows = 0;
  for (auto& r : rows) bench_rows += r.caption.rfind("Bench ", 0) == 0;
  Log("rows: %zu in all, %d of the bench's", rows.size(), bench_rows);
  if (!filled || bench_rows != windows) {
    CHECK_MSG(false, "not every target window got a row");
    p.Close();
    targets.Stop();
    return Report();
  }
  Figure("windows_listed", bench_rows);
  Figure("rows_listed", static_cast<double>(rows.size()));

  if (!shot_flag.empty()) {
    SetForegroundWindow(p.form);
    PumpFor(300);
    Log("SCREENSHOT-READY");
    WaitFor([&] { return GetFileAttributesA(shot_flag.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
  }

  HWND rebuild = p.Button(L"重新列举所有");
  Need(rebuild != nullptr, "no rebuild button");
  const WPARAM rebuild_command = MAKEWPARAM(GetDlgCtrlID(rebuild), BN_CLICKED);

  Section("is the form's paint over when the update region is gone and a sent message returns?");
  {
    // A new window gets its row only from the form's paint, so the row count tells whether
    // the paint ran. The count is a sent message too: one answered before a pending paint.
    TargetThread probe_thread;
    HWND probe = probe_thread.CreateTarget("Probe - paint check");
    int before = p.Count();
    bool pending = false;
    Need(PaintAndWait(p, p.form, true, &pending), "the paint did not end");
    int after = p.Count();
    Log("rows before the paint %d, after it %d; the update region was seen pending: %s", before, after,
        pending ? "yes" : "no");
    Need(after == before + 1, "the paint was not over");
    probe_thread.Destroy(probe);
    p.Ask(p.form, WM_COMMAND, rebuild_command, reinterpret_cast<LPARAM>(rebuild));
    Need(p.Count() == before, "the rebuild did not drop the closed window's row");
    PaintAndWait(p, p.lv, false);
  }

  Section("timings");
  // the bare cross-process message round trip
  {
    std::vector<double> rt;
    for (int r = 0; r < 10; ++r) SendMessageW(p.form, WM_NULL, 0, 0);
    for (int r = 0; r < reps * 10; ++r) {
      double a = NowMs();
      SendMessageW(p.form, WM_NULL, 0, 0);
      rt.push_back(NowMs() - a);
    }
    Record("roundtrip", "SendMessageW(form, WM_NULL) to the other process", rt);
  }
  const double roundtrip = Find("roundtrip")->median;
  // (a) the bare walk from the program's form, as the program starts it, (b) a repaint refresh
  // and (c) a rebuild, taken in turn in every round, so that a busy machine weighs on all alike.
  // (b) the form invalidated, until its paint is over (PaintAndWait); and, for comparison,
  //     RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW) followed by a WM_NULL, which often makes
  //     the paint handler run twice (see PaintAndWait).
  // (c) the click's WM_COMMAND, sent; then the list view's own repaint, waited for the same way.
  {
    std::vector<double> walk, walk_all, refresh, refresh_now, handler, paint, refresh_ratio, rebuild_ratio;
    WalkCount c;
    int pending = 0;
    BareWalk(p.form, false);  // warm up
    for (int r = 0; r < reps; ++r) {
      double a = NowMs();
      c = BareWalk(p.form, false);
      double w = NowMs() - a;
      walk.push_back(w);

      a = NowMs();
      bool seen = false;
      PaintAndWait(p, p.form, true, &seen);
      refresh.push_back(NowMs() - a);
      pending += seen;

      a = NowMs();
      SendMessageW(p.form, WM_COMMAND, rebuild_command, reinterpret_cast<LPARAM>(rebuild));
      double b = NowMs();
      PaintAndWait(p, p.lv, false);
      handler.push_back(b - a);
      paint.push_back(NowMs() - b);

      a = NowMs();
      RedrawWindow(p.form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      SendMessageW(p.form, WM_NULL, 0, 0);
      refresh_now.push_back(NowMs() - a);

      a = NowMs();
      BareWalk(p.form, true);
      walk_all.push_back(NowMs() - a);
      refresh_ratio.push_back((refresh.back() - roundtrip) / w);
      rebuild_ratio.push_back((handler.back() - roundtrip) / w);
    }
    Log("  walk: %d windows, %d qualifying, %d qualifying with a title", c.windows, c.qualifying, c.titled);
    Need(c.titled >= windows, "the walk met fewer titled windows than were made");
    Figure("walk_windows", c.windows);
    Record("bare_walk", "GetWindow+GetWindowInfo, GetWindowTextA on qualifying windows", walk);
    Record("bare_walk_all_text", "the same with GetWindowTextA on every window", walk_all);
    Record("refresh", "form invalidated until its paint is over", refresh);
    Log("  (the update region was seen pending in %d of %d refreshes)", pending, reps);
    Record("refresh_updatenow", "RedrawWindow(form, RDW_INVALIDATE|RDW_UPDATENOW) + WM_NULL", refresh_now);
    Record("rebuild", "WM_COMMAND of the rebuild button, sent", handler);
    Record("rebuild_lv_paint", "then the list view's repaint until over", paint);
    Ratio("refresh_per_walk", "refresh less the round trip / bare walk of the same round", refresh_ratio);
    Ratio("rebuild_per_walk", "rebuild less the round trip / bare walk of the same round", rebuild_ratio);
    Need(p.Count() == static_cast<int>(rows.size()), "the row count changed");
  }
  // where the walk's time goes
  {
    std::vector<double> gw, gwi, gwt, gwl;
    for (int r = 0; r < reps; ++r) {
      WalkParts t = TimeWalkParts(p.form);
      gw.push_back(t.get_window);
      gwi.push_back(t.get_window_info);
      gwt.push_back(t.get_window_text);
      gwl.push_back(t.get_window_long);
    }
    Record("walk_part_getwindow", "of the walk: GetWindow(GW_HWNDNEXT) over every window", gw);
    Record("walk_part_windowinfo", "of the walk: GetWindowInfo on every window", gwi);
    Record("walk_part_windowtext", "of the walk: GetWindowTextA on the qualifying windows", gwt);
    Record("walk_alt_windowlong", "not in the walk: GetWindowLongW(GWL_STYLE) on every window", gwl);
  }

  // one target and its row, found by the caption once
  const int pick = (windows + 1) / 2;
  const std::string pick_title = TargetTitle(pick);
  HWND target = FindTopLevel(WideFromAnsi(pick_title).c_str());
  int row = -1;
  rows = ReadRemoteListView(p.lv, 10000);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].caption == pick_title) row = static_cast<int>(i);
  Need(target != nullptr && row >= 0, "no window or row " + pick_title);

  // Baseline for the hot keys: a hot key of a thread of ours, from the SendInput to its WM_HOTKEY.
  bool keys_ok = target && row >= 0;
  if (keys_ok) {
    HotKeyProbe probe;
    if (probe.Start()) {
      std::vector<double> delivery;
      for (int r = 0; r < key_reps; ++r) {
        ResetEvent(probe.got);
        double a = NowMs();
        SendAltKey('Q');
        if (WaitForSingleObject(probe.got, 5000) != WAIT_OBJECT_0) break;
        delivery.push_back(probe.stamp - a);
        Sleep(50);
      }
      Record("hotkey_delivery", "ALT+Q SendInput until a thread of ours got its WM_HOTKEY", delivery, true);
    } else {
      Log("  (no ALT+Q hot key for a thread of ours: no delivery baseline)");
    }
    probe.Stop();
  }
  // (d) ALT+X: from the SendInput to the target hidden, and to it shown again, the target
  // brought to the front first each time. A change of the active window keeps the threads
  // concerned busy for a while under Wine (with many windows, up to ~100 ms), the program's
  // too when it loses or gets the activation, and a hot key waits for it; so each press waits
  // for the program and the target to be idle first ("settled"), and, apart, a press follows
  // 50 ms after the target was brought to the front ("busy").
  // In turn with each press, the same hide and show by ShowWindowAsync called here: what the
  // target's side costs without the program.
  auto settle = [&] {
    Sleep(200);
    p.Ask(p.form, WM_NULL);
    p.Ask(target, WM_NULL);
  };
  if (keys_ok) {
    keys_ok = Bring(target) && SendAltKey('S') && WaitFor([&] { return p.RowSelected(row); }, 5000);
    Need(keys_ok, "ALT+S did not select the target's row");
  }
  if (keys_ok) {
    std::vector<double> hide, show, async_hide, async_show, hide_busy, show_busy;
    auto press = [&](bool visible, std::vector<double>& into) {
      into.push_back(ShowAndPoll(target, By::AltX, visible));
      return Need((IsWindowVisible(target) != FALSE) == visible,
                  visible ? "ALT+X did not show the target" : "ALT+X did not hide the target");
    };
    for (int r = 0; r < key_reps && keys_ok; ++r) {
      keys_ok = Need(Bring(target), "target not in front");
      settle();
      async_hide.push_back(ShowAndPoll(target, By::Async, false));
      settle();
      async_show.push_back(ShowAndPoll(target, By::Async, true));

      keys_ok = Need(Bring(target), "target not in front") && keys_ok;
      settle();
      keys_ok = press(false, hide) && keys_ok;
      settle();
      keys_ok = press(true, show) && keys_ok;

      keys_ok = Need(Bring(target), "target not in front") && keys_ok;
      Sleep(50);
      keys_ok = press(false, hide_busy) && keys_ok;
      Sleep(50);
      keys_ok = press(true, show_busy) && keys_ok;
      settle();
    }
    Record("altx_hide", "ALT+X SendInput until IsWindowVisible(target) is false (settled)", hide, true);
    Record("altx_show", "ALT+X SendInput until IsWindowVisible(target) is true (settled)", show, true);
    Record("async_hide", "ShowWindowAsync(target, SW_HIDE) here until it is hidden (settled)", async_hide, true);
    Record("async_show", "ShowWindowAsync(target, SW_SHOW) here until it is visible (settled)", async_show, true);
    Record("altx_hide_busy", "ALT+X hide 50 ms after the target was brought to the front", hide_busy, true);
    Record("altx_show_busy", "ALT+X show 50 ms after the hide", show_busy, true);
    SendAltKey('D');
    Need(WaitFor([&] { return !p.RowSelected(row) && IsWindowVisible(target); }, 5000),
         "ALT+D did not release the row");
  }
  // (e) ALT+S: from the SendInput to the row read as selected, each after a bare walk
  if (keys_ok) {
    std::vector<double> select, walk, ratio;
    for (int r = 0; r < key_reps && keys_ok; ++r) {
      keys_ok = Need(Bring(target) && !p.RowSelected(row), "target not in front, or its row still selected");
      if (!keys_ok) break;
      double a = NowMs();
      BareWalk(p.form, false);
      double w = NowMs() - a;
      walk.push_back(w);
      settle();
      a = NowMs();
      SendAltKey('S');
      bool selected = false;
      while (!(selected = p.RowSelected(row)) && NowMs() - a < kPollLimitMs) {
      }
      select.push_back(NowMs() - a);
      ratio.push_back(select.back() / w);
      keys_ok = Need(selected, "ALT+S did not select the target's row");
      SendAltKey('D');
      WaitFor([&] { return !p.RowSelected(row); }, 5000);
    }
    Record("alts_select", "ALT+S SendInput until LVM_GETITEMSTATE reads selected", select, true);
    Record("alts_bare_walk", "bare walk just before each ALT+S", walk);
    Ratio("alts_per_walk", "ALT+S / the bare walk before it", ratio);
  }
  bool measured = keys_ok && Find("alts_select") && Find("altx_hide");
  p.Close();
  targets.Stop();

  Section("results");
  Log("%d windows of another process listed (%d rows in all); times in ms", windows, static_cast<int>(rows.size()));
  Log("  %-20s %4s %10s %10s %10s  %s", "measurement", "n", "median", "min", "max", "what");
  for (auto& l : g_lines)
    Log("  %-20s %4d %10.3f %10.3f %10.3f  %s", l.name.c_str(), l.s.n, l.s.median, l.s.min, l.s.max, l.what.c_str());

  // The goals against the walk use the ratio to the bare walk taken in the same round, so
  // that the load of a shared machine, which changes from minute to minute, counts alike.
  Section("goals");
  const Stats *walk = Find("bare_walk"), *rt = Find("roundtrip"), *refresh = Find("refresh"),
              *rebuilt = Find("rebuild"), *hide = Find("altx_hide"), *show = Find("altx_show"),
              *select = Find("alts_select"),
              *refresh_ratio = Find("refresh_per_walk"), *rebuild_ratio = Find("rebuild_per_walk"),
              *select_ratio = Find("alts_per_walk"), *select_walk = Find("alts_bare_walk");
  auto goal = [](const char* name, bool pass, const std::string& detail) {
    Log("GOAL %-22s %-4s %s", name, pass ? "PASS" : "MISS", detail.c_str());
  };
  auto text = [](const char* fmt, double a, double b, double c) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return std::string(buf);
  };
  if (walk && rt && refresh && rebuilt && refresh_ratio && rebuild_ratio) {
    Figure("refresh_net_ms", refresh->median - rt->median);
    Figure("rebuild_net_ms", rebuilt->median - rt->median);
    goal("refresh<=2x_bare_walk", refresh_ratio->median <= 2,
         text("%.2fx the walk of the same round (median); refresh %.1f ms, bare walk %.1f ms", refresh_ratio->median,
              refresh->median, walk->median));
    goal("rebuild<=2x_bare_walk", rebuild_ratio->median <= 2,
         text("%.2fx the walk of the same round (median); rebuild %.1f ms, bare walk %.1f ms", rebuild_ratio->median,
              rebuilt->median, walk->median));
  }
  if (select && select_ratio && select_walk)
    goal("alts<=2x_bare_walk", select_ratio->median <= 2,
         text("%.2fx the walk just before (median); ALT+S %.1f ms, those walks %.1f ms", select_ratio->median,
              select->median, select_walk->median));
  if (hide && show) {
    double worst = std::max(hide->median, show->median);
    goal("altx<20ms", worst < 20, text("median hide %.1f ms, show %.1f ms (settled); worst press %.1f ms", hide->median,
                                       show->median, std::max(hide->max, show->max)));
    const Stats *async_hide = Find("async_hide"), *async_show = Find("async_show"),
                *busy_hide = Find("altx_hide_busy"), *busy_show = Find("altx_show_busy");
    if (async_hide && async_show)
      Log("     ShowWindowAsync from here instead: hide %.1f ms, show %.1f ms (the target's own part)",
          async_hide->median, async_show->median);
    if (busy_hide && busy_show)
      Log("     right after a change of the active window: hide %.1f ms (worst %.1f), show %.1f ms (worst %.1f)",
          busy_hide->median, busy_hide->max, busy_show->median, busy_show->max);
  }
  Section("figures");
  for (auto& f : g_figures) Log("%s", f.c_str());
  CHECK_MSG(measured && g_problems == 0, "the run did not go as planned (see PROBLEM lines)");
  return Report();
}
