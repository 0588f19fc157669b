#include "windowlist/Enumerate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "windowlist/HandleText.h"

namespace windowlist {
namespace {

// The handles met so far in one walk: open addressing in one array, which
// costs one allocation per doubling instead of one per window. 0 marks a
// free slot; the walk never asks about handle 0.
class HandleSet {
 public:
  // Room for about expected handles before it has to grow.
  explicit HandleSet(std::size_t expected) {
    while ((std::size_t{1} << bits_) < 2 * expected) ++bits_;
    slots_.resize(std::size_t{1} << bits_);
  }

  // False if hwnd was already in the set.
  bool Insert(platform::Hwnd hwnd) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    std::size_t i = Slot(hwnd);
    for (; slots_[i] != 0; i = (i + 1) & Mask())
      if (slots_[i] == hwnd) return false;
    slots_[i] = hwnd;
    ++count_;
    return true;
  }

 private:
  static constexpr int kInitialBits = 8;

  std::size_t Mask() const { return slots_.size() - 1; }
  std::size_t Slot(platform::Hwnd hwnd) const {
    // Fibonacci hashing: handles differ mostly in their middle bits.
    return static_cast<std::size_t>((std::uint64_t{hwnd} * 0x9E3779B97F4A7C15u) >> (64 - bits_));
  }

  void Grow() {
    std::vector<platform::Hwnd> old(slots_.size() * 2);
    old.swap(slots_);
    ++bits_;
    for (platform::Hwnd hwnd : old)
      if (hwnd != 0) {
        std::size_t i = Slot(hwnd);
        while (slots_[i] != 0) i = (i + 1) & Mask();
        slots_[i] = hwnd;
      }
  }

  int bits_ = kInitialBits;
  std::vector<platform::Hwnd> slots_;
  std::size_t count_ = 0;
};

void Merge(platform::WindowSystem& ws, WindowList& rows, platform::Hwnd hwnd, platform::Hwnd foreground,
           Row*& cur_item) {
  if (!Qualifies(ws.GetWindowStyle(hwnd))) return;
  char title[platform::kTitleBufferSize];
  int count = ws.GetWindowTextA(hwnd, title, platform::kTitleBufferSize);
  if (count <= 0) return;
  std::string_view text(title, static_cast<std::size_t>(count));
  cur_item = rows.Find(text);
  if (cur_item)
    rows.SetHandleText(*cur_item, HandleText(hwnd));
  else
    cur_item = &rows.Add(text, HandleText(hwnd));
  if (hwnd == foreground) rows.SetSelected(*cur_item, true);
}

}  // namespace

void ListWindows(platform::WindowSystem& ws, platform::Hwnd form, WindowList& rows,
                 platform::Hwnd& cur_wnd, Row*& cur_item, bool clear_first, bool select_foreground) {
  rows.BeginUpdate();
  std::size_t expected = rows.Count();  // roughly how many windows the last walk met
  if (clear_first) {
    rows.Clear();
    cur_item = nullptr;
  }
  platform::Hwnd foreground = select_foreground ? ws.GetForegroundWindow() : 0;
  // A window moved to the front mid-walk would be met again and again.
  HandleSet visited(expected);
  for (cur_wnd = ws.GetWindow(form, platform::kGwHwndFirst); cur_wnd != 0 && visited.Insert(cur_wnd);
       cur_wnd = ws.GetWindow(cur_wnd, platform::kGwHwndNext))
    Merge(ws, rows, cur_wnd, foreground, cur_item);
  rows.EndUpdate();
}

}  // namespace windowlist
