// Windows whose titles are equal, or begin with one another, share a row.
// The form is driven through its hot keys, buttons and rows on a simulated
// desktop; after a step a script may check the rows ("caption=window", * for
// a selected row) and which windows are hidden. Whatever the merge does, a
// hidden window keeps its row, and ALT+X acts on the window the user chose.
// A window the program hid carries its mark: every walk, and every new copy
// of the program, lists it, and its row is drawn grey.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "tests/FormHarness.h"
#include "tests/sim/Headless.h"
#include "tests/sim/SimDesktop.h"

namespace {

using platform::Hwnd;
using platform::SimDesktop;

struct Step {
  enum Op {
    kOpen,      // a new window `a` titled `b`, in front
    kRetitle,   // window `a` is titled `b` from now on
    kUse,       // the user clicks into window `a`: in front and foreground
    kFocus,     // window `a` is the foreground but stays behind (another is always on top)
    kHide,      // another program hides window `a`
    kShow,      // another program shows window `a`
    kClose,     // window `a` is closed
    kReuse,     // window `a` is closed and a new window `b`, "Mail", gets its handle, in front
    kRefuse,    // window `a`'s program runs as administrator (a higher integrity level)
    kHang,      // window `a`'s thread stops answering
    kWake,      // ... and answers again
    kPaint,     // the form repaints
    kRebuild,   // "重新列举所有"
    kAltS, kAltX, kAltD,
    kClick,     // the user selects the row captioned `a` with the mouse
    kUnclick,   // ... and deselects it
    kQuit,      // the program ends
    kKill,      // the program is killed: its windows and hot keys go, nothing else
    kStart,     // a new copy starts and paints
    kPick,      // the user selects the row that holds window `a`
    kExpect,    // rows are `a` (unless null), hidden windows are `b`
    kGrey,      // the rows drawn grey are `a`
    kTag,       // btn3.Tag is `a`
    kWait,      // `a` milliseconds pass
    kClosed,    // the rows drawn as closed are `a`
    kSoon,      // the refresh an action asked for comes
    kAnswer,    // window `a`'s hung thread takes the oldest message waiting
  } op;
  const char* a = "";
  const char* b = "";
};

Step Open(const char* name, const char* title) { return {Step::kOpen, name, title}; }
Step Retitle(const char* name, const char* title) { return {Step::kRetitle, name, title}; }
Step Use(const char* name) { return {Step::kUse, name}; }
Step Focus(const char* name) { return {Step::kFocus, name}; }
Step Hide(const char* name) { return {Step::kHide, name}; }
Step Show(const char* name) { return {Step::kShow, name}; }
Step Close(const char* name) { return {Step::kClose, name}; }
Step Reuse(const char* name, const char* next) { return {Step::kReuse, name, next}; }
Step Refuse(const char* name) { return {Step::kRefuse, name}; }
Step Hang(const char* name) { return {Step::kHang, name}; }
Step Wake(const char* name) { return {Step::kWake, name}; }
Step Answer(const char* name) { return {Step::kAnswer, name}; }
Step Pick(const char* name) { return {Step::kPick, name}; }
Step Grey(const char* rows) { return {Step::kGrey, rows}; }
Step Click(const char* caption) { return {Step::kClick, caption}; }
Step Unclick(const char* caption) { return {Step::kUnclick, caption}; }
Step Expect(const char* rows, const char* hidden) { return {Step::kExpect, rows, hidden}; }
Step Tag(const char* tag) { return {Step::kTag, tag}; }
Step Wait(const char* ms) { return {Step::kWait, ms}; }
Step Closed(const char* rows) { return {Step::kClosed, rows}; }
// Long enough for a program that answers to have done what was asked.
const Step kLater = Wait("1000");
// Long enough for a program that does not answer to count as hung.
const Step kMuchLater = Wait("6000");
const Step kSoon{Step::kSoon};
const Step kPaint{Step::kPaint}, kRebuild{Step::kRebuild}, kAltS{Step::kAltS}, kAltX{Step::kAltX},
    kAltD{Step::kAltD}, kQuit{Step::kQuit}, kKill{Step::kKill}, kStart{Step::kStart};

struct Script {
  const char* name;
  std::vector<Step> steps;
};

const std::vector<Script> kScripts = {
    // Before: the row went to whichever twin was further back at each walk.
    {"two same-titled windows share the row of the one further back, which keeps it",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Expect("Notepad=one", ""),
      Use("one"), kPaint, Expect("Notepad=one", ""), kRebuild, Expect("Notepad=two", "")}},

