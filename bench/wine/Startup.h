// Start-up timings: from CreateProcess to a program's window visible, and to the window
// answering with its list filled.
#pragma once

#include <string>

namespace bench {

struct StartTimes {
  double visible = 0, ready = 0;
};

// A program to start: its window class, and the rows its list must show to count as filled
// (0: the window answering a sent message is enough).
struct Starter {
  std::string exe;
  const wchar_t* window_class;
  int rows;
};

// Starts the program, times it, closes it; false if a step failed.
bool TimeStart(const Starter& program, StartTimes& times);

}  // namespace bench
