// Sets the scene for run.sh's screenshot: some of Wine's own programs, each
// waited for until its window shows, then our program last, in front and with
// its list filled. Prints what is on the screen; exits 0 once it is ready.
//   showcase.exe ORVEXA_EXE
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

bool IsMainWindow(HWND hwnd) { return IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER); }

std::set<HWND> MainWindows() {
  std::set<HWND> all;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
    if (IsMainWindow(w)) all.insert(w);
  return all;
}

// Starts a program and waits for a main window to show that was not there
// before; nullptr if none does. Whichever process owns it: a launcher may hand
// over to another process (Wine's regedit does, on some machines).
HWND StartAndWait(const char* program) {
  std::set<HWND> before = MainWindows();
  PROCESS_INFORMATION pi{};
  if (!StartProcess(std::string(program), &pi)) return nullptr;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  HWND shown = nullptr;
  WaitFor(
      [&] {
        for (HWND w : MainWindows())
          if (!before.count(w)) return (shown = w) != nullptr;
        return false;
      },
      30000);
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  if (args.programs.size() != 1) {
    Log("usage: showcase.exe ORVEXA_EXE");
    return 2;
  }
  for (const char* program : {"notepad", "winemine", "regedit"}) {
    HWND shown = StartAndWait(program);
    if (CHECK_MSG(shown, std::string(program) + " shows no window"))
      Log("%s shows \"%s\"", program, WindowTextUtf8(shown).c_str());
  }
  OrvexaProcess orvexa;
  if (!CHECK_MSG(orvexa.Start(args.exe, 30000), "the program's form did not show")) return Report();
  CHECK_MSG(BringToFront(orvexa.form, 10000), "in front of it: " + WindowsInFrontOf(orvexa.form));
  std::vector<RemoteRow> rows;
  CHECK_MSG(WaitFor([&] { return !(rows = ReadRemoteListView(orvexa.lv)).empty(); }, 10000), "its list stays empty");
  Log("in front: \"%s\", listing %zu windows:", WindowTextUtf8(orvexa.form).c_str(), rows.size());
  for (const RemoteRow& row : rows)
    Log("  %s  %s", Utf8FromAnsi(row.caption).c_str(), row.handle_text.c_str());
  return Report();
}
