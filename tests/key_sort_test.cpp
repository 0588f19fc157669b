// Sorting keys by their bytes, held against std::stable_sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "windowlist/KeySort.h"

namespace windowlist {
namespace {

// The tags of keys in the order SortByKey puts them, and in the order a
// stable comparison sort does.
std::vector<std::uint32_t> Sorted(const std::vector<std::string>& keys) {
  std::vector<KeyItem> items;
  for (std::size_t i = 0; i < keys.size(); ++i)
    items.push_back(KeyItem{reinterpret_cast<const unsigned char*>(keys[i].data()),
                            static_cast<std::uint32_t>(keys[i].size()), static_cast<std::uint32_t>(i)});
  SortByKey(items);
  std::vector<std::uint32_t> tags;
  for (const KeyItem& item : items) tags.push_back(item.tag);
  return tags;
}

std::vector<std::uint32_t> Expected(const std::vector<std::string>& keys) {
  std::vector<std::uint32_t> tags(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) tags[i] = static_cast<std::uint32_t>(i);
  // std::string compares its bytes as unsigned char.
  std::stable_sort(tags.begin(), tags.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  return tags;
}

// "a" followed by 1 to n zeros, longest first: each ends where the others
// go on with zeros.
std::vector<std::string> ZeroRuns(int n) {
  std::vector<std::string> keys;
  for (int k = n; k >= 1; --k) keys.push_back("a" + std::string(static_cast<std::size_t>(k), '\0'));
  return keys;
}

struct SortCase {
  const char* name;
  std::vector<std::string> keys;
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class KeySortTest : public testing::TestWithParam<SortCase> {};

TEST_P(KeySortTest, OrdersAsAStableByteComparison) {
  EXPECT_EQ(Sorted(GetParam().keys), Expected(GetParam().keys));
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeySortTest,
    testing::Values(SortCase{"None", {}}, SortCase{"One", {"a"}},
                    SortCase{"PrefixFirst", {"abc", "a", "", "ab"}},
                    // A key that ended is not the same as one that goes on with zeros.
                    SortCase{"ZerosAfterTheEnd", {"a\0\0"s, "a"s, "a\0"s, "a\0b"s, "a\1"s}},
                    SortCase{"BytesAreUnsigned", {"\xFF", "\x7F", "\x80", "a"}},
                    SortCase{"EqualKeysKeepTheirOrder", {"b", "a", "b", "a", "b"}},
                    SortCase{"ManyEqualKeys", std::vector<std::string>(40, "ab")},
                    SortCase{"ManyKeysEndingAmongZeros", ZeroRuns(40)},
                    SortCase{"DifferenceAfterALongSharedRun",
                             {"C:\\Projects\\orvexa\\src\\module2.cpp", "C:\\Projects\\orvexa\\src\\module10.cpp",
                              "C:\\Projects\\orvexa\\src\\module1.cpp", "C:\\Projects\\orvexa\\src\\module"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Many keys, so that the sort's passes over large ranges run: built from a
// few pieces, with long shared starts, prefixes of one another, zeros and
// high bytes, and many equal keys.
struct ManyCase {
  const char* name;
  std::vector<std::string> pieces;
  int max_pieces;
};

void PrintTo(const ManyCase& c, std::ostream* os) { *os << c.name; }

class KeySortManyTest : public testing::TestWithParam<ManyCase> {};

TEST_P(KeySortManyTest, OrdersThousandsOfKeysAsAStableByteComparison) {
  const auto& pieces = GetParam().pieces;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<std::string> keys(std::uniform_int_distribution<int>(0, 3000)(rng));
    for (std::string& key : keys)
      for (int i = 0, n = std::uniform_int_distribution<int>(0, GetParam().max_pieces)(rng); i < n; ++i)
        key += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    ASSERT_EQ(Sorted(keys), Expected(keys));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeySortManyTest,
    testing::Values(ManyCase{"LongSharedStarts",
                             {"C:\\Projects\\orvexa\\src\\", "Document ", "\0"s, "\1", "0", "9", "a", "A", "\xFF",
                              "\x80\x41", " - Editor"},
                             8},
                    // Few short pieces: many equal keys, and many that end
                    // where others go on with zeros.
                    ManyCase{"ZerosAndEqualKeys", {"a", "\0"s, "\0\0"s, "b"}, 6}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace windowlist
