// The main form's handlers against the simulated desktop: the buttons, the
// hot keys, what the form claims and releases, and what its list view shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Current.h"
#include "tests/FormHarness.h"
#include "tests/HotKeyClaims.h"
#include "tests/sim/Headless.h"
#include "tests/sim/SimDesktop.h"
#include "windowlist/Mark.h"

namespace {

using form_harness::Close;
using form_harness::PressHotKey;
using form_harness::StartPainted;
using platform::Hwnd;
using platform::kModAlt;
using platform::SimDesktop;

class FormTest : public form_harness::DesktopTest {
 protected:
  // The rows selected in the list view control, as the user sees them.
  std::vector<std::string> Selected(TForm1& form) {
    const auto& shown = vcl::headless::ListView(form.lv1);
    EXPECT_EQ(shown.count, form.lv1.Items.Count());
    std::vector<std::string> out;
    for (std::size_t i : shown.selected) out.push_back(form.lv1.Items.At(i).Caption());
    return out;
  }
  std::size_t IndexOf(TForm1& form, const char* caption) {
    return form.lv1.Items.IndexOf(*form.lv1.Items.Find(caption));
  }
  void Select(TForm1& form, std::initializer_list<const char*> captions) {
    for (const char* c : captions) form.lv1.Items.SetSelected(*form.lv1.Items.Find(c), true);
  }

  Hwnd editor = desktop.CreateWindow("Editor");
  Hwnd mail = desktop.CreateWindow("Mail");
  Hwnd browser = desktop.CreateWindow("Browser");
};

TEST_F(FormTest, CreateClaimsTheThreeAtomsAndHotKeysAndCloseReleasesThem) {
  auto form = StartPainted();
  const std::pair<const char*, unsigned> keys[] = {{"MyHotkey1", 'X'}, {"MyHotkey2", 'S'}, {"MyHotkey3", 'D'}};
  for (auto [atom, vk] : keys) {
    EXPECT_EQ(desktop.AtomRefs(atom), 1) << atom;
    ASSERT_TRUE(desktop.HotKey(kModAlt, vk)) << atom;
    EXPECT_EQ(desktop.HotKey(kModAlt, vk)->id, *desktop.AtomValue(atom)) << atom;
    EXPECT_EQ(desktop.HotKey(kModAlt, vk)->hwnd, form->Handle());
  }
  EXPECT_EQ(desktop.HotKeyCount(), 3u);
  Close(*form);
  EXPECT_EQ(desktop.HotKeyCount(), 0u);
  for (auto [atom, vk] : keys) EXPECT_EQ(desktop.AtomRefs(atom), 0) << atom;
}

// A killed copy never closes: its windows and hot keys go with its process,
// its atom references stay. The next copy uses the atoms and holds the keys,
// but the references are not its own to delete.
TEST_F(FormTest, AtomsLeftByAKilledCopyStayWhenTheNextCopyCloses) {
  auto killed = StartPainted();
  desktop.DestroyWindow(killed->Handle());
  EXPECT_EQ(desktop.HotKeyCount(), 0u);
  auto next = StartPainted();
  EXPECT_TRUE(vcl::headless::Notices().empty());
  for (unsigned vk : {'X', 'S', 'D'}) EXPECT_EQ(desktop.HotKey(kModAlt, vk)->hwnd, next->Handle());
  Close(*next);
  EXPECT_EQ(desktop.HotKeyCount(), 0u);
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 1) << atom;
}

// The second copy's keys work as soon as the first copy has closed.
TEST_F(FormTest, ASecondCopyTakesTheKeysOverWhenTheFirstCloses) {
  auto first = StartPainted();
  auto second = StartPainted();
  EXPECT_EQ(desktop.HotKey(kModAlt, 'X')->hwnd, first->Handle());
  Close(*first);
  ASSERT_TRUE(desktop.TimerRunning(second->Handle(), vcl::THotKeys::kTakeOverTimer));
  second->Perform(platform::kWmTimer, vcl::THotKeys::kTakeOverTimer);
  const std::pair<const char*, unsigned> keys[] = {{"MyHotkey1", 'X'}, {"MyHotkey2", 'S'}, {"MyHotkey3", 'D'}};
  for (auto [atom, vk] : keys) {
    ASSERT_TRUE(desktop.HotKey(kModAlt, vk)) << atom;
    EXPECT_EQ(desktop.HotKey(kModAlt, vk)->hwnd, second->Handle()) << atom;
    EXPECT_EQ(desktop.HotKey(kModAlt, vk)->id, *desktop.AtomValue(atom)) << atom;
  }
  desktop.SetForeground(editor);
  PressHotKey(desktop, *second, 'S');
  EXPECT_EQ(Selected(*second), (std::vector<std::string>{"Editor"}));
  Close(*second);
  for (auto [atom, vk] : keys) EXPECT_EQ(desktop.AtomRefs(atom), 0) << atom;
}

