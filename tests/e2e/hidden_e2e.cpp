// A window hidden through the real program can always be brought back:
// after "重新列举所有", and by the next copy after the program closed or was
// killed. Its mark, a window property by name, leaves the global atom table
// and the window's properties as they were.
//   hidden_e2e.exe [--shot-flag FLAG] [--shot-only] ORVEXA_EXE
// --shot-only (the 144 DPI run): the list with hidden rows, for the screenshot.
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

struct Program : OrvexaProcess {
  bool Start(const std::string& exe) {
    return OrvexaProcess::Start(exe) && WaitFor([&] { return !ReadRemoteListView(lv).empty(); }, 10000);
  }
  // The user clicks the row that holds hwnd, as the only way to choose a hidden window.
  // Wine 10 now and then leaves the form behind a first SetForegroundWindow:
  // BringToFront asks again each second.
  bool BringForm() { return BringToFront(form, 9000); }
  bool ClickRow(HWND hwnd) {
    if (!BringForm()) return false;
    int i = RowOf(hwnd);
    RECT r;
    if (i < 0 || !RemoteItemRect(lv, i, &r)) return false;
    ClickAt({r.left + 20, (r.top + r.bottom) / 2});
    return WaitFor([&] { return Selected(hwnd); }, 2000);
  }
  void ClickButton(const wchar_t* caption) {
    CHECK_MSG(BringForm(), "form behind " + WindowsInFrontOf(form) + ", in front: \"" +
                               WindowTextUtf8(GetForegroundWindow()) + "\"");
    CHECK_MSG(w32test::ClickButton(Button(caption)), Utf8FromWide(caption));
    PumpFor(300);
  }
};

void PressAlt(WORD vk) {
  SendAltKey(vk);
  PumpFor(250);
}

// The form paints, and so walks, when its window is invalidated.
void Repaint(Program& p) { RedrawWindow(p.form, nullptr, nullptr, RDW_INVALIDATE); }

// ALT+S in the window, then ALT+X: hidden, and the foreground gone on.
void HideWithHotKeys(Program& p, HWND hwnd) {
  CHECK_MSG(SelectWithAltS(p, hwnd), p.RowsText());
  PressAlt('X');
  CHECK_MSG(WaitFor([&] { return !IsWindowVisible(hwnd); }, 2000), p.RowsText());
  WaitFor([&] { return GetForegroundWindow() != hwnd; }, 2000);
}

std::set<std::string> GlobalAtoms() {
  std::set<std::string> names;
  for (unsigned a = 0xC000; a <= 0xFFFF; ++a) {
    char name[256];
    if (GlobalGetAtomNameA(static_cast<ATOM>(a), name, sizeof name)) names.insert(name);
  }
  return names;
}

BOOL CALLBACK AddProp(HWND, LPSTR name, HANDLE, ULONG_PTR out) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(out);
  names->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name)) : name);
  return TRUE;
}

std::vector<std::string> Props(HWND hwnd) {
  std::vector<std::string> names;
  EnumPropsExA(hwnd, AddProp, reinterpret_cast<LPARAM>(&names));
  return names;
}

// The hide/show toggle clicked, as its button's notification: the path ALT+X takes.
void Toggle(Program& p) {
  PostMessageW(p.form, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(p.Button(L"隐藏/显示(ALT+X)")));
}

void HideAndShowRounds(Program& p, HWND target) {
  Section("200 hide/show rounds leave the global atoms and the window's properties as they were");
  std::set<std::string> atoms = GlobalAtoms();
  std::vector<std::string> props = Props(target);
  CHECK(GlobalFindAtomA(kHiddenMark) == 0);
  HideWithHotKeys(p, target);
  CHECK(GetPropA(target, kHiddenMark) != nullptr);
  CHECK(GlobalFindAtomA(kHiddenMark) != 0);
  Repaint(p);  // its walk finds the window hidden
  CHECK(WaitFor([&] { return GetPropA(target, kHideSeen) != nullptr; }, 2000));
  CHECK_EQ(Props(target).size(), props.size() + 2);
  int rounds = 1, failed = 0;
  for (; rounds <= 200 && failed == 0; ++rounds) {
    Toggle(p);
    if (!WaitFor([&] { return IsWindowVisible(target) != FALSE; }, 2000)) ++failed;
    if (rounds == 200) break;
    Toggle(p);
    if (!WaitFor([&] { return !IsWindowVisible(target); }, 2000)) ++failed;
  }
  CHECK_MSG(failed == 0, "round " + std::to_string(rounds));
  CHECK(WaitFor([&] { return GetPropA(target, kHiddenMark) == nullptr; }, 2000));
  CHECK(Props(target) == props);
  CHECK(GlobalAtoms() == atoms);
  CHECK(GlobalFindAtomA(kHiddenMark) == 0);  // no reference was left behind
  CHECK(GlobalFindAtomA(kHideSeen) == 0);
  PressAlt('D');
}

