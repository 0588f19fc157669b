/*
 * Keeps the benchmarks' clock, sample statistics and report lines. Record reduces samples through
 * Of, logs a readable row at once and stores its figures, which wait in a shared list until
 * PrintFigures logs them in the order they were added. Failed checks given to Need raise the count
 * that Problems returns; a missed Goal is only logged.
 */
#include "Timing.h"

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "w32test/W32Test.h"

namespace bench {
namespace {

std::vector<std::string> g_figures;
int g_problems = 0;

}  // namespace

void Figure(const std::string& name, double value) {
  g_figures.push_back(Format("FIGURE %s %.3f", name.c_str(), value));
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

Stats Of(std::vector<double> v) {
  Stats s;
  s.n = static_cast<int>(v.size());
  // front() and back() need an element; without samples n is 0 and the other fields keep their
  // defaults.
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.min = v.front();
  s.max = v.back();
  std::size_t m = v.size() / 2;
  // Sorted 1, 2, 3, 4 gives m = 2 and (2 + 3) / 2 = 2.5; three samples give m = 1, the middle one.
  s.median = v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
  return s;
}

Stats Record(const std::string& name, const std::vector<double>& samples, const char* unit) {
  Stats s = Of(samples);
  // Unit "ms" yields name_ms and name_min_ms; "x" yields name_ratio and name_min_ratio.
  std::string suffix = std::string(unit) == "x" ? "_ratio" : "_" + std::string(unit);
  Figure(name + suffix, s.median);
  Figure(name + "_min" + suffix, s.min);
  w32test::Log("  %-24s n=%-3d median %9.3f %-2s min %9.3f  max %9.3f", name.c_str(), s.n, s.median, unit, s.min,
               s.max);
  return s;
}

void Goal(const std::string& name, bool pass, const std::string& detail) {
  w32test::Log("GOAL %-26s %-4s %s", name.c_str(), pass ? "PASS" : "MISS", detail.c_str());
}

std::string Format(const char* fmt, ...) {
  // Text beyond 299 characters is cut off.
  char buf[300];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

void PrintFigures() {
  for (auto& f : g_figures) w32test::Log("%s", f.c_str());
}

bool Need(bool ok, const std::string& what) {
  if (!ok) {
    ++g_problems;
    w32test::Log("PROBLEM: %s", what.c_str());
  }
  return ok;
}

int Problems() { return g_problems; }

}  // namespace bench
