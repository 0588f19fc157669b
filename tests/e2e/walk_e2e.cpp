// The window walk through the real Win32 calls, against windows of our own.
#include <cstring>
#include <string>
#include <utility>

#include "platform/Win32Handle.h"
#include "platform/Win32WindowSystem.h"
#include "w32test/W32Test.h"
#include "windowlist/Enumerate.h"

using namespace w32test;
using Kind = TargetThread::Kind;

namespace {

const char kChinese[] = "E2E \xD6\xD0\xCE\xC4\xB4\xB0\xBF\xDA";  // "E2E 中文窗口" in GBK
// Titles whose order the platform's text rules decide: case, punctuation
// that word sort passes over, digits, Chinese.
const char kOrderPrefix[] = "E2E order ";
const char* const kOrderTitles[] = {"E2E order co-op", "E2E order coop", "E2E order Zeta", "E2E order zebra",
                                    "E2E order 123",   "E2E order _x",   "E2E order \xB0\xA1"};

// "E2E ＡＢＣ文档" and "E2E ａｂｃ文档" in GBK: one title in two letter cases.
const char kFullWidthCapital[] = "E2E \xA3\xC1\xA3\xC2\xA3\xC3\xCE\xC4\xB5\xB5";
const char kFullWidthSmall[] = "E2E \xA3\xE1\xA3\xE2\xA3\xE3\xCE\xC4\xB5\xB5";

// Text in code page 936 and what the system's folding makes of it.
const std::pair<const char*, const char*> kFoldings[] = {
    {kFullWidthCapital, "e2e \xA3\xE1\xA3\xE2\xA3\xE3\xCE\xC4\xB5\xB5"},
    {"\xA6\xA1\xA6\xB8 \xA7\xA1\xA7\xC1", "\xA6\xC1\xA6\xD8 \xA7\xD1\xA7\xF1"},  // Greek, Cyrillic
    {"\x81\x41\x81\x5A", "\x81\x41\x81\x5A"},  // trail bytes that look like 'A' and 'Z'
    // Roman numeral eleven, whose small form code page 936 lacks, stays.
    {"\xA2\xFB\xA3\xC1", "\xA2\xFB\xA3\xE1"},
};

// Our own window to start the walk from, as the main form does: fixed frame.
HWND MakeStartWindow() {
  return w32test::MakeProbeWindow("walk start", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 200, 100);
}

struct Walk {
  platform::Win32WindowSystem ws;
  windowlist::WindowList rows{ws};
  platform::Hwnd start;

