// The framework's hot keys on the simulated desktop: which presses act, what
// the window in front receives, what is claimed, told, taken over and left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/FormHarness.h"
#include "tests/HotKeyClaims.h"
#include "tests/sim/Headless.h"
#include "tests/sim/SimDesktop.h"
#include "vcl/Forms.h"
#include "vcl/HotKeys.h"

namespace {

using form_harness::HotKeyMessage;
using form_harness::Tick;
using platform::Hwnd;
using platform::kModAlt;
using platform::kVkMenu;
using platform::SimDesktop;
using platform::SimKey;
using vcl::THotKeys;

// A form with two hot keys: ALT+A clicks a, ALT+B clicks b.
class TKeysForm : public vcl::TForm {
 public:
  vcl::TButton a, b;
  int a_clicks = 0, b_clicks = 0;
  THotKeys HotKeys{*this, L"Tester"};

  TKeysForm() {
    Caption = L"测试窗口";
    a.Caption = L"甲(ALT+A)";
    b.Caption = L"乙(ALT+B)";
    a.OnClick = [this](vcl::TObject*) { ++a_clicks; };
    b.OnClick = [this](vcl::TObject*) { ++b_clicks; };
    Insert(a);
    Insert(b);
    HotKeys.Add("TestKeyA", 'A', a);
    HotKeys.Add("TestKeyB", 'B', b);
  }
  const wchar_t* ClassName() const override { return L"TKeysForm"; }
};

class HotKeysTest : public form_harness::DesktopTest {
 protected:
  std::unique_ptr<TKeysForm> Start() {
    auto form = std::make_unique<TKeysForm>();
    form->HotKeys.Claim();
    return form;
  }
  // Another copy: its form's window, holding both keys (or ALT+A only, when
  // another program had ALT+B first) under the same atoms.
  Hwnd OtherCopy(bool holds_b = true) {
    Hwnd other = desktop.CreateWindow("Other copy", platform::kFixedFrameStyle, desktop.NewThread());
    desktop.SetClass(other, L"TKeysForm", L"测试窗口");
    int id_a = desktop.GlobalAddAtomA("TestKeyA"), id_b = desktop.GlobalAddAtomA("TestKeyB");
    EXPECT_TRUE(desktop.RegisterHotKey(other, id_a, kModAlt, 'A'));
    if (holds_b) { EXPECT_TRUE(desktop.RegisterHotKey(other, id_b, kModAlt, 'B')); }
    return other;
  }
  // It closes: its keys and its atom references go.
  void CloseOtherCopy(Hwnd other) {
    for (const char* atom : {"TestKeyA", "TestKeyB"}) desktop.GlobalDeleteAtom(*desktop.AtomValue(atom));
    desktop.DestroyWindow(other);
  }
  bool Holds(TKeysForm& form, unsigned vk) {
    auto owner = desktop.HotKey(kModAlt, vk);
    return owner && owner->hwnd == form.Handle();
  }

  Hwnd editor = desktop.CreateWindow("Editor");
};

// ALT+A as the user types it and the program reads it: "v" the key down,
// "^" up, "h" a WM_HOTKEY posted and read, "t" the release timer, "." the
// keyboard's repeat delay (300 ms) passing; how often a clicks once the
// presses waiting for their turn have acted.
struct PressCase {
  const char* name;
  const char* script;
  int clicks;
  bool timer_fails = false;
};

TEST_F(HotKeysTest, EveryDistinctPressActsAndAHeldKeyActsOnce) {
  const PressCase cases[] = {
      {"a tap", "vh^t", 1},
      {"a tap read after the release", "v^h", 1},
      {"held through the repeats", "vh.ht.ht.ht^t", 1},
      {"repeats waiting before the timer looks", "vh.h.h.h^t", 1},
      {"two presses 0 ms apart, both read after the keys are up", "v^v^hh", 2},
      {"two presses 0 ms apart, the first read while it is down, the second while the next is",
       "vh^vh^t", 2},
      {"four presses from a macro tool", "v^v^v^v^hhhh", 4},
      {"held, released, pressed again", "vht^tvh^t", 2},
      {"held, released, then a tap read after its release", "vht^v^ht", 2},
      {"no timer: every message acts", "vhhh^", 3, true},
  };
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    desktop.Fail(platform::SimCall::SetTimer, c.timer_fails);
    auto form = Start();
    desktop.SetKeyDown(kVkMenu, true);
    for (const char* step = c.script; *step; ++step) {
      switch (*step) {
        case 'v': desktop.SetKeyDown('A', true); break;
        case '^': desktop.SetKeyDown('A', false); break;
        case 'h': HotKeyMessage(desktop, *form, 'A'); break;
        case 't': Tick(desktop, *form, THotKeys::kReleaseTimer); break;
        case '.': desktop.Elapse(300); break;
      }
    }
    desktop.SetKeyDown(kVkMenu, false);
    while (desktop.TimerRunning(form->Handle(), THotKeys::kPaceTimer)) Tick(desktop, *form, THotKeys::kPaceTimer);
    EXPECT_EQ(form->a_clicks, c.clicks);
    EXPECT_EQ(form->b_clicks, 0);
    EXPECT_FALSE(desktop.TimerRunning(form->Handle(), THotKeys::kReleaseTimer));  // nothing held
    form->HotKeys.Release();
  }
  desktop.Fail(platform::SimCall::SetTimer, false);
}