    // Before: the row ended with the back twin, so ALT+X hid the other one.
    {"ALT+S then ALT+X in the front twin hides that one, and after a repaint shows it",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Use("two"), kAltS, Expect("Notepad=two*", ""),
      kAltX, Expect("Notepad=two*", "two"), kPaint, Expect("Notepad=two*", "two"),
      kAltX, Expect("Notepad=two*", ""), kPaint, Expect("Notepad=two*", ""),
      kAltX, Expect("Notepad=two*", "two")}},

    // Before: the repaint gave the row to the visible twin; the hidden one was lost.
    {"ALT+S then ALT+X in the back twin, and after a repaint ALT+X shows it",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Focus("one"), kAltS, Expect("Notepad=one*", ""),
      kAltX, Expect("Notepad=one*", "one"), kPaint, Expect("Notepad=one*", "one"),
      kAltX, Expect("Notepad=one*", "")}},

    {"ALT+S in the front twin takes the row even from the selected back twin",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Click("Notepad"), Use("two"), kAltS,
      Expect("Notepad=two*", ""), kAltX, Expect("Notepad=two*", "two")}},

    // Before: ALT+S selected the row with the visible twin in it and the hidden one was lost.
    {"ALT+S in a window whose hidden twin holds the row selects nothing",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Click("Notepad"), kAltX, Unclick("Notepad"),
      Use("two"), kAltS, Expect("Notepad=one", "one"), kAltX, Expect("Notepad=one", "one"),
      Click("Notepad"), kAltX, Expect("Notepad=one*", "")}},

    {"hide through the row, refresh, show",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Click("Notepad"), kAltX,
      Expect("Notepad=one*", "one"), Grey("Notepad=one"), kPaint, kPaint, Expect("Notepad=one*", "one"),
      Grey("Notepad=one"), kAltX, Expect("Notepad=one*", ""), Grey(""), kAltD, kPaint, Expect("Notepad=one", "")}},

    {"a window another program hides keeps its row, grey, until it is shown or closed",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Hide("one"), kPaint, Expect("Notepad=one", "one"),
      Grey("Notepad=one"), Show("one"), Use("one"), kPaint, Expect("Notepad=one", ""), Grey(""),
      Hide("one"), kPaint, Expect("Notepad=one", "one"), Close("one"), kPaint, Expect("Notepad=two", ""),
      Grey(""), Closed("")}},

    // Before: the selected row went to whichever twin was further back.
    {"a selected row keeps its window when the twins change places",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Click("Notepad"), Use("one"), kPaint,
      Expect("Notepad=one*", ""), kAltX, Expect("Notepad=one*", "one")}},

    // Before: "Mail" took the row over and "Mailbox - Inbox" was lost; later
    // the row read "Mailbox - Inbox" and acted on "Mail".
    {"a prefix title leaves another window's row alone and gets a row of its own",
     {Open("inbox", "Mailbox - Inbox"), kPaint, Click("Mailbox - Inbox"), kAltX, Open("mail", "Mail"), kPaint,
      Expect("Mail=mail, Mailbox - Inbox=inbox*", "inbox"), kAltX, Expect("Mail=mail, Mailbox - Inbox=inbox*", ""),
      kAltD, kPaint, Use("inbox"), kPaint, Expect("Mail=mail, Mailbox - Inbox=inbox", ""),
      kRebuild, Expect("Mail=mail, Mailbox - Inbox=inbox", "")}},

    {"a prefix title takes over the row of a closed window, which then reads its title",
     {Open("inbox", "Mailbox - Inbox"), kPaint, Close("inbox"), kPaint, Closed("Mailbox - Inbox"),
      Open("mail", "Mail"), kPaint, Expect("Mail=mail", ""), Closed("")}},

    // Before: the old row kept the renamed window under its old title.
    {"a renamed window keeps its row, which reads the new title, with its selection",
     {Open("one", "Notes - Editor"), kPaint, Click("Notes - Editor"), Retitle("one", "Draft - Editor"),
      Open("two", "Notes - Editor"), kPaint, Expect("Draft - Editor=one*, Notes - Editor=two", ""),
      kAltX, Expect("Draft - Editor=one*, Notes - Editor=two", "one"), Retitle("one", "A draft"), kPaint,
      Expect("A draft=one*, Notes - Editor=two", "one"), Grey("A draft=one"), kAltX, kAltD, kPaint,
      Expect("A draft=one, Notes - Editor=two", "")}},

    {"a rename and ALT+S in the renamed window select its one row",
     {Open("ed", "Editor"), Open("mail", "Mail"), kPaint, Retitle("ed", "Editor *"), Use("ed"), kAltS,
      Expect("Editor *=ed*, Mail=mail", "")}},

    {"a closed window's row looks closed and keeps its title, and ALT+X does nothing",
     {Open("ed", "Editor"), Open("mail", "Mail"), kPaint, Click("Editor"), Close("ed"), kPaint,
      Closed("Editor"), Expect("Editor=ed*, Mail=mail", ""), kAltX, Closed("Editor"), Click("Mail"), kAltX,
      Expect(nullptr, "mail"), Closed("Editor"), Grey("Mail=mail")}},

    // Before: the first ALT+X after ALT+D only flipped the toggle.
    {"ALT+D then ALT+X hides at once",
     {Open("ed", "Editor"), kPaint, Use("ed"), kAltS, kAltX, Expect("Editor=ed*", "ed"), Tag("1"),
      kAltD, Expect("Editor=ed", ""), Tag("1"), Use("ed"), kAltS, kAltX, Expect("Editor=ed*", "ed"), Tag("1"),
      kAltX, Expect("Editor=ed*", ""), Tag("0")}},

    // Before: the first ALT+X on the new selection only flipped the toggle.
    {"a new selection while another window is hidden hides at once",
     {Open("ed", "Editor"), Open("mail", "Mail"), kPaint, Click("Editor"), kAltX, Unclick("Editor"),
      Click("Mail"), kAltX, Expect("Editor=ed, Mail=mail*", "ed mail"), kAltX, Expect("Editor=ed, Mail=mail*", "ed")}},

    {"a mixed selection is hidden whole, then shown whole",
     {Open("ed", "Editor"), Open("mail", "Mail"), kPaint, Hide("ed"), Click("Editor"), Click("Mail"),
      kAltX, Expect("Editor=ed*, Mail=mail*", "ed mail"), Tag("1"), kAltX, Expect("Editor=ed*, Mail=mail*", ""),
      Tag("0"), Unclick("Mail"), kAltX, Click("Mail"), kAltX, Expect("Editor=ed*, Mail=mail*", "ed mail"),
      Tag("1")}},

    {"a selection of closed windows only flips the toggle",
     {Open("ed", "Editor"), kPaint, Click("Editor"), Close("ed"), kAltX, Tag("1"), kAltX, Tag("0")}},

    // Before: the hidden window's row was dropped, and nothing could show it again.
    {"rebuilding keeps the row of a window the program hid and lists its twin in a row of its own",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Click("Notepad"), kAltX, kRebuild,
      Expect("Notepad=two, Notepad=one", "one"), Grey("Notepad=one"), kAltX, Expect(nullptr, "one"),
      Pick("one"), kAltX, Expect("Notepad=two, Notepad=one*", ""), Grey(""), kPaint,
      Expect("Notepad=two, Notepad=one*", "")}},

    {"rebuilding drops the rows of windows another program hid, and of closed windows",
     {Open("ed", "Editor"), Open("mail", "Mail"), Open("web", "Browser"), kPaint, Hide("ed"), Close("web"),
      kRebuild, Expect("Mail=mail", "ed")}},

    // Before: the new copy listed visible windows only.
    {"windows hidden when the program ends stay hidden, and the next copy lists them",
     {Open("one", "Notepad"), Open("two", "Notepad"), kPaint, Click("Notepad"), kAltX, kQuit,
      Expect(nullptr, "one"), kStart, Expect("Notepad=two, Notepad=one", "one"), Grey("Notepad=one"),
      Pick("one"), kAltX, Expect("Notepad=two, Notepad=one*", "")}},

    {"a killed copy's hidden windows are listed by the next copy",
     {Open("ed", "Editor"), Open("mail", "Mail"), kPaint, Click("Editor"), Click("Mail"), kAltX, kKill,
      Expect(nullptr, "ed mail"), kStart, Expect("Editor=ed, Mail=mail", "ed mail"), Grey("Editor=ed, Mail=mail"),
      Click("Mail"), kAltX, Expect("Editor=ed, Mail=mail*", "ed"), Grey("Editor=ed")}},

    // Before: a window of a program run as administrator refused the mark and
    // the row was drawn hidden, while Windows had dropped the hide.
    {"a window whose program runs as administrator is neither hidden nor drawn hidden, and keeps its row",
     {Open("ed", "Editor"), Refuse("ed"), kPaint, Click("Editor"), kAltX, Expect("Editor=ed*", ""), Grey(""),
      Tag("0"), kSoon, kPaint, kAltX, Expect("Editor=ed*", ""), Grey(""), kRebuild, Expect("Editor=ed", "")}},

    {"... nor shown again once another program hid it: its row stays grey, and ALT+D only deselects it",
     {Open("ed", "Editor"), kPaint, Click("Editor"), Hide("ed"), Refuse("ed"), kPaint, Grey("Editor=ed"), kAltX,
      Expect("Editor=ed*", "ed"), Grey("Editor=ed"), Tag("0"), kAltD, Expect("Editor=ed", "ed"),
      Grey("Editor=ed")}},

    // Before: it stayed grey and counted as hidden, so the first ALT+X only showed it again.
    {"a window the program hid that its own program shows again is drawn as it is, and ALT+X hides it",
     {Open("ed", "Editor"), kPaint, Click("Editor"), kAltX, kPaint, Show("ed"), kPaint, Expect("Editor=ed*", ""),
      Grey(""), kAltX, Expect("Editor=ed*", "ed"), Grey("Editor=ed")}},

    {"... and so for the next copy, when the copy that hid it had found it hidden",
     {Open("ed", "Editor"), kPaint, Click("Editor"), kAltX, kPaint, kQuit, Show("ed"), kStart,
      Expect("Editor=ed", ""), Grey(""), Click("Editor"), kAltX, Expect("Editor=ed*", "ed")}},

    // Before: the frozen window stayed visible, so every ALT+X hid again.
    {"a window asked to hide counts as hidden, even while its program does not answer",
     {Open("ed", "Editor"), Open("fz", "Frozen"), kPaint, Click("Editor"), Click("Frozen"), Hang("fz"),
      kAltX, Expect("Editor=ed*, Frozen=fz*", "ed"), Tag("1"), Grey("Editor=ed, Frozen=fz"), kPaint,
      Grey("Editor=ed, Frozen=fz"), kAltX, Expect(nullptr, ""), Tag("0"), Grey(""), kAltX, Tag("1"),
      Expect(nullptr, "ed"), Wake("fz"), Expect(nullptr, "ed fz"), kAltX, Tag("0"), Expect(nullptr, "")}},

    // Before: the first ALT+X only showed it again, as its hide had not been seen done.
    {"a window its own program shows again is hidden by the next ALT+X, once the hide was seen done",
     {Open("ed", "Editor"), kPaint, Click("Editor"), kAltX, kSoon, kLater, Show("ed"), kAltX,
      Expect("Editor=ed*", "ed"), Tag("1"), kSoon, kLater, Show("ed"), kPaint, Grey(""), kAltX,
      Expect("Editor=ed*", "ed"), Grey("Editor=ed")}},

    {"... or once its program has answered longer than an ask stands, with no walk between",
     {Open("ed", "Editor"), kPaint, Click("Editor"), kAltX, kMuchLater, Show("ed"), kAltX,
      Expect("Editor=ed*", "ed"), Tag("1")}},

    {"a hide on its way to a program that does not answer still counts as hidden when it hangs for long",
     {Open("ed", "Editor"), kPaint, Click("Editor"), Hang("ed"), kAltX, kMuchLater, kPaint, Grey("Editor=ed"),
      kRebuild, Grey("Editor=ed"), Click("Editor"), kAltX, Tag("0"), Wake("ed"), Expect(nullptr, "")}},

    // Before: a rebuild drew the row as shown while its hide was still on its way.
    {"a rebuild keeps a pending hide grey",
     {Open("ed", "Editor"), kPaint, Click("Editor"), Hang("ed"), kAltX, kRebuild, Grey("Editor=ed"),
      Wait("2000"), kPaint, Grey("Editor=ed"), kRebuild, Grey("Editor=ed"), kMuchLater, kRebuild,
      Grey("Editor=ed"), Expect("Editor=ed", ""), Wake("ed"), Expect(nullptr, "ed")}},

    // Before: a show on its way counted as hidden, so the next ALT+X showed again.
    {"a show on its way counts as shown, also across a refresh",
     {Open("ed", "Editor"), kPaint, Click("Editor"), kAltX, kPaint, Hang("ed"), kAltX, Tag("0"), kPaint,
      Grey(""), kAltX, Tag("1"), Wake("ed"), Expect(nullptr, "ed"), Grey("Editor=ed")}},

    // Before: ALT+X hid the new window that had been given the closed one's handle.
    {"a row acts only on the window it took: a handle given to another window counts as closed",
     {Open("ed", "Editor"), kPaint, Click("Editor"), Reuse("ed", "mail"), kAltX, Expect("Editor=mail*", ""),
      kPaint, Expect("Editor=mail*, Mail=mail", ""), kAltX, Expect(nullptr, ""), Click("Mail"), kAltX,
      Expect("Editor=mail*, Mail=mail*", "mail")}},

    {"a rebuild after a handle was given to another window lists that window, and its row acts on it",
     {Open("ed", "Editor"), kPaint, Reuse("ed", "mail"), kRebuild, Expect("Mail=mail", ""), Click("Mail"), kAltX,
      Expect("Mail=mail*", "mail"), kAltX, Expect("Mail=mail*", "")}},
};

