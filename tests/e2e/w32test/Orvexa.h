// The program under test, started and looked at from outside.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "w32test/W32Test.h"

namespace w32test {

std::wstring TextW(HWND hwnd);

// The property the program marks a window it hid with, and the one beside it
// once a walk found the window hidden.
inline constexpr char kHiddenMark[] = "OrvexaHidden";
inline constexpr char kHideSeen[] = "OrvexaHideSeen";

struct OrvexaProcess {
  PROCESS_INFORMATION pi{};
  HWND form = nullptr;
  HWND lv = nullptr;

  // Starts exe and waits until its form and list view exist and the form shows.
  bool Start(const std::string& exe, DWORD timeout_ms = 15000);
  // The form's button with that caption, or nullptr.
  HWND Button(const wchar_t* caption) const;
  // The row holding hwnd: its index, or -1.
  int RowOf(HWND hwnd) const;
  // Every row holding hwnd, in one read of the list.
  std::vector<RemoteRow> RowsHolding(HWND hwnd) const;
  // The rows whose caption starts with prefix and whose handle names a live window of
  // another title than the caption: "caption=handle (title)" each, for a failure message.
  std::string RowsNotReadingTheirWindow(const std::string& prefix) const;
  bool Selected(HWND hwnd) const;
  // Every row as "caption=handle", "*" after a selected one: for failure messages.
  std::string RowsText() const;
  // Asks the form to close; true when the process then ended with exit code 0.
  bool Close();
  // Ends the process at once, as the task manager would; true when it ended.
  bool Kill();
  // Its visible message boxes.
  std::vector<HWND> Notices() const;
  // Waits until it shows a message box: a notice takes the foreground.
  bool WaitForNotice(DWORD timeout_ms = 5000) const;
};

// ALT+S in hwnd, brought to the front: true once its row shows selected.
// Wine 10 may still be handing the foreground on from a window hidden just
// before: ALT+S then selects where it went, so the press is tried again.
bool SelectWithAltS(const OrvexaProcess& p, HWND hwnd, int tries = 3);

}  // namespace w32test