// A press right after another waits for the pace timer, in the order of
// the presses, so that what the first did can show before the next decides.
TEST_F(HotKeysTest, PressesRightAfterAnotherActInTurn) {
  auto form = Start();
  std::string order;
  form->a.OnClick = [&](vcl::TObject*) { order += 'a'; };
  form->b.OnClick = [&](vcl::TObject*) { order += 'b'; };
  for (unsigned vk : {'A', 'B', 'A'}) HotKeyMessage(desktop, *form, vk);  // keys up: three presses
  EXPECT_EQ(order, "a");
  Tick(desktop, *form, THotKeys::kPaceTimer);
  EXPECT_EQ(order, "ab");
  Tick(desktop, *form, THotKeys::kPaceTimer);
  EXPECT_EQ(order, "aba");
  Tick(desktop, *form, THotKeys::kPaceTimer);  // none left: the timer stops
  EXPECT_FALSE(desktop.TimerRunning(form->Handle(), THotKeys::kPaceTimer));
  HotKeyMessage(desktop, *form, 'B');  // later: at once
  EXPECT_EQ(order, "abab");
  HotKeyMessage(desktop, *form, 'A');
  form->HotKeys.Release();  // a press still waiting goes with the keys
  Tick(desktop, *form, THotKeys::kPaceTimer);
  EXPECT_EQ(order, "abab");
}

TEST_F(HotKeysTest, AHeldKeyHoldsBackOnlyItself) {
  auto form = Start();
  desktop.SetKeyDown(kVkMenu, true);
  desktop.SetKeyDown('A', true);
  HotKeyMessage(desktop, *form, 'A');
  Tick(desktop, *form, THotKeys::kReleaseTimer);
  desktop.SetKeyDown('B', true);
  HotKeyMessage(desktop, *form, 'B');
  desktop.SetKeyDown('B', false);
  Tick(desktop, *form, THotKeys::kPaceTimer);
  desktop.Elapse(300);  // the keyboard's repeat delay
  HotKeyMessage(desktop, *form, 'A');  // still held: a repeat
  Tick(desktop, *form, THotKeys::kPaceTimer);
  EXPECT_EQ(form->a_clicks, 1);
  EXPECT_EQ(form->b_clicks, 1);
  EXPECT_TRUE(desktop.TimerRunning(form->Handle(), THotKeys::kReleaseTimer));
  form->HotKeys.Release();  // the timer goes with the keys
  EXPECT_FALSE(desktop.TimerRunning(form->Handle(), THotKeys::kReleaseTimer));
}