class SameTitleTest : public testing::Test {
 protected:
  ~SameTitleTest() override { vcl::headless::Attach(nullptr); }

  // Each script on a desktop of its own.
  void Run(const Script& script) {
    names.clear();
    order.clear();
    desktop = std::make_unique<SimDesktop>();
    form.reset();
    Start();
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      Do(script.steps[i]);
    }
    if (form) Quit();
  }

  void Do(const Step& s) {
    switch (s.op) {
      case Step::kOpen:
        order.push_back(names[s.a] = desktop->CreateWindow(s.b, platform::kQualifyingStyle, desktop->NewThread()));
        break;
      case Step::kReuse: {
        Hwnd h = names.at(s.a);
        desktop->DestroyWindow(h);
        names.erase(s.a);
        names[s.b] = desktop->CreateWindowWithHandle(h, "Mail", platform::kQualifyingStyle, desktop->NewThread());
        break;
      }
      case Step::kRefuse: desktop->SetHigherIntegrity(names.at(s.a)); break;
      case Step::kAnswer: desktop->AnswerOne(desktop->GetWindowThreadId(names.at(s.a))); break;
      case Step::kHang: case Step::kWake:
        desktop->SetHung(desktop->GetWindowThreadId(names.at(s.a)), s.op == Step::kHang);
        break;
      case Step::kRetitle: desktop->SetTitle(names.at(s.a), s.b); break;
      case Step::kUse: desktop->BringToFront(names.at(s.a)); [[fallthrough]];
      case Step::kFocus: desktop->SetForeground(names.at(s.a)); break;
      case Step::kHide: desktop->ShowWindow(names.at(s.a), platform::kSwHide); break;
      case Step::kShow: desktop->ShowWindow(names.at(s.a), platform::kSwShow); break;
      case Step::kClose: desktop->DestroyWindow(names.at(s.a)); break;
      case Step::kPaint: form->DoPaint(); break;
      case Step::kRebuild: form->btn4.Click(); break;
      case Step::kAltS: PressHotKey('S'); break;
      case Step::kAltX: PressHotKey('X'); break;
      case Step::kAltD: PressHotKey('D'); break;
      case Step::kClick: case Step::kUnclick: SelectRow(s.a, s.op == Step::kClick); break;
      case Step::kQuit: Quit(); break;
      case Step::kKill:
        desktop->DestroyWindow(form->Handle());
        form.reset();
        break;
      case Step::kStart: Start(); break;
      case Step::kPick: PickRow(names.at(s.a)); break;
      case Step::kGrey: EXPECT_EQ(Grey(), s.a); break;
      case Step::kExpect:
        if (s.a) {
          EXPECT_EQ(Rows(), s.a);
        }
        EXPECT_EQ(Hidden(), s.b);
        break;
      case Step::kTag: EXPECT_EQ(std::to_string(form->btn3.Tag), s.a); break;
      case Step::kWait: desktop->Elapse(static_cast<std::uint32_t>(std::stoul(s.a))); break;
      case Step::kClosed: EXPECT_EQ(ClosedRows(), s.a); break;
      case Step::kSoon:
        if (desktop->TimerRunning(form->Handle(), vcl::TDesktopRefresh::kTimer))
          vcl::headless::FireTimer(*form, vcl::TDesktopRefresh::kTimer);
        break;
    }
  }

  // A copy of the program; the first paint lists nothing of a fresh desktop.
  void Start() {
    vcl::headless::Attach(desktop.get());
    form = form_harness::StartPainted();
  }

  // Read once the key is up again.
  void PressHotKey(unsigned vk) {
    form_harness::HotKeyMessage(*desktop, *form, vk);
    form_harness::TickHotKeys(*desktop, *form);
  }
  void SelectRow(const std::string& caption, bool selected) {
    auto& items = form->lv1.Items;
    for (std::size_t i = 0; i < items.Count(); ++i)
      if (items.At(i).Caption() == caption) return items.SetSelected(items.At(i), selected);
    ADD_FAILURE() << "no row " << caption;
  }
  void PickRow(Hwnd hwnd) {
    auto& items = form->lv1.Items;
    for (std::size_t i = 0; i < items.Count(); ++i)
      if (items.At(i).Handle() == hwnd) return items.SetSelected(items.At(i), true);
    ADD_FAILURE() << "no row holds " << NameOf(hwnd);
  }
  void Quit() {
    form_harness::Close(*form);
    form.reset();
  }

  std::string NameOf(Hwnd hwnd) const {
    for (auto& [name, h] : names)
      if (h == hwnd) return name;
    return std::to_string(hwnd);
  }
  std::string Rows() const {
    std::string out;
    auto& items = form->lv1.Items;
    for (std::size_t i = 0; i < items.Count(); ++i) {
      auto& row = items.At(i);
      out += (i ? ", " : "") + row.Caption() + "=" + NameOf(row.Handle()) +
             (row.Selected() ? "*" : "");
    }
    return out;
  }
  // What the user sees: the rows the list view drew grey.
  std::string Grey() const {
    std::string out;
    for (std::size_t i : vcl::headless::ListView(form->lv1).grayed) {
      auto& row = form->lv1.Items.At(i);
      out += (out.empty() ? "" : ", ") + row.Caption() + "=" + NameOf(row.Handle());
    }
    return out;
  }
  std::string ClosedRows() const {
    std::string out;
    auto& items = form->lv1.Items;
    for (std::size_t i = 0; i < items.Count(); ++i)
      if (items.At(i).Closed()) out += (out.empty() ? "" : ", ") + items.At(i).Caption();
    return out;
  }
  std::string Hidden() const {
    std::string out;
    for (Hwnd h : order)
      if (desktop->Exists(h) && !desktop->IsVisible(h)) out += (out.empty() ? "" : " ") + NameOf(h);
    return out;
  }

  std::unique_ptr<SimDesktop> desktop;
  std::unique_ptr<TForm1> form;
  std::map<std::string, Hwnd> names;
  std::vector<Hwnd> order;  // in the order they were opened
};

