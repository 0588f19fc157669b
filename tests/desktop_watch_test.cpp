// The list follows the desktop by itself: changes to other programs'
// windows and the form's activation refresh it, a burst of changes costs one
// walk, and the program's own windows cost none.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "tests/FormHarness.h"
#include "tests/sim/Headless.h"
#include "tests/sim/SimDesktop.h"
#include "windowlist/Mark.h"

namespace {

using form_harness::Start;
using platform::Hwnd;
using platform::SimDesktop;
constexpr std::uintptr_t kDelay = vcl::TDesktopRefresh::kTimer;
constexpr unsigned kDelayMs = vcl::TDesktopRefresh::kDelayMs;

class DesktopWatchTest : public form_harness::DesktopTest {
 protected:
  bool Due(TForm1& form) { return desktop.TimerRunning(form.Handle(), kDelay); }
  // Four windows made, and a refresh's reading stopped after its first
  // slice: Delta, Gamma and Beta, from the front. Each call takes 10 ms.
  std::vector<Hwnd> ReadThreeOfFour(TForm1& form) {
    std::vector<Hwnd> made;
    for (const char* title : {"Alpha", "Beta", "Gamma", "Delta"}) made.push_back(desktop.CreateWindow(title));
    desktop.after_get_window = [this](Hwnd) { desktop.Elapse(10); };
    vcl::headless::FireTimer(form, kDelay);
    return made;
  }
  // The delay elapses; how many walks it made.
  int Elapse(TForm1& form) {
    int before = desktop.get_window_calls();
    vcl::headless::FireTimer(form, kDelay);
    int calls = desktop.get_window_calls() - before;
    int walk = static_cast<int>(desktop.ZOrder().size()) + 1;  // the first window, then each one's next
    EXPECT_EQ(calls % walk, 0) << "not whole walks";
    return calls / walk;
  }
  std::vector<std::string> Captions(TForm1& form) {
    EXPECT_EQ(vcl::headless::ListView(form.lv1).count, form.lv1.Items.Count());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < form.lv1.Items.Count(); ++i)
      out.push_back(form.lv1.Items.At(i).Caption() + (form.lv1.Items.At(i).Selected() ? "*" : ""));
    return out;
  }

  Hwnd editor = desktop.CreateWindow("Editor");
  Hwnd mail = desktop.CreateWindow("Mail");
  Hwnd later = desktop.CreateWindow("Later", platform::kQualifyingStyle & ~platform::kWsVisible);
};

// Each burst comes between the form's start and the delay's end; the rows
// are what the one walk at its end shows.
struct Burst {
  const char* name;
  std::function<void(SimDesktop&, Hwnd editor, Hwnd mail, Hwnd later)> changes;
  std::vector<std::string> rows;
};

TEST_F(DesktopWatchTest, ABurstOfChangesToOtherProgramsWindowsCostsOneWalk) {
  const Burst bursts[] = {
      {"a window opens", [](SimDesktop& d, Hwnd, Hwnd, Hwnd) { d.CreateWindow("Notes"); },
       {"Editor", "Mail", "Notes"}},
      {"a window made hidden is shown", [](SimDesktop& d, Hwnd, Hwnd, Hwnd later) {
         d.ShowWindow(later, platform::kSwShow);
       }, {"Editor", "Later", "Mail"}},
      {"a window is retitled", [](SimDesktop& d, Hwnd editor, Hwnd, Hwnd) { d.SetTitle(editor, "Draft"); },
       {"Draft", "Mail"}},
      {"twenty windows open, are retitled twenty times and close",
       [](SimDesktop& d, Hwnd, Hwnd, Hwnd) {
         std::vector<Hwnd> made;
         for (int i = 0; i < 20; ++i) made.push_back(d.CreateWindow("Temp " + std::to_string(i)));
         for (int round = 0; round < 20; ++round)
           for (Hwnd h : made) d.SetTitle(h, "Temp " + std::to_string(round));
         for (Hwnd h : made) d.DestroyWindow(h);
       }, {"Editor", "Mail"}},
      {"windows are hidden, shown and brought to the foreground",
       [](SimDesktop& d, Hwnd editor, Hwnd mail, Hwnd) {
         d.ShowWindowAsync(mail, platform::kSwHide);
         d.SetForeground(editor);
         d.ShowWindowAsync(mail, platform::kSwShow);
         d.SetStyle(editor, platform::kQualifyingStyle);
       }, {"Editor", "Mail"}},
  };
  for (const Burst& b : bursts) {
    SCOPED_TRACE(b.name);
    SimDesktop d;
    vcl::headless::Attach(&d);
    Hwnd e = d.CreateWindow("Editor"), m = d.CreateWindow("Mail");
    Hwnd l = d.CreateWindow("Later", platform::kQualifyingStyle & ~platform::kWsVisible);
    auto form = Start();
    int before = d.get_window_calls();
    b.changes(d, e, m, l);
    EXPECT_EQ(d.get_window_calls(), before) << "a change walked at once";
    EXPECT_TRUE(d.TimerRunning(form->Handle(), kDelay));
    int calls = d.get_window_calls();
    vcl::headless::FireTimer(*form, kDelay);
    EXPECT_EQ(d.get_window_calls() - calls, static_cast<int>(d.ZOrder().size()) + 1);  // one walk
    EXPECT_FALSE(d.TimerRunning(form->Handle(), kDelay));
    EXPECT_EQ(Captions(*form), b.rows);
    form.reset();
  }
  vcl::headless::Attach(&desktop);
}