// What the editor in front receives when the user types ALT+A and the
// message is read at one point or another of the typing.
TEST_F(HotKeysTest, TheAltReleaseAfterAHotKeyArmsNoMenuInTheWindowInFront) {
  const SimKey alt_down{kVkMenu, false}, alt_up{kVkMenu, true}, a_up{'A', true};
  const SimKey mask_down{THotKeys::kMaskKey, false, true}, mask_up{THotKeys::kMaskKey, true, true};
  struct Case {
    const char* name;
    int read_after;  // keystrokes typed before the message is read: ALT, A, A up, ALT up
    std::vector<SimKey> received;
    bool menu;
  } cases[] = {
      {"read while both are down", 2, {alt_down, mask_down, mask_up, a_up, alt_up}, false},
      {"read after the letter's release", 3, {alt_down, a_up, mask_down, mask_up, alt_up}, false},
      // Too late to mask: the release has gone to the editor; nothing is sent.
      {"read after ALT's release", 4, {alt_down, a_up, alt_up}, true},
  };
  const std::pair<unsigned, bool> typing[] = {{kVkMenu, true}, {'A', true}, {'A', false}, {kVkMenu, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimDesktop d;
    vcl::headless::Attach(&d);
    Hwnd front = d.CreateWindow("Editor");
    d.SetForeground(front);
    auto form = std::make_unique<TKeysForm>();
    form->HotKeys.Claim();
    for (int i = 0; i < 4; ++i) {
      if (i == c.read_after) form->Perform(platform::kWmHotKey, static_cast<std::uintptr_t>(form->HotKeys.Id(0)));
      d.SetKeyDown(typing[i].first, typing[i].second);
    }
    if (c.read_after == 4) form->Perform(platform::kWmHotKey, static_cast<std::uintptr_t>(form->HotKeys.Id(0)));
    EXPECT_EQ(form->a_clicks, 1);
    EXPECT_EQ(d.KeysReceived(front), c.received);
    EXPECT_EQ(d.InMenuMode(front), c.menu);
    form.reset();
  }
  vcl::headless::Attach(&desktop);
}

TEST_F(HotKeysTest, ALoneAltStillArmsTheMenuAndARepeatSendsNothing) {
  desktop.SetForeground(editor);
  desktop.SetKeyDown(kVkMenu, true);
  desktop.SetKeyDown(kVkMenu, false);
  EXPECT_TRUE(desktop.InMenuMode(editor));  // the simulation arms it as the system does
  auto form = Start();
  desktop.SetKeyDown(kVkMenu, true);
  desktop.SetKeyDown('A', true);
  HotKeyMessage(desktop, *form, 'A');
  desktop.Elapse(300);  // the keyboard's repeat delay
  HotKeyMessage(desktop, *form, 'A');  // a repeat: not acted on, nothing sent
  desktop.SetKeyDown('A', false);
  desktop.SetKeyDown(kVkMenu, false);
  std::vector<SimKey> keys = desktop.KeysReceived(editor);
  EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const SimKey& k) { return k.sent; }), 2);
  EXPECT_FALSE(desktop.InMenuMode(editor));
}

// Keys another copy holds: the notice names it, the timer takes the keys
// over once that copy has closed, and this copy then owns the atoms it added.
TEST_F(HotKeysTest, KeysHeldByAnotherCopyAreTakenOverOnceItCloses) {
  Hwnd other = OtherCopy();
  auto form = Start();
  EXPECT_FALSE(Holds(*form, 'A'));
  ASSERT_EQ(vcl::headless::Notices().size(), 1u);
  const std::wstring& notice = vcl::headless::Notices()[0];
  EXPECT_NE(notice.find(L"ALT+A（甲）：已被另一个 Tester 占用"), std::wstring::npos) << notice;
  EXPECT_NE(notice.find(L"自动接管"), std::wstring::npos);
  EXPECT_EQ(desktop.AtomRefs("TestKeyA"), 1);  // found, no reference added
  EXPECT_TRUE(desktop.TimerRunning(form->Handle(), THotKeys::kTakeOverTimer));
  Tick(desktop, *form, THotKeys::kTakeOverTimer);  // still running: nothing changes
  EXPECT_FALSE(Holds(*form, 'A'));

  CloseOtherCopy(other);
  Tick(desktop, *form, THotKeys::kTakeOverTimer);  // within a second
  EXPECT_TRUE(Holds(*form, 'A'));
  EXPECT_TRUE(Holds(*form, 'B'));
  EXPECT_EQ(desktop.HotKey(kModAlt, 'A')->id, *desktop.AtomValue("TestKeyA"));
  EXPECT_EQ(form->HotKeys.Fault(0), vcl::THotKeyFault::hfNone);
  EXPECT_FALSE(desktop.TimerRunning(form->Handle(), THotKeys::kTakeOverTimer));
  desktop.SetKeyDown('A', true);
  HotKeyMessage(desktop, *form, 'A');
  EXPECT_EQ(form->a_clicks, 1);
  EXPECT_EQ(vcl::headless::Notices().size(), 1u);  // told once, at the start
  EXPECT_TRUE(vcl::headless::OpenNotices().empty());  // and no longer told
  form->HotKeys.Release();
  EXPECT_EQ(desktop.AtomRefs("TestKeyA"), 0);
  EXPECT_EQ(desktop.HotKeyCount(), 0u);
}

// The open notice names only keys that do not work: it closes once every
// key it named works, a shorter one takes its place while some still do not,
// and one the user closed stays closed, whatever changes after.
struct RetellCase {
  const char* name;
  bool program_holds_b;    // another program holds ALT+B, the other copy ALT+A
  bool dismissed;          // the user closed the notice before the copy closed
  bool open_after;         // a notice is open once the copy closed: ALT+B's alone
  std::size_t shown_after;  // notices shown in all by then
};

