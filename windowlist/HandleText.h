// A row keeps its window's handle as decimal text; the actions read it back.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "platform/WindowSystem.h"

namespace windowlist {

// Derives from std::exception alone: <stdexcept>'s string constructors add to the exe.
class ConvertError : public std::exception {
 public:
  explicit ConvertError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// IntToStr: decimal, '-' for negatives, no leading zeros.
std::string IntToStr(std::int64_t value);
// StrToInt64: optional sign and decimal digits; throws ConvertError otherwise.
std::int64_t StrToInt64(const std::string& text);

// The handle read as an unsigned 32-bit number, so it never shows a sign.
inline std::string HandleText(platform::Hwnd hwnd) { return IntToStr(static_cast<std::int64_t>(hwnd)); }
// Only the low 32 bits name the window.
inline platform::Hwnd HandleOf(const std::string& text) {
  return static_cast<platform::Hwnd>(static_cast<std::uint64_t>(StrToInt64(text)));
}

}  // namespace windowlist
