// Timings of the real program under Wine:
// - start-up against an empty program with a list view, on a desktop of a few windows;
// - with many windows listed, the walk with the literal calls (GetWindow + GetWindowInfo +
//   GetWindowTextA) as the baseline, the same walk reading the style with GetWindowLongW,
//   a refresh (the form invalidated, the program takes its paint), a repaint from outside
//   (InvalidateRect + UpdateWindow) and a rebuild (the button's WM_COMMAND);
// - the same refresh with one window in ten hidden by the program, and one property read;
// - a storm: the same windows retitled 20 times a second, others coming, going, hiding and
//   showing: how long the program takes to answer and its share of one core;
// - a rename storm: windows given a new title every round, with the program's rows against the
//   windows during it and after it, besides its answers and its share of one core;
// - a paint storm: another program invalidating the form without pause, with a window retitled
//   in it that no event tells of under Wine 8: the answers, the share of one core, and whether
//   the list ends up current.
//   wine_bench.exe [--shot-flag FLAG] [--windows N] [--reps N] [--starts N] EMPTY_EXE ORVEXA_EXE
//   wine_bench.exe --targets N --ready READY_EVENT --quit QUIT_EVENT      (child, see below)
// Prints a table, goal lines and figure lines (Timing.h), then "1 passed, 0 failed" when
// every measurement ran (a missed goal is no failure).
//
// The target windows live in a child copy of this program. Under Wine, GetWindowTextA on a
// window of the caller's own process sends WM_GETTEXT to the owner thread, while on another
// process's window it only asks the server; with the targets in a third process, the walk
// timed here and the program's own walk make the same kind of calls.
#include <windows.h>
#include <commctrl.h>
#include <dwmapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Startup.h"
#include "Timing.h"
#include "vcl/win32/WatchedEvents.h"
#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace bench;
using w32test::Log;
using w32test::Section;

