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

#include "platform/SimDesktop.h"
#include "windowlist/Mark.h"

namespace windowlist::testing_reference {

using platform::Hwnd;
using platform::SimDesktop;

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
  std::size_t id = 0;   // the order added
};

class Reference {
 public:
  explicit Reference(SimDesktop& d) : desktop_(d) {}

  void ListWindows(Hwnd form, bool clear_first, bool select_foreground) {
    if (clear_first) rows_.clear();
    for (auto& r : rows_) r.met = false;
    Hwnd foreground = select_foreground ? desktop_.GetForegroundWindow() : 0;
    for (Hwnd w = desktop_.GetWindow(form, platform::kGwHwndFirst); w != 0;
         w = desktop_.GetWindow(w, platform::kGwHwndNext)) {
      std::uint32_t style = desktop_.GetWindowStyle(w);
      bool visible = (style & 0x14CF0000) == 0x14CF0000;
      // A window the program hid is listed while it is hidden, with its mark.
      if (!visible && (((style | 0x10000000) & 0x14CF0000) != 0x14CF0000 || !Marked(w))) continue;
      char buffer[255];
      int n = desktop_.GetWindowTextA(w, buffer, 255);
      if (n <= 0) continue;
      std::string title(buffer, n);
      std::string text = std::to_string(static_cast<unsigned long long>(w));
      int item = Find(title);
      if (item < 0) {
        item = Add(title, text, !visible);
      } else if (Handle(rows_[item]) != w) {
        Hwnd holder = Handle(rows_[item]);
        if (!visible) {
          // A hidden window never takes a live window's row: it has its own.
          if (desktop_.Exists(holder)) item = RowOf(text) >= 0 ? RowOf(text) : Add(title, text, true);
          rows_[item].handle_text = text;
        } else {
          // A hidden window, or one asked to hide, keeps its row.
          if (desktop_.Exists(holder) && (!desktop_.IsVisible(holder) || Pending(holder))) continue;
          // A selected row keeps its window; only the foreground window
          // takes it, in the walk that selects it.
          if (rows_[item].selected && desktop_.Exists(holder) && w != foreground) continue;
          rows_[item].handle_text = text;
        }
      }
      RefRow& row = rows_[item];
      row.met = true;
      row.hidden = !visible || (row.hidden && Pending(w));
      if (w == foreground) row.selected = true;
    }
    for (auto& r : rows_) {
      if (r.met) continue;
      Hwnd h = Handle(r);
      r.hidden = desktop_.Exists(h) && (!desktop_.IsVisible(h) || (r.hidden && Pending(h)));
    }
  }

  // The windows each action should act on, with the command.
  std::vector<std::pair<Hwnd, int>> Toggle(int& tag) {
    std::vector<std::pair<Hwnd, int>> calls;
    if (!AnySelected()) return calls;
    // Hide if any selected window is visible, show if all of them are
    // hidden; with none of them left, as the tag says.
    // A window asked to hide counts as hidden.
    bool any_exists = false, any_visible = false;
    for (auto& r : rows_)
      if (r.selected && desktop_.Exists(Handle(r))) {
        any_exists = true;
        any_visible = any_visible || (desktop_.IsVisible(Handle(r)) && !Pending(Handle(r)));
      }
    bool hide = any_exists ? any_visible : tag != 1;
    for (auto& r : rows_)
      if (r.selected && desktop_.Exists(Handle(r))) {
        calls.push_back({Handle(r), hide ? platform::kSwHide : platform::kSwShow});
        r.hidden = hide;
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
        }
        r.selected = false;
      }
    return calls;
  }

  const std::vector<RefRow>& rows() const { return rows_; }

 private:
  std::string Folded(const std::string& character) const {
    std::string folded;
    SimDesktop::FoldCaseAnsi(character, folded);
    return folded;
  }

  // Does caption begin with title, compared a character at a time without
  // letter case?
  bool StartsWith(const std::string& caption, const std::string& title) const {
    if (title.size() > caption.size()) return false;
    for (std::size_t i = 0, n = 0; i < title.size(); i += n) {
      n = SimDesktop::CharLength(title, i);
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
    std::size_t id = ++added_;
    rows_.push_back({title, text, false, hidden, false, id});
    std::stable_sort(rows_.begin(), rows_.end(), [&](const RefRow& a, const RefRow& b) {
      return CompareAnsi(a.caption.c_str(), b.caption.c_str()) < 0;
    });
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].id == id) return static_cast<int>(i);
    return -1;
  }

  int RowOf(const std::string& text) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].handle_text == text) return static_cast<int>(i);
    return -1;
  }

  bool Marked(Hwnd w) const { return desktop_.GetPropA(w, kHiddenMark) != 0; }
  // Asked to hide, and not yet found hidden by a walk.
  bool Pending(Hwnd w) const { return Marked(w) && desktop_.GetPropA(w, kHideSeen) == 0; }

  bool AnySelected() const {
    return std::any_of(rows_.begin(), rows_.end(), [](const RefRow& r) { return r.selected; });
  }

  static Hwnd Handle(const RefRow& r) { return static_cast<Hwnd>(std::stoull(r.handle_text)); }

  SimDesktop& desktop_;
  std::vector<RefRow> rows_;
  std::size_t added_ = 0;
};

}  // namespace windowlist::testing_reference
