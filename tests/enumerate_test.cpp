// The walk: which windows get rows, how they merge, and that it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/sim/SimDesktop.h"
#include "windowlist/Enumerate.h"
#include "windowlist/Mark.h"

namespace windowlist {
namespace {

using platform::Hwnd;
using platform::SimDesktop;

// One row as the tests see it. The defaulted comparison is exact in every field, so "mail" and
// "Mail" differ here although the list lets them share a row.
struct Shown {
  std::string caption;
  Hwnd hwnd;
  bool selected;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shown;
// without it a failed comparison would not print readable rows.
void PrintTo(const Shown& s, std::ostream* os) {
  *os << "{" << s.caption << ", " << s.hwnd << (s.selected ? ", selected}" : "}");
}

// Each test gets a fresh simulated desktop. Within a test, rows lives on from one walk to the
// next, which is what lets the tests tell a refresh that merges from a rebuild that starts empty.
class EnumerateTest : public testing::Test {
 protected:
  void List(bool clear_first, bool select_foreground) {
    ListWindows(desktop, form, rows, clear_first, select_foreground);
  }
  void Refresh() { List(false, false); }
  void Rebuild() { List(true, false); }
  void SelectCurrent() { List(false, true); }
  // Copies the rows in list order. Comparing the whole vector checks order and count too, so an
  // extra row, such as one for the form, fails the test.
  std::vector<Shown> Rows() {
    std::vector<Shown> out;
    for (std::size_t i = 0; i < rows.Count(); ++i) {
      Row& r = rows.At(i);
      out.push_back({r.Caption(), r.Handle(), r.Selected()});
    }
    return out;
  }