namespace {

constexpr DWORD kQualifying = WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW;
constexpr int kTitleBuffer = 255;  // the walk's GetWindowTextA buffer
constexpr int kTargetThreads = 4;
constexpr int kStartTargets = 8;  // the desktop of the start-up timings
constexpr double kPollLimitMs = 10000;

std::string TargetTitle(int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Bench %04d - Document", i);
  return buf;
}

// ------------------------------------------------------------------ child: the targets
struct CreateJob {
  w32test::TargetThread* thread;
  int first, count;
};

DWORD WINAPI CreateTargets(void* p) {
  auto* job = static_cast<CreateJob*>(p);
  for (int i = job->first; i <= job->count; i += kTargetThreads) job->thread->CreateTarget(TargetTitle(i).c_str());
  return 0;
}

// ------------------------------------------------------------------ child: the storm
// Rounds on each target thread, run on that thread so that nothing waits on another: windows
// retitled (to their own titles: no row changes), windows that come and go, and one window
// hidden and shown again. Between them, every event an out-of-context hook can hear. Under
// Wine a thread retitles some 200 of its windows a second (the taskbar follows each title),
// so a round retitles a slice and the rounds keep their pace.
constexpr double kStormRoundMs = 50;  // 20 rounds a second
constexpr int kRetitlesPerRound = 12;
constexpr int kPassingPerRound = 5;

BOOL CALLBACK AddTitled(HWND hwnd, LPARAM lp) {
  if (GetWindowTextLengthA(hwnd) > 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

struct StormThread {
  w32test::TargetThread* thread = nullptr;
  volatile LONG busy = 0;  // a round is queued or running: the next one waits
  std::vector<HWND> windows;
  std::size_t next = 0;
  LONG rounds = 0;
  LONG renamed = 0;  // titles given in all the rename storms
};

// Windows come and go: all that Wine 8 tells an out-of-context hook (their creation).
void Passing() {
  for (int i = 0; i < kPassingPerRound; ++i)
    DestroyWindow(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
}

void StormRound(void* p) {
  auto* s = static_cast<StormThread*>(p);
  if (s->windows.empty()) EnumThreadWindows(GetCurrentThreadId(), AddTitled, reinterpret_cast<LPARAM>(&s->windows));
  for (int i = 0; i < kRetitlesPerRound && !s->windows.empty(); ++i) {
    HWND hwnd = s->windows[s->next++ % s->windows.size()];
    char title[kTitleBuffer];
    if (GetWindowTextA(hwnd, title, kTitleBuffer) > 0) SetWindowTextA(hwnd, title);
  }
  Passing();
  if (!s->windows.empty()) {
    HWND blink = s->windows[s->next % s->windows.size()];
    ShowWindow(blink, SW_HIDE);
    ShowWindow(blink, SW_SHOWNA);
  }
  ++s->rounds;
  InterlockedExchange(&s->busy, 0);
}

// A rename round: each of the thread's first windows takes a new title, its number kept, as a
// browser's window takes its tab's, so that no title is another's prefix ("Bench 0007 -
// Document (12)"); and windows come and go, so that the program hears of the storm under Wine 8,
// which tells a hook of no retitle (Windows tells it of each one).
constexpr int kRenamedPerThread = 40;

void RenameRound(void* p) {
  auto* s = static_cast<StormThread*>(p);
  if (s->windows.empty()) EnumThreadWindows(GetCurrentThreadId(), AddTitled, reinterpret_cast<LPARAM>(&s->windows));
  const std::size_t n = std::min<std::size_t>(kRenamedPerThread, s->windows.size());
  for (std::size_t i = 0; i < n; ++i) {
    char title[kTitleBuffer];
    int number = 0;
    if (GetWindowTextA(s->windows[i], title, kTitleBuffer) <= 0 || std::sscanf(title, "Bench %d", &number) != 1) continue;
    std::snprintf(title, sizeof title, "Bench %04d - Document (%ld)", number, s->rounds + 1);
    SetWindowTextA(s->windows[i], title);
    ++s->renamed;
  }
  Passing();
  ++s->rounds;
  InterlockedExchange(&s->busy, 0);
}

// While the event is set, a round every 50 ms on each thread that finished its last; the
// rounds a second, of all threads.
double Storm(StormThread (&threads)[kTargetThreads], HANDLE event, HANDLE quit, void (*round)(void*),
             double& seconds) {
  double start = NowMs(), next = start;
  while (WaitForSingleObject(quit, 0) != WAIT_OBJECT_0 && WaitForSingleObject(event, 0) == WAIT_OBJECT_0) {
    for (StormThread& s : threads)
      if (InterlockedCompareExchange(&s.busy, 1, 0) == 0) s.thread->Post(round, &s);
    next += kStormRoundMs;
    double wait = next - NowMs();
    if (wait > 0) Sleep(static_cast<DWORD>(wait));
  }
  seconds = (NowMs() - start) / 1000;
  double rounds = 0;
  for (StormThread& s : threads) rounds += s.rounds;
  return rounds / seconds;
}

void Storm(StormThread (&threads)[kTargetThreads], HANDLE storm, HANDLE quit) {
  double seconds = 0, rounds = Storm(threads, storm, quit, StormRound, seconds);
  Log("     storm for %.1f s, each second: %.1f rounds a thread (goal 20), %.0f windows retitled, "
      "%.0f made and destroyed, %.0f hidden and shown",
      seconds, rounds / kTargetThreads, rounds * kRetitlesPerRound, rounds * kPassingPerRound, rounds);
}

void RenameStorm(StormThread (&threads)[kTargetThreads], HANDLE rename, HANDLE quit) {
  LONG renamed = 0;
  for (StormThread& s : threads) renamed -= s.renamed;
  double seconds = 0, rounds = Storm(threads, rename, quit, RenameRound, seconds);
  for (StormThread& s : threads) renamed += s.renamed;
  Log("     rename storm for %.1f s, each second: %.1f rounds a thread (goal 20), %.0f new titles "
      "(%d windows, each renamed every round), %.0f windows made and destroyed",
      seconds, rounds / kTargetThreads, renamed / seconds, kRenamedPerThread * kTargetThreads,
      rounds * kPassingPerRound);
}

int TargetsMain(int count, const char* ready_name, const char* quit_name) {
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready_name);
  HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, quit_name);
  HANDLE storm = OpenEventA(SYNCHRONIZE, FALSE, (std::string(ready_name) + "Storm").c_str());
  HANDLE rename = OpenEventA(SYNCHRONIZE, FALSE, (std::string(ready_name) + "Rename").c_str());
  if (!ready || !quit || !storm || !rename) return 2;
  w32test::TargetThread threads[kTargetThreads];
  CreateJob jobs[kTargetThreads];
  HANDLE creators[kTargetThreads];
  for (int k = 0; k < kTargetThreads; ++k) {
    jobs[k] = CreateJob{&threads[k], k + 1, count};
    creators[k] = CreateThread(nullptr, 0, CreateTargets, &jobs[k], 0, nullptr);
  }
  WaitForMultipleObjects(kTargetThreads, creators, TRUE, INFINITE);
  for (HANDLE h : creators) CloseHandle(h);
  SetEvent(ready);
  StormThread storms[kTargetThreads];
  for (int k = 0; k < kTargetThreads; ++k) storms[k].thread = &threads[k];
  HANDLE any[3] = {quit, storm, rename};
  for (DWORD which; (which = WaitForMultipleObjects(3, any, FALSE, INFINITE)) != WAIT_OBJECT_0;) {
    for (StormThread& s : storms) s.rounds = 0;
    if (which == WAIT_OBJECT_0 + 1) Storm(storms, storm, quit);
    else if (which == WAIT_OBJECT_0 + 2) RenameStorm(storms, rename, quit);
    else break;
  }
  return 0;  // the threads destroy their windows
}

struct Targets {
  PROCESS_INFORMATION pi{};
  HANDLE ready = nullptr, quit = nullptr, storm = nullptr;  // the storm runs while set
  HANDLE rename = nullptr;                                   // and the rename storm

  bool Start(int count) {
    std::string base = "OrvexaBench" + std::to_string(GetCurrentProcessId());
    ready = CreateEventA(nullptr, TRUE, FALSE, (base + "Ready").c_str());
    quit = CreateEventA(nullptr, TRUE, FALSE, (base + "Quit").c_str());
    storm = CreateEventA(nullptr, TRUE, FALSE, (base + "ReadyStorm").c_str());
    rename = CreateEventA(nullptr, TRUE, FALSE, (base + "ReadyRename").c_str());
    if (!w32test::StartSelf("--targets " + std::to_string(count) + " --ready " + base + "Ready --quit " + base + "Quit",
                            &pi))
      return false;
    HANDLE both[2] = {ready, pi.hProcess};
    return WaitForMultipleObjects(2, both, FALSE, 600000) == WAIT_OBJECT_0;
  }
  ~Targets() {
    if (!pi.hProcess) return;
    SetEvent(quit);
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    for (HANDLE h : {pi.hProcess, pi.hThread, ready, quit, storm, rename}) CloseHandle(h);
  }
};

// Right after many windows are made, Wine keeps reordering them for a few seconds (late
// activations, one after another); the program starts once the order holds still.
BOOL CALLBACK AddWindow(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

void WaitForStillZOrder() {
  auto z_order = [] {
    std::vector<HWND> all;
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&all));
    return all;
  };
  double a = NowMs(), still_since = a;
  std::vector<HWND> last = z_order();
  while (NowMs() - still_since < 1500 && NowMs() - a < 60000) {
    Sleep(250);
    std::vector<HWND> now = z_order();
    if (now != last) still_since = NowMs();
    last.swap(now);
  }
}

// ------------------------------------------------------------------ the walk without any list
using StyleReader = DWORD (*)(HWND);
DWORD StyleByInfo(HWND h) {
  WINDOWINFO info{};
  info.cbSize = sizeof info;
  GetWindowInfo(h, &info);
  return info.dwStyle;
}
DWORD StyleByLong(HWND h) { return static_cast<DWORD>(GetWindowLongW(h, GWL_STYLE)); }

struct Walked {
  int windows = 0;
  std::vector<std::pair<HWND, std::string>> listed;  // qualifying, with a title
};

Walked Walk(HWND start, StyleReader style) {
  Walked w;
  for (HWND h = GetWindow(start, GW_HWNDFIRST); h && w.windows < 1000000; h = GetWindow(h, GW_HWNDNEXT)) {
    ++w.windows;
    if ((style(h) & kQualifying) != kQualifying) continue;
    char title[kTitleBuffer];
    if (GetWindowTextA(h, title, kTitleBuffer) > 0) w.listed.emplace_back(h, title);
  }
  return w;
}

// ------------------------------------------------------------------ the program, from outside
struct Program : w32test::OrvexaProcess {
  // -1 when the program does not answer within the timeout.
  LRESULT Ask(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_NORMAL, 10000, &r)) return -1;
    return static_cast<LRESULT>(r);
  }
  // The rows, less those of the windows made to time paints.
  int Count() { return Rows() - probes_; }
  int Rows() { return static_cast<int>(Ask(lv, LVM_GETITEMCOUNT)); }

  // The paint takes the update region away as it begins (BeginPaint), and a message sent to
  // the program while it paints is answered when it ends.
  bool PaintOver(HWND hwnd) {
    double a = NowMs();
    while (GetUpdateRect(hwnd, nullptr, FALSE))
      if (NowMs() - a > kPollLimitMs) return false;
    return Ask(form, WM_NULL) != -1;
  }
  // On a crowded desktop the program reads it a slice at a time after a paint, one slice
  // after the other, and a paint within three times a walk's length of the last one only
  // asks for a refresh after the delay (a paint storm): timed paints come further apart, and
  // each is over once a window made just before it has its row. paint_ms is how long the
  // last one took, from the invalidation on. The probes' rows go at the next rebuild.
  static constexpr double kPaintGapMs = 1500;
  double painted_ = -kPaintGapMs;
  double paint_ms = 0;
  int probes_ = 0;
  w32test::TargetThread probe_thread_;
  template <class Invalidate>
  bool Paint(Invalidate invalidate) {
    double wait = painted_ + kPaintGapMs - NowMs();
    if (wait > 0) Sleep(static_cast<DWORD>(wait));
    const int before = Rows();
    HWND probe = probe_thread_.CreateTarget(Format("Probe - paint %04d", ++probes_).c_str());
    double start = NowMs();
    invalidate();
    bool over = PaintOver(form);
    while (over && Rows() <= before) over = NowMs() - start < 10000 && (Sleep(10), true);
    painted_ = NowMs();
    paint_ms = painted_ - start;
    probe_thread_.Destroy(probe);
    return over;
  }
  // The form invalidated; the program takes the paint itself.
  bool Refresh() {
    return Paint([&] { InvalidateRect(form, nullptr, TRUE); });
  }
  // As another program that wants the form drawn at once: UpdateWindow from here sends the
  // form a WM_PAINT, which may come after the paint the program took itself.
  bool Repaint() {
    return Paint([&] {
      InvalidateRect(form, nullptr, TRUE);
      UpdateWindow(form);
    });
  }
  bool Rebuild() {
    HWND button = Button(L"重新列举所有");
    if (!button) return false;
    WPARAM click = MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED);
    probes_ = 0;  // their windows are gone: the rebuild drops their rows
    return Ask(form, WM_COMMAND, click, reinterpret_cast<LPARAM>(button)) != -1 && PaintOver(lv);
  }
};

