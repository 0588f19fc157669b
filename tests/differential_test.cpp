// Random desktops and random steps, run through the window list and through a
// plain reference written straight from the rules: a linear lookup and a full
// sort after every add. Every row must agree after every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/PlainReference.h"
#include "tests/sim/Cp936.h"
#include "tests/sim/SimDesktop.h"
#include "windowlist/Actions.h"
#include "windowlist/Enumerate.h"

namespace windowlist {
namespace {

using platform::Hwnd;
using platform::SimDesktop;
namespace cp936 = platform::cp936;

using testing_reference::Reference;
using testing_reference::RefRow;

// What the random desktops look like.
struct Shape {
  int max_windows;                  // at the start
  std::vector<std::string> pieces;  // titles are made of these
  int max_pieces;
};

// Small desktops with short titles of few symbols, so that titles often
// begin with one another.
const Shape kSmall = {
    12, {"a", "A", "b", "B", " ", "-", "窗", "丄", "乤", "Ａ", "ａ", "é"}, 4};

// Hundreds of windows whose titles share long runs, numbers and case
// variants: what sorting many rows at once and long common starts exercise.
const Shape kLarge = {
    2000,
    {"C:\\Projects\\orvexa\\src\\", "Document ", " - Editor", "0", "1", "2", "7", "9", "a", "A", "窗", "丄"},
    9};

class Differential {
 public:
  Differential(unsigned seed, const Shape& shape) : rng_(seed), shape_(shape) {
    for (int i = 0, n = Pick(shape_.max_windows); i < n; ++i) NewWindow();
  }

  void Step() {
    switch (Pick(14)) {
      case 0: case 1: Walk(false, false); break;
      case 2: Walk(true, false); break;
      case 3: case 4: Walk(false, true); break;
      case 5: NewWindow(); break;
      case 6: if (Hwnd w = AnyWindow(); w != form_) desktop_.DestroyWindow(w); break;
      case 7: desktop_.BringToFront(AnyWindow()); break;
      case 8: desktop_.SetForeground(Pick(5) == 0 ? form_ : AnyWindow()); break;
      case 9: desktop_.SetTitle(AnyWindow(), RandomTitle()); break;
      case 10: Act(true); break;
      case 11: Act(false); break;
      case 12: HideOrShowElsewhere(); break;
      case 13: ClickRow(); break;
    }
    Compare();
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  std::string RandomTitle() {
    std::string t;
    for (int i = 0, n = Pick(shape_.max_pieces + 1); i < n; ++i)
      t += shape_.pieces[Pick(static_cast<int>(shape_.pieces.size()))];
    return t;
  }

  void NewWindow() {
    static const std::uint32_t styles[] = {0x14CF0000, 0x14CF0000, 0x14CF0000, 0x04CF0000,
                                           platform::kFixedFrameStyle};
    desktop_.CreateWindow(RandomTitle(), styles[Pick(5)]);
  }

  Hwnd AnyWindow() {
    auto z = desktop_.ZOrder();
    return z[Pick(static_cast<int>(z.size()))];
  }

  // Another program hides or shows a window.
  void HideOrShowElsewhere() {
    if (Hwnd w = AnyWindow(); w != form_) desktop_.ShowWindow(w, Pick(2) ? platform::kSwHide : platform::kSwShow);
  }

  // The user selects or deselects a row with the mouse.
  void ClickRow() {
    if (rows_.Count() == 0) return;
    std::size_t i = static_cast<std::size_t>(Pick(static_cast<int>(rows_.Count())));
    bool selected = !rows_.At(i).Selected();
    rows_.SetSelected(rows_.At(i), selected);
    reference_.SetSelected(i, selected);
  }

  void Walk(bool clear_first, bool select_foreground) {
    ListWindows(desktop_, form_, rows_, clear_first, select_foreground);
    reference_.ListWindows(form_, clear_first, select_foreground);
  }

  void Act(bool toggle) {
    auto expected = toggle ? reference_.Toggle(ref_tag_) : reference_.Release();
    if (toggle)
      ToggleSelected(desktop_, rows_, tag_);
    else
      ReleaseSelected(desktop_, rows_);
    ASSERT_EQ(tag_, ref_tag_);
    for (auto [hwnd, cmd] : expected) {
      if (!desktop_.Exists(hwnd)) continue;
      ASSERT_EQ(desktop_.IsVisible(hwnd), cmd == platform::kSwShow) << hwnd;
    }
  }

  void Compare() {
    const auto& expected = reference_.rows();
    ASSERT_EQ(rows_.Count(), expected.size());
    std::size_t selected = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      Row& r = rows_.At(i);
      ASSERT_EQ(r.Caption(), cp936::Utf8FromAnsi(expected[i].caption)) << "row " << i;
      ASSERT_EQ(HandleText(r.Handle()), expected[i].handle_text) << "row " << i;
      ASSERT_EQ(r.Selected(), expected[i].selected) << "row " << i;
      ASSERT_EQ(r.Hidden(), expected[i].hidden) << "row " << i;
      selected += expected[i].selected;
    }
    ASSERT_EQ(rows_.SelCount(), selected);
  }