TEST_F(DesktopWatchTest, ChangesToTheProgramsOwnWindowsCostNoWalk) {
  vcl::Application.Title = kApplicationTitle;
  auto form = Start();
  vcl::Application.MainForm = form.get();
  Hwnd app = vcl::Application.Handle();
  int before = desktop.get_window_calls();
  desktop.SetTitle(form->Handle(), "Orvexa");
  desktop.ShowWindow(app, platform::kSwHide);
  desktop.ShowWindow(app, platform::kSwShow);
  desktop.SetForeground(form->Handle());
  Hwnd own = desktop.CreateWindow("Notice", platform::kQualifyingStyle, SimDesktop::kUiThread);
  desktop.DestroyWindow(own);
  form->Perform(platform::kWmTimer, kDelay);  // posted by another program: nothing is due
  vcl::headless::FireTimer(*form, kDelay);
  EXPECT_FALSE(Due(*form));
  EXPECT_EQ(desktop.get_window_calls(), before);
  vcl::Application.MainForm = nullptr;
}

// Any walk sees the changes that came before it: the delay waiting for them
// ends, and no second walk follows.
TEST_F(DesktopWatchTest, AWalkForAnyReasonServesTheChangesBeforeIt) {
  const std::pair<const char*, std::function<void(TForm1&)>> walks[] = {
      {"activation", [](TForm1& f) { f.DoActivate(); }},
      {"paint", [](TForm1& f) { f.DoPaint(); }},
      {"select current", [](TForm1& f) { f.btn5.Click(); }},
      {"list all again", [](TForm1& f) { f.btn4.Click(); }},
  };
  for (const auto& [name, walk] : walks) {
    SCOPED_TRACE(name);
    auto form = Start();
    Hwnd notes = desktop.CreateWindow("Notes");
    desktop.SetTitle(mail, "Mail - Inbox");
    EXPECT_TRUE(Due(*form));
    int before = desktop.get_window_calls();
    walk(*form);
    EXPECT_EQ(desktop.get_window_calls() - before, static_cast<int>(desktop.ZOrder().size()) + 1);
    EXPECT_FALSE(Due(*form));
    EXPECT_EQ(Elapse(*form), 0);
    auto rows = Captions(*form);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Notes"), rows.end());
    desktop.DestroyWindow(notes);
    desktop.SetTitle(mail, "Mail");
  }
}

// The activation looks whatever the desktop told: a window shown by a
// system that reports no show is listed when the user comes back.
TEST_F(DesktopWatchTest, TheActivationListsWhatNoEventReported) {
  auto form = Start();
  desktop.Fail(platform::SimCall::SetTimer);  // no delay: the change goes unseen
  desktop.ShowWindow(later, platform::kSwShow);
  EXPECT_FALSE(Due(*form));
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"Editor", "Mail"}));
  desktop.Fail(platform::SimCall::SetTimer, false);
  form->DoActivate();
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"Editor", "Later", "Mail"}));
}