// caption -> handle text, of the rows whose caption starts with prefix
std::map<std::string, std::string> RowsOf(Program& p, const std::string& prefix) {
  std::map<std::string, std::string> rows;
  for (auto& r : w32test::ReadRemoteListView(p.lv, 10000))
    if (r.caption.rfind(prefix, 0) == 0) rows[r.caption] = r.handle_text;
  return rows;
}

std::map<std::string, std::string> RowsFor(const Walked& w, const std::string& prefix) {
  std::map<std::string, std::string> rows;
  for (auto& [hwnd, title] : w.listed)
    if (title.rfind(prefix, 0) == 0) rows[title] = std::to_string(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFF);
  return rows;
}

// ------------------------------------------------------------------ the sections
// Start-up, the two programs in turn, after one start of each to warm the file cache.
void TimeStartUp(const std::string& empty_exe, const std::string& exe, int starts) {
  Section("start-up");
  w32test::TargetThread thread;
  for (int i = 1; i <= kStartTargets; ++i) thread.CreateTarget(Format("Start %02d - Document", i).c_str());
  Starter empty{empty_exe, L"EmptyWindow", 0}, ours{exe, L"TForm1", kStartTargets};
  StartTimes e, o;
  Need(TimeStart(empty, e) && TimeStart(ours, o), "a program did not start");
  std::vector<double> empty_ready, visible, filled, visible_ratio, filled_ratio;
  for (int r = 0; r < starts; ++r) {
    Sleep(300);  // the last program's exit is over
    if (!Need(TimeStart(empty, e), "the empty program did not start")) return;
    Sleep(300);
    if (!Need(TimeStart(ours, o), "the program did not start with its list filled")) return;
    empty_ready.push_back(e.ready);
    visible.push_back(o.visible);
    filled.push_back(o.ready);
    visible_ratio.push_back(o.visible / e.ready);
    filled_ratio.push_back(o.ready / e.ready);
  }
  Stats e_ms = Record("start_empty", empty_ready), v_ms = Record("start_visible", visible),
        f_ms = Record("start_filled", filled);
  Stats v = Record("start_visible_per_empty", visible_ratio, "x");
  Stats f = Record("start_filled_per_empty", filled_ratio, "x");
  // Other programs on the machine only ever add time: the fastest starts are compared, and
  // the pairs' ratios say how much the load moved them.
  Goal("start_filled<=1.2x_empty", f_ms.min <= 1.2 * e_ms.min,
       Format("%.2fx the empty program to a filled list, %.2fx to visible (fastest of %d: %.1f / %.1f ms)",
              f_ms.min / e_ms.min, v_ms.min / e_ms.min, starts, f_ms.min, e_ms.min));
  Log("     medians of the pairs' ratios: %.2fx to a filled list, %.2fx to visible", f.median, v.median);
}

