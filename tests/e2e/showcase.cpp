// Sets the scene for run.sh's screenshot: some of Wine's own programs, each
// waited for until its window shows, then our program last, in front and with
// its list filled. Prints what is on the screen; exits 0 once it is ready.
//   showcase.exe ORVEXA_EXE
#include <windows.h>

#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

// Starts a program and waits for its main window to show; nullptr if it never does.
HWND StartAndWait(const char* program) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::string cmd = program;
  if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  auto is_main = [](HWND hwnd) { return IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER); };
  HWND shown = nullptr;
  WaitFor([&] { return (shown = FindTopLevelOf(pi.dwProcessId, is_main)) != nullptr; }, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    Log("usage: showcase.exe ORVEXA_EXE");
    return 2;
  }
  for (const char* program : {"notepad", "winemine", "regedit"}) {
    HWND shown = StartAndWait(program);
    CHECK_MSG(shown, std::string(program) + " shows no window");
  }
  OrvexaProcess orvexa;
  if (!CHECK_MSG(orvexa.Start(argv[1], 30000), "the program's form did not show")) return Report();
  CHECK_MSG(BringToFront(orvexa.form, 10000), "in front of it: " + WindowsInFrontOf(orvexa.form));
  std::vector<RemoteRow> rows;
  CHECK_MSG(WaitFor([&] { return !(rows = ReadRemoteListView(orvexa.lv)).empty(); }, 10000), "its list stays empty");
  Log("in front: \"%s\", listing %zu windows:", WindowTextUtf8(orvexa.form).c_str(), rows.size());
  for (const RemoteRow& row : rows)
    Log("  %s  %s", Utf8FromAnsi(row.caption).c_str(), row.handle_text.c_str());
  return Report();
}