// A click that activates the form is read after the activation: the
// refresh waits until the click is over, so it selects the row the user saw.
TEST_F(DesktopWatchTest, AClickThatActivatesTheFormSelectsTheRowTheUserSaw) {
  constexpr std::uintptr_t kActivate = vcl::TForm::kActivateTimer;
  auto form = Start();
  desktop.Fail(platform::SimCall::SetTimer);  // no delay: the change goes unseen
  desktop.ShowWindow(later, platform::kSwShow);
  desktop.Fail(platform::SimCall::SetTimer, false);
  form->DoActivate(true);
  vcl::headless::HoldMouse(form->lv1, true);
  vcl::headless::ClickItem(form->lv1, 1);
  vcl::headless::FireTimer(*form, kActivate);
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"Editor", "Mail*"}));
  vcl::headless::HoldMouse(form->lv1, false);
  vcl::headless::FireTimer(*form, kActivate);
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"Editor", "Later", "Mail*"}));
  EXPECT_FALSE(desktop.TimerRunning(form->Handle(), kActivate));
}

// The rows' rules hold: a refresh adds rows and moves handles,
// and never drops a row or a selection, also of a window hidden meanwhile.
TEST_F(DesktopWatchTest, ARefreshKeepsRowsAndTheirSelection) {
  auto form = Start();
  vcl::headless::ClickItem(form->lv1, 0);                // Editor
  vcl::headless::ClickItem(form->lv1, 1, true);          // Mail
  form->btn3.Click();                                    // both hidden
  desktop.CreateWindow("Browser");
  desktop.CreateWindow("Mail");  // another window of that title: the hidden one keeps the row
  EXPECT_EQ(Elapse(*form), 1);
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"Browser", "Editor*", "Mail*"}));
  EXPECT_EQ(vcl::headless::ListView(form->lv1).selected, (std::set<std::size_t>{1, 2}));
  form->btn3.Click();
  EXPECT_TRUE(desktop.IsVisible(editor));
  EXPECT_TRUE(desktop.IsVisible(mail));
}

TEST_F(DesktopWatchTest, WhileTheMouseIsHeldOnTheListTheRefreshWaits) {
  auto form = Start();
  vcl::headless::HoldMouse(form->lv1, true);
  desktop.CreateWindow("Notes");
  EXPECT_EQ(Elapse(*form), 0);
  EXPECT_EQ(Elapse(*form), 0);
  EXPECT_TRUE(Due(*form));  // the timer comes again
  vcl::headless::HoldMouse(form->lv1, false);
  EXPECT_EQ(Elapse(*form), 1);
  EXPECT_FALSE(Due(*form));
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"Editor", "Mail", "Notes"}));
}

// Each GetWindow takes ms_per_call. A refresh reads the desktop a slice of
// about 25 ms at a time, so that a message waits that long at most, and
// after each slice the delay is 100 ms or three times the slice, so that
// walking takes a quarter of the time at most however long a walk is. The
// rows change once, when the last slice is read.
TEST_F(DesktopWatchTest, ALongWalkIsReadInSlicesEachFollowedByThreeTimesItsTime) {
  auto form = Start();
  ASSERT_EQ(desktop.ZOrder().size(), 4u);  // a walk: 5 calls
  const std::pair<std::uint32_t, int> cases[] = {{0, 1}, {6, 1}, {20, 3}, {200, 5}, {1, 1}};
  for (auto [ms_per_call, slices] : cases) {
    SCOPED_TRACE(ms_per_call);
    std::string title = "Editor " + std::to_string(ms_per_call);
    desktop.SetTitle(editor, title);
    desktop.after_get_window = [&, ms = ms_per_call](Hwnd) { desktop.Elapse(ms); };
    std::vector<std::string> before = Captions(*form);
    int read = 0;
    for (; Due(*form) && read < 10; ++read) {
      if (read < slices) {
        EXPECT_EQ(Captions(*form), before) << "changed before the last slice";
      }
      std::uint32_t start = desktop.TickCount();
      vcl::headless::FireTimer(*form, kDelay);
      std::uint32_t slice = desktop.TickCount() - start;
      EXPECT_LT(slice, 25 + std::max(ms_per_call, 1u));
      if (read == 0) desktop.SetTitle(mail, "Mail");  // a change meanwhile: the walk is made again
      if (Due(*form)) {
        EXPECT_EQ(desktop.TimerInterval(form->Handle(), kDelay), std::clamp(3 * slice, 100u, 1000u));
      }
    }
    desktop.after_get_window = nullptr;
    EXPECT_EQ(read, 2 * slices);
    // The editor's row reads its new title.
    std::erase_if(before, [](const std::string& c) { return c.starts_with("Editor"); });
    before.push_back(title);
    std::sort(before.begin(), before.end());
    EXPECT_EQ(Captions(*form), before);
  }
}