  std::mt19937 rng_;
  const Shape& shape_;
  SimDesktop desktop_;
  Hwnd form_ = desktop_.CreateWindow("form", platform::kFixedFrameStyle, SimDesktop::kUiThread);
  WindowList rows_{desktop_};
  Reference reference_{desktop_};
  int tag_ = 0, ref_tag_ = 0;
};

void RunSeeds(const Shape& shape, unsigned seeds, int steps) {
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Differential run(seed, shape);
    for (int step = 0; step < steps; ++step) {
      run.Step();
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// The reference sorts as lstrcmpA does.
TEST(PlainReferenceTest, TextOrderIgnoresCaseFirstThenPutsLowerCaseFirst) {
  struct { const char* a; const char* b; int sign; } cases[] = {
      {"a", "B", -1}, {"B", "a", 1}, {"a", "A", -1}, {"A", "a", 1}, {"abc", "abc", 0},
      {"ab", "abc", -1}, {"Ab", "ab", 1}, {"aB", "Ab", -1}, {"\xB4\xB0", "z", 1},
  };
  for (auto c : cases) {
    int r = testing_reference::CompareAnsi(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(DifferentialTest, ThousandsOfRandomStepsAgreeWithThePlainReference) { RunSeeds(kSmall, 200, 100); }

TEST(DifferentialTest, LargeDesktopsWithLongSharedTitlesAgreeWithThePlainReference) { RunSeeds(kLarge, 4, 30); }

// Titles beyond the code page: the reference reads them as the code page
// does ('?' for each UTF-16 unit it lacks) and keeps the old rules, so it
// shows where the window list now differs, and the window list must give
// each window its own row, captioned whole.
struct UnicodeCase {
  const char* name;
  std::vector<std::string> titles;  // made back to front: the first ends in front
  std::vector<std::string> rows;    // the window list's captions
  std::vector<std::string> reference_rows;  // the old rules' captions, as UTF-8
};

class UnicodeDifferenceTest : public testing::TestWithParam<UnicodeCase> {};

TEST_P(UnicodeDifferenceTest, EachTitleKeepsItsOwnRowWhereTheCodePageReadsThemAlike) {
  SimDesktop desktop;
  Hwnd form = desktop.CreateWindow("form", platform::kFixedFrameStyle, SimDesktop::kUiThread);
  for (auto it = GetParam().titles.rbegin(); it != GetParam().titles.rend(); ++it) desktop.CreateWindow(*it);
  WindowList rows{desktop};
  Reference reference{desktop};
  ListWindows(desktop, form, rows, false, false);
  reference.ListWindows(form, false, false);
  std::vector<std::string> captions, reference_captions;
  for (std::size_t i = 0; i < rows.Count(); ++i) captions.push_back(rows.At(i).Caption());
  for (const RefRow& r : reference.rows()) reference_captions.push_back(cp936::Utf8FromAnsi(r.caption));
  EXPECT_EQ(captions, GetParam().rows);
  EXPECT_EQ(reference_captions, GetParam().reference_rows);
}

INSTANTIATE_TEST_SUITE_P(
    Unicode, UnicodeDifferenceTest,
    testing::Values(
        // A shared row reads the title of the window it holds; a shorter
        // title does not take a longer one's row from a live window.
        UnicodeCase{"CodePageTitlesAsBefore", {"窗口 a", "窗口 A", "αω x", "ΑΩ"}, {"ΑΩ", "αω x", "窗口 A"},
                    {"ΑΩ", "αω x", "窗口 A"}},
        UnicodeCase{"Korean",
                    {"한국어.txt - Editor", "일본어.txt - Editor"},
                    {"일본어.txt - Editor", "한국어.txt - Editor"},
                    {"???.txt - Editor"}},
        UnicodeCase{"EmojiASurrogatePair", {"😀 Party", "?? Party"}, {"?? Party", "😀 Party"}, {"?? Party"}},
        UnicodeCase{"AccentsBesideChinese",
                    {"报告-한글-😀-é.txt", "报告-?" "?-?" "?-é.txt", "报告-é"},
                    {"报告-?" "?-?" "?-é.txt", "报告-é", "报告-한글-😀-é.txt"},
                    {"报告-?" "?-?" "?-é.txt", "报告-é"}},
        // "??" begins "?? Party" in the code page only.
        UnicodeCase{"PrefixOnlyInTheCodePage", {"😀 Party", "??"}, {"??", "😀 Party"}, {"??", "?? Party"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowlist
