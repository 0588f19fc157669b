// Windows refuses a program the windows of one running at a higher
// integrity level (as administrator): it denies their properties and drops
// a show or hide without a word. Such a hide or show is never drawn as done:
// the row, the toggle and the marks stay true, nothing is asked again, and
// the user is told why once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The user selects the rows whose captions are named, and only those.
void Select(TForm1& form, const std::string& captions) {
  auto& items = form.lv1.Items;
  for (std::size_t i = 0; i < items.Count(); ++i)
    items.SetSelected(items.At(i), captions.find(items.At(i).Caption()) != std::string::npos);
}

struct Case {
  const char* name;
  // Once the windows are listed: how they come to be as they are.
  std::function<void(SimDesktop&, Hwnd admin, Hwnd plain)> setup;
  const char* selected;  // the rows the user selects before each of two presses
  bool release;          // ALT+D rather than ALT+X
  const char* rows;      // after the first press
  const char* hidden;
  int tag;
  const char* rows_after_second;
  const char* hidden_after_second;
};

class RefusedTest : public testing::Test {
 protected:
  ~RefusedTest() override { vcl::headless::Attach(nullptr); }
};

TEST_F(RefusedTest, ARefusedHideOrShowLeavesTheRowAsItWasAndIsToldOnce) {
  auto elevated = [](SimDesktop& d, Hwnd admin, Hwnd) { d.SetHigherIntegrity(admin); };
  auto hidden_elevated = [](SimDesktop& d, Hwnd admin, Hwnd) {
    d.ShowWindow(admin, platform::kSwHide);  // as its own program hides it
    d.SetHigherIntegrity(admin);
  };
  const Case cases[] = {
      {"a hide refused: the window stays on screen, its row and the toggle as they were", elevated, "Admin", false,
       "Admin* Plain", "", 0, "Admin* Plain", ""},
      {"beside a window that hides: that one hides, and as the refused one is still seen, the next press hides "
       "again", elevated, "Admin Plain", false, "Admin* Plain*~", "Plain", 1, "Admin* Plain*~", "Plain"},
      {"a show refused: the row stays grey", hidden_elevated, "Admin", false, "Admin*~ Plain", "Admin", 0,
       "Admin*~ Plain", "Admin"},
      {"a release refused: the row is deselected and stays grey", hidden_elevated, "Admin", true, "Admin~ Plain",
       "Admin", 0, "Admin~ Plain", "Admin"},
      {"a hide the system did not take", [](SimDesktop& d, Hwnd, Hwnd) { d.Fail(SimCall::ShowWindow); }, "Admin",
       false, "Admin* Plain", "", 0, "Admin* Plain", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimDesktop d;
    vcl::headless::Attach(&d);
    Hwnd admin = d.CreateWindow("Admin");
    Hwnd plain = d.CreateWindow("Plain");
    auto hidden = [&] {
      std::string out = d.IsVisible(admin) ? "" : "Admin";
      if (!d.IsVisible(plain)) out += out.empty() ? "Plain" : " Plain";
      return out;
    };
    auto form = Start();
    c.setup(d, admin, plain);
    form->DoPaint();
    Select(*form, c.selected);
    vcl::TButton& button = c.release ? form->btn6 : form->btn3;
    vcl::headless::Click(button);
    EXPECT_EQ(Rows(*form), c.rows);
    EXPECT_EQ(hidden(), c.hidden);
    EXPECT_EQ(form->btn3.Tag, c.tag);
    EXPECT_TRUE(d.Props(admin).empty()) << "a mark on a window that refused";
    ASSERT_EQ(vcl::headless::Notices().size(), 1u);
    EXPECT_NE(vcl::headless::Notices()[0].find(L"“Admin”"), std::wstring::npos);
    EXPECT_NE(vcl::headless::Notices()[0].find(L"以管理员身份运行"), std::wstring::npos);

    // Nothing is asked again by itself; a second press is refused again, untold.
    vcl::headless::FireTimer(*form, vcl::TDesktopRefresh::kTimer);
    d.Elapse(10000);
    form->DoPaint();
    EXPECT_EQ(Rows(*form), c.rows);
    EXPECT_EQ(hidden(), c.hidden);
    Select(*form, c.selected);
    vcl::headless::Click(button);
    EXPECT_EQ(Rows(*form), c.rows_after_second);
    EXPECT_EQ(hidden(), c.hidden_after_second);
    EXPECT_EQ(vcl::headless::Notices().size(), 1u);
    form.reset();
  }
}

}  // namespace
