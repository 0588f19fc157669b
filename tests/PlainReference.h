// A plain window list written straight from the rules: a linear lookup that
// tries index 1 to the last and then index 0 with a case-insensitive prefix
// match, and a full sort after every add. Tests and benchmarks hold the real
// window list against it. Its desktops never give a handle to a second
// window, so a row's window is alive exactly while its handle exists.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/sim/Cp936.h"
#include "tests/sim/SimDesktop.h"
#include "windowlist/Mark.h"

namespace windowlist::testing_reference {

using platform::Hwnd;
using platform::SimDesktop;
namespace cp936 = platform::cp936;

// lstrcmpA's order of ANSI text: letters compare without case first, and
// lower case goes first only on a tie.
inline int CompareAnsi(const char* a, const char* b) {
  auto fold = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; };
  int tie = 0;
  for (;; ++a, ++b) {
    unsigned char ca = *a, cb = *b;
    if (fold(ca) != fold(cb)) return fold(ca) < fold(cb) ? -1 : 1;
    if (ca == 0) return tie;
    if (tie == 0 && ca != cb) tie = ca > cb ? -1 : 1;  // 'a' (0x61) before 'A' (0x41)
  }
}

struct RefRow {
  std::string caption;
  std::string handle_text;
  bool selected = false;
  bool hidden = false;  // drawn as hidden
  bool met = false;     // in the current walk
  bool held = false;    // met in the current walk by the window it held before
  std::size_t id = 0;   // the order added
  int ask = 0;          // what the program last asked of its window: 0, kSwHide or kSwShow + 1
  bool behind = false;  // ... while an earlier ask may have been on its way
};

// Its desktops' clock stands still, so every ask is recent.
class Reference {
 public:
  explicit Reference(SimDesktop& d) : desktop_(d) {}

  void ListWindows(Hwnd form, bool clear_first, bool select_foreground) {
    std::vector<RefRow> known;
    if (clear_first) known = std::exchange(rows_, {});
    for (auto& r : rows_) r.met = r.held = false;
    Hwnd foreground = select_foreground ? desktop_.GetForegroundWindow() : 0;
    std::vector<Seen> seen;
    for (Hwnd w = desktop_.GetWindow(form, platform::kGwHwndFirst); w != 0;
         w = desktop_.GetWindow(w, platform::kGwHwndNext)) {
      std::uint32_t style = desktop_.GetWindowStyle(w);
      bool visible = (style & 0x14CF0000) == 0x14CF0000;
      // A window the program hid is listed while it is hidden, with its mark.
      if (!visible && (((style | 0x10000000) & 0x14CF0000) != 0x14CF0000 || !Marked(w))) continue;
      char buffer[255];
      int n = desktop_.GetWindowTextA(w, buffer, 255);
      if (n > 0) seen.push_back({w, visible, std::string(buffer, n)});
    }
    // A window keeps the row that holds it, whatever its title now.
    std::vector<const Seen*> unheld;
    for (const Seen& s : seen) {
      int item = RowOf(Text(s.w));
      if (item < 0) {
        unheld.push_back(&s);
        continue;
      }
      item = SetCaption(item, s.title);
      rows_[item].held = true;
      Settle(rows_[item], s, foreground, known);
    }
    // The others: by title.
    for (const Seen* s : unheld) {
      int item = Find(s->title);
      if (item >= 0 && !s->visible && desktop_.Exists(Handle(rows_[item]))) item = -1;
      if (item < 0) {
        item = Add(s->title, Text(s->w), !s->visible);
      } else if (MayTake(rows_[item], *s, foreground)) {
        rows_[item].handle_text = Text(s->w);
        item = SetCaption(item, s->title);
      } else if (SameTitle(rows_[item].caption, s->title)) {
        continue;  // shares the row of another window with its title
      } else {
        item = Add(s->title, Text(s->w), false);
      }
      Settle(rows_[item], *s, foreground, known);
    }
    for (auto& r : rows_) {
      if (r.met) continue;
      Hwnd h = Handle(r);
      if (!desktop_.Exists(h))
        r.hidden = false;
      else if (desktop_.IsVisible(h))
        r.hidden = r.hidden && HidePending(r);
      else
        r.hidden = r.ask != platform::kSwShow + 1;
    }
  }

  // The windows each action should act on, with the command.
  std::vector<std::pair<Hwnd, int>> Toggle(int& tag) {
    std::vector<std::pair<Hwnd, int>> calls;
    if (!AnySelected()) return calls;
    // Hide if any selected window is visible, show if all of them are
    // hidden; with none of them left, as the tag says. A hide or a show
    // asked counts as done.
    bool any_exists = false, any_visible = false;
    for (auto& r : rows_)
      if (r.selected && desktop_.Exists(Handle(r))) {
        any_exists = true;
        any_visible = any_visible || !CountsHidden(r);
      }
    bool hide = any_exists ? any_visible : tag != 1;
    for (auto& r : rows_)
      if (r.selected && desktop_.Exists(Handle(r))) {
        calls.push_back({Handle(r), hide ? platform::kSwHide : platform::kSwShow});
        r.hidden = hide;
        Ask(r, hide ? platform::kSwHide : platform::kSwShow);
      }
    tag = hide ? 1 : 0;
    return calls;
  }

