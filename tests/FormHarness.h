// The main form as the unit tests start it, and its rows as the user sees them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/Unit1.h"
#include "tests/sim/Headless.h"
#include "tests/sim/SimDesktop.h"

namespace form_harness {

// A simulated desktop that the framework works on while the test runs.
class DesktopTest : public testing::Test {
 protected:
  DesktopTest() { vcl::headless::Attach(&desktop); }
  ~DesktopTest() override { vcl::headless::Attach(nullptr); }

  platform::SimDesktop desktop;
};

// Made, shown (activated, then painted) on the headless backend.
inline std::unique_ptr<TForm1> Start() {
  auto form = std::make_unique<TForm1>();
  form->DoCreate();
  form->DoActivate();
  form->DoPaint();
  return form;
}

// Made and painted, never activated: tests that count what activation does leave it out.
inline std::unique_ptr<TForm1> StartPainted() {
  auto form = std::make_unique<TForm1>();
  form->DoCreate();
  form->DoPaint();
  return form;
}

// The user closes it.
inline void Close(TForm1& form) {
  vcl::TCloseAction action = vcl::TCloseAction::caFree;
  form.FormClose(&form, action);
}

// The WM_HOTKEY the system posted for ALT+vk, read now.
inline void HotKeyMessage(platform::SimDesktop& desktop, vcl::TForm& form, unsigned vk) {
  auto owner = desktop.HotKey(platform::kModAlt, vk);
  ASSERT_TRUE(owner.has_value());
  ASSERT_EQ(owner->hwnd, form.Handle());
  form.Perform(platform::kWmHotKey, static_cast<std::uintptr_t>(owner->id));
}

// The timer's message, if it runs; whether it did.
inline bool Tick(platform::SimDesktop& desktop, vcl::TForm& form, std::uintptr_t timer) {
  if (!desktop.TimerRunning(form.Handle(), timer)) return false;
  form.Perform(platform::kWmTimer, timer);
  return true;
}

// The hot keys' timers until they stop: the key is seen up, and the next
// press comes after the pause between presses.
inline void TickHotKeys(platform::SimDesktop& desktop, vcl::TForm& form) {
  for (std::uintptr_t timer : {vcl::THotKeys::kReleaseTimer, vcl::THotKeys::kPaceTimer})
    while (Tick(desktop, form, timer)) {
    }
}

// Down, the message, up, and the timer sees it up.
inline void PressHotKey(platform::SimDesktop& desktop, vcl::TForm& form, unsigned vk) {
  desktop.SetKeyDown(vk, true);
  HotKeyMessage(desktop, form, vk);
  desktop.SetKeyDown(vk, false);
  TickHotKeys(desktop, form);
}

// Captions, "*" after a selected row, "~" after a grey one.
inline std::string Rows(TForm1& form) {
  std::string out;
  const auto& grey = vcl::headless::ListView(form.lv1).grayed;
  for (std::size_t i = 0; i < form.lv1.Items.Count(); ++i) {
    const auto& row = form.lv1.Items.At(i);
    out += (i ? " " : "") + row.Caption() + (row.Selected() ? "*" : "") + (grey.count(i) ? "~" : "");
  }
  return out;
}

}  // namespace form_harness
