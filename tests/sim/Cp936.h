// Code page 936 (GBK), the simulated desktop's ANSI code page: its bytes,
// its letter case and the order of its text, which the ANSI view of titles
// and the tests' plain reference read by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::cp936 {

inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// The length in bytes of the ANSI character that starts at text[i].
inline std::size_t CharLength(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
}
// CharLowerBuffA: letter case folded a character at a time.
void FoldCaseAnsi(std::string_view text, std::string& folded);
// The character in the code page, if it has it.
bool ToAnsi(char32_t c, std::string& bytes);
std::string AnsiFromUtf8(std::string_view text);  // '?' for what it lacks
std::string Utf8FromAnsi(std::string_view text);

// The text rules of a system with this code page, for titles kept as UTF-8
// (platform::TextRules): the sort key, and the case folding of text that is
// not all ASCII.
void SortKey(std::string_view text, std::string& key);
void FoldCaseBeyondAscii(std::string_view text, std::string& folded);

}  // namespace platform::cp936