  // Must stay the first member: form and rows are both initialized from it, and it has to outlive
  // rows.
  SimDesktop desktop;
  // Created before any window of a test, so it starts out behind them all. Its fixed frame keeps
  // it from getting a row.
  Hwnd form = desktop.CreateWindow("Orvexa", platform::kFixedFrameStyle, SimDesktop::kUiThread);
  WindowList rows{desktop};
};

struct StyleCase {
  const char* name;
  std::uint32_t style;
  bool listed;
};

class QualifyTest : public EnumerateTest, public testing::WithParamInterface<StyleCase> {};

// All the bits of 0x14CF0000 must be set, and further bits do no harm: 0x16CF8000 is listed, while
// 0x14CE0000 lacks only the maximize box (0x00010000) and is not.
TEST_P(QualifyTest, ListsOnlyVisibleSizableWindowsWithBothBoxes) {
  Hwnd w = desktop.CreateWindow("Target", GetParam().style);
  Refresh();
  std::vector<Shown> expected;
  if (GetParam().listed) expected.push_back({"Target", w, false});
  EXPECT_EQ(Rows(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, QualifyTest,
    testing::Values(StyleCase{"Overlapped", 0x14CF0000, true},
                    StyleCase{"OverlappedWithMoreBits", 0x16CF0000 | 0x8000, true},
                    StyleCase{"Hidden", 0x04CF0000, false},
                    StyleCase{"NoClipSiblings", 0x10CF0000, false},
                    StyleCase{"FixedFrame", platform::kFixedFrameStyle, false},
                    StyleCase{"NoMaximizeBox", 0x14CE0000, false},
                    StyleCase{"NoMinimizeBox", 0x14CD0000, false},
                    StyleCase{"NoSystemMenu", 0x14C70000, false},
                    StyleCase{"Popup", 0x94000000, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The foreground window is tried as well, because selecting it must not create a row when its
// title cannot be read.
TEST_F(EnumerateTest, UntitledOrUnreadableWindowsGetNoRow) {
  desktop.CreateWindow("");
  Refresh();
  EXPECT_TRUE(Rows().empty());
  desktop.CreateWindow("Titled");
  desktop.Fail(platform::SimCall::GetWindowText);
  desktop.SetForeground(desktop.CreateWindow("Front"));
  SelectCurrent();
  EXPECT_TRUE(Rows().empty());
}

// One of the 255 characters is the terminator, so a title of 300 keeps its first 254.
TEST_F(EnumerateTest, TitleIsReadThroughA255CharacterBuffer) {
  Hwnd w = desktop.CreateWindow(std::string(300, 'x'));
  Refresh();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{std::string(254, 'x'), w, false}}));
}

// New windows open in front, so the walk meets the second "Editor" first and the older one last;
// the one met last in this first walk holds the row.
TEST_F(EnumerateTest, SameTitleSharesOneRowHoldingTheHandleFurtherBack) {
  Hwnd back = desktop.CreateWindow("Editor");
  desktop.CreateWindow("Editor");
  Refresh();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Editor", back, false}}));
}

// Before, 'Mail' took over the row of the live 'Mailbox - Inbox' window,
// which then read one title and acted on the other window.
TEST_F(EnumerateTest, AShorterTitleTakesOverALongerCaptionOnlyOnceItsWindowIsGone) {
  Hwnd inbox = desktop.CreateWindow("Mailbox - Inbox");
  Refresh();
  Hwnd mail = desktop.CreateWindow("Mail");
  // Behind the inbox, so the walk comes to "Mail" when the longer caption that starts with it
  // already has a row.
  desktop.SendToBack(mail);
  Refresh();
  Rebuild();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Mail", mail, false}, {"Mailbox - Inbox", inbox, false}}));

  // The refresh leaves the dead window's row in place. "mail" then matches two rows: "Mail", held
  // by a live window, and "Mailbox - Inbox", whose window is gone. It takes the second, so the
  // count stays at two.
  desktop.DestroyWindow(inbox);
  Refresh();
  Hwnd mail2 = desktop.CreateWindow("mail");
  Refresh();
  // The closed window's row is taken, and reads the title of the window it holds now.
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"mail", mail2, false}, {"Mail", mail, false}}));
}

// Before, a renamed window got a new row and its old row kept holding it.
TEST_F(EnumerateTest, ARenamedWindowKeepsItsOneRowWhichReadsTheNewTitle) {
  Hwnd ed = desktop.CreateWindow("Editor");
  Hwnd mail = desktop.CreateWindow("Mail");
  Refresh();
  // Row 0 is "Editor". The selection has to follow the window when its new title moves the row
  // behind "Mail".
  rows.SetSelected(rows.At(0), true);
  desktop.SetTitle(ed, "Zebra - Editor");
  Refresh();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Mail", mail, false}, {"Zebra - Editor", ed, true}}));
  desktop.SetTitle(ed, "Mail - Editor");  // now a longer title of another window's
  Refresh();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Mail", mail, false}, {"Mail - Editor", ed, true}}));
  // Two live windows now have equal titles but keep two rows: a window that already has a row is
  // not merged into its twin's.
  desktop.SetTitle(ed, "Mail");  // now the same as another's: still its own row
  Refresh();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Mail", mail, false}, {"Mail", ed, true}}));
}

// If each rename added a row, 20 rounds over 150 windows would leave 3150 rows instead of 150.
TEST_F(EnumerateTest, RenamesInBulkLeaveOneRowPerWindow) {
  std::vector<Hwnd> windows;
  for (int i = 0; i < 150; ++i) windows.push_back(desktop.CreateWindow("Window " + std::to_string(i)));
  Refresh();
  for (int round = 1; round <= 20; ++round) {
    for (std::size_t i = 0; i < windows.size(); ++i)
      desktop.SetTitle(windows[i], "(" + std::to_string(round) + ") Window " + std::to_string(i));
    Refresh();
  }
  // Fatal on purpose: the caption check below means little if rows are missing or doubled.
  ASSERT_EQ(rows.Count(), windows.size());
  for (std::size_t i = 0; i < rows.Count(); ++i) EXPECT_TRUE(rows.At(i).Caption().starts_with("(20) "));
}

TEST_F(EnumerateTest, RepaintKeepsRowsOfHiddenAndClosedWindowsAndRebuildDropsThem) {
  Hwnd a = desktop.CreateWindow("a");
  Hwnd b = desktop.CreateWindow("b");
  Hwnd c = desktop.CreateWindow("c");
  Refresh();
  // Hidden without the mark, so the rebuild has no reason to list it.
  desktop.ShowWindow(a, platform::kSwHide);
  desktop.DestroyWindow(b);
  Refresh();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"a", a, false}, {"b", b, false}, {"c", c, false}}));
  Rebuild();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"c", c, false}}));
}

