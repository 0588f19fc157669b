// The rows: caption order, the prefix lookup and the handle text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/sim/SimDesktop.h"
#include "windowlist/WindowList.h"

namespace windowlist {
namespace {

const char kFullWidthCapital[] = "ＡＢＣ文档";
const char kFullWidthSmall[] = "ａｂｃ文档";

class RowsTest : public testing::Test {
 protected:
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rows.Count(); ++i) out.push_back(rows.At(i).Caption());
    return out;
  }
  void AddAll(const std::vector<std::string>& titles) {
    for (const auto& t : titles) rows.Add(t, 1);
  }
  platform::SimDesktop desktop;
  WindowList rows{desktop};
};

struct FindCase {
  const char* name;
  std::vector<std::string> added;  // in this order
  std::string title;
  const char* expected;            // caption of the row found, or nullptr
};

class FindTest : public RowsTest, public testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, FindsTheFirstMatchFromIndexOneThenIndexZero) {
  AddAll(GetParam().added);
  Row* found = rows.Find(GetParam().title);
  if (GetParam().expected == nullptr) {
    EXPECT_EQ(found, nullptr) << found->Caption();
  } else {
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Caption(), GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FindTest,
    testing::Values(
        FindCase{"EmptyList", {}, "a", nullptr},
        FindCase{"PrefixAnyCase", {"Notepad"}, "note", "Notepad"},
        FindCase{"LongerTitleDoesNotMatch", {"Notepad"}, "Notepad2", nullptr},
        FindCase{"IndexZeroTriedLast", {"abc", "abcdef"}, "abc", "abcdef"},
        FindCase{"IndexZeroTriedLastWhateverTheAddOrder", {"abcdef", "abc"}, "abc", "abcdef"},
        FindCase{"OnlyIndexZeroMatches", {"abc", "xyz"}, "ab", "abc"},
        FindCase{"LowestIndexAfterZeroWins", {"m", "mb", "ma", "mc"}, "m", "ma"},
        FindCase{"UpperCaseTitle", {"Mail", "Mailbox - Inbox"}, "MAILBOX", "Mailbox - Inbox"},
        FindCase{"NoMatchInMiddle", {"a", "b", "c"}, "bb", nullptr},
        FindCase{"ChineseCaption", {"窗口 test", "z"}, "窗口", "窗口 test"},
        // In code page 936 these two are 0x81 0x41 and 0x81 0x61: no letters.
        FindCase{"TrailByteIsNotFolded", {"丄x", "zz"}, "乤", nullptr},
        FindCase{"DoubleByteTitleMatches", {"丄x", "zz"}, "丄X", "丄x"},
        // Code page 936 letters with two cases: full-width Latin, Greek, Cyrillic.
        FindCase{"FullWidthSmallFindsCapital", {kFullWidthCapital, "zz"}, kFullWidthSmall, kFullWidthCapital},
        FindCase{"FullWidthCapitalFindsSmall", {kFullWidthSmall, "zz"}, kFullWidthCapital, kFullWidthSmall},
        FindCase{"GreekAnyCase", {"ΑΩ x", "zz"}, "αω", "ΑΩ x"},
        FindCase{"CyrillicAnyCase", {"яа", "zz"}, "ЯА", "яа"},
        // Titles beyond the code page, which reads each of these alike:
        // "???.txt - Editor", "?? Party", "??-??-é".
        FindCase{"KoreanTitlesDiffer", {"한국어.txt - Editor", "zz"}, "일본어.txt - Editor", nullptr},
        FindCase{"KoreanTitleFindsItself", {"한국어.txt - Editor", "zz"}, "한국어", "한국어.txt - Editor"},
        FindCase{"EmojiIsNotQuestionMarks", {"😀 Party - Browser", "zz"}, "?? Party", nullptr},
        FindCase{"QuestionMarksAreNotEmoji", {"?? Party - Browser", "zz"}, "😀 Party", nullptr},
        FindCase{"EmojiPrefix", {"😀 Party - Browser", "zz"}, "😀", "😀 Party - Browser"},
        FindCase{"HalfAnEmojiIsNoPrefix", {"😀 Party", "zz"}, "😁", nullptr},
        FindCase{"AccentBesideChinese", {"报告-한글-😀-é.txt", "zz"}, "报告-한글-😀-É", "报告-한글-😀-é.txt"},
        FindCase{"AccentedCapitalBeyondTheCodePage", {"émile", "zz"}, "ÉMILE", "émile"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowsTest, AddKeepsCaptionOrderAndReturnsTheNewRow) {
  AddAll({"a", "c"});
  Row& b = rows.Add("b", 7);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(&rows.At(1), &b);
  EXPECT_EQ(b.Handle(), 7u);
}

TEST_F(RowsTest, OrderIsCaseSensitiveLocaleOrder) {
  AddAll({"b", "B", "a", "A", "Ab", "ab"});
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "A", "ab", "Ab", "b", "B"}));
}