// What a copy gets at start-up, what it tells the user, and what is left
// when it closes. Keys are X, S, D in that order.
TEST_F(FormTest, EachKeyThatDoesNotRegisterIsToldOnceWithItsReason) {
  hotkey_claims::Subject<TForm1> orvexa{
      {'X', 'S', 'D'},
      {"MyHotkey1", "MyHotkey2", "MyHotkey3"},
      {L"ALT+X（隐藏/显示）", L"ALT+S（选择当前窗口）", L"ALT+D（取消选择）"},
      L"Orvexa",
      L"TForm1",
      L"Orvexa窗口隐藏工具",
      [] { return StartPainted(); },
      [](TForm1& form) { Close(form); },
      // Id 0 is never registered: one press would fire every key that has it.
      [](SimDesktop& d, TForm1& form, Hwnd) {
        Hwnd shown = d.CreateWindow("Shown");
        vcl::headless::Click(form.btn4);
        form.lv1.Items.SetSelected(*form.lv1.Items.Find("Shown"), true);
        form.Perform(platform::kWmHotKey, 0);
        EXPECT_TRUE(d.IsVisible(shown));
      }};
  hotkey_claims::CheckEveryCase(orvexa);
  vcl::headless::Attach(&desktop);
}

// Every way out (the close button, Alt+F4 and a posted WM_CLOSE are DoClose;
// a WM_QUIT from elsewhere ends the loop; the session's end is CloseForExit)
// releases once: a second release would take the atoms of a copy started
// meanwhile.
TEST_F(FormTest, EveryWayOutReleasesOnce) {
  enum Exit { kClose, kEndSession, kLoopEnds };
  const std::pair<const char*, std::vector<Exit>> cases[] = {
      {"closed", {kClose}},
      {"WM_QUIT from another program", {kLoopEnds}},
      {"the session ends", {kEndSession}},
      {"closed, then the message loop ends", {kClose, kLoopEnds}},
      {"the session ends, then the message loop ends", {kEndSession, kLoopEnds}},
      {"closed twice", {kClose, kClose}},
  };
  for (const auto& [name, exits] : cases) {
    SCOPED_TRACE(name);
    auto form = StartPainted();
    std::unique_ptr<TForm1> next;
    for (Exit exit : exits) {
      if (exit == kClose) { EXPECT_EQ(form->DoClose(), vcl::TCloseAction::caFree); }
      if (exit == kEndSession) form->CloseForExit();
      if (exit == kLoopEnds) {
        vcl::Application.MainForm = form.get();
        vcl::Application.Run();  // the headless loop ends at once
        vcl::Application.MainForm = nullptr;
      }
      if (!next) {
        for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 0);
        EXPECT_EQ(desktop.HotKeyCount(), 0u);
        next = StartPainted();
      }
    }
    EXPECT_EQ(desktop.HotKeyCount(), 3u);
    for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 1);
    Close(*next);
  }
}

