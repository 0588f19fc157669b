// The main form's handlers against the simulated desktop: the buttons, the
// hot keys, and what the form claims and releases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/SimDesktop.h"
#include "vcl/Headless.h"
#include "windowlist/HandleText.h"

namespace {

using platform::Hwnd;
using platform::kModAlt;
using platform::SimDesktop;

class FormTest : public testing::Test {
 protected:
  FormTest() { vcl::headless::Attach(&desktop); }
  ~FormTest() override { vcl::headless::Attach(nullptr); }

  std::unique_ptr<TForm1> Start() {
    auto form = std::make_unique<TForm1>();
    form->DoCreate();
    form->DoPaint();  // the first paint when it is shown
    return form;
  }
  void Close(TForm1& form) {
    vcl::TCloseAction action = vcl::TCloseAction::caFree;
    form.FormClose(&form, action);
  }
  void PressHotKey(TForm1& form, unsigned vk) {
    auto owner = desktop.HotKey(kModAlt, vk);
    ASSERT_TRUE(owner.has_value());
    ASSERT_EQ(owner->hwnd, form.Handle());
    form.Perform(platform::kWmHotKey, static_cast<std::uintptr_t>(owner->id));
  }
  std::vector<std::string> Selected(TForm1& form) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < form.lv1.Items.Count(); ++i)
      if (form.lv1.Items.At(i).Selected()) out.push_back(form.lv1.Items.At(i).Caption());
    return out;
  }
  void Select(TForm1& form, std::initializer_list<const char*> captions) {
    for (const char* c : captions) form.lv1.Items.SetSelected(*form.lv1.Items.Find(c), true);
  }

  SimDesktop desktop;
  Hwnd editor = desktop.CreateWindow("Editor");
  Hwnd mail = desktop.CreateWindow("Mail");
  Hwnd browser = desktop.CreateWindow("Browser");
};

TEST_F(FormTest, CreateClaimsTheThreeAtomsAndHotKeysAndCloseReleasesThem) {
  auto form = Start();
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
// its atom references stay. The next copy to hold the hot keys owns them.
TEST_F(FormTest, AtomsLeftByAKilledCopyGoWhenTheNextCopyCloses) {
  auto killed = Start();
  desktop.DestroyWindow(killed->Handle());
  EXPECT_EQ(desktop.HotKeyCount(), 0u);
  auto next = Start();
  for (unsigned vk : {'X', 'S', 'D'}) EXPECT_EQ(desktop.HotKey(kModAlt, vk)->hwnd, next->Handle());
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 1) << atom;
  Close(*next);
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 0) << atom;
}

// Another program holds ALT+X: this copy still added its atom, and no copy
// of ours holds that key to delete it later.
TEST_F(FormTest, AnAtomThisCopyAddedGoesAtCloseEvenIfItsKeyIsTaken) {
  Hwnd other = desktop.CreateWindow("Other");
  ASSERT_TRUE(desktop.RegisterHotKey(other, 7, kModAlt, 'X'));
  auto form = Start();
  EXPECT_EQ(desktop.HotKey(kModAlt, 'X')->hwnd, other);
  Close(*form);
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 0) << atom;
  EXPECT_EQ(desktop.HotKey(kModAlt, 'X')->hwnd, other);
}

TEST_F(FormTest, ASecondCopyGetsNoHotKeysAndLeavesTheFirstCopysAtomsAlone) {
  auto first = Start();
  auto second = Start();
  for (unsigned vk : {'X', 'S', 'D'}) EXPECT_EQ(desktop.HotKey(kModAlt, vk)->hwnd, first->Handle());
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 1);

  Close(*second);
  EXPECT_EQ(desktop.HotKeyCount(), 3u);
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 1);
  desktop.SetForeground(mail);
  PressHotKey(*first, 'S');  // still works
  EXPECT_EQ(Selected(*first), (std::vector<std::string>{"Mail"}));

  Close(*first);
  for (const char* atom : {"MyHotkey1", "MyHotkey2", "MyHotkey3"}) EXPECT_EQ(desktop.AtomRefs(atom), 0);
}

TEST_F(FormTest, HotKeysClickTheirButtonsWithoutTakingTheForeground) {
  auto form = Start();
  desktop.SetForeground(editor);
  PressHotKey(*form, 'S');
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Editor"}));
  desktop.SetForeground(browser);
  PressHotKey(*form, 'S');  // added to the selection
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Browser", "Editor"}));
  EXPECT_EQ(desktop.GetForegroundWindow(), browser);

  PressHotKey(*form, 'X');
  EXPECT_FALSE(desktop.IsVisible(editor));
  EXPECT_FALSE(desktop.IsVisible(browser));
  EXPECT_EQ(form->btn3.Tag, 1);
  PressHotKey(*form, 'X');
  EXPECT_TRUE(desktop.IsVisible(editor));
  EXPECT_EQ(form->btn3.Tag, 0);

  PressHotKey(*form, 'X');
  PressHotKey(*form, 'D');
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
    auto form = Start();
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
  auto form = Start();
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
  auto form = Start();
  EXPECT_EQ(form->lv1.Items.Count(), 3u);
  auto writes = vcl::headless::Writes();
  form->DoPaint();  // nothing new: the control is not touched
  EXPECT_EQ(vcl::headless::Writes().resets, writes.resets);
  EXPECT_EQ(vcl::headless::Writes().row_changes, writes.row_changes);
  // Two windows with one title share a row: each walk gives it the front
  // window's handle and then the back one's again, so it ends as it began.
  Hwnd second_mail = desktop.CreateWindow("Mail");
  form->DoPaint();
  form->DoPaint();
  EXPECT_EQ(vcl::headless::Writes().resets, writes.resets);
  EXPECT_EQ(vcl::headless::Writes().row_changes, writes.row_changes);
  desktop.DestroyWindow(second_mail);

  Select(*form, {"Mail"});
  form->btn3.Click();
  form->DoPaint();  // e.g. restored from the taskbar
  EXPECT_EQ(form->lv1.Items.Count(), 3u);
  desktop.SetForeground(form->Handle());
  form->btn5.Click();  // clicked with the mouse: the form is in front
  EXPECT_EQ(Selected(*form), (std::vector<std::string>{"Mail"}));
  form->btn4.Click();
  EXPECT_EQ(form->lv1.Items.Count(), 2u);  // the hidden window's row is gone
  EXPECT_TRUE(Selected(*form).empty());
}

TEST_F(FormTest, TheProgramIsNeverOneOfItsOwnRows) {
  vcl::Application.Title = kApplicationTitle;
  auto form = Start();
  vcl::Application.MainForm = form.get();
  Hwnd app = vcl::Application.Handle();
  EXPECT_NE(app, 0u);
  form->btn4.Click();
  for (std::size_t i = 0; i < form->lv1.Items.Count(); ++i) {
    Hwnd h = windowlist::HandleOf(form->lv1.Items.At(i).HandleText());
    EXPECT_NE(h, form->Handle());
    EXPECT_NE(h, app);
  }
  vcl::Application.MainForm = nullptr;
}

}  // namespace
