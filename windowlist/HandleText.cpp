/*
 * Turns numbers into decimal text and back, refusing text that is not a number from end to end.
 */
#include "windowlist/HandleText.h"

#include <charconv>
#include <cstdint>

namespace windowlist {

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::int64_t StrToInt64(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  bool plus = first != last && *first == '+';  // from_chars takes '-' but not '+'
  if (plus) ++first;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  // "12x" stops before last; "+-5" needs the plus check, since from_chars would read -5.
  if (error != std::errc() || end != last || first == last || (plus && *first == '-'))
    throw ConvertError("'" + text + "' is not a valid integer value");
  return value;
}

}  // namespace windowlist
