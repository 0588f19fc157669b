// Titles are kept as UTF-8; windows hand them out as UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A lone surrogate, which a hostile title may hold, becomes U+FFFD.
std::string Utf8FromUtf16(std::u16string_view text);
std::u16string Utf16FromUtf8(std::string_view text);
// The code point that starts at text[i]; i moves past it. Malformed bytes
// give U+FFFD one byte at a time.
char32_t NextCodePoint(std::string_view text, std::size_t& i);
void AppendUtf8(char32_t c, std::string& out);
// For the wide-character calls: UTF-16 on Windows, code points elsewhere.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace platform
