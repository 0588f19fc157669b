// The window list: one row per window title, always in caption order, with
// the prefix lookup that decides whether a window already has a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowSystem.h"

namespace windowlist {

class Row {
 public:
  const std::string& Caption() const { return caption_; }
  const std::string& HandleText() const { return handle_text_; }
  bool Selected() const { return selected_; }

 private:
  friend class WindowList;
  std::string caption_;
  std::string handle_text_;
  bool selected_ = false;
  std::uint32_t ordinal_ = 0;  // where it sits in storage, which never changes
};

// Whoever displays the rows learns here what to draw again.
class RowsObserver {
 public:
  virtual ~RowsObserver() = default;
  virtual void RowsReordered() = 0;                // rows were added or cleared
  virtual void RowChanged(std::size_t index) = 0;  // handle text or selection
};

class WindowList {
 public:
  explicit WindowList(const platform::TextRules& rules);
  ~WindowList();
  WindowList(const WindowList&) = delete;
  WindowList& operator=(const WindowList&) = delete;

  void Clear();
  std::size_t Count() const { return used_; }
  Row& At(std::size_t index);
  std::size_t IndexOf(const Row& row);
  // The row stays where it is in memory however the list is sorted.
  Row& Add(std::string_view title, std::string handle_text);
  // First row, from index 1 to the last and then index 0, whose caption
  // begins with title regardless of letter case; nullptr if none.
  Row* Find(std::string_view title) const;
  void SetHandleText(Row& row, std::string text);
  void SetSelected(Row& row, bool selected);
  std::size_t SelCount() const { return sel_count_; }

  // Changes between these reach the observer once, at the end.
  void BeginUpdate() { ++update_depth_; }
  void EndUpdate();
  void SetObserver(RowsObserver* observer) { observer_ = observer; }

 private:
  class PrefixIndex;
  bool Before(const Row& a, const Row& b) const;
  void MergePending();
  void Changed(Row& row);
  void Flush();
  // The caption's sort key, which rows order by.
  std::string_view KeyOf(std::uint32_t ordinal) const;
  std::string_view KeyOf(const Row& row) const { return KeyOf(row.ordinal_); }

  const platform::TextRules& rules_;
  // Rows in the order added; addresses never change. A rebuild reuses them,
  // and with them their strings' memory.
  std::deque<Row> storage_;
  std::size_t used_ = 0;
  // The rows' sort keys one after another in the order added, and where
  // each ends: sorting reads them in order and never touches the rows.
  std::string key_bytes_;
  std::vector<std::uint32_t> key_ends_;
  std::string key_buffer_;
  // The rows are named by their place in storage, so that ordering them
  // never has to touch them. Those from order_.size() on were added since
  // the last merge.
  std::vector<std::uint32_t> order_;  // sorted
  std::vector<std::uint32_t> rank_;   // display index of each merged row
  std::unique_ptr<PrefixIndex> index_;
  Row* first_ = nullptr;  // the row at index 0
  std::size_t sel_count_ = 0;
  int update_depth_ = 0;
  bool reordered_ = false;
  std::vector<Row*> changed_;
  mutable std::string fold_buffer_;
  RowsObserver* observer_ = nullptr;
};

}  // namespace windowlist
