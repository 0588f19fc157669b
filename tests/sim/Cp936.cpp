#include "tests/sim/Cp936.h"

#include <stdexcept>
#include <unordered_map>

#include <iconv.h>

#include "platform/Utf.h"

namespace platform::cp936 {
namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// GBK's capitals beyond ASCII, each a run of trail bytes under one lead
// byte with its small letters a fixed step further on: full-width Latin,
// Greek, Cyrillic.
struct CaseRun {
  unsigned char lead, first, last, step;
};
constexpr CaseRun kCaseRuns[] = {{0xA3, 0xC1, 0xDA, 0x20}, {0xA6, 0xA1, 0xB8, 0x20}, {0xA7, 0xA1, 0xC1, 0x30}};

unsigned char FoldTrail(unsigned char lead, unsigned char trail) {
  for (const CaseRun& run : kCaseRuns)
    if (lead == run.lead && trail >= run.first && trail <= run.last) return trail + run.step;
  return trail;
}

// Text from one encoding to another with iconv; "" if any of it cannot be.
std::string Convert(const char* to, const char* from, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv for code page 936");
  std::string out(text.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* put = out.data();
  std::size_t out_left = out.size();
  std::size_t r = iconv(cd, &in, &in_left, &put, &out_left);
  iconv_close(cd);
  if (r != 0 || in_left != 0) return {};  // a lossy conversion is no round trip
  out.resize(out.size() - out_left);
  return out;
}

}  // namespace

bool ToAnsi(char32_t c, std::string& bytes) {
  bytes.clear();
  if (c < 0x80) {
    bytes += static_cast<char>(c);
    return true;
  }
  static std::unordered_map<char32_t, std::string> known;  // "" for what it lacks
  auto [it, added] = known.try_emplace(c);
  if (added) {
    std::string utf8;
    AppendUtf8(c, utf8);
    it->second = Convert("CP936", "UTF-8", utf8);
  }
  bytes = it->second;
  return !bytes.empty();
}

std::string AnsiFromUtf8(std::string_view text) {
  std::string out, bytes;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = NextCodePoint(text, i);
    if (ToAnsi(c, bytes))
      out += bytes;
    else
      out += c >= 0x10000 ? "??" : "?";  // one for each UTF-16 unit
  }
  return out;
}

std::string Utf8FromAnsi(std::string_view text) {
  return Convert("UTF-8", "CP936", text);
}

// The ANSI text's key, as it always was: the folded letters, an end mark
// below any of them, then one case mark per letter, so that the first case
// difference decides only between equal letters. A character the code page
// lacks stands in it as 0xFF, above every byte of the code page's
// characters, and its UTF-8.
void SortKey(std::string_view text, std::string& key) {
  std::string ansi, bytes;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = NextCodePoint(text, i);
    if (ToAnsi(c, bytes)) {
      ansi += bytes;
    } else {
      ansi += '\xFF';
      AppendUtf8(c, ansi);
    }
  }
  key.clear();
  for (char c : ansi) key += static_cast<char>(Fold(static_cast<unsigned char>(c)));
  key += '\0';
  for (char c : ansi) key += (c >= 'A' && c <= 'Z') ? '\1' : '\0';
}

// The capitals code page 936 has beyond ASCII fold to its small letters;
// Latin-1's capitals, which it lacks, fold as Unicode does.
void FoldCaseBeyondAscii(std::string_view text, std::string& folded) {
  folded.clear();
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = NextCodePoint(text, i);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
      c += 0x20;
    else if (c == 0x401)
      c = 0x451;
    AppendUtf8(c, folded);
  }
}

void FoldCaseAnsi(std::string_view text, std::string& folded) {
  folded.assign(text);
  for (std::size_t i = 0, n = 0; i < text.size(); i += n) {
    n = CharLength(text, i);
    auto c = static_cast<unsigned char>(text[i]);
    if (n == 1)
      folded[i] = static_cast<char>(Fold(c));
    else
      folded[i + 1] = static_cast<char>(FoldTrail(c, static_cast<unsigned char>(text[i + 1])));
  }
}

}  // namespace platform::cp936