  void List(bool clear_first, bool select_foreground) {
    windowlist::ListWindows(ws, start, rows, clear_first, select_foreground);
  }
  // Our rows only: the desktop may hold other programs' windows.
  std::string Ours() {
    std::string out;
    for (std::size_t i = 0; i < rows.Count(); ++i) {
      const auto& r = rows.At(i);
      if (r.Caption().rfind("E2E ", 0) != 0 || r.Caption().rfind(kOrderPrefix, 0) == 0) continue;
      out += r.Caption() + "=" + windowlist::HandleText(r.Handle()) + (r.Selected() ? "*" : "") + ";";
    }
    return out;
  }
};

std::string Row(const char* caption, HWND hwnd, bool selected = false) {
  return std::string(caption) + "=" + windowlist::HandleText(platform::ToHwnd(hwnd)) + (selected ? "*" : "") + ";";
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc, (void)argv;
  TargetThread targets;
  HWND mail = targets.CreateTarget("E2E Mail");  // further back than the mailbox
  HWND mailbox = targets.CreateTarget("E2E Mailbox - Inbox");
  const std::string mails = Row("E2E Mail", mail) + Row("E2E Mailbox - Inbox", mailbox);
  HWND alpha = targets.CreateTarget("E2E Alpha");
  HWND chinese = targets.CreateTarget(kChinese);
  for (const char* t : kOrderTitles) targets.CreateTarget(t);
  targets.CreateTarget("E2E Fixed", Kind::FixedFrame);
  targets.CreateTarget("E2E Hidden", Kind::Hidden);
  targets.CreateTarget("", Kind::Untitled);

  Walk walk;
  walk.start = platform::ToHwnd(MakeStartWindow());

  Section("first fill: qualifying titled windows only, in caption order");
  walk.List(false, false);
  // 'E2E Mail' is met after 'E2E Mailbox - Inbox' and gets a row of its own.
  std::string expected = Row("E2E Alpha", alpha) + mails + Row(kChinese, chinese);
  CHECK_EQ(walk.Ours(), Utf8FromAnsi(expected));
  for (std::size_t i = 1; i < walk.rows.Count(); ++i)
    CHECK_MSG(lstrcmpA(AnsiFromUtf8(walk.rows.At(i - 1).Caption()).c_str(),
                       AnsiFromUtf8(walk.rows.At(i).Caption()).c_str()) < 0,
              walk.rows.At(i - 1).Caption() + " / " + walk.rows.At(i).Caption());
  for (const char* t : kOrderTitles) {
    windowlist::Row* r = walk.rows.Find(Utf8FromAnsi(t));
    CHECK_MSG(r && r->Caption() == Utf8FromAnsi(t), Utf8FromAnsi(t));
  }

  Section("select the foreground window");
  CHECK(BringToFront(alpha, 2000));
  walk.List(false, true);
  CHECK_EQ(walk.Ours(), Utf8FromAnsi(Row("E2E Alpha", alpha, true) +
                                                    mails + Row(kChinese, chinese)));

  Section("hidden and closed windows keep their rows until a rebuild");
  platform::ShowWindowNoWait(walk.ws, platform::ToHwnd(alpha), platform::kSwHide);
  CHECK(WaitFor([&] { return !IsWindowVisible(alpha); }, 2000));
  targets.Destroy(chinese);
  walk.List(false, false);
  CHECK_EQ(walk.Ours(), Utf8FromAnsi(Row("E2E Alpha", alpha, true) +
                                                    mails + Row(kChinese, chinese)));
  walk.List(true, false);
  CHECK_EQ(walk.Ours(), Utf8FromAnsi(mails));
  platform::ShowWindowNoWait(walk.ws, platform::ToHwnd(alpha), platform::kSwShow);
  CHECK(WaitFor([&] { return IsWindowVisible(alpha) != FALSE; }, 2000));

  Section("letter case folds by the code page's rules");
  for (auto [text, expected_fold] : kFoldings) {
    std::string folded;
    walk.ws.FoldCase(Utf8FromAnsi(text), folded);
    CHECK_EQ(folded, Utf8FromAnsi(expected_fold));
  }

  Section("a title the code page writes keeps the sort key its ANSI text had");
  auto same_key = [&](const char* t) {
    std::string key, ansi_key(1024, '\0');
    walk.ws.SortKey(Utf8FromAnsi(t), key);
    int n = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, t, -1, ansi_key.data(), static_cast<int>(ansi_key.size()));
    ansi_key.resize(n > 0 ? n - 1 : 0);
    CHECK_MSG(n > 0 && key == ansi_key, Utf8FromAnsi(t));
  };
  for (const char* t : {kChinese, kFullWidthCapital, kFullWidthSmall, "a-b", "\xA2\xFB"}) same_key(t);
  for (const char* t : kOrderTitles) same_key(t);

  Section("letter case of what the code page lacks folds as Unicode does");
  for (auto [text, expected_fold] : {std::pair{"ÉMILE 한국어 😀", "émile 한국어 😀"}, std::pair{"Ⅺ Ǆ", "Ⅺ ǆ"}}) {
    std::string folded;
    walk.ws.FoldCase(text, folded);
    CHECK_EQ(folded, std::string(expected_fold));
  }

  Section("titles that differ only in letter case share a row");
  HWND capital = targets.CreateTarget(kFullWidthCapital);
  HWND small = targets.CreateTarget(kFullWidthSmall);
  CHECK(BringToFront(small, 2000));
  // Wine may still be swapping the two new windows for a moment, and a walk
  // then passes one by, as a paint would; a later walk meets both. The row
  // holds one of them and reads its title: the one further back, met last
  // by the first walk, unless a walk that passed it by gave its row to the
  // other, which then keeps it (a row does not jump between live windows).
  std::string shared;
  auto walk_shares_one_row = [&] {
    walk.List(false, false);
    shared.clear();
    for (std::size_t i = 0; i < walk.rows.Count(); ++i) {
      const auto& r = walk.rows.At(i);
      if (r.Caption() == Utf8FromAnsi(kFullWidthCapital) || r.Caption() == Utf8FromAnsi(kFullWidthSmall))
        shared += r.Caption() + "=" + windowlist::HandleText(r.Handle()) + ";";
    }
    return shared == Utf8FromAnsi(Row(kFullWidthCapital, capital)) ||
           shared == Utf8FromAnsi(Row(kFullWidthSmall, small));
  };
  CHECK_MSG(WaitFor(walk_shares_one_row, 2000), shared + " small=" + windowlist::HandleText(platform::ToHwnd(small)));
  return Report();
}
