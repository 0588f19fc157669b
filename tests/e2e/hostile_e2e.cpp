// Messages that any other program can post or send to the running program
// must never bring it down: commands naming windows that are not its
// buttons, notifications that did not come from its controls, a window's
// creation and end that did not happen, a control's requests naming memory
// that is not its own. Afterwards it still answers, lists, hides and ends
// with exit code 0.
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
// vcl::TDesktopRefresh::kTimer: the form's delay after a desktop change.
const WPARAM kDesktopChangeTimer = 0x4F44;

enum class To { kForm, kListView, kHeader };

struct Hostile {
  const char* name;
  To to;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
  bool sent = false;  // else posted
};

HWND Receiver(const OrvexaProcess& p, To to) {
  if (to == To::kHeader) return reinterpret_cast<HWND>(SendMessageW(p.lv, LVM_GETHEADER, 0, 0));
  return to == To::kListView ? p.lv : p.form;
}

void Deliver(const OrvexaProcess& p, const Hostile& h) {
  if (h.msg == WM_NULL) SetWindowLongPtrW(p.form, GWLP_USERDATA, h.lparam);  // Wine lets any program
  if (!h.sent) {
    PostMessageW(Receiver(p, h.to), h.msg, h.wparam, h.lparam);
    return;
  }
  // The system copies a CREATESTRUCT to the receiver; its creation parameter is ours to choose.
  CREATESTRUCTW create{};
  create.lpCreateParams = reinterpret_cast<void*>(h.lparam);
  LPARAM lparam = h.msg == WM_NCCREATE || h.msg == WM_CREATE ? reinterpret_cast<LPARAM>(&create) : h.lparam;
  DWORD_PTR result = 0;
  SendMessageTimeoutW(Receiver(p, h.to), h.msg, h.wparam, lparam, SMTO_ABORTIFHUNG, 3000, &result);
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
  const std::string exe = ParseArgs(argc, argv).exe;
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
      {"BN_CLICKED naming its list view", To::kForm, WM_COMMAND, clicked, reinterpret_cast<LPARAM>(p.lv)},
      {"BN_CLICKED naming another program's window", To::kForm, WM_COMMAND, clicked,
       reinterpret_cast<LPARAM>(stranger)},
      {"WM_NOTIFY posted with no header", To::kForm, WM_NOTIFY, 0, 0},
      {"WM_NOTIFY posted with a pointer that is not its own", To::kForm, WM_NOTIFY, 0, kGarbage},
      {"WM_NOTIFY posted to its list view", To::kListView, WM_NOTIFY, 0, kGarbage},
      {"the form's user data overwritten", To::kForm, WM_NULL, 0, kGarbage},
      {"WM_TIMER naming the desktop watch's delay", To::kForm, WM_TIMER, kDesktopChangeTimer, 0},
      {"WM_TIMER naming a callback that is not one", To::kForm, WM_TIMER, kDesktopChangeTimer, kGarbage},
      {"WM_NCDESTROY posted to the form", To::kForm, WM_NCDESTROY, 0, 0},
      {"WM_NCDESTROY sent to the form", To::kForm, WM_NCDESTROY, 0, 0, true},
      {"WM_DESTROY posted to the form", To::kForm, WM_DESTROY, 0, 0},
      {"WM_NCCREATE sent naming a form that is not one", To::kForm, WM_NCCREATE, 0, kGarbage, true},
      {"LVM_GETITEMRECT posted with a pointer that is not its own", To::kListView, LVM_GETITEMRECT, 0, kGarbage},
      {"HDM_GETITEMRECT posted to its header with a pointer that is not its own", To::kHeader, HDM_GETITEMRECT, 0,
       kGarbage},
  };
  // Renamed before each message: its new row shows the program still lists.
  HWND marker = targets.CreateTarget("E2E Marker");
  for (std::size_t i = 0; i < sizeof messages / sizeof *messages; ++i) {
    Section(messages[i].name);
    std::string title = "E2E After " + std::to_string(i);
    SetWindowTextA(marker, title.c_str());
    Deliver(p, messages[i]);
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
