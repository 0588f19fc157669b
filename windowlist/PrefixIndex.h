// The prefix index behind the window list's lookups: part of WindowList,
// kept in a file of its own; only WindowList.cpp includes it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "windowlist/WindowList.h"

namespace windowlist {

// A compressed trie over the case-folded captions: a chain of nodes with one
// child each is kept as a single node whose label is a run of bytes. Each
// node knows the two rows of its subtree that come first in display order,
// so the lookup costs the length of the title, not the number of rows.
// Those two are worked out when a lookup asks for them, not on every insert:
// a walk that adds many windows asks for few of them, and comparing rows
// means reading rows that are long out of the cache.
//
// Lookups are kept to a few cache misses whatever the number of rows:
// - the children of a node sit side by side in one array, so a level costs a
//   cache line or two instead of one per sibling;
// - a lookup that ends where a node's label ends is remembered in a hash
//   table, so the next lookup of the same title, as the next walk over the
//   same windows makes, skips the trie. Splitting a label never moves where
//   the lower part ends, so what the table holds stays true until Clear;
// - each node found that way also notes where the next lookup ended, which
//   is tried first: a walk over the same windows asks in the same order, and
//   then reads the trie in the order it was built;
// - the walk of a lookup that fails is remembered, and an insert of the same
//   key right after it, as the walk does for a new window, starts there.
class WindowList::PrefixIndex {
 public:
  static constexpr std::size_t kHeadSize = 8;

  // For a node where a lookup ended, the node where the next one ended and
  // that key's size; node 0 for none. Valid until Clear, as the exact table
  // is.
  struct Hint {
    std::uint32_t node = 0;
    std::uint32_t size = 0;
  };

  // A row as its place in storage plus one, which takes half the room of a
  // pointer on 64-bit builds; 0 for none.
  using RowRef = std::uint32_t;

  struct Node {
    mutable RowRef best[2] = {};   // current unless stale
    RowRef own[2] = {};            // the first two rows whose key ends here
    std::uint32_t label = 0;       // offset of the label in text_
    std::uint32_t label_size = 0;  // 0 only for the root
    std::uint32_t children = 0;    // offset of the child array in children_
    mutable Hint hint;
    std::uint16_t child_count = 0;
    std::uint16_t child_capacity = 0;
    mutable bool stale = false;    // a row was added below since best was set
    // The label's first bytes, kept here so that a short label, as most
    // inner nodes have, is compared without a trip to text_.
    char head[kHeadSize] = {};
  };

  explicit PrefixIndex(WindowList& list) : list_(list) { Clear(); }

  static RowRef RefOf(const Row& row) { return row.ordinal_ + 1; }
  Row* RowOf(RowRef ref) const { return ref ? &list_.storage_[ref - 1] : nullptr; }

  void Clear() {
    nodes_.assign(1, Node{});
    children_.clear();
    text_.clear();
    // The table keeps its size: the next walks are likely as long.
    if (exact_count_ != 0 || exact_.empty()) {
      std::size_t size = std::max(exact_.size(), kInitialExactSize);
      exact_.assign(size, Exact{});
    }
    exact_count_ = 0;
    last_ = 0;
    miss_.valid = false;
  }

  void Insert(std::string_view key, RowRef row) {
    std::uint32_t node = 0;
    std::size_t pos = 0;
    if (miss_.valid && miss_.key == key) {
      path_.swap(miss_.path);
      node = path_.back();
      pos = miss_.pos;
    } else {
      path_.assign(1, 0);
    }
    miss_.valid = false;
    // The whole key goes into text_, so that the bytes before any label are
    // the path from the root down to it: a new leaf takes its label from the
    // tail, and the exact table compares keys against the rest.
    auto key_offset = static_cast<std::uint32_t>(text_.size());
    text_.append(key);
    while (pos < key.size()) {
      auto b = static_cast<unsigned char>(key[pos]);
      Child* slot = FindChild(node, b);
      if (!slot) {
        std::uint32_t leaf = NewNode(key_offset + static_cast<std::uint32_t>(pos),
                                     static_cast<std::uint32_t>(key.size() - pos));
        AddChild(node, b, leaf);
        path_.push_back(leaf);
        break;
      }
      std::uint32_t child = slot->node;
      std::size_t same = Common(nodes_[child], key.substr(pos));
      if (same < nodes_[child].label_size) child = Split(*slot, same);
      path_.push_back(child);
      node = child;
      pos += same;
    }
    Node& end = nodes_[path_.back()];
    Offer(end.own, row);
    // A node above a stale one is stale already.
    for (auto it = path_.rbegin(); it != path_.rend() && !nodes_[*it].stale; ++it) nodes_[*it].stale = true;
  }

