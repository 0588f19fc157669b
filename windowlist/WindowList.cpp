#include "windowlist/WindowList.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

#include "windowlist/KeySort.h"
#include "windowlist/PrefixIndex.h"

namespace windowlist {
WindowList::WindowList(const platform::TextRules& rules)
    : rules_(rules), index_(std::make_unique<PrefixIndex>(*this)) {}

WindowList::~WindowList() = default;

std::string_view WindowList::KeyOf(std::uint32_t ordinal) const {
  std::uint32_t begin = ordinal == 0 ? 0 : key_ends_[ordinal - 1];
  return std::string_view(key_bytes_).substr(begin, key_ends_[ordinal] - begin);
}

// Rows with the same key keep the order they were added in.
bool WindowList::Before(const Row& a, const Row& b) const {
  int order = KeyOf(a).compare(KeyOf(b));
  return order < 0 || (order == 0 && a.ordinal_ < b.ordinal_);
}

void WindowList::Clear() {
  order_.clear();
  used_ = 0;
  key_bytes_.clear();
  key_ends_.clear();
  index_->Clear();
  first_ = nullptr;
  sel_count_ = 0;
  changed_.clear();
  reordered_ = true;
  Flush();
}

Row& WindowList::At(std::size_t index) {
  if (order_.size() != used_) MergePending();
  return storage_[order_.at(index)];
}

std::size_t WindowList::IndexOf(const Row& row) {
  if (order_.size() != used_) MergePending();
  return rank_[row.ordinal_];
}

Row& WindowList::Add(std::string_view title, std::string handle_text) {
  if (used_ == storage_.size()) storage_.emplace_back().ordinal_ = static_cast<std::uint32_t>(used_);
  Row& added = storage_[used_++];
  added.selected_ = false;
  added.caption_ = title;
  added.handle_text_ = std::move(handle_text);
  rules_.SortKey(added.caption_.c_str(), key_buffer_);
  key_bytes_ += key_buffer_;
  key_ends_.push_back(static_cast<std::uint32_t>(key_bytes_.size()));
  rules_.FoldCase(title, fold_buffer_);
  index_->Insert(fold_buffer_, PrefixIndex::RefOf(added));
  if (!first_ || Before(added, *first_)) first_ = &added;
  reordered_ = true;
  Flush();
  return added;
}

Row* WindowList::Find(std::string_view title) const {
  rules_.FoldCase(title, fold_buffer_);
  const PrefixIndex::Node* node = index_->Lookup(fold_buffer_);
  if (!node) return nullptr;
  const PrefixIndex::RowRef* best = index_->Best(*node);
  if (!best[0]) return nullptr;
  // Index 0 is tried last.
  bool first_is_best = first_ && best[0] == PrefixIndex::RefOf(*first_);
  return index_->RowOf((first_is_best && best[1]) ? best[1] : best[0]);
}

void WindowList::SetHandleText(Row& row, std::string text) {
  if (row.handle_text_ == text) return;
  row.handle_text_ = std::move(text);
  Changed(row);
}

void WindowList::SetSelected(Row& row, bool selected) {
  if (row.selected_ == selected) return;
  row.selected_ = selected;
  if (selected)
    ++sel_count_;
  else
    --sel_count_;
  Changed(row);
}

void WindowList::EndUpdate() {
  if (update_depth_ > 0) --update_depth_;
  Flush();
}

// Sorting what was added since the last merge and merging it in costs far
// less than sorting the whole list on every add, and gives the same order.
void WindowList::MergePending() {
  std::vector<KeyItem> keys;
  keys.reserve(used_ - order_.size());
  for (std::size_t i = order_.size(); i < used_; ++i) {
    std::string_view key = KeyOf(static_cast<std::uint32_t>(i));
    keys.push_back(KeyItem{reinterpret_cast<const unsigned char*>(key.data()), static_cast<std::uint32_t>(key.size()),
                           static_cast<std::uint32_t>(i)});
  }
  SortByKey(keys);
  if (order_.empty()) {
    order_.reserve(keys.size());
    for (const KeyItem& k : keys) order_.push_back(k.tag);
  } else {
    std::vector<std::uint32_t> sorted;
    sorted.reserve(keys.size());
    for (const KeyItem& k : keys) sorted.push_back(k.tag);
    auto before = [this](std::uint32_t a, std::uint32_t b) {
      return Before(storage_[a], storage_[b]);
    };
    std::vector<std::uint32_t> merged;
    merged.reserve(order_.size() + sorted.size());
    if (sorted.size() * static_cast<std::size_t>(std::bit_width(order_.size())) < order_.size()) {
      // A few added rows: each goes before the first listed row it sorts
      // before, as the merge below places it, found by binary search
      // instead of a pass over the whole list.
      auto from = order_.begin();
      for (std::uint32_t row : sorted) {
        auto to = std::upper_bound(from, order_.end(), row, before);
        merged.insert(merged.end(), from, to);
        merged.push_back(row);
        from = to;
      }
      merged.insert(merged.end(), from, order_.end());
    } else {
      std::merge(order_.begin(), order_.end(), sorted.begin(), sorted.end(), std::back_inserter(merged), before);
    }
    order_ = std::move(merged);
  }
  if (rank_.size() < used_) rank_.resize(used_);
  for (std::size_t i = 0; i < order_.size(); ++i) rank_[order_[i]] = static_cast<std::uint32_t>(i);
}

void WindowList::Changed(Row& row) {
  if (!reordered_) changed_.push_back(&row);
  Flush();
}

void WindowList::Flush() {
  if (update_depth_ > 0) return;
  if (observer_) {
    if (reordered_)
      observer_->RowsReordered();
    else
      for (Row* row : changed_) observer_->RowChanged(IndexOf(*row));
  }
  reordered_ = false;
  changed_.clear();
}

}  // namespace windowlist
