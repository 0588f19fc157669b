// How the walk that fills the window list scales with the number of windows,
// next to the plain reference (linear lookup, full sort after every add).
//
// Desktops of 100, 1,000 and 10,000 qualifying windows with distinct titles,
// in a fixed shuffled Z order. Three scenarios:
//   first_fill  an empty list is filled by ListWindows(false, false)
//   refresh     a full list is walked again and nothing changes
//   rebuild     a full list is cleared and filled by ListWindows(true, false)
// Every scenario ends by reading the first row back, as the display would.
// walk/bare makes the same calls with no list at all; what a scenario costs
// beyond it is the list's own cost. Only the walk is timed (manual timing);
// building and destroying lists happens outside the timed region.
// The counter ns_per_window is the mean time of one walk divided by the
// number of windows on the desktop; best_ns_per_window is the same for the
// fastest walk. The window list runs many short repetitions and reports
// their mean, median and minimum ("min"); the reference runs once at the
// largest size.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/PlainReference.h"
#include "tests/sim/Cp936.h"
#include "tests/sim/SimDesktop.h"
#include "windowlist/Enumerate.h"
#include "windowlist/WindowList.h"

namespace {

using platform::Hwnd;
using platform::SimDesktop;
namespace cp936 = platform::cp936;

constexpr int kSizes[] = {100, 1000, 10000};

std::string Number(int i) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05d", i);
  return digits;
}

// The i-th title; every title is distinct. Some are Chinese, and each "Console" title is a prefix of the
// "(Administrator)" title that follows it.
std::string Title(int i) {
  const std::string n = Number(i);
  switch (i % 8) {
    case 0: return "Document " + n + " - Editor";
    case 1: return "report_" + n + ".xlsx - Spreadsheet";
    case 2: return "Inbox (" + std::to_string(i % 97) + ") - user" + n + "@example.com - Mail";
    case 3: return "C:\\Projects\\orvexa\\src\\module" + n + ".cpp - IDE";
    case 4: return "新建文本文档 " + n + ".txt - 记事本";  // new text document - Notepad
    case 5: return "项目计划 " + n + " - 文档";  // project plan - document
    case 6: return "Console " + n;
    default: return "Console " + Number(i - 1) + " (Administrator)";
  }
}

struct Desktop {
  SimDesktop sim;
  Hwnd form = 0;
  int windows = 0;
};

// Built once per size. The program's own form is at the back; the windows
// are created in a fixed shuffled order so the Z order is not the sort order.
Desktop& DesktopOf(int windows) {
  static std::map<int, std::unique_ptr<Desktop>> desktops;
  auto& slot = desktops[windows];
  if (!slot) {
    slot = std::make_unique<Desktop>();
    slot->windows = windows;
    slot->form = slot->sim.CreateWindow("Orvexa", platform::kFixedFrameStyle, SimDesktop::kUiThread);
    std::vector<int> order(windows);
    for (int i = 0; i < windows; ++i) order[i] = i;
    std::mt19937 rng(20240611u + static_cast<unsigned>(windows));
    for (int i = windows - 1; i > 0; --i) std::swap(order[i], order[rng() % static_cast<unsigned>(i + 1)]);
    for (int i : order) slot->sim.CreateWindow(Title(i));
  }
  return *slot;
}

// The window list under test.
struct Ours {
  explicit Ours(Desktop& d) : desktop(d), rows(d.sim) {}
  void List(bool clear_first) {
    windowlist::ListWindows(desktop.sim, desktop.form, rows, clear_first, false);
    if (rows.Count() != 0) benchmark::DoNotOptimize(&rows.At(0));
  }
  std::size_t Count() const { return rows.Count(); }
  std::string Caption(std::size_t i) { return rows.At(i).Caption(); }

  Desktop& desktop;
  windowlist::WindowList rows;
};

// The same calls with no list at all: what the simulated desktop itself
// costs, which a real desktop's calls would replace.
struct Bare {
  explicit Bare(Desktop& d) : desktop(d) {}
  void List(bool) {
    platform::WindowSystem& ws = desktop.sim;
    char16_t title[platform::kTitleBufferSize];
    std::size_t n = 0;
    for (Hwnd w = ws.GetWindow(desktop.form, platform::kGwHwndFirst); w; w = ws.GetWindow(w, platform::kGwHwndNext))
      if (windowlist::Qualifies(ws.GetWindowStyle(w)) && !ws.IsCloaked(w))
        n += ws.GetWindowTextW(w, title, platform::kTitleBufferSize);
    benchmark::DoNotOptimize(n);
  }

  Desktop& desktop;
};

// The plain reference.
struct Plain {
  explicit Plain(Desktop& d) : desktop(d), ref(d.sim) {}
  void List(bool clear_first) {
    ref.ListWindows(desktop.form, clear_first, false);
    benchmark::DoNotOptimize(ref.rows().data());
  }
  std::size_t Count() const { return ref.rows().size(); }
  // The reference keeps the ANSI text the titles were read as.
  std::string Caption(std::size_t i) { return cp936::Utf8FromAnsi(ref.rows()[i].caption); }

  Desktop& desktop;
  windowlist::testing_reference::Reference ref;
};

