#include "windowlist/WindowList.h"

#include <algorithm>
#include <iterator>

namespace windowlist {

// A trie over the case-folded captions. Each node keeps the two rows of its
// subtree that come first in display order, so the lookup costs the length
// of the title, not the number of rows.
class WindowList::PrefixIndex {
 public:
  struct Node {
    std::uint32_t first_child = 0;
    std::uint32_t next_sibling = 0;
    unsigned char byte = 0;
    Row* best[2] = {nullptr, nullptr};
  };

  explicit PrefixIndex(const WindowList& list) : list_(list) { Clear(); }

  void Clear() { nodes_.assign(1, Node{}); }

  void Insert(std::string_view key, Row* row) {
    path_.assign(1, 0);
    std::uint32_t node = 0;
    for (unsigned char b : key) {
      std::uint32_t child = Child(node, b);
      if (child == 0) child = NewChild(node, b);
      node = child;
      path_.push_back(node);
    }
    // A row that is not among the first two of a node is not among the
    // first two of any node above it.
    for (auto it = path_.rbegin(); it != path_.rend(); ++it)
      if (!Offer(nodes_[*it], row)) break;
  }

  const Node* Lookup(std::string_view key) const {
    std::uint32_t node = 0;
    for (unsigned char b : key)
      if ((node = Child(node, b)) == 0) return nullptr;
    return &nodes_[node];
  }

 private:
  std::uint32_t Child(std::uint32_t node, unsigned char b) const {
    for (std::uint32_t c = nodes_[node].first_child; c != 0; c = nodes_[c].next_sibling)
      if (nodes_[c].byte == b) return c;
    return 0;
  }

  std::uint32_t NewChild(std::uint32_t parent, unsigned char b) {
    auto child = static_cast<std::uint32_t>(nodes_.size());
    Node n;
    n.byte = b;
    n.next_sibling = nodes_[parent].first_child;
    nodes_.push_back(n);
    nodes_[parent].first_child = child;
    return child;
  }

  bool Offer(Node& n, Row* row) const {
    if (!n.best[0] || list_.Before(*row, *n.best[0])) {
      n.best[1] = n.best[0];
      n.best[0] = row;
      return true;
    }
    if (!n.best[1] || list_.Before(*row, *n.best[1])) {
      n.best[1] = row;
      return true;
    }
    return false;
  }

  const WindowList& list_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> path_;
};

namespace {

// ASCII letters fold; a double-byte character is kept as it is.
void FoldCase(const platform::TextRules& rules, std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = text[i];
    if (c >= 0x80 && i + 1 < text.size() && rules.IsLeadByte(c)) {
      out += text[i];
      out += text[++i];
    } else {
      out += static_cast<char>((c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c);
    }
  }
}

}  // namespace

WindowList::WindowList(const platform::TextRules& rules)
    : rules_(rules), index_(std::make_unique<PrefixIndex>(*this)) {}

WindowList::~WindowList() = default;

bool WindowList::Before(const Row& a, const Row& b) const {
  return rules_.CompareText(a.caption_.c_str(), b.caption_.c_str()) < 0;
}

void WindowList::Clear() {
  order_.clear();
  pending_.clear();
  index_->Clear();
  first_ = nullptr;
  sel_count_ = 0;
  changed_.clear();
  reordered_ = true;
  Flush();
}

Row& WindowList::At(std::size_t index) {
  if (!pending_.empty()) MergePending();
  return *order_.at(index);
}

std::size_t WindowList::IndexOf(const Row& row) {
  if (!pending_.empty()) MergePending();
  return row.index_;
}

Row& WindowList::Add(std::string_view title, std::string handle_text) {
  auto row = std::make_unique<Row>();
  row->caption_ = title;
  row->handle_text_ = std::move(handle_text);
  Row& added = *row;
  pending_.push_back(std::move(row));
  FoldCase(rules_, title, fold_buffer_);
  index_->Insert(fold_buffer_, &added);
  if (!first_ || Before(added, *first_)) first_ = &added;
  reordered_ = true;
  Flush();
  return added;
}

Row* WindowList::Find(std::string_view title) const {
  FoldCase(rules_, title, fold_buffer_);
  const PrefixIndex::Node* node = index_->Lookup(fold_buffer_);
  if (!node || !node->best[0]) return nullptr;
  // Index 0 is tried last.
  return (node->best[0] == first_ && node->best[1]) ? node->best[1] : node->best[0];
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
  auto before = [this](const std::unique_ptr<Row>& a, const std::unique_ptr<Row>& b) {
    return Before(*a, *b);
  };
  std::sort(pending_.begin(), pending_.end(), before);
  std::vector<std::unique_ptr<Row>> merged;
  merged.reserve(order_.size() + pending_.size());
  std::merge(std::make_move_iterator(order_.begin()), std::make_move_iterator(order_.end()),
             std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()),
             std::back_inserter(merged), before);
  order_ = std::move(merged);
  pending_.clear();
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i]->index_ = i;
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
