// Sorting many byte strings at once, as the rows' sort keys are.
#pragma once

#include <cstdint>
#include <vector>

namespace windowlist {

struct KeyItem {
  const unsigned char* bytes;  // the key, read where it lies
  std::uint32_t size;
  std::uint32_t tag;        // the caller's: which key this is
  std::uint64_t chunk = 0;  // the sort's own
};

// Orders keys by their bytes, compared as unsigned; a key comes before any
// longer key it begins, and equal keys keep their order. The cost per key
// does not grow with the number of keys, as a comparison sort's does.
void SortByKey(std::vector<KeyItem>& keys);

}  // namespace windowlist