// The program's paint, timed from outside, is over when PaintOver says so: a new window must
// have its row by then.
void CheckPaintOver(Program& p) {
  w32test::TargetThread thread;
  HWND probe = thread.CreateTarget("Probe - paint check");
  int before = p.Count();
  Need(p.Repaint() && p.Count() == before + 1, "the repaint was not over when it seemed");
  thread.Destroy(probe);
  Need(p.Rebuild() && p.Count() == before, "the rebuild did not drop the closed window's row");
}

// Every round takes each measurement once, so that a busy spell weighs on all alike; the
// ratios are to the literal walk of the same round.
// The median refresh, in ms.
double TimeWalks(Program& p, int reps, const std::map<std::string, std::string>& rows) {
  Section("walks, refresh, repaint and rebuild");
  std::vector<double> literal, cheap, refresh, repaint, rebuild;
  std::vector<double> cheap_r, refresh_r, repaint_r, rebuild_r, repaint_per_refresh;
  Walk(p.form, StyleByInfo);  // warm up
  for (int r = 0; r < reps; ++r) {
    double a = NowMs();
    Walked w = Walk(p.form, StyleByInfo);
    double b = NowMs();
    Walked c = Walk(p.form, StyleByLong);
    double d = NowMs();
    Need(c.listed == w.listed, "GetWindowLongW and GetWindowInfo gave different windows");
    Need(RowsFor(w, "Bench ") == rows, "the walk does not give the program's rows");
    literal.push_back(b - a);
    cheap.push_back(d - b);
    Need(p.Refresh(), "the refresh did not end");
    refresh.push_back(p.paint_ms);
    Need(p.Repaint(), "the repaint did not end");
    repaint.push_back(p.paint_ms);
    a = NowMs();
    Need(p.Rebuild(), "the rebuild did not end");
    rebuild.push_back(NowMs() - a);
    for (auto [into, t] : {std::pair{&cheap_r, cheap.back()}, {&refresh_r, refresh.back()},
                           {&repaint_r, repaint.back()}, {&rebuild_r, rebuild.back()}})
      into->push_back(t / literal.back());
    repaint_per_refresh.push_back(repaint.back() / refresh.back());
  }
  Need(RowsOf(p, "Bench ") == rows, "the rows changed");
  Record("walk_literal", literal);
  Record("walk_windowlong", cheap);
  Record("refresh", refresh);
  Record("repaint_outside", repaint);
  Record("rebuild", rebuild);
  Stats c = Record("walk_windowlong_per_literal", cheap_r, "x");
  Stats f = Record("refresh_per_literal", refresh_r, "x");
  Stats u = Record("repaint_per_literal", repaint_r, "x");
  Stats b = Record("rebuild_per_literal", rebuild_r, "x");
  // about 1 when a repaint walks once, as the refresh does; about 2 when it walks twice
  Stats twice = Record("repaint_per_refresh", repaint_per_refresh, "x");
  Log("     literal walk %.1f ms; with GetWindowLongW %.2fx; a repaint %.2fx a refresh (medians)", Of(literal).median,
      c.median, twice.median);
  auto detail = [](const Stats& ratio, const std::vector<double>& ms) {
    return Format("%.2fx (median of rounds, worst %.2fx); %.1f ms", ratio.median, ratio.max, Of(ms).median);
  };
  Goal("refresh<=1.2x_literal_walk", f.median <= 1.2, detail(f, refresh));
  Goal("rebuild<=1.2x_literal_walk", b.median <= 1.2, detail(b, rebuild));
  Goal("repaint<=0.6x_literal_walk", u.median <= 0.6, detail(u, repaint));
  return Of(refresh).median;
}

