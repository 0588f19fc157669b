// The hot keys and the keyboard focus of the real program, driven from
// outside: presses 0 ms apart, the ALT release in Notepad typed on the X
// server's keyboard, the notice of keys that do not work, the keys of the
// copy that holds them and their take-over, the notice that follows it
// (closed, or told again shorter), the clean-up on a WM_QUIT and at the
// session's end, and the focus at start and after the form is activated
// again.
//   hotkeys_e2e.exe [--shot-flag FLAG] [--notice-only] ORVEXA_EXE
#include <windows.h>

#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

const char* const kAtoms[] = {"MyHotkey1", "MyHotkey2", "MyHotkey3"};

bool Selected(OrvexaProcess& p, const char* caption) {
  for (auto& r : ReadRemoteListView(p.lv))
    if (r.caption == caption) return r.selected;
  return false;
}

// The window's thread is in a menu's modal loop: its next letters are menu commands.
bool InMenuMode(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info) && (info.flags & GUI_INMENUMODE);
}

std::string EditText(HWND edit) {
  char text[64] = {};
  DWORD_PTR n = 0;
  SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                      Scaled(1000), &n);
  return text;
}

struct Notepad {
  PROCESS_INFORMATION pi{};
  HWND window = nullptr, edit = nullptr;
  bool Start() {
    if (!StartProcess(std::string("notepad.exe"), &pi)) return false;
    WaitFor([&] {
      window = FindTopLevelOf(pi.dwProcessId, [](HWND w) { return IsWindowVisible(w) && GetMenu(w) != nullptr; });
      return window != nullptr;
    }, 15000);
    edit = window ? FindChildByClass(window, L"Edit") : nullptr;
    return edit != nullptr;
  }
  ~Notepad() {
    if (!pi.hProcess) return;
    TerminateProcess(pi.hProcess, 0);  // it would ask to save its text
    WaitForSingleObject(pi.hProcess, Scaled(5000));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
};

// The keyboard focus of the form's thread, seen from outside.
HWND FocusOf(HWND form) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info) ? info.hwndFocus : nullptr;
}

std::string Describe(HWND hwnd) { return hwnd ? "\"" + Utf8FromWide(TextW(hwnd)) + "\"" : "none"; }

bool FocusIs(HWND form, HWND expected) {
  bool ok = WaitFor([&] { return FocusOf(form) == expected; }, 3000);
  return CHECK_MSG(ok, "focus on " + Describe(FocusOf(form)) + ", not " + Describe(expected));
}

// The notice's title and every text in it.
std::wstring NoticeText(HWND box) {
  std::wstring text = TextW(box);
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) text += L"\n" + TextW(c);
  return text;
}

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// The notice's line of that key.
std::wstring LineOf(const std::wstring& text, const wchar_t* key) {
  std::size_t at = text.find(key);
  if (at == std::wstring::npos) return {};
  return text.substr(at, text.find(L'\n', at) - at);
}

