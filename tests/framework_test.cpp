// The framework's own handling of a form's window: what a handler cannot
// replace, what each answer to OnClose does, and a form whose window is gone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/sim/Headless.h"
#include "tests/sim/SimDesktop.h"
#include "vcl/Forms.h"

namespace {

using platform::Hwnd;
using vcl::TCloseAction;

// A part that answers one message and counts it.
class CountingPart : public vcl::TFormPart {
 public:
  explicit CountingPart(unsigned msg) : msg_(msg) {}
  bool Handles(unsigned msg) const override { return msg == msg_; }
  bool Dispatch(vcl::TMessage&) override { return ++handled, true; }
  int handled = 0;

 private:
  unsigned msg_;
};

using TTestForm = vcl::TForm;

class FrameworkTest : public testing::Test {
 protected:
  FrameworkTest() { vcl::headless::Attach(&desktop); }
  ~FrameworkTest() override {
    vcl::Application.MainForm = nullptr;
    vcl::headless::Attach(nullptr);
  }

  platform::SimDesktop desktop;
};

// A handler for one of these runs within the framework's handling, which
// goes on all the same: the paint ends, the form closes, its window's records go.
TEST_F(FrameworkTest, AHandlerCannotReplaceThePaintTheCloseOrTheWindowsEnd) {
  const std::pair<unsigned, std::function<void(TTestForm&)>> cases[] = {
      {vcl::kWmPaint, [](TTestForm& form) { form.DoPaint(); }},
      {vcl::kWmClose, [](TTestForm& form) { vcl::headless::Close(form); }},
      {vcl::kWmNcDestroy, [](TTestForm& form) { vcl::headless::Close(form); }},
  };
  for (const auto& [msg, handle] : cases) {
    SCOPED_TRACE(msg);
    CountingPart part(msg);  // outlives the form
    TTestForm form;
    form.AddPart(part);
    Hwnd hwnd = form.Handle();
    std::intptr_t result = 0;
    EXPECT_FALSE(form.Dispatch(msg, 0, 0, result));  // the window procedure goes on to its own handling
    handle(form);
    EXPECT_EQ(part.handled, 1);
    EXPECT_EQ(desktop.Exists(hwnd), msg == vcl::kWmPaint);
  }
}

TEST_F(FrameworkTest, OnlyCaFreeClosesTheForm) {
  struct {
    TCloseAction action;
    bool exists, visible;
  } const cases[] = {
      {TCloseAction::caNone, true, true},
      {TCloseAction::caHide, true, false},
      {TCloseAction::caMinimize, true, false},
      {TCloseAction::caFree, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    TTestForm form;
    form.OnClose = [&](vcl::TObject*, TCloseAction& action) { action = c.action; };
    vcl::Application.MainForm = &form;
    Hwnd hwnd = form.Handle();
    vcl::headless::Close(form);
    EXPECT_EQ(desktop.Exists(hwnd), c.exists);
    EXPECT_EQ(desktop.IsVisible(hwnd), c.visible);
    EXPECT_EQ(form.HandleAllocated(), c.exists);
    vcl::Application.MainForm = nullptr;
  }
}

// The simulated desktop hides a minimized form: here each answer's own step shows.
TEST_F(FrameworkTest, EachAnswerToOnCloseAsksTheWindowForItsOwnStep) {
  struct Recorder final : vcl::TClosingWindow {
    std::string steps;
    void Hide() override { steps += "hide "; }
    void Minimize() override { steps += "minimize "; }
    void Destroy() override { steps += "destroy "; }
  };
  const std::pair<TCloseAction, const char*> cases[] = {
      {TCloseAction::caNone, ""},
      {TCloseAction::caHide, "hide "},
      {TCloseAction::caMinimize, "minimize "},
      {TCloseAction::caFree, "destroy "},
  };
  for (const auto& [answer, steps] : cases) {
    SCOPED_TRACE(static_cast<int>(answer));
    TTestForm form;
    int asked = 0;
    form.OnClose = [&](vcl::TObject*, TCloseAction& action) {
      ++asked;
      action = answer;
    };
    Recorder window;
    form.UserClose(window);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.steps, steps);
  }
}

// A window handle can name another window once its own is gone.
TEST_F(FrameworkTest, AFormWhoseWindowIsGoneHasNoHandleAndOwnsNoErrorBox) {
  TTestForm form;
  vcl::Application.MainForm = &form;
  Hwnd hwnd = form.Handle();
  vcl::Application.HandleException(std::runtime_error("while shown"));
  EXPECT_EQ(vcl::headless::LastErrorOwner(), hwnd);
  vcl::headless::Close(form);
  EXPECT_FALSE(form.HandleAllocated());
  vcl::Application.HandleException(std::runtime_error("after"));
  EXPECT_EQ(vcl::headless::LastError(), "after");
  EXPECT_EQ(vcl::headless::LastErrorOwner(), 0u);
}

}  // namespace