  // The first two rows, in display order, whose keys begin with n's path.
  const RowRef* Best(const Node& n) const {
    if (!n.stale) return n.best;
    n.best[0] = n.own[0];
    n.best[1] = n.own[1];
    const Child* c = children_.data() + n.children;
    for (const Child* end = c + n.child_count; c != end; ++c) {
      // A row below a child that is not among the child's first two is not
      // among ours.
      const RowRef* below = Best(nodes_[c->node]);
      for (int i = 0; i < 2 && below[i]; ++i)
        if (!Offer(n.best, below[i])) break;
    }
    n.stale = false;
    return n.best;
  }

  // The node whose subtree holds exactly the keys beginning with key.
  const Node* Lookup(std::string_view key) const {
    miss_.valid = false;
    if (key.empty()) return &nodes_[0];
    if (std::uint32_t node = FollowsLast(key)) return &nodes_[node];
    std::uint64_t hash = Hash(key);
    if (exact_count_ != 0)
      if (std::uint32_t node = FindExact(key, hash)) return Found(key.size(), node);
    std::vector<std::uint32_t>& path = miss_.path;
    path.assign(1, 0);
    std::uint32_t node = 0;
    std::size_t pos = 0;
    bool at_end = false;  // whether the key ends where the node's label ends
    while (pos < key.size()) {
      const Child* slot = FindChild(node, static_cast<unsigned char>(key[pos]));
      if (!slot) return Missed(key, pos);
      std::uint32_t child = slot->node;
      const Node& n = nodes_[child];
      std::size_t rest = std::min<std::size_t>(n.label_size, key.size() - pos);
      if (Common(n, key.substr(pos, rest)) < rest) return Missed(key, pos);
      path.push_back(child);
      node = child;
      pos += rest;  // a key that ends inside a label selects the node below it
      at_end = rest == n.label_size;
    }
    if (at_end) {
      AddExact(key.size(), hash, node);
      return Found(key.size(), node);
    }
    last_ = 0;
    return &nodes_[node];
  }

 private:
  struct Child {
    std::uint32_t node;
    unsigned char byte;
  };

  // One key in the exact table and the node where it ends; its bytes are
  // those of text_ that end where the node's label ends. Node 0 marks a free
  // slot.
  struct Exact {
    std::uint32_t node = 0;
    std::uint32_t hash = 0;  // low bits of the key's hash
    std::uint32_t key = 0;   // offset of the key in text_
    std::uint32_t size = 0;
  };

  // Where the last failed lookup stopped: the nodes from the root whose
  // labels the key matched, and how much of the key they cover.
  struct Miss {
    bool valid = false;
    std::string key;
    std::size_t pos = 0;
    std::vector<std::uint32_t> path;
  };

  static constexpr std::size_t kInitialExactSize = 64;

