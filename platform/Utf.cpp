/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, with no state kept between
 * calls. Utf8FromUtf16 joins surrogate pairs and encodes through AppendUtf8; the other way,
 * NextCodePoint decodes and moves the caller's index itself.
 */
#include "platform/Utf.h"

namespace platform {

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    bool high = c >= 0xD800 && c <= 0xDBFF;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the ++i below consumes the second
    // unit.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD;
    AppendUtf8(c, out);
  }
  return out;
}

// Needs i < text.size(), as the first byte is read before any check.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  // 0 marks the bytes 80 to C1, which start no valid sequence.
  std::size_t n = b < 0x80 ? 1 : b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 1) return text[i++];
  if (n == 0 || i + n > text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits: for E4 BD A0 it leaves 4, and the loop makes 0x13D, then
  // 0x4F60.
  char32_t c = b & (0x3F >> (n - 1));
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead byte is skipped, so E4 41 42 gives U+FFFD, A, B.
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  i += n;
  return c;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = NextCodePoint(text, i);
    if (c >= 0x10000) {
      // 0x1F600 less 0x10000 is 0xF600: its top bits give D83D, its low ten DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::wstring WideFromUtf8(std::string_view text) {
  std::wstring wide;
  if constexpr (sizeof(wchar_t) == sizeof(char16_t)) {
    std::u16string units = Utf16FromUtf8(text);
    wide.assign(units.begin(), units.end());
  } else {
    for (std::size_t i = 0; i < text.size();) wide += static_cast<wchar_t>(NextCodePoint(text, i));
  }
  return wide;
}

}  // namespace platform