TEST_F(FormTest, HotKeysClickTheirButtonsWithoutTakingTheForeground) {
  auto form = StartPainted();
  desktop.SetForeground(editor);
  PressHotKey(desktop, *form, 'S');
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Editor"}));
  desktop.SetForeground(browser);
  PressHotKey(desktop, *form, 'S');  // added to the selection
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Browser", "Editor"}));
  EXPECT_EQ(desktop.GetForegroundWindow(), browser);

  PressHotKey(desktop, *form, 'X');
  EXPECT_FALSE(desktop.IsVisible(editor));
  EXPECT_FALSE(desktop.IsVisible(browser));
  EXPECT_EQ(form->btn3.Tag, 1);
  PressHotKey(desktop, *form, 'X');
  EXPECT_TRUE(desktop.IsVisible(editor));
  EXPECT_EQ(form->btn3.Tag, 0);

  PressHotKey(desktop, *form, 'X');
  PressHotKey(desktop, *form, 'D');
  EXPECT_TRUE(desktop.IsVisible(editor));
  EXPECT_TRUE(desktop.IsVisible(browser));
  EXPECT_TRUE(Selected(*form).empty());
  EXPECT_EQ(form->btn3.Tag, 1);

  form->Perform(platform::kWmHotKey, 0x1234);  // not ours: nothing
  EXPECT_TRUE(desktop.IsVisible(editor));
}

// One toggle for the whole list: a row per step, what it does to the tag and
// which of the three windows are visible afterwards.
struct ToggleStep {
  enum Action { kToggle, kRelease, kSelectEditor, kSelectMail, kHideMailBehindOurBack } action;
  int tag;
  bool editor_visible, mail_visible;
};

void Perform(TForm1& form, SimDesktop& desktop, Hwnd mail, ToggleStep step) {
  switch (step.action) {
    case ToggleStep::kToggle: form.btn3.Click(); break;
    case ToggleStep::kRelease: form.btn6.Click(); break;
    case ToggleStep::kSelectEditor: form.lv1.Items.SetSelected(*form.lv1.Items.Find("Editor"), true); break;
    case ToggleStep::kSelectMail: form.lv1.Items.SetSelected(*form.lv1.Items.Find("Mail"), true); break;
    case ToggleStep::kHideMailBehindOurBack: desktop.ShowWindow(mail, platform::kSwHide); break;
  }
}

TEST_F(FormTest, ToggleAndReleaseFollowTheStateTable) {
  using S = ToggleStep;
  const std::vector<std::pair<const char*, std::vector<S>>> scripts = {
      {"nothing selected changes nothing", {{S::kToggle, 0, true, true}, {S::kRelease, 0, true, true}}},
      {"hide, empty toggle, show",
       {{S::kSelectEditor, 0, true, true}, {S::kToggle, 1, false, true}, {S::kRelease, 1, true, true},
        {S::kToggle, 1, true, true}}},
      {"toggle twice",
       {{S::kSelectEditor, 0, true, true}, {S::kToggle, 1, false, true}, {S::kToggle, 0, true, true}}},
      {"release keeps the tag; the next toggle hides what is visible",
       {{S::kSelectEditor, 0, true, true}, {S::kToggle, 1, false, true}, {S::kRelease, 1, true, true},
        {S::kSelectMail, 1, true, true}, {S::kToggle, 1, true, false}, {S::kToggle, 0, true, true}}},
      {"mixed selection gets one action",
       {{S::kHideMailBehindOurBack, 0, true, false}, {S::kSelectEditor, 0, true, false},
        {S::kSelectMail, 0, true, false}, {S::kToggle, 1, false, false}, {S::kToggle, 0, true, true}}},
  };
  for (const auto& [name, steps] : scripts) {
    SCOPED_TRACE(name);
    desktop.ShowWindow(editor, platform::kSwShow);
    desktop.ShowWindow(mail, platform::kSwShow);
    auto form = StartPainted();
    for (std::size_t i = 0; i < steps.size(); ++i) {
      Perform(*form, desktop, mail, steps[i]);
      EXPECT_EQ(form->btn3.Tag, steps[i].tag) << "step " << i;
      EXPECT_EQ(desktop.IsVisible(editor), steps[i].editor_visible) << "step " << i;
      EXPECT_EQ(desktop.IsVisible(mail), steps[i].mail_visible) << "step " << i;
    }
    EXPECT_EQ(form->lv1.Items.Count(), 3u);  // the actions never add or drop rows
    Close(*form);
  }
}

