// The simulated desktop behaves like the window manager where tests rely on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/sim/SimDesktop.h"

namespace platform {
namespace {

TEST(SimDesktopTest, AtomsAreCountedAndFindAddsNoReference) {
  SimDesktop d;
  EXPECT_EQ(d.GlobalFindAtomA("MyHotkey1"), 0);
  Atom a = d.GlobalAddAtomA("MyHotkey1");
  EXPECT_GE(a, 0xC000);
  EXPECT_EQ(d.GlobalAddAtomA("myhotkey1"), a);  // names ignore case
  EXPECT_EQ(d.GlobalFindAtomA("MYHOTKEY1"), a);
  EXPECT_EQ(d.AtomRefs("MyHotkey1"), 2);
  EXPECT_EQ(d.GlobalDeleteAtom(a), 0);
  EXPECT_EQ(d.GlobalDeleteAtom(a), 0);
  EXPECT_EQ(d.AtomRefs("MyHotkey1"), 0);
  EXPECT_EQ(d.GlobalDeleteAtom(a), a);  // gone: the call fails
  EXPECT_EQ(d.GlobalAddAtomA("Other"), a);  // the value is free again
}

TEST(SimDesktopTest, AHotKeyCombinationHasOneOwner) {
  SimDesktop d;
  Hwnd w1 = d.CreateWindow("one"), w2 = d.CreateWindow("two");
  EXPECT_TRUE(d.RegisterHotKey(w1, 7, kModAlt, 'X'));
  EXPECT_FALSE(d.RegisterHotKey(w2, 8, kModAlt, 'X'));
  EXPECT_FALSE(d.UnregisterHotKey(w2, 8));
  EXPECT_EQ(d.HotKey(kModAlt, 'X'), (HotKeyOwner{w1, 7}));
  EXPECT_TRUE(d.UnregisterHotKey(w1, 7));
  EXPECT_TRUE(d.RegisterHotKey(w2, 8, kModAlt, 'X'));
  d.DestroyWindow(w2);
  EXPECT_EQ(d.HotKeyCount(), 0u);
}

TEST(SimDesktopTest, AHungThreadBlocksShowWindowButQueuesTheAsyncOne) {
  SimDesktop d;
  ThreadId t = d.NewThread();
  Hwnd w = d.CreateWindow("frozen", kQualifyingStyle, t);
  d.SetHung(t, true);
  EXPECT_THROW(d.ShowWindow(w, kSwHide), SimHang);
  EXPECT_TRUE(d.ShowWindowAsync(w, kSwHide));
  EXPECT_TRUE(d.IsVisible(w));
  d.SetHung(t, false);
  EXPECT_FALSE(d.IsVisible(w));
}

// As the window manager keeps them: a named property holds one reference to
// its name's atom, replacing it takes none more, and removing it or
// destroying the window gives it back.
TEST(SimDesktopTest, ANamedPropertyHoldsOneAtomReferenceWhileItIsThere) {
  SimDesktop d;
  Hwnd w = d.CreateWindow("one");
  EXPECT_EQ(d.GetPropA(w, "Mark"), 0u);
  EXPECT_TRUE(d.SetPropA(w, "Mark", 1));
  EXPECT_TRUE(d.SetPropA(w, "mark", 2));
  EXPECT_EQ(d.GetPropA(w, "MARK"), 2u);
  EXPECT_EQ(d.AtomRefs("Mark"), 1);
  EXPECT_EQ(d.RemovePropA(w, "Mark"), 2u);
  EXPECT_EQ(d.RemovePropA(w, "Mark"), 0u);
  EXPECT_EQ(d.AtomRefs("Mark"), 0);
  EXPECT_TRUE(d.SetPropA(w, "Mark", 1));
  d.DestroyWindow(w);
  EXPECT_EQ(d.AtomRefs("Mark"), 0);
}

// A window of a program run as administrator (a higher integrity level):
// UIPI denies its properties, saying so, and drops a show or hide without a
// word. Other windows' calls are not denied.
TEST(SimDesktopTest, AHigherIntegrityLevelDeniesPropertiesAndDropsShows) {
  SimDesktop d;
  Hwnd low = d.CreateWindow("plain");
  Hwnd high = d.CreateWindow("elevated");
  d.SetHigherIntegrity(high);
  EXPECT_FALSE(d.SetPropA(high, "Mark", 1));
  EXPECT_TRUE(d.PropDenied());
  EXPECT_TRUE(d.SetPropA(low, "Mark", 1));
  EXPECT_FALSE(d.PropDenied());
  EXPECT_EQ(d.RemovePropA(high, "Mark"), 0u);
  EXPECT_TRUE(d.PropDenied());
  EXPECT_EQ(d.RemovePropA(low, "Other"), 0u);  // not there: no denial
  EXPECT_FALSE(d.PropDenied());
  EXPECT_EQ(d.AtomRefs("Mark"), 1);
  EXPECT_TRUE(d.Props(high).empty());
  EXPECT_TRUE(d.ShowWindowAsync(high, kSwHide));
  EXPECT_TRUE(d.IsVisible(high));
  d.ShowWindow(high, kSwHide);
  EXPECT_TRUE(d.IsVisible(high));
}

// DWMWA_CLOAKED for each reason Windows gives; a system without the
// compositor's answer says no window is cloaked.
TEST(SimDesktopTest, ACloakedWindowKeepsItsStyle) {
  for (std::uint32_t reasons : {std::uint32_t{platform::kDwmCloakedApp}, std::uint32_t{platform::kDwmCloakedShell},
                                platform::kDwmCloakedInherited | platform::kDwmCloakedShell}) {
    SCOPED_TRACE(reasons);
    SimDesktop d;
    Hwnd w = d.CreateWindow("cloaked");
    EXPECT_FALSE(d.IsCloaked(w));
    d.SetCloaked(w, reasons);
    EXPECT_TRUE(d.IsCloaked(w));
    EXPECT_EQ(d.Style(w), kQualifyingStyle);
    d.Fail(SimCall::IsCloaked);
    EXPECT_FALSE(d.IsCloaked(w));
    d.Fail(SimCall::IsCloaked, false);
    d.SetCloaked(w, 0);
    EXPECT_FALSE(d.IsCloaked(w));
  }
}

// What a step tells the watcher, as an out-of-context hook that skips its
// own process is told: "+" create, "-" destroy, "s" show, "h" hide,
// "n" retitle, "f" foreground, "c" cloak, "u" uncloak.
TEST(SimDesktopTest, AWatcherHearsOtherProcessesWindowsOnly) {
  struct Step {
    const char* name;
    std::function<void(SimDesktop&, Hwnd other, Hwnd own)> act;
    const char* heard;
  };
  const Step steps[] = {
      {"a visible window made", [](SimDesktop& d, Hwnd, Hwnd) { d.CreateWindow("new"); }, "+s"},
      {"a hidden window made", [](SimDesktop& d, Hwnd, Hwnd) { d.CreateWindow("new", kQualifyingStyle & ~kWsVisible); }, "+"},
      {"hidden, hidden again, shown", [](SimDesktop& d, Hwnd o, Hwnd) {
         d.ShowWindowAsync(o, kSwHide);
         d.ShowWindow(o, kSwHide);
         d.ShowWindow(o, kSwShow);
       }, "hs"},
      {"the style's visible bit", [](SimDesktop& d, Hwnd o, Hwnd) { d.SetStyle(o, platform::kFixedFrameStyle & ~kWsVisible); }, "h"},
      {"retitled", [](SimDesktop& d, Hwnd o, Hwnd) { d.SetTitle(o, "other 2"); }, "n"},
      {"brought to the foreground", [](SimDesktop& d, Hwnd o, Hwnd) { d.SetForeground(o); }, "f"},
      {"destroyed", [](SimDesktop& d, Hwnd o, Hwnd) { d.DestroyWindow(o); }, "h-"},
      {"cloaked for one reason, then another, then for none", [](SimDesktop& d, Hwnd o, Hwnd) {
         d.SetCloaked(o, platform::kDwmCloakedShell);
         d.SetCloaked(o, platform::kDwmCloakedShell | platform::kDwmCloakedApp);
         d.SetCloaked(o, 0);
         d.SetCloaked(o, 0);
       }, "cu"},
      {"a hung window's hide, when it answers", [](SimDesktop& d, Hwnd o, Hwnd) {
         ThreadId t = d.NewThread();
         Hwnd frozen = d.CreateWindow("frozen", kQualifyingStyle & ~kWsVisible, t);
         d.SetHung(t, true);
         d.ShowWindowAsync(frozen, kSwShow);
         d.SetTitle(o, "other");
         d.SetHung(t, false);
       }, "+ns"},
      {"the program's own windows", [](SimDesktop& d, Hwnd, Hwnd own) {
         d.SetTitle(own, "mine");
         d.ShowWindow(own, kSwHide);
         d.ShowWindow(own, kSwShow);
         d.SetForeground(own);
         d.SetCloaked(own, platform::kDwmCloakedApp);
         d.DestroyWindow(d.CreateWindow("notice", kQualifyingStyle, SimDesktop::kUiThread));
         d.DestroyWindow(own);
       }, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SimDesktop d;
    Hwnd other = d.CreateWindow("other");
    Hwnd own = d.CreateWindow("form", platform::kFixedFrameStyle, SimDesktop::kUiThread);
    std::string heard;
    int id = d.Watch([&](SimEvent e, Hwnd) { heard += "+-shnfcu"[static_cast<int>(e)]; });
    step.act(d, other, own);
    EXPECT_EQ(heard, step.heard);
    d.Unwatch(id);
    d.CreateWindow("after");
    EXPECT_EQ(heard, step.heard);
  }
}

}  // namespace
}  // namespace platform