// Its own program shows a window the program hid: it is no longer the
// program's to show, so the first ALT+X hides it.
void ShownAgainByItsProgram(Program& p, HWND target) {
  Section("hidden, found hidden, shown again by its own program: the next walk takes its marks, ALT+X hides it");
  HideWithHotKeys(p, target);
  Repaint(p);
  CHECK(WaitFor([&] { return GetPropA(target, kHideSeen) != nullptr; }, 2000));
  ShowWindow(target, SW_SHOWNA);
  Repaint(p);
  CHECK(WaitFor([&] { return GetPropA(target, kHiddenMark) == nullptr && GetPropA(target, kHideSeen) == nullptr; }, 2000));
  PressAlt('X');
  CHECK_MSG(WaitFor([&] { return !IsWindowVisible(target); }, 2000), p.RowsText());
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(target) != FALSE; }, 2000));
  PressAlt('D');
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  const std::string shot_flag = args.shot_flag, exe = args.exe;
  const bool shot_only = args.Has("--shot-only");
  TargetThread targets;
  HWND rounds = targets.CreateTarget("E2E Rounds");
  HWND draft = targets.CreateTarget("E2E Draft");
  HWND notes = targets.CreateTarget("E2E Notes");
  targets.CreateTarget("E2E Visible");

  Program p;
  Section("start");
  if (!CHECK(p.Start(exe))) return Report();
  if (!shot_only) {
    HideAndShowRounds(p, rounds);
    ShownAgainByItsProgram(p, rounds);
  }

  Section("hide, 重新列举所有: the rows stay, drawn grey, and ALT+X shows the window");
  HideWithHotKeys(p, notes);
  HideWithHotKeys(p, draft);
  p.ClickButton(L"重新列举所有");
  // The rebuild clears the selection and lists the hidden windows again.
  CHECK_MSG(WaitFor([&] { return p.RowOf(notes) >= 0 && !p.Selected(notes); }, 2000), p.RowsText());
  CHECK_MSG(WaitFor([&] { return p.RowOf(draft) >= 0 && !p.Selected(draft); }, 2000), p.RowsText());
  CHECK(p.ClickRow(notes));
  PumpFor(300);
  Screenshot(shot_flag);  // Notes selected and hidden, Draft hidden
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(notes) != FALSE; }, 2000));
  CHECK(!IsWindowVisible(draft));
  CHECK(GetPropA(notes, kHiddenMark) == nullptr);
  if (shot_only) {
    CHECK(p.ClickRow(draft));
    PressAlt('X');
    CHECK(WaitFor([&] { return IsWindowVisible(draft) != FALSE; }, 2000));
    CHECK(p.Close());
    return Report();
  }

  Section("hide, close: the next copy lists the window and ALT+X shows it");
  CHECK(p.Close());
  CHECK(!IsWindowVisible(draft));
  Program next;
  if (!CHECK(next.Start(exe))) return Report();
  CHECK(next.ClickRow(draft));
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(draft) != FALSE; }, 2000));
  CHECK(GetPropA(draft, kHiddenMark) == nullptr);  // set by one copy, removed by another
  PressAlt('D');

  Section("hide, kill: the next copy lists the window and ALT+X shows it");
  HideWithHotKeys(next, notes);
  CHECK(next.Kill());
  CHECK(!IsWindowVisible(notes));
  Program after;
  if (!CHECK(after.Start(exe))) return Report();
  CHECK(after.ClickRow(notes));
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(notes) != FALSE; }, 2000));
  CHECK(IsWindowVisible(draft));
  CHECK(after.Close());
  CHECK(GlobalFindAtomA(kHiddenMark) == 0);  // every mark went with its show
  return Report();
}