  static std::uint64_t Hash(std::string_view s) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15u;
    std::uint64_t h = 0x243F6A8885A308D3u ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * kMul;
      h ^= h >> 29;
    }
    if (i < s.size()) {
      std::uint64_t w = 0;
      std::memcpy(&w, s.data() + i, s.size() - i);
      h = (h ^ w) * kMul;
      h ^= h >> 29;
    }
    h *= 0xD6E8FEB86659FD93u;
    return h ^ (h >> 32);
  }

  // The lookup that came after the last one, last time: tried before the
  // hash table, since a walk over the same windows asks in the same order,
  // and this reads memory in the order it was written.
  std::uint32_t FollowsLast(std::string_view key) const {
    if (last_ == 0) return 0;
    const Hint& next = nodes_[last_].hint;
    if (next.node == 0 || next.size != key.size()) return 0;
    const Node& n = nodes_[next.node];
    if (std::memcmp(text_.data() + n.label + n.label_size - key.size(), key.data(), key.size()) != 0) return 0;
    return last_ = next.node;
  }

  // Records node, where a key of size bytes ends, as the one after the last.
  const Node* Found(std::size_t size, std::uint32_t node) const {
    if (last_ != 0) nodes_[last_].hint = Hint{node, static_cast<std::uint32_t>(size)};
    last_ = node;
    return &nodes_[node];
  }

  const Node* Missed(std::string_view key, std::size_t pos) const {
    last_ = 0;
    miss_.valid = true;
    miss_.key.assign(key);
    miss_.pos = pos;
    return nullptr;
  }

  std::uint32_t FindExact(std::string_view key, std::uint64_t hash) const {
    std::size_t mask = exact_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Exact& e = exact_[i];
      if (e.node == 0) return 0;
      if (e.hash == static_cast<std::uint32_t>(hash) && e.size == key.size() &&
          std::memcmp(text_.data() + e.key, key.data(), key.size()) == 0)
        return e.node;
    }
  }

  void AddExact(std::size_t size, std::uint64_t hash, std::uint32_t node) const {
    if (4 * (exact_count_ + 1) > 3 * exact_.size()) {
      std::vector<Exact> old(exact_.size() * 2);
      old.swap(exact_);
      for (const Exact& e : old)
        if (e.node != 0) Place(e);
    }
    const Node& n = nodes_[node];
    auto key = static_cast<std::uint32_t>(n.label + n.label_size - size);
    Place(Exact{node, static_cast<std::uint32_t>(hash), key, static_cast<std::uint32_t>(size)});
    ++exact_count_;
  }

  void Place(const Exact& e) const {
    std::size_t mask = exact_.size() - 1;
    std::size_t i = e.hash & mask;
    while (exact_[i].node != 0) i = (i + 1) & mask;
    exact_[i] = e;
  }

  // How many leading bytes of text agree with the node's label.
  std::size_t Common(const Node& n, std::string_view text) const {
    std::size_t limit = std::min<std::size_t>(n.label_size, text.size());
    std::size_t i = 0;
    for (std::size_t inline_limit = std::min(limit, kHeadSize); i < inline_limit; ++i)
      if (n.head[i] != text[i]) return i;
    const char* label = text_.data() + n.label;
    while (i < limit && label[i] == text[i]) ++i;
    return i;
  }

  const Child* FindChild(std::uint32_t node, unsigned char b) const {
    const Node& n = nodes_[node];
    const Child* c = children_.data() + n.children;
    for (const Child* end = c + n.child_count; c != end; ++c)
      if (c->byte == b) return c;
    return nullptr;
  }

  Child* FindChild(std::uint32_t node, unsigned char b) {
    return const_cast<Child*>(std::as_const(*this).FindChild(node, b));
  }

  void SetLabel(Node& n, std::uint32_t label, std::uint32_t label_size) const {
    n.label = label;
    n.label_size = label_size;
    std::fill(std::begin(n.head), std::end(n.head), '\0');
    std::copy_n(text_.data() + label, std::min<std::size_t>(label_size, kHeadSize), n.head);
  }

  std::uint32_t NewNode(std::uint32_t label, std::uint32_t label_size) {
    Node n;
    SetLabel(n, label, label_size);
    nodes_.push_back(n);
    return static_cast<std::uint32_t>(nodes_.size() - 1);
  }

  void AddChild(std::uint32_t parent, unsigned char b, std::uint32_t child) {
    Node& n = nodes_[parent];
    if (n.child_count == n.child_capacity) {
      // Move the array to the end with twice the room; at most 256 children.
      std::uint16_t capacity = n.child_capacity == 0 ? 2 : static_cast<std::uint16_t>(n.child_capacity * 2);
      auto moved = static_cast<std::uint32_t>(children_.size());
      children_.resize(children_.size() + capacity);
      std::copy_n(children_.begin() + n.children, n.child_count, children_.begin() + moved);
      n.children = moved;
      n.child_capacity = capacity;
    }
    children_[n.children + n.child_count++] = Child{child, b};
  }

  // Cuts the label of the child in slot after its first `at` bytes; the
  // first part becomes a new node, the child hangs below it unchanged, and
  // every key that ended at the child still ends there.
  std::uint32_t Split(Child& slot, std::size_t at) {
    std::uint32_t lower = slot.node;
    Node& below = nodes_[lower];
    Node upper;
    upper.best[0] = below.best[0];
    upper.best[1] = below.best[1];
    upper.stale = below.stale;
    auto cut = static_cast<std::uint32_t>(at);
    SetLabel(upper, below.label, cut);
    SetLabel(below, below.label + cut, below.label_size - cut);
    auto b = static_cast<unsigned char>(below.head[0]);
    nodes_.push_back(upper);  // below is not used after this
    auto index = static_cast<std::uint32_t>(nodes_.size() - 1);
    slot.node = index;  // before AddChild, which may move children_
    AddChild(index, b, lower);
    return index;
  }

  // Keeps row in best if it is among the first two; false if not.
  bool Offer(RowRef best[2], RowRef row) const {
    const Row& r = *RowOf(row);
    if (!best[0] || list_.Before(r, *RowOf(best[0]))) {
      best[1] = best[0];
      best[0] = row;
      return true;
    }
    if (!best[1] || list_.Before(r, *RowOf(best[1]))) {
      best[1] = row;
      return true;
    }
    return false;
  }

  WindowList& list_;
  std::vector<Node> nodes_;  // the root first
  std::vector<Child> children_;
  std::string text_;  // every key inserted, one after another; labels point into it
  mutable std::vector<Exact> exact_;
  mutable std::size_t exact_count_ = 0;
  std::vector<std::uint32_t> path_;
  mutable Miss miss_;
  mutable std::uint32_t last_ = 0;  // where the last lookup ended, if at a label's end
};

}  // namespace windowlist