TEST_F(HotKeysTest, TheOpenNoticeFollowsTheKeysTakenOver) {
  const RetellCase cases[] = {
      {"the copy closes: every key works", false, false, false, 1},
      {"the user closed the notice first", false, true, false, 1},
      {"another program keeps ALT+B", true, false, true, 2},
      {"another program keeps ALT+B, the user closed the notice first", true, true, false, 1},
  };
  Hwnd program = desktop.CreateWindow("Program");
  for (const RetellCase& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::headless::Attach(&desktop);  // this case's notices only
    if (c.program_holds_b) { ASSERT_TRUE(desktop.RegisterHotKey(program, 7, kModAlt, 'B')); }
    Hwnd other = OtherCopy(!c.program_holds_b);
    auto form = Start();
    ASSERT_EQ(vcl::headless::OpenNotices().size(), 1u);
    EXPECT_NE(vcl::headless::OpenNotices()[0].find(L"ALT+A（甲）"), std::wstring::npos);
    if (c.dismissed) vcl::headless::DismissNotices();

    CloseOtherCopy(other);
    for (int tick = 0; tick < 3; ++tick) Tick(desktop, *form, THotKeys::kTakeOverTimer);  // the first takes over
    EXPECT_TRUE(Holds(*form, 'A'));
    EXPECT_EQ(Holds(*form, 'B'), !c.program_holds_b);
    EXPECT_EQ(vcl::headless::Notices().size(), c.shown_after);
    std::vector<std::wstring> open = vcl::headless::OpenNotices();
    ASSERT_EQ(open.size(), c.open_after ? 1u : 0u);
    if (c.open_after) {
      EXPECT_EQ(open[0].find(L"ALT+A"), std::wstring::npos) << open[0];
      EXPECT_NE(open[0].find(L"ALT+B（乙）：已被其他程序占用"), std::wstring::npos) << open[0];
    }

    if (c.program_holds_b) {
      desktop.UnregisterHotKey(program, 7);
      Tick(desktop, *form, THotKeys::kTakeOverTimer);
      Tick(desktop, *form, THotKeys::kTakeOverTimer);
      EXPECT_TRUE(Holds(*form, 'B'));
      EXPECT_TRUE(vcl::headless::OpenNotices().empty());
      EXPECT_EQ(vcl::headless::Notices().size(), c.shown_after);
    }
    form.reset();
    ASSERT_EQ(desktop.HotKeyCount(), 0u);  // the next case starts as this one did
  }
}

// Who holds a key and which atoms were there before decide the notice and
// what is left after the close: only references this copy added go.
TEST_F(HotKeysTest, TheNoticeNamesWhoHoldsAKeyAndOnlyAddedAtomsAreDeleted) {
  hotkey_claims::Subject<TKeysForm> tester{
      {'A', 'B'},
      {"TestKeyA", "TestKeyB"},
      {L"ALT+A（甲）", L"ALT+B（乙）"},
      L"Tester",
      L"TKeysForm",
      L"测试窗口",
      [this] { return Start(); },
      [](TKeysForm& form) { form.HotKeys.Release(); },
      // Id 0 is never registered: one press would fire every key that has it.
      [](SimDesktop&, TKeysForm& form, Hwnd) {
        form.Perform(platform::kWmHotKey, 0);
        EXPECT_EQ(form.a_clicks + form.b_clicks, 0);
      }};
  hotkey_claims::CheckEveryCase(tester);
  vcl::headless::Attach(&desktop);
}

// A failure half-way (here the second registration throws) leaves no key
// registered and no atom reference behind; so does a form destroyed while
// it holds them.
TEST_F(HotKeysTest, AClaimThatThrowsOrAFormThatGoesLeavesNothingBehind) {
  desktop.GlobalAddAtomA("TestKeyB");  // someone else's: stays
  {
    auto form = std::make_unique<TKeysForm>();
    ASSERT_TRUE(desktop.RegisterHotKey(editor, 9, kModAlt, 'Z'));
    form->Handle();
    desktop.Fail(platform::SimCall::RegisterHotKey, true, platform::SimFailure::kThrows);
    EXPECT_THROW(form->HotKeys.Claim(), platform::SimFault);
    desktop.Fail(platform::SimCall::RegisterHotKey, false);
    EXPECT_EQ(desktop.AtomRefs("TestKeyA"), 0);
    EXPECT_EQ(desktop.AtomRefs("TestKeyB"), 1);
  }
  {
    auto form = Start();
    EXPECT_TRUE(Holds(*form, 'A'));
  }  // destroyed without a close
  EXPECT_EQ(desktop.HotKeyCount(), 1u);  // the editor's ALT+Z
  EXPECT_EQ(desktop.AtomRefs("TestKeyA"), 0);
  EXPECT_EQ(desktop.AtomRefs("TestKeyB"), 1);
}

}  // namespace
