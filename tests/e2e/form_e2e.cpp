// The real program under Wine, driven from outside as a user would: its
// layout and texts, the rows it shows, its buttons and its global hot keys.
//   form_e2e.exe --shot-flag FLAG ORVEXA_EXE
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;
using Kind = TargetThread::Kind;

namespace {

const char kChinese[] = "E2E \xD6\xD0\xCE\xC4\xB4\xB0\xBF\xDA";  // "E2E 中文窗口" in GBK
const char kFileName[] = "\xCE\xC4\xBC\xFE\xC3\xFB";             // "文件名"
const char kHandle[] = "\xBE\xE4\xB1\xFA";                       // "句柄"

// The running program, with what these tests read and do.
struct Program : OrvexaProcess {
  bool Start(const std::string& exe) {
    return OrvexaProcess::Start(exe) && WaitFor([&] { return !Rows().empty(); }, 10000);
  }
  std::vector<RemoteRow> Rows() { return ReadRemoteListView(lv); }
  // Our test windows' rows, "caption=handle*" with * for a selected row.
  std::string Ours() {
    std::string out;
    for (auto& r : Rows())
      if (r.caption.rfind("E2E ", 0) == 0) out += r.caption + "=" + r.handle_text + (r.selected ? "*" : "") + ";";
    return Utf8FromAnsi(out);
  }
  int SelectedCount() {
    int n = 0;
    for (auto& r : Rows()) n += r.selected;
    return n;
  }
  // The form's own surface paints, as when it is uncovered.
  void Repaint() { RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
  void Click(const wchar_t* caption) {
    HWND b = Button(caption);
    CHECK_MSG(b != nullptr, Utf8FromWide(caption));
    // In front, not only the foreground: a window still above it would take
    // the click. Under load Wine may still be activating one of the test's
    // windows from the step before, so a click it took is tried once more.
    bool clicked = false;
    for (int round = 0; round < 2 && !clicked; ++round) {
      CHECK_MSG(BringToFront(form, 3000), "form behind " + WindowsInFrontOf(form));
      clicked = ClickButton(b);
    }
    CHECK_MSG(clicked, Utf8FromWide(caption));
    PumpFor(300);
  }
  bool Responsive(DWORD timeout_ms) {
    DWORD_PTR r;
    return SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, Scaled(timeout_ms), &r) != 0;
  }
};

std::string Row(const char* caption, HWND hwnd, bool selected = false) {
  return Utf8FromAnsi(std::string(caption) + "=" + std::to_string(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFF) +
                      (selected ? "*" : "") + ";");
}

// ALT+S acts when the program gets to the hot key: its row shows selected.
bool WaitSelected(Program& p, const char* caption, HWND hwnd) {
  return WaitFor([&] { return p.Ours().find(Row(caption, hwnd, true)) != std::string::npos; }, 2000);
}

// Brings hwnd to the foreground and, as a rule, in front of the others.
// Should it stay behind one, the foreground is still what ALT+S takes.
void Bring(HWND hwnd) {
  if (!BringToFront(hwnd, 3000))
    CHECK_MSG(GetForegroundWindow() == hwnd, WindowTextUtf8(hwnd) + " behind " + WindowsInFrontOf(hwnd));
}

// Only the foreground: a window cannot get in front of a hung application's
// window until that answers again, and ALT+S takes the foreground window.
void BringForeground(HWND hwnd) {
  SetForegroundWindow(hwnd);
  CHECK_MSG(WaitFor([&] { return GetForegroundWindow() == hwnd; }, 3000), WindowTextUtf8(hwnd));
}

void PressAlt(WORD vk) {
  SendAltKey(vk);
  PumpFor(250);
}

RECT ClientRectOf(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The layout is stored for 96 DPI and scales with the screen.
int S(int v) {
  static const int dpi = [] {
    HDC dc = GetDC(nullptr);
    int d = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return d;
  }();
  return MulDiv(v, dpi, 96);
}

RECT Scaled(int left, int top, int width, int height) {
  return {S(left), S(top), S(left) + S(width), S(top) + S(height)};
}

void CheckLayout(Program& p) {
  Section(("layout and texts at " + std::to_string(S(96)) + " DPI").c_str());
  RECT wr, cr;
  GetWindowRect(p.form, &wr);
  GetClientRect(p.form, &cr);
  CHECK_EQ(wr.left, 307);
  CHECK_EQ(wr.top, 236);
  CHECK_EQ(cr.right, S(452));
  CHECK_EQ(cr.bottom, S(255));
  LONG style = GetWindowLongW(p.form, GWL_STYLE);
  CHECK((style & WS_SYSMENU) && (style & WS_MINIMIZEBOX));
  CHECK(!(style & WS_MAXIMIZEBOX) && !(style & WS_THICKFRAME));
  CHECK(TextW(p.form) == L"Orvexa窗口隐藏工具");
  HWND app = GetWindow(p.form, GW_OWNER);
  CHECK(app != nullptr && IsWindowVisible(app));
  CHECK(TextW(app) == L"Orvexa窗口隐藏软件 V1.0");  // the taskbar button's text

  struct Expected {
    const wchar_t* caption;
    RECT rect;
  } buttons[] = {{L"隐藏/显示(ALT+X)", Scaled(2, 2, 111, 25)},
                 {L"选择当前窗口(ALT+S)", Scaled(117, 2, 131, 25)},
                 {L"取消选择(ALT+D)", Scaled(251, 2, 103, 25)},
                 {L"重新列举所有", Scaled(359, 2, 86, 25)}};
  for (auto& b : buttons) {
    HWND h = p.Button(b.caption);
    CHECK_MSG(h != nullptr, Utf8FromWide(b.caption));
    if (!h) continue;
    RECT r = ClientRectOf(h, p.form);
    CHECK_MSG(EqualRect(&r, &b.rect), Utf8FromWide(b.caption));
  }
  RECT lr = ClientRectOf(p.lv, p.form), expected_lv = Scaled(0, 32, 452, 223);
  CHECK(EqualRect(&lr, &expected_lv));
  LONG lv_style = GetWindowLongW(p.lv, GWL_STYLE);
  CHECK((lv_style & LVS_TYPEMASK) == LVS_REPORT);
  CHECK((lv_style & LVS_SHOWSELALWAYS) && !(lv_style & LVS_SINGLESEL) && !(lv_style & LVS_EDITLABELS));
  auto columns = RemoteHeaderTexts(p.lv);
  CHECK_EQ(columns.size(), 2u);
  if (columns.size() == 2) {
    CHECK_EQ(columns[0].title, std::string(kFileName));
    CHECK_EQ(columns[0].width, S(260));
    CHECK_EQ(columns[1].title, std::string(kHandle));
    CHECK_EQ(columns[1].width, S(70));
  }
  // Tab order is the order of the children: lv1, btn3, btn4, btn5, btn6.
  std::vector<std::wstring> order;
  for (HWND c = GetWindow(p.form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) order.push_back(TextW(c));
  CHECK(order == (std::vector<std::wstring>{L"", L"隐藏/显示(ALT+X)", L"重新列举所有", L"选择当前窗口(ALT+S)",
                                            L"取消选择(ALT+D)"}));
}

#pragma pack(push, 2)
struct IconDirEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

void CheckResources(const std::string& exe) {
  Section("icon, version and manifest");
  HMODULE m = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!CHECK(m != nullptr)) return;
  HRSRC icon = FindResourceA(m, "MAINICON", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  if (CHECK(icon != nullptr)) {
    auto* dir = static_cast<const WORD*>(LockResource(LoadResource(m, icon)));
    auto* entry = reinterpret_cast<const IconDirEntry*>(dir + 3);
    CHECK_EQ(dir[2], 1);  // one image
    CHECK(entry->width == 32 && entry->height == 32 && entry->colors == 16);
  }
  CHECK(FindResourceA(m, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)) != nullptr);  // RT_VERSION
  CHECK(FindResourceA(m, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) != nullptr);  // RT_MANIFEST
  FreeLibrary(m);
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  const std::string shot_flag = args.shot_flag, exe = args.exe;
  const bool layout_only = args.Has("--layout-only");  // at another DPI only the layout is of interest
  TargetThread targets, frozen_thread;
  // Behind the mailbox, whose row it does not take: each has a row of its own.
  HWND mail = targets.CreateTarget("E2E Mail");
  HWND mailbox = targets.CreateTarget("E2E Mailbox - Inbox");
  const std::string mails = Row("E2E Mail", mail) + Row("E2E Mailbox - Inbox", mailbox);
  HWND alpha = targets.CreateTarget("E2E Alpha");
  HWND chinese = targets.CreateTarget(kChinese);
  targets.CreateTarget("E2E Fixed", Kind::FixedFrame);
  targets.CreateTarget("E2E Hidden", Kind::Hidden);
  targets.CreateTarget("", Kind::Untitled);

  Program p;
  Section("start: the list fills on the first paint");
  if (!CHECK(p.Start(exe))) return Report();
  CHECK_EQ(p.Ours(), Row("E2E Alpha", alpha) + mails + Row(kChinese, chinese));
  auto rows = p.Rows();
  for (std::size_t i = 1; i < rows.size(); ++i)
    CHECK(lstrcmpA(rows[i - 1].caption.c_str(), rows[i].caption.c_str()) < 0);
  HWND app = GetWindow(p.form, GW_OWNER);
  for (auto& r : rows) {
    CHECK(r.handle_text != std::to_string(reinterpret_cast<std::uintptr_t>(p.form) & 0xFFFFFFFF));
    CHECK(r.handle_text != std::to_string(reinterpret_cast<std::uintptr_t>(app) & 0xFFFFFFFF));
  }
  CHECK(!RegisterHotKey(nullptr, 1, MOD_ALT, 'X'));  // taken by the program
  CheckLayout(p);
  CheckResources(exe);
  if (layout_only) {
    Screenshot(shot_flag);
    CHECK(p.Close());
    return Report();
  }

  Section("a repaint keeps rows of hidden and closed windows; rebuilding drops them");
  ShowWindow(alpha, SW_HIDE);
  targets.Destroy(chinese);
  p.Repaint();
  CHECK_EQ(p.Ours(), Row("E2E Alpha", alpha) + mails + Row(kChinese, chinese));
  p.Click(L"重新列举所有");
  CHECK_EQ(p.Ours(), mails);
  ShowWindow(alpha, SW_SHOW);

  // A new window is also listed by the desktop watch (watch_e2e), which is
  // where the list view's own repaint is shown not to walk.
  Section("the form's paint lists a window opened meanwhile");
  HWND beta = targets.CreateTarget("E2E Beta");
  // Wine may still be placing the new window in the Z order: a walk then
  // passes it by, and the next one meets it.
  const std::string with_beta = Row("E2E Alpha", alpha) + Row("E2E Beta", beta) + mails;
  CHECK(WaitFor([&] {
    p.Repaint();
    return p.Ours() == with_beta;
  }, 3000));
  CHECK_EQ(p.Ours(), with_beta);

  Section("restoring from the taskbar refreshes without dropping rows");
  ShowWindow(alpha, SW_HIDE);
  PostMessageW(p.form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  CHECK(WaitFor([&] { return IsIconic(app) && !IsWindowVisible(p.form); }, 3000));
  HWND gamma = targets.CreateTarget("E2E Gamma");
  PostMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0);  // what its taskbar button does
  CHECK(WaitFor([&] { return IsWindowVisible(p.form) != FALSE; }, 3000));
  CHECK(WaitFor([&] { return p.Ours().find("E2E Gamma") != std::string::npos; }, 3000));
  CHECK_EQ(p.Ours(), Row("E2E Alpha", alpha) + Row("E2E Beta", beta) + Row("E2E Gamma", gamma) +
                         mails);
  ShowWindow(alpha, SW_SHOW);

  Section("the select button clicked with the mouse selects nothing");
  p.Click(L"选择当前窗口(ALT+S)");
  CHECK_EQ(p.SelectedCount(), 0);

  Section("ALT+S selects the window in front, in addition");
  Bring(alpha);
  PressAlt('S');
  CHECK(WaitSelected(p, "E2E Alpha", alpha));
  CHECK_EQ(GetForegroundWindow(), alpha);  // the hot key does not bring the form forward
  Bring(beta);
  PressAlt('S');
  CHECK(WaitSelected(p, "E2E Beta", beta));
  CHECK_EQ(p.Ours(), Row("E2E Alpha", alpha, true) + Row("E2E Beta", beta, true) + Row("E2E Gamma", gamma) +
                         mails);
  SetForegroundWindow(p.form);
  PumpFor(300);
  Screenshot(shot_flag);
  Bring(beta);

  Section("ALT+X hides, ALT+X shows, ALT+D shows and deselects");
  PressAlt('X');
  CHECK(WaitFor([&] { return !IsWindowVisible(alpha) && !IsWindowVisible(beta); }, 2000));
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(alpha) && IsWindowVisible(beta); }, 2000));
  PressAlt('X');
  CHECK(WaitFor([&] { return !IsWindowVisible(alpha) && !IsWindowVisible(beta); }, 2000));
  PressAlt('D');
  CHECK(WaitFor([&] { return IsWindowVisible(alpha) && IsWindowVisible(beta); }, 2000));
  CHECK_EQ(p.SelectedCount(), 0);

  Section("ALT+X with nothing selected changes nothing; after ALT+D the next ALT+X hides at once");
  PressAlt('X');
  CHECK(IsWindowVisible(alpha) && IsWindowVisible(beta));
  // ALT+D has just shown both windows: the foreground may still be moving on.
  CHECK_MSG(SelectWithAltS(p, alpha), p.RowsText());
  PressAlt('X');  // hides although the last action was a show
  CHECK(WaitFor([&] { return !IsWindowVisible(alpha); }, 2000));
  CHECK(IsWindowVisible(beta));
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(alpha) != FALSE; }, 2000));

  Section("a held-down ALT+X toggles once");
  Bring(alpha);
  HoldAltKey('X', 6);  // five repeats: each one would toggle again
  PumpFor(500);
  CHECK(!IsWindowVisible(alpha));
  PressAlt('X');  // released: the next press toggles
  CHECK(WaitFor([&] { return IsWindowVisible(alpha) != FALSE; }, 2000));
  PressAlt('D');

  Section("two windows with one title: ALT+X hides the one ALT+S chose, and after a repaint shows it");
  HWND twin1 = targets.CreateTarget("E2E Twin");
  HWND twin2 = targets.CreateTarget("E2E Twin");
  // The shared row keeps the twin the list met first; the user works in the other one.
  auto holds = [&](HWND twin) { return p.Ours().find(Row("E2E Twin", twin)) != std::string::npos; };
  CHECK(WaitFor([&] {
    p.Repaint();
    return holds(twin1) || holds(twin2);
  }, 3000));
  const HWND other = holds(twin1) ? twin1 : twin2;
  const HWND chosen = other == twin1 ? twin2 : twin1;
  Bring(chosen);
  PressAlt('S');
  CHECK(WaitSelected(p, "E2E Twin", chosen));
  PressAlt('X');
  CHECK(WaitFor([&] { return !IsWindowVisible(chosen); }, 2000));
  CHECK(IsWindowVisible(other));
  // Minimized and restored, as a user would: the visible twin must not take the row.
  PostMessageW(p.form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  CHECK(WaitFor([&] { return IsIconic(app) && !IsWindowVisible(p.form); }, 3000));
  PostMessageW(app, WM_SYSCOMMAND, SC_RESTORE, 0);
  CHECK(WaitFor([&] { return IsWindowVisible(p.form) != FALSE; }, 3000));
  p.Repaint();
  CHECK(p.Ours().find(Row("E2E Twin", chosen, true)) != std::string::npos);
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(chosen) != FALSE; }, 2000));
  CHECK(IsWindowVisible(other));
  PressAlt('D');
  targets.Destroy(twin1);
  targets.Destroy(twin2);

  Section("a hung application is hidden and shown without freezing the program");
  HWND frozen = frozen_thread.CreateTarget("E2E Frozen");
  p.Repaint();
  // Under Wine 10 the foreground can still move on after the twins' end:
  // SelectWithAltS presses ALT+S again if it went elsewhere.
  CHECK_MSG(SelectWithAltS(p, frozen), p.RowsText());
  CHECK_MSG(SelectWithAltS(p, alpha), p.RowsText());
  // The hang is stretched with every wait, so it outlasts them on a slow machine.
  frozen_thread.Hang(Scaled(8000));
  PumpFor(100);
  SendAltKey('X');
  CHECK(WaitFor([&] { return !IsWindowVisible(alpha); }, 2000));  // did not wait for the frozen one
  // Alpha's thread hands the foreground on only after alpha is gone, to the
  // frozen window behind it: bringing beta before that loses to the hand-over.
  CHECK(WaitFor([&] { return GetForegroundWindow() != alpha; }, 2000));
  // A program stuck waiting on the frozen window would answer this hot key
  // only when the frozen window answers again.
  // Alpha's hand-over can still take the foreground from beta on a busy
  // machine; ALT+S then selects the window it went to, so beta is tried again.
  bool beta_selected = false;
  for (int attempt = 1; attempt <= 3 && !beta_selected; ++attempt) {
    BringForeground(beta);
    SendAltKey('S');
    beta_selected = WaitFor([&] { return p.Ours().find(Row("E2E Beta", beta, true)) != std::string::npos; }, 1500);
    if (!beta_selected) Log("NOTE ALT+S try %d: the foreground went to \"%s\"", attempt,
                            WindowTextUtf8(GetForegroundWindow()).c_str());
  }
  CHECK(beta_selected);
  CHECK(p.Responsive(1000));
  // still visible: its thread has not yet taken the hide, so it still hangs
  CHECK_MSG(IsWindowVisible(frozen), "answered while the other application hung");
  CHECK(WaitFor([&] { return !IsWindowVisible(frozen); }, 12000));  // once it answers again
  // The keys go to the program's form, in front: the test's own window
  // threads are still catching up on the hang's hand-overs.
  Bring(p.form);
  PressAlt('X');  // beta is still visible: the whole selection hides
  CHECK_MSG(WaitFor([&] { return !IsWindowVisible(beta); }, 2000), "in front: " + WindowTextUtf8(GetForegroundWindow()));
  frozen_thread.Hang(Scaled(3000));
  PumpFor(100);
  SendAltKey('X');
  CHECK_MSG(WaitFor([&] { return IsWindowVisible(alpha) && IsWindowVisible(beta); }, 2000),
            "in front: " + WindowTextUtf8(GetForegroundWindow()));
  CHECK(p.Responsive(1000));
  CHECK(WaitFor([&] { return IsWindowVisible(frozen) != FALSE; }, 8000));
  PressAlt('D');

  Section("a second copy gets no hot keys and leaves the first copy's alone");
  Program second;
  CHECK(second.Start(exe));
  CHECK(second.WaitForNotice());  // it comes forward: then beta goes in front of it
  Bring(beta);
  PressAlt('S');
  CHECK(WaitSelected(p, "E2E Beta", beta));
  CHECK_EQ(second.SelectedCount(), 0);
  CHECK(second.Close());
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) CHECK_MSG(GlobalFindAtomA(atom) != 0, atom);
  PressAlt('X');
  CHECK(WaitFor([&] { return !IsWindowVisible(beta); }, 2000));
  PressAlt('X');
  CHECK(WaitFor([&] { return IsWindowVisible(beta) != FALSE; }, 2000));

  Section("closing ends the program; hidden windows stay hidden; the keys are free again");
  PressAlt('X');
  CHECK(WaitFor([&] { return !IsWindowVisible(beta); }, 2000));
  CHECK(p.Close());
  CHECK(!IsWindowVisible(beta));
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) CHECK_MSG(GlobalFindAtomA(atom) == 0, atom);
  int id = 1;
  for (WORD vk : {'X', 'S', 'D'}) {
    CHECK_MSG(RegisterHotKey(nullptr, id, MOD_ALT, vk), std::string(1, static_cast<char>(vk)));
    UnregisterHotKey(nullptr, id++);
  }

  Section("a killed copy's atoms stay: the next copy holds the keys but deletes only references it added");
  Program killed;
  CHECK(killed.Start(exe));
  CHECK(killed.Kill());
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) CHECK_MSG(GlobalFindAtomA(atom) != 0, atom);
  Program next;
  CHECK(next.Start(exe));
  CHECK(!RegisterHotKey(nullptr, 1, MOD_ALT, 'X'));  // the new copy holds it
  CHECK(next.Notices().empty());
  CHECK(next.Close());
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) CHECK_MSG(GlobalFindAtomA(atom) != 0, atom);
  CHECK(RegisterHotKey(nullptr, 1, MOD_ALT, 'X'));
  UnregisterHotKey(nullptr, 1);
  return Report();
}
