// One window, one row, from outside: a renamed window keeps its row, which
// reads the new title once the form is activated (also in bulk, round after
// round); titles that share a row read the window the row holds; ALT+X
// decides by what the user sees: a window its own program showed again is
// hidden by the first press, with or without a refresh in between, and a
// burst of presses sent at once, faster than the target's program answers,
// ends as its count's parity says; a hide that a hung program has not carried
// out keeps its grey look through 重新列举所有.
//   onerow_e2e.exe [--shot-flag FLAG] ORVEXA_EXE
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;
using Kind = TargetThread::Kind;

namespace {

struct Program : OrvexaProcess {
  bool Start(const std::string& exe) {
    return OrvexaProcess::Start(exe) && WaitFor([&] { return !ReadRemoteListView(lv).empty(); }, 10000);
  }
  bool Listed(const std::string& caption) const {
    for (auto& r : ReadRemoteListView(lv))
      if (r.caption == caption) return true;
    return false;
  }
  // Exactly one row holds hwnd, and it reads caption.
  bool OneRowReads(HWND hwnd, const std::string& caption) const {
    std::vector<RemoteRow> rows = RowsHolding(hwnd);
    return rows.size() == 1 && rows[0].caption == caption;
  }
};

std::string Numbered(const char* fmt, int a, int b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// The form activated, from behind another window: its activation refreshes the list.
// Wine 10 now and then leaves the form behind a first SetForegroundWindow:
// BringToFront asks again each second.
bool Activate(Program& p, HWND front) {
  return BringToFront(front, 3000) && BringToFront(p.form, 9000);
}

// A refresh seen from outside: the probe window retitled before the form's
// activation, and its row reading the new title afterwards.
class Probe {
 public:
  Probe(TargetThread& thread, const POINT& at) : hwnd_(thread.CreateTarget(Title().c_str(), Kind::Qualifying, &at)) {}
  HWND Hwnd() const { return hwnd_; }
  bool Refresh(Program& p) {
    ++n_;
    SetWindowTextA(hwnd_, Title().c_str());
    return Activate(p, hwnd_) && WaitFor([&] { return p.Listed(Title()); }, 3000);
  }

 private:
  std::string Title() const { return Numbered("E2E Probe %d", n_); }
  int n_ = 1;
  HWND hwnd_;
};

// ---------------------------------------------------------------- renames
void Renamed(Program& p, TargetThread& targets, HWND front) {
  Section("a renamed window keeps its row, selected: the activation makes it read the new title");
  const POINT at{660, 0};
  HWND w = targets.CreateTarget("E2E Before", Kind::Qualifying, &at);
  CHECK(WaitFor([&] { return p.OneRowReads(w, "E2E Before"); }, 3000));
  CHECK_MSG(SelectWithAltS(p, w), p.RowsText());
  BringToFront(front, 3000);
  SetWindowTextA(w, "E2E After");
  CHECK(Activate(p, front));
  CHECK_MSG(WaitFor([&] { return p.OneRowReads(w, "E2E After"); }, 3000), p.RowsText());
  PumpFor(300);  // a second row would be there by now
  CHECK_MSG(p.OneRowReads(w, "E2E After") && !p.Listed("E2E Before"), p.RowsText());
  CHECK_MSG(p.Selected(w), p.RowsText());
  SendAltKey('D');
  CHECK(WaitFor([&] { return !p.Selected(w); }, 3000));
  targets.Destroy(w);

  constexpr int kWindows = 8, kRounds = 5;
  Section("8 windows renamed in 5 rounds, the form activated after each: one row a window, its title");
  std::vector<HWND> bulk;
  for (int i = 0; i < kWindows; ++i) {
    const POINT place{780 + 10 * i, 260 + 20 * i};
    bulk.push_back(targets.CreateTarget(Numbered("E2E Bulk %d (%d)", i, 0).c_str(), Kind::Qualifying, &place));
  }
  auto all_read = [&](int round) {
    for (int i = 0; i < kWindows; ++i)
      if (!p.OneRowReads(bulk[i], Numbered("E2E Bulk %d (%d)", i, round))) return false;
    return true;
  };
  CHECK(Activate(p, front) && WaitFor([&] { return all_read(0); }, 3000));
  for (int round = 1; round <= kRounds; ++round) {
    for (int i = 0; i < kWindows; ++i) SetWindowTextA(bulk[i], Numbered("E2E Bulk %d (%d)", i, round).c_str());
    CHECK_MSG(Activate(p, front) && WaitFor([&] { return all_read(round); }, 3000),
              "round " + std::to_string(round) + ": " + p.RowsText());
  }
  int rows = 0;
  for (auto& r : ReadRemoteListView(p.lv)) rows += r.caption.rfind("E2E Bulk ", 0) == 0;
  CHECK_EQ(rows, kWindows);
  CHECK_MSG(p.RowsNotReadingTheirWindow("E2E ").empty(), p.RowsNotReadingTheirWindow("E2E "));
  for (HWND w : bulk) targets.Destroy(w);
}

// Titles equal but for case, or one a prefix of the other, share a row; it
// reads the window it holds, whichever the walk gave it.
void Shared(Program& p, TargetThread& targets) {
  Section("a shared row reads the title of the window it holds, after 重新列举所有");
  const POINT a{780, 260}, b{800, 300}, c{820, 340};
  HWND juice = targets.CreateTarget("E2E Orange juice", Kind::Qualifying, &a);
  HWND orange = targets.CreateTarget("E2E Orange", Kind::Qualifying, &b);
  HWND upper = targets.CreateTarget("E2E ORANGE JUICE", Kind::Qualifying, &c);
  CHECK(BringToFront(p.form, 9000));
  CHECK_MSG(ClickButton(p.Button(L"重新列举所有")), "the rebuild's click");
  PumpFor(300);
  CHECK_MSG(WaitFor([&] { return p.RowOf(juice) >= 0 || p.RowOf(orange) >= 0 || p.RowOf(upper) >= 0; }, 3000),
            p.RowsText());
  CHECK_MSG(p.RowsNotReadingTheirWindow("E2E ").empty(), p.RowsNotReadingTheirWindow("E2E "));
  for (HWND w : {juice, orange, upper}) targets.Destroy(w);
}

// ---------------------------------------------------------------- re-shown
void ShowOnItsThread(void* hwnd) { ShowWindow(static_cast<HWND>(hwnd), SW_SHOW); }

void ReShown(Program& p, TargetThread& targets, Probe& probe) {
  for (bool refresh : {false, true}) {
    Section(refresh ? "hidden, the list refreshed, shown again by its own program, refreshed: the first ALT+X hides it"
                    : "hidden, shown again by its own program, no refresh: the first ALT+X hides it");
    const POINT at{660, 0};
    HWND w = targets.CreateTarget(refresh ? "E2E Shown again" : "E2E Reshown", Kind::Qualifying, &at);
    CHECK_MSG(WaitFor([&] { return p.RowOf(w) >= 0; }, 3000), p.RowsText());
    CHECK_MSG(SelectWithAltS(p, w), p.RowsText());
    BringToFront(probe.Hwnd(), 3000);  // the hide moves no foreground
    SendAltKey('X');
    CHECK(WaitFor([&] { return !IsWindowVisible(w); }, 3000));
    // Its program shows it a second later, after the walks that look for
    // the hide have found it done.
    PumpFor(1000);
    if (refresh) CHECK(probe.Refresh(p));
    targets.Post(ShowOnItsThread, w);
    CHECK(WaitFor([&] { return IsWindowVisible(w) != FALSE; }, 3000));
    if (refresh) CHECK(probe.Refresh(p));
    SendAltKey('X');
    CHECK_MSG(WaitFor([&] { return !IsWindowVisible(w); }, 2000), "the first ALT+X left it shown: " + p.RowsText());
    PumpFor(200);
    SendAltKey('X');
    CHECK(WaitFor([&] { return IsWindowVisible(w) != FALSE; }, 2000));
    SendAltKey('D');
    CHECK(WaitFor([&] { return !p.Selected(w); }, 3000));
    targets.Destroy(w);
  }
}

// ---------------------------------------------------------------- a burst
// The target's thread takes its messages every 120 ms only: more than the
// program's pace between presses, far less than a hung program's 5 s.
std::atomic<bool> g_slow{false};
void AnswerSlowly(void*) {
  while (g_slow) {
    Sleep(120);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

// The burst is over when the window has neither hidden nor shown for a
// second: the program acts on a press every 50 ms, and the window's thread
// carries it out within 120 ms.
bool Settled(const VisibilityCount& count, DWORD limit_ms) {
  int last = -1;
  DWORD since = 0;
  return WaitFor([&] {
    const int now = count.Hides() + count.Shows();
    if (now != last) last = now, since = GetTickCount();
    return GetTickCount() - since >= Scaled(1000);
  }, limit_ms);
}

void Burst(Program& p, HWND front) {
  TargetThread slow_thread;
  const POINT at{660, 0};
  HWND w = slow_thread.CreateTarget("E2E Burst", Kind::Qualifying, &at);
  CHECK_MSG(WaitFor([&] { return p.RowOf(w) >= 0; }, 3000), p.RowsText());
  for (int presses : {100, 101}) {
    const bool hidden = presses % 2 != 0;
    Section((std::to_string(presses) + " ALT+X sent at once, faster than the window's program answers: " +
             (hidden ? "hidden" : "shown"))
                .c_str());
    CHECK(IsWindowVisible(w));
    CHECK_MSG(SelectWithAltS(p, w), p.RowsText());
    CHECK(BringToFront(front, 3000));
    PumpFor(200);
    VisibilityCount count(w);
    CHECK(count.Hooked());
    g_slow = true;
    slow_thread.Post(AnswerSlowly, nullptr);
    PumpFor(300);  // it is slow by now
    CHECK(SendAltKeyTimes('X', presses));
    CHECK(Settled(count, 5000 + 100 * presses));
    g_slow = false;
    DWORD_PTR r;
    SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, Scaled(3000), &r);  // it caught up
    PumpFor(300);
    Log("%d hides and %d shows carried out", count.Hides(), count.Shows());
    CHECK_MSG(IsWindowVisible(w) == !hidden,
              std::string("ended ") + (IsWindowVisible(w) ? "shown" : "hidden") + ": " + p.RowsText());
    SendAltKey('D');  // shows the window and deselects it
    CHECK(WaitFor([&] { return !p.Selected(w) && IsWindowVisible(w); }, 3000));
  }
  slow_thread.Destroy(w);
}

// ---------------------------------------------------------------- a pending hide
// A copy of the screen, read a pixel at a time.
class ScreenCopy {
 public:
  explicit ScreenCopy(const RECT& r) : w_(r.right - r.left), h_(r.bottom - r.top) {
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w_, -h_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_ = CreateDIBSection(mem_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(mem_, bitmap_);
    ok_ = bitmap_ && BitBlt(mem_, 0, 0, w_, h_, screen_, r.left, r.top, SRCCOPY);
  }
  ~ScreenCopy() {
    SelectObject(mem_, old_);
    DeleteObject(bitmap_);
    DeleteDC(mem_);
    ReleaseDC(nullptr, screen_);
  }
  ScreenCopy(const ScreenCopy&) = delete;
  ScreenCopy& operator=(const ScreenCopy&) = delete;
  // The grey level of the darkest pixel (0 black, 255 white): the text's colour, whatever the
  // font smooths around it. -1 if the screen could not be read.
  int Darkest() const {
    if (!ok_) return -1;
    int darkest = 255;
    for (int i = 0; i < w_ * h_; ++i) {
      const DWORD c = bits_[i];
      darkest = std::min(darkest, static_cast<int>(((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3));
    }
    return darkest;
  }

 private:
  int w_, h_;
  HDC screen_ = GetDC(nullptr);
  HDC mem_ = CreateCompatibleDC(screen_);
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  DWORD* bits_ = nullptr;
  bool ok_ = false;
};

int RowText(const Program& p, HWND hwnd) {
  RECT r;
  const int i = p.RowOf(hwnd);
  return i >= 0 && RemoteItemRect(p.lv, i, &r) ? ScreenCopy(r).Darkest() : -1;
}

// Beside it a window hidden at once: its row shows what grey looks like here.
void PendingHide(Program& p, TargetThread& targets, HWND front, const std::string& shot_flag) {
  Section("a hide its hung program has not carried out keeps its grey look through 重新列举所有");
  TargetThread frozen_thread;
  const POINT at{660, 0}, beside{780, 260};
  HWND frozen = frozen_thread.CreateTarget("E2E Frozen", Kind::Qualifying, &at);
  HWND hidden = targets.CreateTarget("E2E Hidden", Kind::Qualifying, &beside);
  // Wine 8 tells of a window's creation only, which may come before it shows: a repaint walks again.
  CHECK_MSG(WaitFor([&] {
              RedrawWindow(p.form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
              return p.RowOf(frozen) >= 0 && p.RowOf(hidden) >= 0;
            }, 3000),
            p.RowsText());
  CHECK_MSG(SelectWithAltS(p, frozen), p.RowsText());
  CHECK_MSG(SelectWithAltS(p, hidden), p.RowsText());
  CHECK(BringToFront(front, 3000));
  // The hang is stretched with every wait, so it outlasts them on a slow machine.
  frozen_thread.Hang(Scaled(11000));
  SendAltKey('X');
  PumpFor(300);
  CHECK_MSG(IsWindowVisible(frozen), "hidden although its thread hung");
  CHECK(WaitFor([&] { return !IsWindowVisible(hidden); }, 2000));
  // Soon after the ask, and once the system calls its program hung (Wine: after 5 s).
  for (bool hung : {false, true}) {
    if (hung) CHECK(WaitFor([&] { return IsHungAppWindow(frozen) != FALSE; }, 7000));
    CHECK(BringToFront(p.form, 9000));
    CHECK_MSG(ClickButton(p.Button(L"重新列举所有")), "the rebuild's click");
    CHECK_MSG(WaitFor([&] { return p.RowOf(frozen) >= 0 && !p.Selected(frozen); }, 3000), p.RowsText());
    PumpFor(300);  // painted
    const int pending = RowText(p, frozen), grey = RowText(p, hidden), shown = RowText(p, front);
    Log("%s: the rows' text, as grey levels (0 black): %d for the pending hide, %d for a hidden window, %d for a "
        "shown one",
        hung ? "hung" : "soon after the ask", pending, grey, shown);
    CHECK_MSG(IsWindowVisible(frozen), "the hang was over before the rows were looked at");
    CHECK_MSG(grey > shown + 48 && shown >= 0, "no grey told apart on the screen");
    CHECK_MSG(pending > shown + 48, "the pending hide's row is drawn as a shown window's");
    if (!hung) Screenshot(shot_flag);  // E2E Frozen grey
  }
  CHECK(WaitFor([&] { return !IsWindowVisible(frozen); }, 12000));  // once it answers again
  targets.Destroy(hidden);
}

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  const std::string shot_flag = args.shot_flag, exe = args.exe;
  TargetThread targets;
  // Above the form (at 307, 236) or right of it: none covers it.
  const POINT left{0, 0}, middle{330, 0};
  HWND front = targets.CreateTarget("E2E Front", Kind::Qualifying, &left);
  Probe probe(targets, middle);

  Program p;
  Section("start");
  if (!CHECK(p.Start(exe) && WaitFor([&] { return p.RowOf(front) >= 0; }, 10000))) return Report();

  Renamed(p, targets, front);
  Shared(p, targets);
  ReShown(p, targets, probe);
  Burst(p, front);
  PendingHide(p, targets, front, shot_flag);

  Section("every row of a live window reads its title");
  CHECK(Activate(p, front));
  PumpFor(500);
  CHECK_MSG(p.RowsNotReadingTheirWindow("E2E ").empty(), p.RowsNotReadingTheirWindow("E2E "));
  CHECK(p.Close());
  return Report();
}