TEST_F(FormTest, AHungApplicationNeverBlocksHideOrShow) {
  platform::ThreadId frozen = desktop.NewThread();
  Hwnd hung = desktop.CreateWindow("Frozen", platform::kQualifyingStyle, frozen);
  auto form = StartPainted();
  Select(*form, {"Frozen", "Editor"});
  desktop.SetHung(frozen, true);
  form->btn3.Click();  // a direct ShowWindow would never return
  EXPECT_FALSE(desktop.IsVisible(editor));
  EXPECT_TRUE(desktop.IsVisible(hung));  // it hides when it answers again
  desktop.SetHung(frozen, false);
  EXPECT_FALSE(desktop.IsVisible(hung));
  desktop.SetHung(frozen, true);
  form->btn6.Click();
  desktop.SetHung(frozen, false);
  EXPECT_TRUE(desktop.IsVisible(hung));
}

TEST_F(FormTest, PaintRefreshesAndButtonsRebuildAndSelect) {
  auto form = StartPainted();
  const auto& shown = vcl::headless::ListView(form->lv1);
  EXPECT_EQ(shown.count, 3u);
  int writes = shown.writes;
  form->DoPaint();  // nothing new: the control is not touched
  EXPECT_EQ(shown.writes, writes);
  // Two windows with one title share a row: each walk gives it the front
  // window's handle and then the back one's again, so it ends as it began.
  Hwnd second_mail = desktop.CreateWindow("Mail");
  form->DoPaint();
  form->DoPaint();
  EXPECT_EQ(shown.writes, writes);
  desktop.DestroyWindow(second_mail);

  Select(*form, {"Mail"});
  form->btn3.Click();
  form->DoPaint();  // e.g. restored from the taskbar
  EXPECT_EQ(form->lv1.Items.Count(), 3u);
  desktop.SetForeground(form->Handle());
  form->btn5.Click();  // clicked with the mouse: the form is in front
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Mail"}));
  form->btn4.Click();
  EXPECT_EQ(shown.count, 3u);  // the window it hid keeps its row, grey
  EXPECT_EQ(shown.grayed, (std::set<std::size_t>{IndexOf(*form, "Mail")}));
  EXPECT_TRUE(Selected(*form).empty());
  desktop.ShowWindow(mail, platform::kSwShow);
  desktop.ShowWindow(editor, platform::kSwHide);
  // What other programs did shows at the next walk: Mail, which walks had
  // found hidden, was shown again elsewhere and is drawn as it is.
  form->DoPaint();
  EXPECT_EQ(shown.grayed, (std::set<std::size_t>{IndexOf(*form, "Editor")}));
  form->btn4.Click();  // hidden elsewhere: dropped
  EXPECT_EQ(shown.count, 2u);
  EXPECT_TRUE(shown.grayed.empty());
}

// A closed window's row stays, drawn closed and not grey, selected or not,
// until a new window of its title takes the row over.
TEST_F(FormTest, AClosedWindowsRowIsDrawnClosedUntilAWindowTakesItAgain) {
  auto form = StartPainted();
  const auto& shown = vcl::headless::ListView(form->lv1);
  Select(*form, {"Mail", "Editor"});
  form->btn3.Click();  // both hidden, grey
  form->btn6.Click();  // shown again, the selection cleared
  Select(*form, {"Mail"});
  form->btn3.Click();
  Select(*form, {"Editor"});
  desktop.DestroyWindow(editor);
  form->DoPaint();
  const std::set<std::size_t> editor_row{IndexOf(*form, "Editor")}, mail_row{IndexOf(*form, "Mail")};
  EXPECT_EQ(shown.count, 3u);
  EXPECT_EQ(shown.closed, editor_row);
  EXPECT_EQ(shown.grayed, mail_row);
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Editor", "Mail"}));
  form->btn3.Click();  // Mail shown; the closed row acts on nothing and stays closed
  EXPECT_TRUE(desktop.IsVisible(mail));
  EXPECT_EQ(shown.closed, editor_row);
  EXPECT_TRUE(shown.grayed.empty());
  form->DoPaint();
  EXPECT_EQ(shown.closed, editor_row);

  Hwnd reopened = desktop.CreateWindow("Editor");
  form->DoPaint();
  EXPECT_TRUE(shown.closed.empty());
  EXPECT_EQ(form->lv1.Items.Find("Editor")->Handle(), reopened);
  desktop.DestroyWindow(reopened);
  form->btn4.Click();  // a rebuild drops the closed row
  EXPECT_EQ(shown.count, 2u);
  EXPECT_TRUE(shown.closed.empty());
}