// One call that stalls (a machine under load, a debugger) makes a long
// slice: the next delay is still a second at most, so that the list never
// falls further behind the desktop than that.
TEST_F(DesktopWatchTest, AStalledSliceDelaysTheNextOneASecondAtMost) {
  const std::pair<std::uint32_t, unsigned> cases[] = {{0, 100}, {300, 900}, {400, 1000}, {20000, 1000}};
  for (auto [stall, delay] : cases) {
    SCOPED_TRACE(stall);
    auto form = Start();
    desktop.CreateWindow("Notes");
    bool stalled = false;
    desktop.after_get_window = [&, stall = stall](Hwnd) { desktop.Elapse(std::exchange(stalled, true) ? 0 : stall); };
    vcl::headless::FireTimer(*form, kDelay);
    desktop.after_get_window = nullptr;
    desktop.SetTitle(mail, "Mail " + std::to_string(stall));  // the next refresh is due
    ASSERT_TRUE(Due(*form));
    EXPECT_EQ(desktop.TimerInterval(form->Handle(), kDelay), delay);
    while (Due(*form)) vcl::headless::FireTimer(*form, kDelay);
    desktop.SetTitle(mail, "Mail");
  }
}

// Between slices anything may happen: the window read last closes (the
// reading goes on from the front, passing over what it read) or comes to
// the front (it goes on past the windows read before it), or another
// walk lists the desktop whole (the reading is dropped, its work done).
TEST_F(DesktopWatchTest, WhatHappensBetweenSlicesLosesNoWindow) {
  struct Between {
    const char* name;
    std::function<void(SimDesktop&, TForm1&, Hwnd last_read)> act;
  };
  const Between cases[] = {
      {"the window read last closes", [](SimDesktop& d, TForm1&, Hwnd last) { d.DestroyWindow(last); }},
      {"the window read last comes to the front", [](SimDesktop& d, TForm1&, Hwnd last) { d.BringToFront(last); }},
      {"ALT+S walks", [](SimDesktop&, TForm1& form, Hwnd) { form.btn5.Click(); }},
      {"the form repaints", [](SimDesktop&, TForm1& form, Hwnd) { form.DoPaint(); }},
  };
  for (const Between& between : cases) {
    SCOPED_TRACE(between.name);
    auto form = Start();
    std::vector<Hwnd> made = ReadThreeOfFour(*form);
    ASSERT_TRUE(Due(*form));
    std::vector<std::string> before = Captions(*form);
    between.act(desktop, *form, made[1]);
    // The first rows that change: no later walk may make up for a lost window.
    while (Due(*form) && Captions(*form) == before) vcl::headless::FireTimer(*form, kDelay);
    desktop.after_get_window = nullptr;
    std::vector<std::string> rows = Captions(*form);
    for (const char* title : {"Alpha", "Gamma", "Delta", "Editor", "Mail"})
      EXPECT_NE(std::find(rows.begin(), rows.end(), title), rows.end()) << title;
    for (Hwnd h : made) desktop.DestroyWindow(h);
  }
}

// A click on a row is an action too: the reading under way starts again,
// and what it had read before the click (here a title changed since, where
// no event tells of a retitle) is not merged after it.
TEST_F(DesktopWatchTest, AClickOnARowBetweenSlicesStartsTheReadingAgain) {
  desktop.TellOnlyCreation();
  auto form = Start();
  std::vector<Hwnd> made = ReadThreeOfFour(*form);
  ASSERT_TRUE(Due(*form));
  desktop.SetTitle(made[2], "Gamma 2");
  vcl::headless::ClickItem(form->lv1, 0);
  for (int i = 0; Due(*form) && i < 20; ++i) vcl::headless::FireTimer(*form, kDelay);
  desktop.after_get_window = nullptr;
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Editor*", "Gamma 2", "Mail"}));
}