TEST_F(SameTitleTest, AHiddenWindowKeepsItsRowAndAltXActsOnTheChosenWindow) {
  for (const auto& script : kScripts) {
    SCOPED_TRACE(script.name);
    Run(script);
  }
}

// Before: a burst of presses faster than the window's program answers lost
// count, as a hide or show on its way was read from the window as it was.
TEST_F(SameTitleTest, ABurstOfAltXFasterThanTheProgramAnswersKeepsItsCount) {
  for (int presses : {100, 101}) {
    SCOPED_TRACE(presses);
    std::vector<Step> steps = {Open("ed", "Editor"), kPaint, Click("Editor"), Hang("ed")};
    // The program carries out one ask now and then, a few presses behind,
    // and the list is refreshed between: a walk finds an earlier hide done
    // while the last one waits.
    for (int i = 0; i < presses; ++i) {
      steps.push_back(kAltX);
      if (i % 3 == 2) steps.insert(steps.end(), {Answer("ed"), kSoon, Answer("ed"), kSoon});
    }
    steps.push_back(Wake("ed"));
    steps.push_back(Expect("Editor=ed*", presses % 2 ? "ed" : ""));
    steps.push_back(kPaint);
    steps.push_back(::Grey(presses % 2 ? "Editor=ed" : ""));
    Run({"burst", steps});
  }
}

}  // namespace
