// Titles beyond the ANSI code page: each is listed, ordered and found as it
// is, and titles the code page can write keep the rules they always had.
#include <gtest/gtest.h>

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

class UnicodeTitlesTest : public testing::Test {
 protected:
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < rows.Count(); ++i) out.push_back(rows.At(i).Caption());
    return out;
  }
  void Refresh() { ListWindows(desktop, form, rows, false, false); }

  SimDesktop desktop;
  Hwnd form = desktop.CreateWindow("Orvexa", platform::kFixedFrameStyle, SimDesktop::kUiThread);
  WindowList rows{desktop};
};

struct OrderCase {
  const char* name;
  std::vector<std::string> added;
  std::vector<std::string> expected;
};

class OrderTest : public UnicodeTitlesTest, public testing::WithParamInterface<OrderCase> {};

// Titles the code page writes sort as its text always did, whatever else is
// listed; a character it lacks sorts after every character it has.
TEST_P(OrderTest, CodePageTitlesKeepTheirOrderAndOthersFollowTheirCharacters) {
  for (const auto& t : GetParam().added) rows.Add(t, 1);
  EXPECT_EQ(Captions(), GetParam().expected);
  // The code page's own order of the code page's titles, as lstrcmpA gives it.
  std::vector<std::string> in_code_page;
  for (const auto& t : GetParam().expected)
    if (cp936::Utf8FromAnsi(cp936::AnsiFromUtf8(t)) == t) in_code_page.push_back(t);
  for (std::size_t i = 1; i < in_code_page.size(); ++i)
    EXPECT_LE(testing_reference::CompareAnsi(cp936::AnsiFromUtf8(in_code_page[i - 1]).c_str(),
                                            cp936::AnsiFromUtf8(in_code_page[i]).c_str()),
              0)
        << in_code_page[i - 1] << " / " << in_code_page[i];
}

INSTANTIATE_TEST_SUITE_P(
    Unicode, OrderTest,
    testing::Values(
        OrderCase{"CodePageOnly", {"窗口", "b", "报告", "B", "a", "ａ", "Ａ"}, {"a", "b", "B", "Ａ", "ａ", "报告", "窗口"}},
        OrderCase{"KoreanAndEmojiAfterTheCodePage",
                  {"😀 Party - Browser", "한국어.txt - Editor", "窗口", "일본어.txt - Editor", "a"},
                  {"a", "窗口", "일본어.txt - Editor", "한국어.txt - Editor", "😀 Party - Browser"}},
        OrderCase{"AtTheCharacterThatDiffers",
                  {"报告-é.txt", "报告-한글-😀-é.txt", "报告-z", "报告-?", "报告"},
                  {"报告", "报告-?", "报告-z", "报告-é.txt", "报告-한글-😀-é.txt"}},
        OrderCase{"QuestionMarksAreTheirOwnTitle", {"??.txt", "😀.txt", "?.txt"}, {"?.txt", "??.txt", "😀.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each listed as it is, in a row of its own, though the code page reads
// the first two alike; and hiding one hides only it.
TEST_F(UnicodeTitlesTest, TitlesTheCodePageReadsAlikeHaveRowsOfTheirOwn) {
  const std::vector<std::string> titles = {"한국어.txt - Editor", "일본어.txt - Editor", "😀 Party - Browser",
                                           "报告-한글-😀-é.txt"};
  std::vector<Hwnd> windows;
  for (const auto& t : titles) windows.push_back(desktop.CreateWindow(t));
  char ansi[255];
  ASSERT_EQ(std::string(ansi, desktop.GetWindowTextA(windows[0], ansi, 255)),
            std::string(ansi, desktop.GetWindowTextA(windows[1], ansi, 255)));
  Refresh();
  ASSERT_EQ(Captions(), (std::vector<std::string>{"报告-한글-😀-é.txt", "일본어.txt - Editor", "한국어.txt - Editor",
                                                  "😀 Party - Browser"}));
  for (std::size_t i = 0; i < titles.size(); ++i) {
    Row* row = rows.Find(titles[i]);
    ASSERT_NE(row, nullptr) << titles[i];
    EXPECT_EQ(row->Caption(), titles[i]);
    EXPECT_EQ(row->Handle(), windows[i]) << titles[i];
  }
  rows.SetSelected(*rows.Find("한국어.txt - Editor"), true);
  int tag = 0;
  ToggleSelected(desktop, rows, tag);
  for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(desktop.IsVisible(windows[i]), i != 0) << titles[i];
}

// A title keeps 254 characters, not 254 bytes of the code page: two Chinese
// titles that differ after their 127th character were cut to one caption
// and shared a row; now each has its own, cut only after 254 characters.
TEST_F(UnicodeTitlesTest, LongTitlesAreCutAfter254Characters) {
  std::string shared;
  for (int i = 0; i < 200; ++i) shared += "文";
  Hwnd first = desktop.CreateWindow(shared + "一");
  Hwnd second = desktop.CreateWindow(shared + "二");
  std::string longest;
  for (int i = 0; i < 300; ++i) longest += "长";
  desktop.CreateWindow(longest);
  char ansi[255];
  ASSERT_EQ(desktop.GetWindowTextA(first, ansi, 255), 254);  // 127 characters, as the code page read it
  Refresh();
  std::string cut;
  for (int i = 0; i < 254; ++i) cut += "长";
  // Compared whole, as a failure's message would be unreadable.
  EXPECT_TRUE(Captions() == (std::vector<std::string>{cut, shared + "二", shared + "一"}));  // èr before yī
  EXPECT_EQ(rows.At(1).Handle(), second);
  EXPECT_EQ(rows.At(2).Handle(), first);
}

// A cut that falls inside a surrogate pair leaves half a character, which
// stands as U+FFFD rather than as broken text.
TEST_F(UnicodeTitlesTest, CutThroughASurrogatePairLeavesAReplacementCharacter) {
  desktop.CreateWindow(std::string(253, 'x') + "😀");
  Refresh();
  ASSERT_EQ(rows.Count(), 1u);
  EXPECT_EQ(rows.At(0).Caption(), std::string(253, 'x') + "\uFFFD");
}

}  // namespace
}  // namespace windowlist