// A full list per size, shared by the refresh and rebuild scenarios (both
// leave it as full as they found it, since the desktop does not change).
// The first fill runs first and leaves its list here, which saves filling
// the reference once more at the largest size.
template <class Impl>
std::unique_ptr<Impl>& FilledSlot(int windows) {
  static std::map<int, std::unique_ptr<Impl>> filled;
  return filled[windows];
}

template <class Impl>
Impl& Filled(Desktop& d) {
  auto& slot = FilledSlot<Impl>(d.windows);
  if (!slot) {
    slot = std::make_unique<Impl>(d);
    slot->List(false);
  }
  return *slot;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start, Clock::time_point stop) {
  return std::chrono::duration<double>(stop - start).count();
}

// The walks' total time and the fastest one.
struct Times {
  double total = 0;
  double best = 1e30;
};

// Times one walk and hands the time to the benchmark.
template <class Walk>
void Timed(benchmark::State& state, Times& times, Walk walk) {
  auto start = Clock::now();
  walk();
  auto stop = Clock::now();
  double seconds = Seconds(start, stop);
  state.SetIterationTime(seconds);
  times.total += seconds;
  times.best = std::min(times.best, seconds);
}

// ns_per_window is the mean walk; best_ns_per_window the fastest, the figure
// least disturbed by other programs, since they only ever add time.
void Finish(benchmark::State& state, const Desktop& d, const Times& times) {
  state.counters["ns_per_window"] =
      benchmark::Counter(times.total * 1e9 / d.windows, benchmark::Counter::kAvgIterations);
  state.counters["best_ns_per_window"] = times.best * 1e9 / d.windows;
  state.counters["windows"] = d.windows;
}

template <class Impl>
void FirstFill(benchmark::State& state) {
  Desktop& d = DesktopOf(static_cast<int>(state.range(0)));
  Times times;
  for (auto _ : state) {
    auto impl = std::make_unique<Impl>(d);
    Timed(state, times, [&] { impl->List(false); });
    auto& slot = FilledSlot<Impl>(d.windows);
    if (!slot) slot = std::move(impl);  // saves filling it again for refresh
  }
  Finish(state, d, times);
}

// A walk over a full list: a refresh, or with clear_first a rebuild.
template <class Impl, bool clear_first>
void WalkFull(benchmark::State& state) {
  Desktop& d = DesktopOf(static_cast<int>(state.range(0)));
  Impl& impl = Filled<Impl>(d);
  Times times;
  for (auto _ : state) Timed(state, times, [&] { impl.List(clear_first); });
  Finish(state, d, times);
}

template <class Impl>
constexpr auto Refresh = WalkFull<Impl, false>;
template <class Impl>
constexpr auto Rebuild = WalkFull<Impl, true>;

// Both implementations must give the same rows, or the comparison means
// nothing. The largest size is left out: the reference takes seconds there.
bool SameRows() {
  for (int windows : {100, 1000}) {
    Desktop& d = DesktopOf(windows);
    Ours ours(d);
    Plain plain(d);
    ours.List(false);
    plain.List(false);
    if (ours.Count() != plain.Count()) return false;
    for (std::size_t i = 0; i < ours.Count(); ++i)
      if (ours.Caption(i) != plain.Caption(i)) return false;
  }
  return true;
}

double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// Other programs on the machine only ever add time, so the best of several
// repetitions is the steadiest figure to compare sizes by. Many short
// repetitions, interleaved by bench.sh, give every size as good a chance of
// a quiet moment as the others.
constexpr int kRepetitions = 20;
constexpr double kRepetitionTime = 0.03;  // seconds
void Repeat(benchmark::internal::Benchmark* b, int repetitions) {
  b->Repetitions(repetitions)->ReportAggregatesOnly(true)->ComputeStatistics("min", Min);
}

void Register(const char* scenario, void (*ours)(benchmark::State&), void (*plain)(benchmark::State&)) {
  for (int windows : kSizes) {
    auto* b = benchmark::RegisterBenchmark((std::string(scenario) + "/ours").c_str(), ours);
    b->Arg(windows)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(kRepetitionTime);
    Repeat(b, kRepetitions);
  }
  for (int windows : kSizes) {
    auto* b = benchmark::RegisterBenchmark((std::string(scenario) + "/reference").c_str(), plain);
    b->Arg(windows)->UseManualTime()->Unit(benchmark::kMicrosecond);
    // Quadratic and worse: one walk at the largest size takes seconds.
    if (windows >= 10000) {
      b->Iterations(1);
    } else {
      b->MinTime(0.1);
      Repeat(b, 3);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program keeps one list for its whole life, so its heap stays grown;
  // here every fill starts a new list, and glibc would hand the freed pages
  // back and fault them in again on the next fill, which the program never
  // pays for.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!SameRows()) {
    std::fprintf(stderr, "the window list and the plain reference disagree\n");
    return 1;
  }
  for (int windows : kSizes) {
    auto* b = benchmark::RegisterBenchmark("walk/bare", Refresh<Bare>);
    b->Arg(windows)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(kRepetitionTime);
    Repeat(b, kRepetitions);
  }
  Register("first_fill", FirstFill<Ours>, FirstFill<Plain>);
  Register("refresh", Refresh<Ours>, Refresh<Plain>);
  Register("rebuild", Rebuild<Ours>, Rebuild<Plain>);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