TEST_F(RowsTest, RowReferenceSurvivesLaterSorts) {
  Row& m = rows.Add("m", 1);
  AddAll({"a", "z", "b", "y"});
  EXPECT_EQ(m.Caption(), "m");
  EXPECT_EQ(rows.IndexOf(m), 2u);
}

TEST_F(RowsTest, HandleAndSelectionDoNotReorder) {
  AddAll({"c", "a", "b"});
  rows.SetSelected(rows.At(0), true);
  rows.SetSelected(rows.At(2), true);
  rows.SetWindow(rows.At(1), 99);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(rows.At(0).Selected());
  EXPECT_FALSE(rows.At(1).Selected());
  EXPECT_TRUE(rows.At(2).Selected());
  EXPECT_EQ(rows.At(1).Handle(), 99u);
  EXPECT_EQ(rows.SelCount(), 2u);
}

TEST_F(RowsTest, SortingCarriesHandleAndSelectionWithTheRow) {
  rows.SetSelected(rows.Add("m", 5), true);
  AddAll({"a"});
  EXPECT_EQ(rows.At(1).Handle(), 5u);
  EXPECT_TRUE(rows.At(1).Selected());
  EXPECT_FALSE(rows.At(0).Selected());
}

TEST_F(RowsTest, ClearEmptiesEverything) {
  rows.SetSelected(rows.Add("x", 1), true);
  rows.Clear();
  EXPECT_EQ(rows.Count(), 0u);
  EXPECT_EQ(rows.SelCount(), 0u);
  EXPECT_EQ(rows.Find("x"), nullptr);
  EXPECT_EQ(rows.Find(""), nullptr);
}

// What the display is told, so that it redraws only what changed.
struct Recorder : RowsObserver {
  void RowsReordered() override { events.push_back("reordered"); }
  void RowChanged(std::size_t index) override { events.push_back("changed " + std::to_string(index)); }
  std::vector<std::string> events;
};

TEST_F(RowsTest, ObserverHearsOnceAtTheEndOfAnUpdate) {
  Recorder recorder;
  AddAll({"a", "b"});
  rows.SetObserver(&recorder);
  {
    WindowList::Update update(rows);
    rows.SetWindow(rows.At(1), 2);
    rows.SetWindow(rows.At(1), 2);
    rows.SetSelected(rows.At(0), true);
    EXPECT_TRUE(recorder.events.empty());
  }
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed 1", "changed 0"}));

  recorder.events.clear();
  {
    WindowList::Update update(rows);
    rows.SetSelected(rows.At(0), false);
    rows.Add("0", 3);
  }
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"reordered"}));

  recorder.events.clear();
  rows.SetWindow(rows.At(0), 3);  // unchanged: nothing to redraw
  EXPECT_TRUE(recorder.events.empty());

  // Only the net change is drawn: rows that end as they began are not.
  {
    WindowList::Update update(rows);
    rows.SetWindow(rows.At(2), 8);
    rows.SetWindow(rows.At(2), 2);
    rows.SetSelected(rows.At(1), true);
    rows.SetSelected(rows.At(0), true);
    rows.SetSelected(rows.At(1), false);
  }
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed 0"}));
}

TEST(HandleTextTest, ShowsTheHandleAsUnsignedDecimal) {
  for (auto [hwnd, text] : std::vector<std::pair<platform::Hwnd, const char*>>{
           {1, "1"}, {0x00010020, "65568"}, {0x7FFFFFFF, "2147483647"},
           {0x80000000, "2147483648"}, {0xFFFFFFFE, "4294967294"}})
    EXPECT_EQ(HandleText(hwnd), text);
}

}  // namespace
}  // namespace windowlist