// The mark is a property of the window, by name: it holds one reference to
// its atom while it is there and none after, however often the window is
// hidden and shown, and it goes with the window.
TEST_F(FormTest, TheMarkLeavesNothingBehind) {
  auto form = StartPainted();
  Select(*form, {"Mail"});
  const std::vector<std::string> none, mark{windowlist::kHiddenMark};
  for (int round = 0; round < 200; ++round) {
    form->btn3.Click();
    ASSERT_EQ(desktop.Props(mail), mark);
    ASSERT_EQ(desktop.AtomRefs(windowlist::kHiddenMark), 1);
    form->btn3.Click();
    ASSERT_EQ(desktop.Props(mail), none);
    ASSERT_EQ(desktop.AtomRefs(windowlist::kHiddenMark), 0);
  }
  form->btn3.Click();
  Select(*form, {"Editor"});
  form->btn3.Click();  // one hidden already: both hide, the mark set once each
  EXPECT_EQ(desktop.Props(mail), mark);
  EXPECT_EQ(desktop.AtomRefs(windowlist::kHiddenMark), 2);
  desktop.DestroyWindow(mail);
  EXPECT_EQ(desktop.AtomRefs(windowlist::kHiddenMark), 1);
  form->btn6.Click();
  EXPECT_EQ(desktop.AtomRefs(windowlist::kHiddenMark), 0);
  EXPECT_TRUE(desktop.IsVisible(editor));
}

TEST_F(FormTest, TheUsersClicksSelectTheRowsTheButtonsActOn) {
  auto form = StartPainted();
  vcl::headless::ClickItem(form->lv1, IndexOf(*form, "Editor"));
  vcl::headless::ClickItem(form->lv1, IndexOf(*form, "Mail"), true);
  EXPECT_EQ(vcl::headless::Focus(), form->lv1.Handle());
  EXPECT_EQ(form->lv1.Items.SelCount(), 2u);
  vcl::headless::Click(form->btn3);
  EXPECT_EQ(vcl::headless::Focus(), form->btn3.Handle());
  EXPECT_FALSE(desktop.IsVisible(editor));
  EXPECT_FALSE(desktop.IsVisible(mail));
  desktop.CreateWindow("Calendar");
  form->DoPaint();  // a new row sorts the list; the hidden windows keep their rows and selection
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Editor", "Mail"}));

  vcl::headless::ClickItem(form->lv1, IndexOf(*form, "Mail"), true);  // CTRL+click: off again
  vcl::headless::ClickItem(form->lv1, IndexOf(*form, "Browser"), true);
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Browser", "Editor"}));
  vcl::headless::Click(form->btn6);
  EXPECT_TRUE(desktop.IsVisible(editor));
  EXPECT_FALSE(desktop.IsVisible(mail));
  EXPECT_TRUE(Selected(*form).empty());
  EXPECT_EQ(form->lv1.Items.SelCount(), 0u);
}

// A step that throws half-way through a walk (the message box shows it and
// the program goes on) must not leave the list view deaf to later changes.
TEST_F(FormTest, AStepThatFailsMidWalkLeavesTheListViewUpdating) {
  const std::pair<const char*, void (TForm1::*)(vcl::TObject*)> steps[] = {
      {"list all again", &TForm1::btn4Click}, {"select current", &TForm1::btn5Click},
      {"paint", &TForm1::FormPaint}};
  for (auto [name, step] : steps) {
    SCOPED_TRACE(name);
    auto form = StartPainted();
    desktop.SetForeground(mail);
    desktop.Fail(platform::SimCall::GetWindowText, true, platform::SimFailure::kThrows);
    EXPECT_THROW((form.get()->*step)(form.get()), platform::SimFault);
    desktop.Fail(platform::SimCall::GetWindowText, false);

    Hwnd notes = desktop.CreateWindow("Notes");
    form->DoPaint();
    EXPECT_EQ(vcl::headless::ListView(form->lv1).count, 4u);
    vcl::headless::ClickItem(form->lv1, IndexOf(*form, "Notes"));
    EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Notes"}));
    form->btn3.Click();
    EXPECT_FALSE(desktop.IsVisible(notes));
    desktop.DestroyWindow(notes);
  }
}

