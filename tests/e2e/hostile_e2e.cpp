// Messages that any other program can post to the running program
// must never bring it down: commands naming windows that are not its
// buttons, notifications that did not come from its controls. Afterwards it
// still answers, lists, hides and ends with exit code 0.
//   hostile_e2e.exe [--shot-flag FLAG] ORVEXA_EXE
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

// Points nowhere in the program's address space.
const LPARAM kGarbage = 0x1234;
// vcl::TForm::kDesktopChangeTimer: the form's delay after a desktop change.
const WPARAM kDesktopChangeTimer = 0x4F44;

struct Hostile {
  const char* name;
  bool to_list_view;  // else to the form
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

void Post(const OrvexaProcess& p, const Hostile& h) {
  if (h.msg == WM_NULL) SetWindowLongPtrW(p.form, GWLP_USERDATA, h.lparam);  // Wine lets any program
  PostMessageW(h.to_list_view ? p.lv : p.form, h.msg, h.wparam, h.lparam);
}

// ALT+S on target, then a posted click on the form's own hide/show button.
void CheckStillHides(OrvexaProcess& p, HWND target) {
  Section("a posted click on its own button is still a click");
  CHECK_MSG(SelectWithAltS(p, target), p.RowsText());
  HWND toggle = p.Button(L"隐藏/显示(ALT+X)");
  CHECK(toggle != nullptr);
  PostMessageW(p.form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(toggle), BN_CLICKED), reinterpret_cast<LPARAM>(toggle));
  CHECK_MSG(WaitFor([&] { return !IsWindowVisible(target); }, 3000), p.RowsText());
  SendAltKey('X');
  CHECK_MSG(WaitFor([&] { return IsWindowVisible(target) != FALSE; }, 3000),
            p.RowsText() + " in front: \"" + WindowTextUtf8(GetForegroundWindow()) + "\"");
}

bool Listed(OrvexaProcess& p, const std::string& caption) {
  bool answered;  // a program that stopped answering lists nothing
  for (auto& r : ReadRemoteListView(p.lv, 1000, &answered))
    if (r.caption == caption) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string exe;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--shot-flag" && i + 1 < argc)
      ++i;
    else
      exe = a;
  }
  TargetThread targets;
  HWND target = targets.CreateTarget("E2E Target");
  // Another program's window whose user data is anything but the program's.
  HWND stranger = targets.CreateTarget("E2E Stranger", TargetThread::Kind::Hidden);
  SetWindowLongPtrW(stranger, GWLP_USERDATA, static_cast<LONG_PTR>(kGarbage));

  OrvexaProcess p;
  Section("start");
  if (!CHECK(p.Start(exe)) || !CHECK(WaitFor([&] { return Listed(p, "E2E Target"); }, 10000))) return Report();

  const WPARAM clicked = MAKEWPARAM(0, BN_CLICKED);
  const Hostile messages[] = {
      {"BN_CLICKED naming its list view", false, WM_COMMAND, clicked, reinterpret_cast<LPARAM>(p.lv)},
      {"BN_CLICKED naming another program's window", false, WM_COMMAND, clicked,
       reinterpret_cast<LPARAM>(stranger)},
      {"WM_NOTIFY posted with no header", false, WM_NOTIFY, 0, 0},
      {"WM_NOTIFY posted with a pointer that is not its own", false, WM_NOTIFY, 0, kGarbage},
      {"WM_NOTIFY posted to its list view", true, WM_NOTIFY, 0, kGarbage},
      {"the form's user data overwritten", false, WM_NULL, 0, kGarbage},
      {"WM_TIMER naming the desktop watch's delay", false, WM_TIMER, kDesktopChangeTimer, 0},
      {"WM_TIMER naming a callback that is not one", false, WM_TIMER, kDesktopChangeTimer, kGarbage},
  };
  // Renamed before each message: its new row shows the program still lists.
  HWND marker = targets.CreateTarget("E2E Marker");
  for (std::size_t i = 0; i < sizeof messages / sizeof *messages; ++i) {
    Section(messages[i].name);
    std::string title = "E2E After " + std::to_string(i);
    SetWindowTextA(marker, title.c_str());
    Post(p, messages[i]);
    // The form paints only when no posted message waits, so the row shows
    // that the message above was handled.
    RedrawWindow(p.form, nullptr, nullptr, RDW_INVALIDATE);
    if (CHECK_MSG(WaitFor([&] { return Listed(p, title); }, 5000), "it no longer answers")) continue;
    p.Kill();  // a fresh copy for the next message
    if (!CHECK(p.Start(exe))) return Report();
  }
  CheckStillHides(p, target);

  Section("closing ends it with exit code 0");
  CHECK(p.Close());
  return Report();
}
