#include "windowlist/KeySort.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace windowlist {
namespace {

// Most passes read eight bytes of each key kept in its item, the first in
// the top byte, zeros past the end, rather than the key itself, which by
// the second pass lies scattered in memory.
constexpr std::size_t kChunk = 8;

void LoadChunk(KeyItem& item, std::size_t base) {
  item.chunk = 0;
  for (std::size_t i = 0; i < kChunk; ++i)
    item.chunk = (item.chunk << 8) | (base + i < item.size ? item.bytes[base + i] : 0u);
}

// The byte at depth, 0 past the end so that shorter keys come first.
unsigned Digit(const KeyItem& item, std::size_t depth, std::size_t base) {
  if (depth >= item.size) return 0;
  return static_cast<unsigned>((item.chunk >> (8 * (kChunk - 1 - (depth - base)))) & 0xFF) + 1u;
}

std::string_view Tail(const KeyItem& item, std::size_t depth) {
  std::size_t from = std::min<std::size_t>(depth, item.size);
  return {reinterpret_cast<const char*>(item.bytes) + from, item.size - from};
}

// Keys alike up to depth: a difference within the chunk decides (a key that
// ended reads as zeros, which sort first), otherwise the key bytes do.
bool TailBefore(const KeyItem& a, const KeyItem& b, std::size_t depth, std::size_t base) {
  int shift = static_cast<int>(8 * (depth - base));
  std::uint64_t x = a.chunk << shift;
  std::uint64_t y = b.chunk << shift;
  if (x != y) return x < y;
  return Tail(a, depth) < Tail(b, depth);
}

// How many bytes from depth on, within the chunk, every key of the range has
// alike (a key that ended has none).
std::size_t SharedInChunk(const std::vector<KeyItem>& v, std::size_t lo, std::size_t hi, std::size_t depth,
                          std::size_t base) {
  std::uint64_t diff = 0;
  std::size_t shortest = v[lo].size;
  for (std::size_t i = lo; i < hi; ++i) {
    diff |= v[i].chunk ^ v[lo].chunk;
    shortest = std::min<std::size_t>(shortest, v[i].size);
  }
  diff <<= 8 * (depth - base);
  std::size_t same = diff == 0 ? base + kChunk - depth : static_cast<std::size_t>(std::countl_zero(diff)) / 8;
  return shortest <= depth ? 0 : std::min(same, shortest - depth);
}

// Most-significant-byte radix sort: the cost per key stays the same however
// many keys there are, where a comparison sort grows with their number.
// The keys of the range are alike up to depth; their bytes from base on
// are in the chunks. Small buckets are left to a comparison sort; equal
// keys keep their order.
void RadixSort(std::vector<KeyItem>& v, std::size_t lo, std::size_t hi, std::size_t depth, std::size_t base,
               std::vector<KeyItem>& scratch) {
  for (;;) {
    if (depth >= base + kChunk) {
      base = depth;
      for (std::size_t i = lo; i < hi; ++i) LoadChunk(v[i], base);
    }
    if (hi - lo < 32) {  // insertion sort: stable, and no buffer to allocate
      for (std::size_t i = lo + 1; i < hi; ++i) {
        KeyItem item = v[i];
        std::size_t j = i;
        for (; j > lo && TailBefore(item, v[j - 1], depth, base); --j) v[j] = v[j - 1];
        v[j] = item;
      }
      return;
    }
    if (std::size_t same = SharedInChunk(v, lo, hi, depth, base)) {  // skip a run all share
      depth += same;
      continue;
    }
    std::size_t count[258] = {};
    for (std::size_t i = lo; i < hi; ++i) ++count[Digit(v[i], depth, base) + 1];
    unsigned only = Digit(v[lo], depth, base);
    if (count[only + 1] == hi - lo) {  // one byte for all: nothing to move
      if (only == 0) return;           // every key ended: all equal
      ++depth;
      continue;
    }
    for (std::size_t d = 1; d < 258; ++d) count[d] += count[d - 1];
    scratch.resize(hi - lo);
    std::size_t next[257];
    std::copy(count, count + 257, next);
    for (std::size_t i = lo; i < hi; ++i) scratch[next[Digit(v[i], depth, base)]++] = v[i];
    std::copy(scratch.begin(), scratch.begin() + (hi - lo), v.begin() + lo);
    for (std::size_t d = 1; d < 257; ++d)  // bucket 0 holds keys that ended: all equal
      if (count[d + 1] - count[d] > 1)
        RadixSort(v, lo + count[d], lo + count[d + 1], depth + 1, base, scratch);
    return;
  }
}

}  // namespace

void SortByKey(std::vector<KeyItem>& keys) {
  std::vector<KeyItem> scratch;
  for (KeyItem& item : keys) LoadChunk(item, 0);
  RadixSort(keys, 0, keys.size(), 0, 0, scratch);
}

}  // namespace windowlist