// The entry's own steps with a FormCreate that throws: the message is shown,
// no form is left behind to run or to point at, and the entry returns.
TEST_F(FormTest, AnExceptionInFormCreateIsShownAndLeavesNoForm) {
  desktop.Fail(platform::SimCall::RegisterHotKey, true, platform::SimFailure::kThrows);
  try {
    vcl::Application.CreateForm(Form1);
    vcl::Application.Run();
  } catch (const std::exception& e) {
    vcl::Application.HandleException(e);
  }
  EXPECT_EQ(vcl::headless::LastError(), "a simulated call failed");
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(vcl::Application.MainForm, nullptr);
  char title[16];
  for (Hwnd h : desktop.ZOrder())  // the form's window went with it
    EXPECT_NE(std::string(title, desktop.GetWindowTextA(h, title, sizeof title)), "Orvexa");
  EXPECT_EQ(desktop.HotKeyCount(), 0u);
}

// A window that cannot be made (another program has used up the desktop's
// heap) is an error the user sees, once, through the entry's steps; no
// form, window, hot key or atom is left, and the next start is whole.
TEST_F(FormTest, AWindowThatCannotBeMadeIsShownOnceAndLeavesNothing) {
  using vcl::headless::Window;
  for (Window fails : {Window::kForm, Window::kListView, Window::kButton}) {
    SCOPED_TRACE(static_cast<int>(fails));
    vcl::headless::Attach(&desktop);
    vcl::headless::FailCreation(fails);
    int shown = 0;
    try {
      vcl::Application.CreateForm(Form1);
      vcl::Application.Run();
    } catch (const std::exception& e) {
      ++shown;
      vcl::Application.HandleException(e);
    }
    vcl::headless::FailCreation(fails, false);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(vcl::headless::LastError(), "Error creating window handle");
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(vcl::Application.MainForm, nullptr);
    char title[16];
    for (Hwnd h : desktop.ZOrder())
      EXPECT_NE(std::string(title, desktop.GetWindowTextA(h, title, sizeof title)), "Orvexa");
    EXPECT_EQ(desktop.HotKeyCount(), 0u);
    for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 0);
    auto next = StartPainted();
    EXPECT_EQ(desktop.HotKeyCount(), 3u);
    EXPECT_NE(next->lv1.Handle(), 0u);
    Close(*next);
  }
  vcl::TApplication app;  // the taskbar's window: no null handle kept, made once it can be
  vcl::headless::FailCreation(Window::kApplication);
  EXPECT_THROW(app.Handle(), std::exception);
  vcl::headless::FailCreation(Window::kApplication, false);
  EXPECT_NE(app.Handle(), 0u);
}

// The entry's steps with a run that ends by an exception before the form
// closed: the forms go before the window system does, releasing the hot
// keys, and nothing is left to use the window system after it.
TEST_F(FormTest, ARunEndedByAnExceptionReleasesTheHotKeysWhileTheWindowSystemLives) {
  Hwnd made = 0;
  {
    vcl::ScopedWindowSystem current(desktop);
    TForm1* form = nullptr;
    try {
      vcl::Application.CreateForm(form);
      made = form->Handle();
      throw std::runtime_error("the message loop failed");  // as Run would, before OnClose
    } catch (const std::exception& e) {
      vcl::Application.HandleException(e);
    }
    EXPECT_EQ(desktop.HotKeyCount(), 3u);
  }
  EXPECT_EQ(vcl::headless::LastError(), "the message loop failed");
  EXPECT_EQ(desktop.HotKeyCount(), 0u);
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 0);
  EXPECT_FALSE(desktop.Exists(made));
  EXPECT_EQ(vcl::Application.MainForm, nullptr);
  EXPECT_THROW(platform::Current(), std::exception);
}

TEST_F(FormTest, TheProgramIsNeverOneOfItsOwnRows) {
  vcl::Application.Title = kApplicationTitle;
  auto form = StartPainted();
  vcl::Application.MainForm = form.get();
  Hwnd app = vcl::Application.Handle();
  EXPECT_NE(app, 0u);
  form->btn4.Click();
  for (std::size_t i = 0; i < form->lv1.Items.Count(); ++i) {
    Hwnd h = form->lv1.Items.At(i).Handle();
    EXPECT_NE(h, form->Handle());
    EXPECT_NE(h, app);
  }
  vcl::Application.MainForm = nullptr;
}

}  // namespace
