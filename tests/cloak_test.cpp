// Windows 8 and later: a window the compositor cloaks keeps its style but
// shows nothing (another virtual desktop, a suspended app). No walk lists
// it; once uncloaked it is listed at the next refresh, and a row it had
// stays as rows do.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "tests/FormHarness.h"
#include "tests/sim/Headless.h"
#include "tests/sim/SimDesktop.h"

namespace {

using form_harness::Rows;
using form_harness::Start;
using platform::Hwnd;
using platform::SimCall;
using platform::SimDesktop;
constexpr std::uintptr_t kDelay = vcl::TDesktopRefresh::kTimer;

// The refresh the watch asked for, if it did.
bool Refresh(SimDesktop& d, TForm1& form) {
  if (!d.TimerRunning(form.Handle(), kDelay)) return false;
  vcl::headless::FireTimer(form, kDelay);
  return true;
}

void Select(TForm1& form, const std::string& caption) {
  for (std::size_t i = 0; i < form.lv1.Items.Count(); ++i)
    if (form.lv1.Items.At(i).Caption() == caption) return vcl::headless::ClickItem(form.lv1, i, true);
  ADD_FAILURE() << "no row " << caption;
}

class CloakTest : public form_harness::DesktopTest {};

// Each caller of the walk meets a window cloaked for each of the reasons
// Windows gives, beside a window on screen that the walk lists (ALT+S: in
// front, so selects); where the system cannot tell (XP, Wine), the cloaked
// one is listed too, as before.
TEST_F(CloakTest, NoWalkListsACloakedWindow) {
  struct Caller {
    const char* name;
    std::function<void(SimDesktop&, TForm1&, Hwnd seen)> walk;
    const char* rows;  // then "Ghost" too where the system cannot tell
  };
  const Caller callers[] = {
      {"a repaint", [](SimDesktop&, TForm1& f, Hwnd) { f.DoPaint(); }, "Seen"},
      {"the activation", [](SimDesktop&, TForm1& f, Hwnd) { f.DoActivate(); }, "Seen"},
      {"a refresh the desktop's changes asked for",
       [](SimDesktop& d, TForm1& f, Hwnd) { EXPECT_TRUE(Refresh(d, f)); }, "Seen"},
      {"重新列举所有", [](SimDesktop&, TForm1& f, Hwnd) { vcl::headless::Click(f.btn4); }, "Seen"},
      {"ALT+S", [](SimDesktop& d, TForm1& f, Hwnd seen) {
         d.SetForeground(seen);
         vcl::headless::Click(f.btn5);
       }, "Seen*"},
  };
  const std::uint32_t reasons[] = {platform::kDwmCloakedApp, platform::kDwmCloakedShell,
                                   platform::kDwmCloakedShell | platform::kDwmCloakedInherited};
  for (bool told : {true, false}) {
    for (std::uint32_t reason : reasons) {
      SCOPED_TRACE(std::string(told ? "" : "no answer from the compositor, ") + "reason " + std::to_string(reason));
      SimDesktop d;
      vcl::headless::Attach(&d);
      d.Fail(SimCall::IsCloaked, !told);
      d.SetCloaked(d.CreateWindow("Ghost"), reason);
      auto form = Start();
      EXPECT_EQ(Rows(*form), told ? "" : "Ghost") << "at start";
      for (const Caller& c : callers) {
        SCOPED_TRACE(c.name);
        vcl::headless::Click(form->btn4);
        Hwnd ghost = d.CreateWindow("Ghost");
        d.SetCloaked(ghost, reason);
        Hwnd seen = d.CreateWindow("Seen");
        c.walk(d, *form, seen);
        EXPECT_EQ(Rows(*form), told ? std::string(c.rows) : "Ghost " + std::string(c.rows));
        d.DestroyWindow(ghost);
        d.DestroyWindow(seen);
      }
      form.reset();
    }
  }
  vcl::headless::Attach(&desktop);
}

// Switching virtual desktops cloaks and uncloaks windows: each starts a
// refresh, as a show or hide does. The window uncloaked is listed then; the
// one cloaked keeps its row as it was (a row outlives its window), until a
// rebuild lists only what is on screen.
TEST_F(CloakTest, AnUncloakedWindowIsListedAtTheNextRefreshAndACloakedOneKeepsItsRow) {
  Hwnd here = desktop.CreateWindow("Here");
  Hwnd there = desktop.CreateWindow("There");
  desktop.SetCloaked(there, platform::kDwmCloakedShell);
  auto form = Start();
  EXPECT_EQ(Rows(*form), "Here");
  Select(*form, "Here");
  EXPECT_FALSE(Refresh(desktop, *form));

  desktop.SetCloaked(here, platform::kDwmCloakedShell);  // the user switches desktops
  desktop.SetCloaked(there, 0);
  EXPECT_TRUE(Refresh(desktop, *form));
  EXPECT_EQ(Rows(*form), "Here* There");
  EXPECT_FALSE(form->lv1.Items.At(0).Closed());

  vcl::headless::Click(form->btn4);
  EXPECT_EQ(Rows(*form), "There");
  desktop.SetCloaked(here, 0);
  EXPECT_TRUE(Refresh(desktop, *form));
  EXPECT_EQ(Rows(*form), "Here There");
}

// A window the program hid is listed by its mark, cloaked or not, and its
// row shows it again.
TEST_F(CloakTest, AWindowTheProgramHidKeepsItsRowWhereverItIs) {
  Hwnd editor = desktop.CreateWindow("Editor");
  auto form = Start();
  Select(*form, "Editor");
  vcl::headless::Click(form->btn3);
  desktop.SetCloaked(editor, platform::kDwmCloakedShell);
  Refresh(desktop, *form);
  EXPECT_EQ(Rows(*form), "Editor*~");
  vcl::headless::Click(form->btn4);
  EXPECT_EQ(Rows(*form), "Editor~");
  Select(*form, "Editor");
  vcl::headless::Click(form->btn3);
  EXPECT_TRUE(desktop.IsVisible(editor));
  EXPECT_EQ(Rows(*form), "Editor*");
}

}  // namespace
