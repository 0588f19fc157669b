/*
 * Keeps rows in display order, with two lookup structures, one sorted by folded caption and one
 * keyed by handle, pointing at the rows that rows_ owns. Adding or recaptioning a row works out
 * its keys, puts it in its sorted places and flags a reorder. The setters for a row's other shown
 * state save the old values with Remember before writing new ones. Changes end in Flush, which
 * tells the observer once no update is open.
 */
#include "windowlist/WindowList.h"

#include <algorithm>
#include <utility>

namespace windowlist {

// Display order: by sort key, equal keys in the order added.
bool WindowList::Before(const Row& a, const Row& b) {
  int order = a.sort_key_.compare(b.sort_key_);
  return order < 0 || (order == 0 && a.added_ < b.added_);
}

void WindowList::Clear() {
  changes_.clear();  // their rows go now
  rows_.clear();
  by_folded_.clear();
  by_handle_.clear();
  sel_count_ = 0;
  reordered_ = true;
  Flush();
}

// The row must be in rows_ with the sort key it was placed by; added_ breaks ties, so the search
// lands on the row itself.
std::size_t WindowList::IndexOf(const Row& row) const {
  auto it = std::lower_bound(rows_.begin(), rows_.end(), row,
                             [](const std::unique_ptr<Row>& r, const Row& x) { return Before(*r, x); });
  return static_cast<std::size_t>(it - rows_.begin());
}

Row& WindowList::Add(std::string_view title, platform::Hwnd hwnd, platform::ThreadId owner, bool hidden) {
  auto row = std::make_unique<Row>();
  row->caption_ = title;
  row->owner_ = owner;
  row->hidden_ = hidden;
  rules_.SortKey(row->caption_, row->sort_key_);
  rules_.FoldCase(title, row->folded_);
  row->added_ = added_++;
  Row& added = *row;
  // After every row with the same key, so those keep the order added.
  auto place = std::upper_bound(rows_.begin(), rows_.end(), added,
                                [](const Row& x, const std::unique_ptr<Row>& r) { return Before(x, *r); });
  rows_.insert(place, std::move(row));
  Place(added);
  SetHandle(added, hwnd);
  reordered_ = true;
  Flush();
  return added;
}

// Into by_folded_, after the rows with the same folded caption.
void WindowList::Place(Row& row) {
  auto place = std::upper_bound(by_folded_.begin(), by_folded_.end(), row.folded_,
                                [](const std::string& f, const Row* r) { return f < r->folded_; });
  by_folded_.insert(place, &row);
}

void WindowList::Unplace(Row& row) { by_folded_.erase(std::find(by_folded_.begin(), by_folded_.end(), &row)); }

void WindowList::SetHandle(Row& row, platform::Hwnd hwnd) {
  // Rows may share a handle, so the entry is picked by row pointer. A row just being added has
  // none yet, and the loop removes nothing.
  auto [first, last] = by_handle_.equal_range(row.hwnd_);
  for (auto it = first; it != last; ++it)
    if (it->second == &row) {
      by_handle_.erase(it);
      break;
    }
  row.hwnd_ = hwnd;
  by_handle_.emplace(row.hwnd_, &row);
}

void WindowList::SetCaption(Row& row, std::string_view caption) {
  if (row.caption_ == caption) return;
  // Found before the caption changes, since the binary search needs the old sort key. added_
  // stays, so among equal keys the row keeps its rank by age.
  auto at = rows_.begin() + static_cast<std::ptrdiff_t>(IndexOf(row));
  std::unique_ptr<Row> moving = std::move(*at);
  rows_.erase(at);
  Unplace(row);
  row.caption_ = caption;
  rules_.SortKey(row.caption_, row.sort_key_);
  rules_.FoldCase(caption, row.folded_);
  auto place = std::upper_bound(rows_.begin(), rows_.end(), row,
                                [](const Row& x, const std::unique_ptr<Row>& r) { return Before(x, *r); });
  rows_.insert(place, std::move(moving));
  Place(row);
  reordered_ = true;
  Flush();
}

// The captions that begin with the title sit together in by_folded_; of
// them the one first in display order wins, unless it is at index 0, which
// is tried last.
Row* WindowList::Find(std::string_view title) const {
  rules_.FoldCase(title, fold_buffer_);
  std::string_view prefix = fold_buffer_;
  auto it = std::lower_bound(by_folded_.begin(), by_folded_.end(), prefix,
                             [](const Row* r, std::string_view p) { return r->folded_ < p; });
  Row* first = nullptr;
  Row* second = nullptr;
  for (; it != by_folded_.end() && (*it)->folded_.starts_with(prefix); ++it) {
    if (!first || Before(**it, *first)) {
      second = first;
      first = *it;
    } else if (!second || Before(**it, *second)) {
      second = *it;
    }
  }
  // With matches at display indexes 0, 4 and 7, first is 0 and second is 4, so 4 is returned; a
  // lone match at 0 is still returned. A non-null second also means rows_ is not empty when
  // front() is read.
  return (second && first == rows_.front().get()) ? second : first;
}

bool WindowList::SameTitle(const Row& row, std::string_view title) const {
  rules_.FoldCase(title, fold_buffer_);
  return fold_buffer_ == row.folded_;
}

void WindowList::SetWindow(Row& row, platform::Hwnd hwnd, platform::ThreadId owner) {
  row.owner_ = owner;  // not shown: nothing to redraw
  if (row.hwnd_ == hwnd) return;
  Remember(row);
  SetHandle(row, hwnd);
  Flush();
}

void WindowList::SetHidden(Row& row, bool hidden) {
  if (row.hidden_ == hidden) return;
  Remember(row);
  row.hidden_ = hidden;
  Flush();
}

void WindowList::SetClosed(Row& row, bool closed) {
  if (row.closed_ == closed) return;
  Remember(row);
  row.closed_ = closed;
  Flush();
}

void WindowList::SetSelected(Row& row, bool selected) {
  if (row.selected_ == selected) return;
  Remember(row);
  row.selected_ = selected;
  if (selected)
    ++sel_count_;
  else
    --sel_count_;
  Flush();
}

void WindowList::EndUpdate() {
  // Updates nest: from depth 2 this leaves 1 and Flush does nothing yet. A surplus call stays at
  // 0.
  if (update_depth_ > 0) --update_depth_;
  Flush();
}

// After a reorder the whole list is drawn again anyway.
void WindowList::Remember(Row& row) {
  // A row is recorded once per update, so Flush compares against its state before the first
  // change.
  if (reordered_ || row.changing_) return;
  row.changing_ = true;
  changes_.push_back(Change{&row, row.hwnd_, row.selected_, row.hidden_, row.closed_});
}

void WindowList::Flush() {
  if (update_depth_ > 0) return;
  // Taken out, and the flags reset, before the observer runs, so a setter called from there
  // records its change afresh.
  std::vector<Change> changes = std::move(changes_);
  changes_.clear();
  bool reordered = std::exchange(reordered_, false);
  for (Change& c : changes) c.row->changing_ = false;
  if (!observer_) return;
  if (reordered) {
    observer_->RowsReordered();
    return;
  }
  // A row selected and then deselected within one update matches its saved state and is not
  // reported.
  for (Change& c : changes)
    if (c.row->hwnd_ != c.hwnd || c.row->selected_ != c.selected || c.row->hidden_ != c.hidden ||
        c.row->closed_ != c.closed)
      observer_->RowChanged(IndexOf(*c.row));
}

}  // namespace windowlist