// A hidden window is listed when a copy of the program hid it (it carries the
// mark) and it would qualify but for being hidden.
TEST_F(EnumerateTest, RebuildListsHiddenWindowsThatCarryTheMark) {
  struct Case {
    const char* title;
    std::uint32_t style;
    bool marked, listed;
  };
  const Case cases[] = {
      {"marked", 0x04CF0000, true, true},
      {"not marked", 0x04CF0000, false, false},
      {"marked, fixed frame", platform::kFixedFrameStyle & ~platform::kWsVisible, true, false},
      {"marked, visible", platform::kQualifyingStyle, true, true},
  };
  std::vector<Shown> expected;
  for (const Case& c : cases) {
    Hwnd w = desktop.CreateWindow(c.title, c.style);
    if (c.marked) desktop.SetPropA(w, kHiddenMark, 1);
    if (c.listed) expected.push_back({c.title, w, false});
  }
  // The windows were created in another order than the list shows them. Plain byte order is enough
  // for the two titles expected here.
  std::sort(expected.begin(), expected.end(), [](const Shown& a, const Shown& b) { return a.caption < b.caption; });
  Rebuild();
  EXPECT_EQ(Rows(), expected);
  // Both windows carry the mark, but only the one that is really invisible counts as hidden.
  EXPECT_TRUE(rows.At(0).Hidden());    // "marked"
  EXPECT_FALSE(rows.At(1).Hidden());   // "marked, visible"
}

TEST_F(EnumerateTest, RefreshAddsNewWindowsInCaptionOrder) {
  Hwnd m = desktop.CreateWindow("m");
  Refresh();
  // One title sorts before the existing row and one after it, so appending new rows would fail.
  Hwnd z = desktop.CreateWindow("z");
  Hwnd a = desktop.CreateWindow("a");
  Refresh();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"a", a, false}, {"m", m, false}, {"z", z, false}}));
}

// Here selected also means listed: a foreground window that gets no row cannot be selected.
struct ForegroundCase {
  const char* name;
  std::string title;
  std::uint32_t style;
  bool selected;
};

class ForegroundTest : public EnumerateTest, public testing::WithParamInterface<ForegroundCase> {};

// With "Editor" there are two rows, both selected; with "Dialog" or an empty title only "Other"
// remains, still selected. The row count and the selection count are therefore equal in each case.
TEST_P(ForegroundTest, SelectsTheForegroundRowOnlyIfTheWindowIsListed) {
  Hwnd other = desktop.CreateWindow("Other");
  Refresh();
  rows.SetSelected(rows.At(0), true);
  desktop.SetForeground(desktop.CreateWindow(GetParam().title, GetParam().style));
  SelectCurrent();
  std::size_t expected_rows = GetParam().selected ? 2 : 1;
  ASSERT_EQ(rows.Count(), expected_rows);
  EXPECT_EQ(rows.SelCount(), expected_rows);  // the earlier selection stays
  EXPECT_EQ(rows.Find("Other")->Handle(), other);
}