  void SetSelected(std::size_t index, bool selected) { rows_.at(index).selected = selected; }

  std::vector<std::pair<Hwnd, int>> Release() {
    std::vector<std::pair<Hwnd, int>> calls;
    for (auto& r : rows_)
      if (r.selected) {
        if (desktop_.Exists(Handle(r))) {
          calls.push_back({Handle(r), platform::kSwShow});
          r.hidden = false;
          Ask(r, platform::kSwShow);
        }
        r.selected = false;
      }
    return calls;
  }

  const std::vector<RefRow>& rows() const { return rows_; }

 private:
  struct Seen {
    Hwnd w;
    bool visible;
    std::string title;
  };

  std::string Folded(const std::string& character) const {
    std::string folded;
    cp936::FoldCaseAnsi(character, folded);
    return folded;
  }

  // Does caption begin with title, compared a character at a time without
  // letter case?
  bool StartsWith(const std::string& caption, const std::string& title) const {
    if (title.size() > caption.size()) return false;
    for (std::size_t i = 0, n = 0; i < title.size(); i += n) {
      n = cp936::CharLength(title, i);
      if (Folded(caption.substr(i, n)) != Folded(title.substr(i, n))) return false;
    }
    return true;
  }

  int Find(const std::string& title) const {
    int n = static_cast<int>(rows_.size());
    for (int k = 1; k <= n; ++k) {
      int i = k % n;  // 1, 2, ..., n-1, then 0
      if (StartsWith(rows_[i].caption, title)) return i;
    }
    return -1;
  }

  // Rows of one caption stay in the order they were added.
  int Add(const std::string& title, const std::string& text, bool hidden) {
    RefRow row;
    row.caption = title;
    row.handle_text = text;
    row.hidden = hidden;
    row.id = ++added_;
    rows_.push_back(row);
    return Sort(row.id);
  }

  int Sort(std::size_t id) {
    std::stable_sort(rows_.begin(), rows_.end(), [&](const RefRow& a, const RefRow& b) {
      int order = CompareAnsi(a.caption.c_str(), b.caption.c_str());
      return order < 0 || (order == 0 && a.id < b.id);
    });
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].id == id) return static_cast<int>(i);
    return -1;
  }

  int SetCaption(int item, const std::string& title) {
    if (rows_[item].caption == title) return item;
    rows_[item].caption = title;
    return Sort(rows_[item].id);
  }

  bool SameTitle(const std::string& caption, const std::string& title) const {
    return caption.size() == title.size() && StartsWith(caption, title);
  }

  // A hidden window's row is never taken; a row that reads another live
  // window's longer title, or that a window held before this walk, is not
  // shared, but for the foreground window of the same title.
  bool MayTake(const RefRow& row, const Seen& s, Hwnd foreground) const {
    Hwnd holder = Handle(row);
    if (!desktop_.Exists(holder)) return true;
    if (CountsHidden(row)) return false;
    bool chosen = s.w == foreground;
    if (!SameTitle(row.caption, s.title)) return !row.met && (chosen || !row.selected);
    if (row.held) return chosen;
    return chosen || !row.selected;
  }

  void Settle(RefRow& row, const Seen& s, Hwnd foreground, const std::vector<RefRow>& known) {
    row.met = true;
    for (const RefRow& k : known)
      if (k.handle_text == row.handle_text) {
        row.ask = k.ask;
        row.behind = k.behind;
        row.hidden = row.hidden || k.hidden;
      }
    row.hidden = !s.visible || (row.hidden && HidePending(row));
    if (s.w == foreground) row.selected = true;
  }

  int RowOf(const std::string& text) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].handle_text == text) return static_cast<int>(i);
    return -1;
  }

  bool Marked(Hwnd w) const { return desktop_.GetPropA(w, kHiddenMark) != 0; }
  // Asked to hide, and not yet found hidden by a walk (which, behind another
  // ask, may have found an earlier hide done).
  bool HidePending(const RefRow& r) const {
    Hwnd w = Handle(r);
    return Marked(w) && r.ask == platform::kSwHide + 1 && (r.behind || desktop_.GetPropA(w, kHideSeen) == 0);
  }
  // Called before the program acts, so the desktop is as the program finds it.
  void Ask(RefRow& r, int cmd) {
    Hwnd w = Handle(r);
    bool visible = desktop_.IsVisible(w);
    bool on_way = r.ask == platform::kSwHide + 1 ? visible && Marked(w) && desktop_.GetPropA(w, kHideSeen) == 0
                                                 : r.ask == platform::kSwShow + 1 && !visible;
    r.behind = r.ask != 0 && (r.behind || on_way);
    r.ask = cmd + 1;
  }
  bool CountsHidden(const RefRow& r) const {
    if (!desktop_.IsVisible(Handle(r))) return r.ask != platform::kSwShow + 1;
    return HidePending(r);
  }
  static std::string Text(Hwnd w) { return std::to_string(static_cast<unsigned long long>(w)); }

  bool AnySelected() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const RefRow& r) { return r.selected; });
  }

  static Hwnd Handle(const RefRow& r) { return static_cast<Hwnd>(std::stoull(r.handle_text)); }

  SimDesktop& desktop_;
  std::vector<RefRow> rows_;
  std::size_t added_ = 0;
};

}  // namespace windowlist::testing_reference