// ------------------------------------------------------------------ windows the program hid
using w32test::kHiddenMark;
using w32test::kHideSeen;
constexpr int kHiddenEvery = 10;

// As the program hides a window (marked, then hidden), or as it shows one again.
void SetHidden(const std::vector<HWND>& windows, bool hidden) {
  for (HWND h : windows) {
    if (hidden) SetPropA(h, kHiddenMark, reinterpret_cast<HANDLE>(1));
    ShowWindow(h, hidden ? SW_HIDE : SW_SHOWNA);
    if (!hidden) RemovePropA(h, kHiddenMark), RemovePropA(h, kHideSeen);
  }
}

// The program's walk settled on the change: the first walk after a hide notes it beside the mark.
bool Settle(Program& p) {
  Sleep(300);
  return p.Refresh();
}

// A window the program hid stays listed: the walk reads its mark and, beside it, whether a
// walk found it hidden. One target in ten hidden, against the same refresh with them shown,
// and the property read against the style read, per call.
void TimeHidden(Program& p, int reps) {
  Section("windows the program hid");
  std::vector<HWND> hidden;
  Walked all = Walk(p.form, StyleByLong);
  std::erase_if(all.listed, [](const auto& window) { return window.second.rfind("Bench ", 0) != 0; });
  for (std::size_t i = 0; i < all.listed.size(); i += kHiddenEvery) hidden.push_back(all.listed[i].first);
  const int rows = p.Count();
  std::vector<double> shown_ms, hidden_ms, ratio;
  for (int r = 0; r < reps; ++r) {
    if (!Need(p.Refresh(), "the refresh did not end")) return;
    shown_ms.push_back(p.paint_ms);
    SetHidden(hidden, true);
    if (!Need(Settle(p) && p.Count() == rows, "the hidden windows lost their rows")) break;
    if (!Need(p.Refresh(), "the refresh did not end")) break;
    hidden_ms.push_back(p.paint_ms);
    ratio.push_back(hidden_ms.back() / shown_ms.back());
    SetHidden(hidden, false);
    if (!Need(Settle(p), "the refresh did not end")) return;
  }
  SetHidden(hidden, false);
  std::vector<double> prop_us, style_us, cloak_us;
  // The walk asks the compositor of every visible qualifying window whether it is cloaked.
  using GetAttribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);
  HMODULE dwmapi = LoadLibraryW(L"dwmapi.dll");
  auto get_attribute = dwmapi ? reinterpret_cast<GetAttribute>(
                                    reinterpret_cast<void (*)()>(GetProcAddress(dwmapi, "DwmGetWindowAttribute")))
                              : nullptr;
  for (int r = 0; r < reps; ++r) {
    double a = NowMs();
    for (const auto& window : all.listed) GetPropA(window.first, kHiddenMark);
    double b = NowMs();
    for (const auto& window : all.listed) GetWindowLongW(window.first, GWL_STYLE);
    double c = NowMs();
    DWORD cloaked = 0;
    for (const auto& window : all.listed)
      if (get_attribute) get_attribute(window.first, DWMWA_CLOAKED, &cloaked, sizeof cloaked);
    double d = NowMs();
    prop_us.push_back(1000 * (b - a) / all.listed.size());
    style_us.push_back(1000 * (c - b) / all.listed.size());
    cloak_us.push_back(1000 * (d - c) / all.listed.size());
  }
  if (dwmapi) FreeLibrary(dwmapi);
  Stats cloak = Record("cloaked_call", cloak_us, "us");
  Log("     one DwmGetWindowAttribute(DWMWA_CLOAKED) %.2f us (median; %s)", cloak.median,
      get_attribute ? "Wine's dwmapi answers E_NOTIMPL" : "no dwmapi here");
  Stats shown = Record("refresh_none_hidden", shown_ms), with = Record("refresh_tenth_hidden", hidden_ms);
  Stats x = Record("refresh_tenth_hidden_per_none", ratio, "x");
  Stats prop = Record("getprop_call", prop_us, "us"), style = Record("getwindowlong_call", style_us, "us");
  Log("     %zu of %zu windows hidden and marked: a refresh %.2fx (median of rounds, worst %.2fx), "
      "%.1f ms against %.1f ms: %.1f us more a hidden window",
      hidden.size(), all.listed.size(), x.median, x.max, with.median, shown.median,
      1000 * (with.median - shown.median) / hidden.size());
  Log("     one GetPropA %.2f us, one GetWindowLongW %.2f us (medians, %zu windows of another process)",
      prop.median, style.median, all.listed.size());
}

