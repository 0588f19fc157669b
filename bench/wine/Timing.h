// Clock, statistics and the report lines of the Wine benchmark: a table line per
// measurement, "GOAL name PASS|MISS detail" and "FIGURE name value" lines for scripts.
#pragma once

#include <string>
#include <vector>

namespace bench {

double NowMs();

struct Stats {
  int n = 0;
  double median = 0, min = 0, max = 0;
};
Stats Of(std::vector<double> v);

// One line of the table, and the median (and min) as figures named with the unit ("ms",
// "us"), or "_ratio" for unit "x".
Stats Record(const std::string& name, const std::vector<double>& samples, const char* unit = "ms");
// A single value as a figure line.
void Figure(const std::string& name, double value);
void Goal(const std::string& name, bool pass, const std::string& detail);
std::string Format(const char* fmt, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
void PrintFigures();

// A step of the run that did not go as planned: logged, and the run fails at the end (a missed
// goal fails nothing).
bool Need(bool ok, const std::string& what);
int Problems();

}  // namespace bench
