// The window list: one row per window title, always in caption order, with
// the prefix lookup that decides whether a window already has a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/WindowSystem.h"

namespace windowlist {

// What the program last asked of a row's window, and when: until the
// window's program has had time to carry it out, the ask stands for it.
struct Ask {
  enum Kind { kNone, kHide, kShow };
  Kind kind = kNone;
  std::uint32_t at = 0;  // TickCount
  // Asked while an earlier ask could still be on its way: a walk that finds
  // the window hidden may have seen the earlier hide done, not this one.
  bool behind_another = false;
};

class Row {
 public:
  const std::string& Caption() const { return caption_; }
  // The window the row holds: its handle, and the thread that owned it when
  // the row took it (0 if unknown), since a handle can come to name another window.
  platform::Hwnd Handle() const { return hwnd_; }
  platform::ThreadId Owner() const { return owner_; }
  bool Selected() const { return selected_; }
  // Its window is hidden, or was asked to hide: drawn as hidden.
  bool Hidden() const { return hidden_; }
  // Its window is gone (or its handle names another program's window now):
  // the row acts on nothing.
  bool Closed() const { return closed_; }
  const windowlist::Ask& LastAsk() const { return ask_; }

 private:
  friend class WindowList;
  std::string caption_;
  platform::Hwnd hwnd_ = 0;
  platform::ThreadId owner_ = 0;
  windowlist::Ask ask_;
  bool selected_ = false;
  bool hidden_ = false;
  bool closed_ = false;
  std::uint64_t met_ = 0;  // the last walk that met its window
  bool changing_ = false;  // changed in the current update
  std::string sort_key_;
  std::string folded_;      // the caption without letter case
  std::uint64_t added_ = 0;  // orders rows with equal sort keys
};

// The handle as the list shows it: unsigned decimal.
inline std::string HandleText(platform::Hwnd hwnd) { return std::to_string(hwnd); }

// Whoever displays the rows learns here what to draw again.
class RowsObserver {
 public:
  virtual ~RowsObserver() = default;
  virtual void RowsReordered() = 0;                // rows were added or cleared
  virtual void RowChanged(std::size_t index) = 0;  // handle, selection or look
};

class WindowList {
 public:
  explicit WindowList(const platform::TextRules& rules) : rules_(rules) {}
  WindowList(const WindowList&) = delete;
  WindowList& operator=(const WindowList&) = delete;

  void Clear();
  std::size_t Count() const { return rows_.size(); }
  Row& At(std::size_t index) { return *rows_.at(index); }
  const Row& At(std::size_t index) const { return *rows_.at(index); }
  std::size_t IndexOf(const Row& row) const;
  // The row stays where it is in memory however the list is sorted.
  Row& Add(std::string_view title, platform::Hwnd hwnd, platform::ThreadId owner = 0, bool hidden = false);
  // First row, from index 1 to the last and then index 0, whose caption
  // begins with title regardless of letter case; nullptr if none.
  Row* Find(std::string_view title) const;
  // The row's caption is the title, regardless of letter case.
  bool SameTitle(const Row& row, std::string_view title) const;
  // The row takes another window (or the same handle, now another's).
  void SetWindow(Row& row, platform::Hwnd hwnd, platform::ThreadId owner = 0);
  // Its window's title changed: the list is sorted again.
  void SetCaption(Row& row, std::string_view caption);
  // The rows whose handle is hwnd: one holds the window, others the closed
  // windows that had the handle before.
  template <class Visit>
  void ForEachWithHandle(platform::Hwnd hwnd, Visit visit) const {
    auto [first, last] = by_handle_.equal_range(hwnd);
    for (auto it = first; it != last; ++it) visit(*it->second);
  }
  void SetAsk(Row& row, Ask ask) { row.ask_ = ask; }  // not shown: nothing to redraw
  void SetSelected(Row& row, bool selected);
  void SetHidden(Row& row, bool hidden);
  void SetClosed(Row& row, bool closed);
  std::size_t SelCount() const { return sel_count_; }

  // A walk over the windows counts which rows it met.
  void BeginWalk() { ++walk_; }
  void Met(Row& row) { row.met_ = walk_; }
  bool MetThisWalk(const Row& row) const { return row.met_ == walk_; }

  // Changes made while an Update lives reach the observer once, when it
  // ends, and only those that did not undo themselves. A scope, so that an
  // exception cannot leave the list in an update for good.
  class Update {
   public:
    explicit Update(WindowList& list) : list_(list) { ++list_.update_depth_; }
    ~Update() { list_.EndUpdate(); }
    Update(const Update&) = delete;
    Update& operator=(const Update&) = delete;

   private:
    WindowList& list_;
  };
  void SetObserver(RowsObserver* observer) { observer_ = observer; }

 private:
  // A row as it was before its first change in an update.
  struct Change {
    Row* row;
    platform::Hwnd hwnd;
    bool selected;
    bool hidden;
    bool closed;
  };

  static bool Before(const Row& a, const Row& b);
  void Place(Row& row);
  void Unplace(Row& row);
  void SetHandle(Row& row, platform::Hwnd hwnd);
  void EndUpdate();
  void Remember(Row& row);
  void Flush();

  const platform::TextRules& rules_;
  std::vector<std::unique_ptr<Row>> rows_;  // in display order
  std::vector<Row*> by_folded_;             // by folded caption, as bytes
  std::unordered_multimap<platform::Hwnd, Row*> by_handle_;
  std::uint64_t added_ = 0;
  std::uint64_t walk_ = 0;
  std::size_t sel_count_ = 0;
  int update_depth_ = 0;
  bool reordered_ = false;
  std::vector<Change> changes_;
  mutable std::string fold_buffer_;
  RowsObserver* observer_ = nullptr;
};

}  // namespace windowlist