INSTANTIATE_TEST_SUITE_P(
    Foreground, ForegroundTest,
    testing::Values(ForegroundCase{"Qualifying", "Editor", platform::kQualifyingStyle, true},
                    ForegroundCase{"FixedFrame", "Dialog", platform::kFixedFrameStyle, false},
                    ForegroundCase{"Untitled", "", platform::kQualifyingStyle, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnumerateTest, ForegroundIsSelectedOnlyWhenAskedAndTheFormSelectsNothing) {
  Hwnd w = desktop.CreateWindow("Editor");
  desktop.SetForeground(w);
  Refresh();
  Rebuild();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Editor", w, false}}));
  // The form has no row of its own, so nothing is selected, and the walk does not fall back on the
  // window behind it.
  desktop.SetForeground(form);  // clicked with the mouse: the form is in front
  SelectCurrent();
  EXPECT_EQ(rows.SelCount(), 0u);
  desktop.SetForeground(w);
  SelectCurrent();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Editor", w, true}}));
}

// A plain refresh leaves the row with the live window it held, but selecting the foreground hands
// it to the twin, so a later action reaches the window the user was in. The caption changes to
// "editor" with it.
TEST_F(EnumerateTest, ForegroundTakesTheRowOfItsTwinAndSelectsIt) {
  desktop.CreateWindow("Editor");
  Refresh();
  Hwnd twin = desktop.CreateWindow("editor");
  Refresh();  // the row keeps the window it held
  desktop.SendToBack(twin);
  desktop.SetForeground(twin);
  SelectCurrent();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"editor", twin, true}}));
}

// A walk that went backwards from the form would find nothing here.
TEST_F(EnumerateTest, WalkStartsAtTheFrontEvenWhenTheFormIsBehind) {
  Hwnd front = desktop.CreateWindow("front");
  desktop.SendToBack(form);
  Refresh();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"front", front, false}}));
}

TEST_F(EnumerateTest, WindowVanishingMidWalkEndsTheWalkEarly) {
  desktop.CreateWindow("back");
  Hwnd middle = desktop.CreateWindow("middle");
  desktop.CreateWindow("front");
  // The hook runs after the simulated call has picked its result, so the walk is handed a window
  // that is already gone. It has read "front" by then and cannot step on to "back"; the next
  // refresh picks that up.
  desktop.after_get_window = [&](Hwnd result) {
    if (result == middle) desktop.DestroyWindow(middle);
  };
  Refresh();
  EXPECT_EQ(rows.Count(), 1u);  // "front" only
  desktop.after_get_window = nullptr;
  Refresh();
  EXPECT_EQ(rows.Count(), 2u);
}

// A window brought to the front while the walk stands on it makes the next
// window the front one again; without a guard the walk would never end.
TEST_F(EnumerateTest, WalkEndsWhenTheZOrderKeepsChanging) {
  // Created from back to front, so the Z order is a, b, c, d and then the form, and index 2 is c.
  for (const char* t : {"d", "c", "b", "a"}) desktop.CreateWindow(t);
  Hwnd c = desktop.ZOrder()[2];
  int moves = 0;
  desktop.after_get_window = [&](Hwnd result) {
    // Once c is in front the order is c, a, b, d, so the walk passes a and b a second time. The
    // cap on moves keeps the hook from feeding a walk forever: one that kept returning to c would
    // fail the call limit below instead of hanging.
    if (result == c && moves < 100000) {
      ++moves;
      desktop.BringToFront(c);
    }
  };
  Refresh();
  EXPECT_LE(desktop.get_window_calls(), 10);
  EXPECT_EQ(rows.Count(), 4u);  // past a and b, read already, to d
}

TEST_F(EnumerateTest, GuardNeverCutsANormalWalkShort) {
  // Numbers from 1000 to 1499 give titles of equal length, none the beginning of another, so each
  // window needs a row of its own.
  for (int i = 0; i < 500; ++i) desktop.CreateWindow("w" + std::to_string(1000 + i));
  // Index 499 is the first window created, "w1000".
  desktop.SetForeground(desktop.ZOrder()[499]);  // the backmost before the form
  SelectCurrent();
  EXPECT_EQ(rows.Count(), 500u);
  EXPECT_EQ(rows.SelCount(), 1u);
}

}  // namespace
}  // namespace windowlist