// ------------------------------------------------------------------ the storm, from outside
// What this Wine tells an out-of-context hook, counted as the program's hook would take it.
LONG g_heard = 0;
void CALLBACK CountEvent(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (hwnd && object == OBJID_WINDOW && child == CHILDID_SELF) ++g_heard;
}

// The user-interface thread does all of the program's work. Wine 8 gave nothing useful for
// another process's GetProcessTimes (less in a storm than when quiet).
double CpuMs(HANDLE thread) {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return -1;
  auto ms = [](FILETIME f) { return (static_cast<ULONGLONG>(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e4; };
  return ms(kernel) + ms(user);
}

struct Spell {
  std::vector<double> answers;  // ms for the program to answer a WM_NULL, every 20 ms
  double cpu_share = 0;         // of one core, the thread's own: not the Wine server's work for it
  double held_share = 0;        // of the time, spent waiting for those answers
  double events_per_s = 0;      // heard by a hook like the program's
  int max_rows = 0;             // the program's rows, when counted
};

// With count_rows, the program's rows are counted after each answer.
Spell Watch(Program& p, double ms, bool count_rows = false) {
  Spell spell;
  LONG heard = g_heard;
  double cpu = CpuMs(p.pi.hThread), start = NowMs();
  while (NowMs() - start < ms) {
    double a = NowMs();
    if (!Need(p.Ask(p.form, WM_NULL) != -1, "the program did not answer within 10 s")) break;
    spell.answers.push_back(NowMs() - a);
    if (count_rows) spell.max_rows = std::max(spell.max_rows, p.Count());
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  double seconds = (NowMs() - start) / 1000;
  double used = CpuMs(p.pi.hThread);
  Need(cpu >= 0 && used >= 0, "the program's CPU time could not be read");
  spell.cpu_share = (used - cpu) / (seconds * 1000);
  for (double a : spell.answers) spell.held_share += a / (seconds * 1000);
  spell.events_per_s = (g_heard - heard) / seconds;
  return spell;
}

// The 1,000 windows retitled as fast as Wine lets, with windows coming, going, hiding and showing:
// the program's answer time and its share of one core, against a quiet spell.
void TimeStorm(Program& p, Targets& targets, double refresh_ms) {
  Section("storm");
  std::vector<HWINEVENTHOOK> hooks;
  for (auto [first, last] : vcl::win32::kWatchedEvents)
    hooks.push_back(SetWinEventHook(first, last, nullptr, CountEvent, 0, 0, vcl::win32::kWatchedEventFlags));
  Spell quiet = Watch(p, 3000);
  SetEvent(targets.storm);
  Spell storm = Watch(p, 6000);
  ResetEvent(targets.storm);
  for (HWINEVENTHOOK h : hooks) UnhookWinEvent(h);
  Sleep(500);  // the storm's last round and its line
  Need(p.Count() >= 1000, "rows were lost in the storm");
  Record("quiet_answer", quiet.answers);
  Stats answer = Record("storm_answer", storm.answers);
  Figure("quiet_cpu_share", quiet.cpu_share);
  Figure("storm_cpu_share", storm.cpu_share);
  Figure("storm_events_per_s", storm.events_per_s);
  Figure("storm_held_share", storm.held_share);
  // A walk, then a delay of 100 ms or three times the walk: the share the design allows.
  double bound = refresh_ms / (std::max(100.0, 3 * refresh_ms) + refresh_ms);
  Log("     events heard by a hook like the program's: %.0f a second in the storm, %.0f quiet", storm.events_per_s,
      quiet.events_per_s);
  Log("     the program's share of one core: %.1f%% in the storm, %.1f%% quiet; the delays allow %.1f%%",
      100 * storm.cpu_share, 100 * quiet.cpu_share, 100 * bound);
  // Under Wine most of a walk is the server's: the time the program kept others waiting shows it.
  Log("     time spent waiting for the program's answers: %.1f%% in the storm, %.1f%% quiet", 100 * storm.held_share,
      100 * quiet.held_share);
  // A walk holds every answer back: at 1,000 windows under Wine it alone may take longer.
  Goal("storm_answer<=100ms", answer.max <= 100,
       Format("longest answer %.1f ms, median %.2f ms (quiet: longest %.1f ms; a refresh %.1f ms)", answer.max,
              answer.median, Of(quiet.answers).max, refresh_ms));
  Goal("storm_cpu<=25%_of_a_core", storm.cpu_share <= 0.25,
       Format("%.1f%% of one core in the storm (quiet %.1f%%)", 100 * storm.cpu_share, 100 * quiet.cpu_share));
}

// Windows renamed every round: one row a window, during the storm and after it, each reading
// its window's title once the list is refreshed; the answers and the share of one core as in
// the storm.
void TimeRenameStorm(Program& p, Targets& targets, int windows) {
  Section("rename storm");
  if (!Need(p.Refresh(), "the refresh did not end")) return;
  const int others = p.Count() - static_cast<int>(RowsOf(p, "Bench ").size());
  SetEvent(targets.rename);
  Spell storm = Watch(p, 6000, true);
  ResetEvent(targets.rename);
  Sleep(500);  // the storm's last round and its line
  Need(p.Refresh(), "the refresh did not end");
  std::map<std::string, std::string> rows = RowsOf(p, "Bench ");
  const int end_rows = static_cast<int>(rows.size()), max_rows = storm.max_rows - others;
  const bool truthful = rows == RowsFor(Walk(p.form, StyleByLong), "Bench ");
  Stats answer = Record("rename_storm_answer", storm.answers);
  Figure("rename_storm_cpu_share", storm.cpu_share);
  Figure("rename_storm_rows_max", max_rows);
  Figure("rename_storm_rows_end", end_rows);
  Figure("rename_storm_windows", windows);
  Log("     rows of the %d windows: at most %d during the storm, %d after it and a refresh; "
      "after it every row %s",
      windows, max_rows, end_rows, truthful ? "reads its window's title" : "does NOT read its window's title");
  Goal("rename_storm_rows==windows", max_rows == windows && end_rows == windows && truthful,
       Format("%d rows at most during the storm, %d after it, for %d windows", max_rows, end_rows, windows));
  Goal("rename_storm_answer<=100ms", answer.max <= 100,
       Format("longest answer %.1f ms, median %.2f ms", answer.max, answer.median));
  Goal("rename_storm_cpu<=5%_of_a_core", storm.cpu_share <= 0.05,
       Format("%.1f%% of one core in the rename storm", 100 * storm.cpu_share));
}

// Another program invalidates the form as fast as it can: the program's answers and its share
// of one core, and its row of a window retitled in the storm once the storm is over.
std::atomic<bool> g_painting{false};
DWORD WINAPI InvalidateWithoutPause(LPVOID form) {
  while (g_painting) {
    InvalidateRect(static_cast<HWND>(form), nullptr, FALSE);
    Sleep(1);
  }
  return 0;
}

void TimePaintStorm(Program& p, int windows) {
  Section("paint storm");
  Walked all = Walk(p.form, StyleByLong);
  auto bench = std::find_if(all.listed.begin(), all.listed.end(),
                            [](const auto& w) { return w.second.rfind("Bench ", 0) == 0; });
  if (!Need(bench != all.listed.end(), "no target window to retitle")) return;
  g_painting = true;
  HANDLE painter = CreateThread(nullptr, 0, InvalidateWithoutPause, p.form, 0, nullptr);
  Spell storm = Watch(p, 1000);
  std::string title = bench->second + " (retitled in the paint storm)";
  SetWindowTextA(bench->first, title.c_str());
  Spell rest = Watch(p, 5000);
  g_painting = false;
  if (painter) WaitForSingleObject(painter, 5000), CloseHandle(painter);
  storm.answers.insert(storm.answers.end(), rest.answers.begin(), rest.answers.end());
  double cpu = (storm.cpu_share * 1000 + rest.cpu_share * 5000) / 6000;
  // The storm's last refresh, a delay after its last paint.
  bool current = w32test::WaitFor([&] { return RowsOf(p, title).size() == 1; }, 3000);
  Stats answer = Record("paint_storm_answer", storm.answers);
  Figure("paint_storm_cpu_share", cpu);
  Log("     %d windows; after the storm the retitled window's row %s", windows,
      current ? "reads its new title" : "does NOT read its new title");
  Goal("paint_storm_answer<=100ms", answer.max <= 100,
       Format("longest answer %.1f ms, median %.2f ms", answer.max, answer.median));
  Goal("paint_storm_list_current", current, current ? "the retitled window's row reads its title" : "stale");
  Log("     the program's share of one core in the paint storm: %.1f%%", 100 * cpu);
}

}  // namespace

int main(int argc, char** argv) {
  const w32test::Args args =
      w32test::ParseArgs(argc, argv, {"--targets", "--ready", "--quit", "--windows", "--reps", "--starts"});
  if (args.values.count("--targets")) {
    return TargetsMain(args.Number("--targets", 0), args.values.at("--ready").c_str(),
                       args.values.at("--quit").c_str());
  }
  const std::string shot_flag = args.shot_flag;
  const std::vector<std::string>& exes = args.programs;
  const int windows = args.Number("--windows", 1000), reps = args.Number("--reps", 15),
            starts = args.Number("--starts", 10);
  if (!CHECK_MSG(exes.size() == 2, "usage: wine_bench.exe [options] EMPTY_EXE ORVEXA_EXE")) return w32test::Report();
  TimeStartUp(exes[0], exes[1], starts);

  Section("setup");
  double t0 = NowMs();
  Targets targets;
  if (!CHECK_MSG(targets.Start(windows), "the target windows were not made")) return w32test::Report();
  WaitForStillZOrder();
  Log("%d targets made and still after %.0f ms", windows, NowMs() - t0);
  Program p;
  if (!CHECK_MSG(p.Start(exes[1], 30000), "the program did not start")) return w32test::Report();
  // Windows moved to the front while the first walk goes on (behind them) get their rows
  // with the next paint.
  bool filled = w32test::WaitFor([&] { return p.Count() >= windows; }, 20000);
  for (int tries = 0; !filled && tries < 10; ++tries) filled = p.Refresh() && p.Count() >= windows;
  std::map<std::string, std::string> rows = RowsOf(p, "Bench ");
  Log("rows: %d in all, %zu of the targets", p.Count(), rows.size());
  if (!CHECK_MSG(filled && static_cast<int>(rows.size()) == windows, "not every target window got a row")) {
    p.Close();
    return w32test::Report();
  }
  if (!shot_flag.empty()) {
    SetForegroundWindow(p.form);
    w32test::PumpFor(300);
    Log("SCREENSHOT-READY");
    w32test::WaitFor([&] { return GetFileAttributesA(shot_flag.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
  }
  CheckPaintOver(p);
  double refresh_ms = TimeWalks(p, reps, rows);
  TimeHidden(p, reps);
  TimeStorm(p, targets, refresh_ms);
  TimeRenameStorm(p, targets, windows);
  TimePaintStorm(p, windows);
  p.Close();

  Section("figures");
  PrintFigures();
  CHECK_MSG(Problems() == 0, "the run did not go as planned (see PROBLEM lines)");
  return w32test::Report();
}