// The copy's notice, found by its title as a person finds it; nullptr when
// it shows none.
HWND NoticeOf(const OrvexaProcess& p) {
  const wchar_t* title = L"Orvexa：热键冲突";
  for (HWND w = FindWindowW(L"#32770", title); w; w = FindWindowExW(nullptr, w, L"#32770", title)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == p.pi.dwProcessId && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

HWND WaitForNotice(OrvexaProcess& p) {
  p.WaitForNotice();
  PumpFor(300);  // a second one would be there by now
  std::vector<HWND> boxes = p.Notices();
  CHECK_EQ(boxes.size(), 1u);
  return boxes.empty() ? nullptr : boxes[0];
}

// The form answers and is not disabled by a modal box.
void CheckNotBlocked(OrvexaProcess& p) {
  DWORD_PTR r;
  CHECK(SendMessageTimeoutW(p.form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, Scaled(1000), &r) != 0);
  CHECK(IsWindowEnabled(p.form));
  CHECK(IsWindowEnabled(GetWindow(p.form, GW_OWNER)));
}

// ALT+S selects target in p, ALT+X hides it and shows it again.
void CheckSelectHideShow(OrvexaProcess& p, HWND target) {
  CHECK_MSG(SelectWithAltS(p, target), p.RowsText());
  PumpFor(200);
  SendAltKey('X');
  CHECK(WaitFor([&] { return !IsWindowVisible(target); }, 3000));
  PumpFor(200);
  SendAltKey('X');
  CHECK(WaitFor([&] { return IsWindowVisible(target) != FALSE; }, 3000));
}

// Then ALT+D releases the selection.
void CheckKeysWork(OrvexaProcess& p, HWND target, const char* caption) {
  CheckSelectHideShow(p, target);
  PumpFor(200);
  SendAltKey('D');
  CHECK(WaitFor([&] { return !Selected(p, caption); }, 3000));
}

bool Ended(OrvexaProcess& p) {
  DWORD code = STILL_ACTIVE;
  bool ended = WaitForSingleObject(p.pi.hProcess, Scaled(10000)) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(p.pi.hProcess, &code) && code == 0;
  CloseHandle(p.pi.hProcess);
  CloseHandle(p.pi.hThread);
  return ended;
}

void CheckReleased() {
  for (const char* atom : kAtoms) CHECK_MSG(GlobalFindAtomA(atom) == 0, atom);
  int id = 1;
  for (WORD vk : {'X', 'S', 'D'}) {
    CHECK_MSG(RegisterHotKey(nullptr, id, MOD_ALT, vk), std::string(1, static_cast<char>(vk)));
    UnregisterHotKey(nullptr, id++);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  const std::string shot_flag = args.shot_flag, exe = args.exe;
  const bool notice_only = args.Has("--notice-only");  // at another DPI only the notice's looks are of interest
  TargetThread targets;
  HWND target = targets.CreateTarget("E2E Target");

  OrvexaProcess first;
  Section("start: no notice, the focus on the list");
  if (!CHECK(first.Start(exe))) return Report();
  CHECK(WaitFor([&] { return !ReadRemoteListView(first.lv).empty(); }, 10000));
  PumpFor(500);
  CHECK(first.Notices().empty());
  CHECK(FocusIs(first.form, first.lv));

  if (!notice_only) {
    Section("the focus comes back to the control that had it");
    SetForegroundWindow(first.form);
    CHECK(WaitFor([&] { return GetForegroundWindow() == first.form; }, 3000));
    SendKey(VK_TAB);  // the next control in tab order: the hide/show button
    HWND toggle = first.Button(L"隐藏/显示(ALT+X)");
    CHECK(FocusIs(first.form, toggle));
    BringToFront(target, 3000);
    SetForegroundWindow(first.form);  // as ALT+TAB does
    CHECK(FocusIs(first.form, toggle));
    HWND app = GetWindow(first.form, GW_OWNER);
    PostMessageW(first.form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    CHECK(WaitFor([&] { return IsIconic(app) && !IsWindowVisible(first.form); }, 3000));
    PostMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0);  // what its taskbar button does
    CHECK(WaitFor([&] { return IsWindowVisible(first.form) != FALSE; }, 3000));
    CHECK(FocusIs(first.form, toggle));
    SendKey(VK_TAB);
    SendKey(VK_TAB);
    SendKey(VK_TAB);
    SendKey(VK_TAB);  // round to the list
    CHECK(FocusIs(first.form, first.lv));
    BringToFront(target, 3000);
    SetForegroundWindow(first.form);
    CHECK(FocusIs(first.form, first.lv));
  }

  if (!notice_only) {
    // The program tells a repeat from a new press by the key's state, which
    // must follow input from another program while the hot key takes it:
    // were it always up, the repeats would toggle; always down, the next
    // press would not.
    Section("a held ALT+X toggles once; released and pressed again, once more");
    BringToFront(target, 3000);
    SendAltKey('S');
    CHECK(WaitFor([&] { return Selected(first, "E2E Target"); }, 3000));
    PumpFor(200);
    SendKeyEvent(VK_MENU, false);
    SendKeyEvent('X', false);
    CHECK(WaitFor([&] { return !IsWindowVisible(target); }, 3000));
    // auto-repeat as a keyboard makes it: the delay (250 ms at the shortest)
    // after the press, then the rate
    Sleep(250);
    for (int i = 0; i < 6; ++i) {
      SendKeyEvent('X', false);
      Sleep(40);
    }
    PumpFor(300);
    CHECK(!IsWindowVisible(target));
    SendKeyEvent('X', true);
    SendKeyEvent(VK_MENU, true);
    PumpFor(200);
    SendAltKey('X');
    CHECK(WaitFor([&] { return IsWindowVisible(target) != FALSE; }, 3000));
    PumpFor(200);
    SendAltKey('D');
    CHECK(WaitFor([&] { return !Selected(first, "E2E Target"); }, 3000));
  }

  if (!notice_only) {
    // As a macro tool or key remapper sends them: both messages are read
    // after both presses are over.
    Section("two ALT+X presses 0 ms apart toggle twice: hidden, then shown again");
    BringToFront(target, 3000);
    SendAltKey('S');
    CHECK(WaitFor([&] { return Selected(first, "E2E Target"); }, 3000));
    PumpFor(200);
    VisibilityCount hides(target);
    CHECK(hides.Hooked());
    SendAltKeyTimes('X', 2);
    CHECK(WaitFor([&] { return hides.Hides() == 1 && IsWindowVisible(target); }, 3000));
    PumpFor(300);
    CHECK_EQ(hides.Hides(), 1);
    CHECK(IsWindowVisible(target));
    SendAltKey('D');
    CHECK(WaitFor([&] { return !Selected(first, "E2E Target"); }, 3000));
  }

  if (!notice_only) {
    // Typed at a person's pace on the X server's keyboard: the message is
    // read while ALT is still down, as it is for a person's keystrokes.
    Section("ALT+S typed in Notepad: no menu armed, the letters typed next are its text");
    Notepad notepad;
    CHECK(notepad.Start());
    CHECK(BringToFront(notepad.window, 3000));
    // The check sees what a lone ALT does (one was lost once, right after Notepad came up).
    bool armed = false;
    for (int i = 0; i < 3 && !armed; ++i)
      armed = TypeThroughX(shot_flag, "key alt") && WaitFor([&] { return InMenuMode(notepad.window); }, 1000);
    CHECK_MSG(armed, "a lone ALT armed no menu");
    CHECK(TypeThroughX(shot_flag, "key Escape"));
    CHECK(WaitFor([&] { return !InMenuMode(notepad.window); }, 3000));
    CHECK(TypeThroughX(shot_flag, "keydown alt sleep 0.1 key s sleep 0.1 keyup alt"));
    CHECK(WaitFor([&] { return first.Selected(notepad.window); }, 3000));
    PumpFor(300);
    CHECK_MSG(!InMenuMode(notepad.window), "Notepad's menu bar is armed");
    CHECK(TypeThroughX(shot_flag, "type two"));
    CHECK(WaitFor([&] { return EditText(notepad.edit) == "two"; }, 3000));
    Log("Notepad's text: \"%s\"", EditText(notepad.edit).c_str());
    CHECK(TypeThroughX(shot_flag, "keydown alt sleep 0.1 key d sleep 0.1 keyup alt"));
    CHECK(WaitFor([&] { return !first.Selected(notepad.window); }, 3000));
  }

  Section("a second copy names the keys it cannot have; the first copy's keys work");
  OrvexaProcess second;
  CHECK(second.Start(exe));
  HWND box = WaitForNotice(second);
  std::wstring text = box ? NoticeText(box) : L"";
  Log("the notice: %s", Utf8FromWide(text).c_str());
  CHECK(Contains(text, L"热键冲突"));
  for (const wchar_t* key : {L"ALT+X", L"ALT+S", L"ALT+D"})
    CHECK_MSG(Contains(LineOf(text, key), L"另一个 Orvexa"), Utf8FromWide(key));
  CHECK(Contains(text, L"自动接管"));
  CHECK(box && NoticeOf(second) == box);
  Screenshot(shot_flag);
  CheckNotBlocked(second);
  CheckKeysWork(first, target, "E2E Target");
  CHECK(!Selected(second, "E2E Target"));
  CHECK(IsWindow(box));  // no click needed for any of this
  CHECK(second.Close());  // with the notice still open
  for (const char* atom : kAtoms) CHECK_MSG(GlobalFindAtomA(atom) != 0, atom);  // the first copy's
  if (notice_only) {
    CHECK(first.Close());
    return Report();
  }

  Section("closing the first copy gives a copy without keys working keys within 2 s; its notice closes");
  OrvexaProcess waiting;
  CHECK(waiting.Start(exe));
  CHECK(waiting.WaitForNotice());
  CHECK(NoticeOf(waiting) != nullptr);
  CHECK(first.Close());
  DWORD closed = GetTickCount();
  // The atoms went with the first copy; the one that takes the keys over adds them.
  bool taken = WaitFor([&] {
    for (const char* atom : kAtoms)
      if (GlobalFindAtomA(atom) == 0) return false;
    return true;
  }, 2000);
  CHECK(taken);
  Log("taken over %lu ms after the first copy ended", GetTickCount() - closed);
  CHECK(WaitFor([&] { return NoticeOf(waiting) == nullptr; }, 2000));
  Log("its notice gone %lu ms after the first copy ended", GetTickCount() - closed);
  PumpFor(1500);  // past the next retry, had it gone on: nothing comes back
  CHECK(waiting.Notices().empty());
  CheckKeysWork(waiting, target, "E2E Target");

  Section("a WM_QUIT from another program still releases the hot keys and atoms");
  PostMessageW(waiting.form, WM_QUIT, 0, 0);
  CHECK(Ended(waiting));
  CheckReleased();

  Section("another program holds ALT+D: only that key is named, the others work");
  CHECK(RegisterHotKey(nullptr, 9, MOD_ALT, 'D'));
  OrvexaProcess third;
  CHECK(third.Start(exe));
  box = WaitForNotice(third);
  text = box ? NoticeText(box) : L"";
  CHECK(Contains(LineOf(text, L"ALT+D"), L"其他程序"));
  CHECK(LineOf(text, L"ALT+X").empty() && LineOf(text, L"ALT+S").empty());
  CheckNotBlocked(third);
  CheckSelectHideShow(third, target);  // ALT+D is the other program's

  Section("a copy beside it: all three named; that copy ends: ALT+D alone; ALT+D freed: the notice closes");
  OrvexaProcess fourth;
  CHECK(fourth.Start(exe));
  box = WaitForNotice(fourth);
  text = box ? NoticeText(box) : L"";
  for (const wchar_t* key : {L"ALT+X", L"ALT+S", L"ALT+D"}) CHECK_MSG(!LineOf(text, key).empty(), Utf8FromWide(key));
  CHECK(third.Close());
  // ALT+X and ALT+S taken over: the notice told of them gives way to one of ALT+D alone.
  CHECK(WaitFor([&] {
    HWND now = NoticeOf(fourth);
    return now && LineOf(NoticeText(now), L"ALT+X").empty();
  }, 3000));
  PumpFor(300);  // a second one would be there by now
  CHECK_EQ(fourth.Notices().size(), 1u);
  box = NoticeOf(fourth);
  text = box ? NoticeText(box) : L"";
  Log("the notice now: %s", Utf8FromWide(text).c_str());
  CHECK(Contains(LineOf(text, L"ALT+D"), L"其他程序"));
  CHECK(LineOf(text, L"ALT+S").empty());
  CHECK(Contains(text, L"其余热键照常可用"));
  UnregisterHotKey(nullptr, 9);
  CHECK(WaitFor([&] { return NoticeOf(fourth) == nullptr; }, 3000));
  PumpFor(1500);
  CHECK(fourth.Notices().empty());
  CheckKeysWork(fourth, target, "E2E Target");

  Section("the session's end releases them too, and ends the program");
  DWORD_PTR answer = 0;
  CHECK(SendMessageTimeoutW(fourth.form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, Scaled(3000),
                            &answer));
  CHECK_EQ(answer, static_cast<DWORD_PTR>(TRUE));
  SendMessageTimeoutW(fourth.form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, Scaled(3000), &answer);
  CHECK(Ended(fourth));
  CheckReleased();
  return Report();
}