// Before: the merge asked for the owner of a handle read a slice earlier,
// and a window that had since closed left its title on the row of the
// window that was given its handle: ALT+X on "Gamma" hid "Intruder".
TEST_F(DesktopWatchTest, AHandleGivenToAnotherWindowBetweenSlicesIsNotTakenForTheWindowRead) {
  auto form = Start();
  std::vector<Hwnd> made = ReadThreeOfFour(*form);
  ASSERT_TRUE(Due(*form));
  Hwnd gamma = made[2];
  desktop.DestroyWindow(gamma);
  desktop.CreateWindowWithHandle(gamma, "Intruder", platform::kQualifyingStyle, desktop.NewThread());
  std::vector<std::string> before = Captions(*form);
  while (Due(*form) && Captions(*form) == before) vcl::headless::FireTimer(*form, kDelay);
  auto& items = form->lv1.Items;
  for (std::size_t i = 0; i < items.Count(); ++i) {
    const auto& row = items.At(i);
    if (row.Caption() == "Gamma") {
      EXPECT_FALSE(windowlist::HoldsItsWindow(desktop, row)) << "Gamma holds Intruder";
    }
  }
  while (Due(*form)) vcl::headless::FireTimer(*form, kDelay);
  desktop.after_get_window = nullptr;
  std::vector<std::string> rows = Captions(*form);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Intruder"), rows.end());
}

// Before: the reading merged what it read before the action, and a window
// ALT+X had shown again was marked as found hidden and drawn grey.
TEST_F(DesktopWatchTest, AnActionBetweenSlicesIsNotUndoneByWhatTheReadingReadBefore) {
  for (const char* title : {"Delta", "Gamma", "Beta"}) desktop.CreateWindow(title);
  Hwnd alpha = desktop.CreateWindow("Alpha");
  auto form = Start();
  auto& items = form->lv1.Items;
  items.SetSelected(items.At(0), true);  // "Alpha"
  form->btn3.Click();
  ASSERT_FALSE(desktop.IsVisible(alpha));
  desktop.after_get_window = [&](Hwnd) { desktop.Elapse(10); };
  desktop.CreateWindow("Epsilon");
  vcl::headless::FireTimer(*form, kDelay);  // Epsilon, Alpha (hidden) and Beta
  ASSERT_TRUE(Due(*form));
  form->btn3.Click();  // shows Alpha
  for (int i = 0; Due(*form) && i < 10; ++i) vcl::headless::FireTimer(*form, kDelay);
  desktop.after_get_window = nullptr;
  EXPECT_TRUE(desktop.IsVisible(alpha));
  EXPECT_TRUE(desktop.Props(alpha).empty());
  EXPECT_FALSE(items.At(0).Hidden());
}

// Where no event tells of a hide (Wine 8), a busy program that hides its
// window after the walk soon after the ALT+X is looked at again until a walk
// finds it hidden; shown again by its program then, the first ALT+X hides it.
TEST_F(DesktopWatchTest, AHideCarriedOutLateIsLookedForUntilAWalkFindsIt) {
  desktop.TellOnlyCreation();
  platform::ThreadId busy = desktop.NewThread();
  Hwnd chat = desktop.CreateWindow("Chat", platform::kQualifyingStyle, busy);
  auto form = Start();
  auto& items = form->lv1.Items;
  items.SetSelected(items.At(0), true);  // "Chat"
  desktop.SetHung(busy, true);
  form->btn3.Click();
  vcl::headless::FireTimer(*form, kDelay);  // the walk soon after: not hidden yet
  ASSERT_TRUE(desktop.IsVisible(chat));
  desktop.SetHung(busy, false);
  ASSERT_FALSE(desktop.IsVisible(chat));
  ASSERT_TRUE(Due(*form));
  vcl::headless::FireTimer(*form, kDelay);
  EXPECT_FALSE(Due(*form)) << "nothing left to look for";
  desktop.ShowWindow(chat, platform::kSwShow);  // from its tray icon
  form->btn3.Click();
  EXPECT_FALSE(desktop.IsVisible(chat));
}

// A hung program's hide is looked for no longer than the ask stands.
TEST_F(DesktopWatchTest, AHideAHungProgramNeverCarriesOutStopsTheLooking) {
  desktop.TellOnlyCreation();
  platform::ThreadId frozen = desktop.NewThread();
  desktop.CreateWindow("Frozen", platform::kQualifyingStyle, frozen);
  auto form = Start();
  form->lv1.Items.SetSelected(form->lv1.Items.At(0), true);
  desktop.SetHung(frozen, true);
  form->btn3.Click();
  int walks = 0;
  for (; Due(*form) && walks < 1000; ++walks) {
    desktop.Elapse(kDelayMs);
    vcl::headless::FireTimer(*form, kDelay);
  }
  EXPECT_FALSE(Due(*form));
  EXPECT_LE(walks, static_cast<int>(windowlist::kAskStandsMs / kDelayMs) + 1);
  EXPECT_TRUE(form->lv1.Items.At(0).Hidden()) << "its hide still counts as asked";
}

// Another program invalidates the form without pause on a desktop whose
// walk is long (here 120 ms): after the first whole walk, no paint holds
// the program up longer than a slice; a look's slices follow one another,
// a new look waits three times a walk's length, and the list ends up
// current (a retitle that no event tells of).
TEST_F(DesktopWatchTest, APaintStormHoldsNoAnswerUpLongerThanASlice) {
  desktop.TellOnlyCreation();
  for (int i = 0; i < 58; ++i) desktop.CreateWindow("Window " + std::to_string(i));
  auto form = Start();
  desktop.after_get_window = [&](Hwnd) { desktop.Elapse(2); };
  form->DoPaint();  // a whole walk: the program learns how long one takes
  desktop.SetTitle(editor, "Draft");
  desktop.SetMessagesWaiting(true);  // another program waits for an answer all along
  std::uint32_t longest = 0, busy = 0, due_since = desktop.TickCount();
  const std::uint32_t storm_start = desktop.TickCount();
  auto timed = [&](auto handler) {
    std::uint32_t before = desktop.TickCount();
    handler();
    std::uint32_t took = desktop.TickCount() - before;
    longest = std::max(longest, took);
    busy += took;
  };
  for (int paint = 0; paint < 300; ++paint) {  // a paint every 10 ms, for 3 s
    timed([&] { form->DoPaint(); });
    desktop.Elapse(10);
    // The timer comes when its time is up, as the message loop would bring it.
    if (!Due(*form)) due_since = desktop.TickCount();
    else if (desktop.TickCount() - due_since >= desktop.TimerInterval(form->Handle(), kDelay)) {
      timed([&] { vcl::headless::FireTimer(*form, kDelay); });
      due_since = desktop.TickCount();
    }
  }
  double share = static_cast<double>(busy) / (desktop.TickCount() - storm_start);
  EXPECT_LE(longest, vcl::TDesktopRefresh::kSliceMs + 2 * 2 + 2) << "one slice, and the merge's calls";
  EXPECT_LT(share, 0.4) << "the looks and refreshes take a share of the storm, not all of it";
  for (int i = 0; Due(*form) && i < 50; ++i) vcl::headless::FireTimer(*form, kDelay);
  std::vector<std::string> rows = Captions(*form);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Draft"), rows.end());
  // When nothing waits for the program, a look reads on to its end at once.
  desktop.SetMessagesWaiting(false);
  desktop.Elapse(1000);
  desktop.SetTitle(mail, "Letters");
  form->DoPaint();
  desktop.after_get_window = nullptr;
  rows = Captions(*form);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Letters"), rows.end());
}

// A refresh that throws is shown once, not every time the delay would come.
TEST_F(DesktopWatchTest, ARefreshThatThrowsIsNotRepeated) {
  auto form = Start();
  desktop.CreateWindow("Notes");
  desktop.Fail(platform::SimCall::GetWindowText, true, platform::SimFailure::kThrows);
  EXPECT_THROW(vcl::headless::FireTimer(*form, kDelay), platform::SimFault);
  desktop.Fail(platform::SimCall::GetWindowText, false);
  EXPECT_FALSE(Due(*form));
  desktop.CreateWindow("Calendar");
  EXPECT_EQ(Elapse(*form), 1);
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"Calendar", "Editor", "Mail", "Notes"}));
}

TEST_F(DesktopWatchTest, AFormThatIsGoneStopsWatching) {
  auto form = Start();
  form.reset();
  Hwnd notes = desktop.CreateWindow("Notes");  // no watcher left to tell
  desktop.SetTitle(notes, "Notes 2");
  auto next = Start();
  desktop.DestroyWindow(notes);
  EXPECT_TRUE(Due(*next));
}

}  // namespace
