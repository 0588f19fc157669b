#include "platform/Win32WindowSystem.h"

#include <cstdint>
#include <vector>

#include "platform/SimDesktop.h"  // before <windows.h>, whose CreateWindow is a macro

#include <windows.h>

#include "platform/Win32Handle.h"

namespace platform {

// The core keeps its own copies of these values, as it never sees <windows.h>.
static_assert(kGwHwndFirst == GW_HWNDFIRST && kGwHwndNext == GW_HWNDNEXT);
static_assert(kSwHide == SW_HIDE && kSwShow == SW_SHOW);
static_assert(kModAlt == MOD_ALT && kWmHotKey == WM_HOTKEY && kWmTimer == WM_TIMER && kVkMenu == VK_MENU);
static_assert(kQualifyingStyle == (WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW));
static_assert(SimDesktop::kFixedFrameStyle ==
              (WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
namespace {

// How many bytes of text come before a lead byte that ends it, if one does.
std::size_t WholeCharacters(const TextRules& rules, std::string_view text) {
  std::size_t i = 0;
  while (i + 1 < text.size()) i += CharLength(rules, text, i);
  return i < text.size() && rules.IsLeadByte(text[i]) ? i : text.size();
}

}  // namespace

int Win32WindowSystem::CompareText(const char* a, const char* b) const {
  return ::lstrcmpA(a, b);
}

// lstrcmpA compares with the user's locale and no flags; its sort key is
// made with the same.
void Win32WindowSystem::SortKey(const char* text, std::string& key) const {
  key.resize(1024);
  int n = ::LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, text, -1, key.data(), static_cast<int>(key.size()));
  if (n == 0) {
    n = ::LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, text, -1, nullptr, 0);
    key.resize(n > 0 ? n : 0);
    if (n > 0) ::LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY, text, -1, key.data(), n);
  }
  key.resize(n > 0 ? n - 1 : 0);  // without the terminating zero
}

bool Win32WindowSystem::IsLeadByte(unsigned char c) const {
  return ::IsDBCSLeadByte(c) != FALSE;
}

// CharLowerBuffA folds as the system does for the ANSI code page, a
// double-byte character as one. A lead byte that ends the text would come
// back as '?', so it is left out and kept.
void Win32WindowSystem::FoldCaseInCodePage(std::string_view text, std::string& folded) const {
  folded.assign(text);
  std::size_t whole = WholeCharacters(*this, text);
  if (::CharLowerBuffA(folded.data(), static_cast<DWORD>(whole)) == whole) return;
  // A small letter missing from the code page came back as one '?' byte and
  // shifted the rest: fold one character at a time, keeping those.
  folded.assign(text);
  for (std::size_t i = 0, n = 0; i < whole; i += n) {
    n = CharLength(*this, text, i);
    char one[2] = {text[i], n == 2 ? text[i + 1] : '\0'};
    if (::CharLowerBuffA(one, static_cast<DWORD>(n)) == n) folded.replace(i, n, one, n);
  }
}

Hwnd Win32WindowSystem::GetWindow(Hwnd hwnd, unsigned cmd) {
  return ToHwnd(::GetWindow(ToHWND(hwnd), cmd));
}

// The style GetWindowInfo would give, without the rectangles and states it
// also works out (most of a walk's cost under Wine); 0 for a window gone.
std::uint32_t Win32WindowSystem::GetWindowStyle(Hwnd hwnd) {
  return static_cast<std::uint32_t>(::GetWindowLongW(ToHWND(hwnd), GWL_STYLE));
}

int Win32WindowSystem::GetWindowTextA(Hwnd hwnd, char* buffer, int max) {
  return ::GetWindowTextA(ToHWND(hwnd), buffer, max);
}

Hwnd Win32WindowSystem::GetForegroundWindow() {
  return ToHwnd(::GetForegroundWindow());
}

bool Win32WindowSystem::ShowWindow(Hwnd hwnd, int cmd) {
  return ::ShowWindow(ToHWND(hwnd), cmd) != FALSE;
}

bool Win32WindowSystem::ShowWindowAsync(Hwnd hwnd, int cmd) {
  return ::ShowWindowAsync(ToHWND(hwnd), cmd) != FALSE;
}

ThreadId Win32WindowSystem::GetWindowThreadId(Hwnd hwnd) {
  return ::GetWindowThreadProcessId(ToHWND(hwnd), nullptr);
}

ThreadId Win32WindowSystem::GetCurrentThreadId() {
  return ::GetCurrentThreadId();
}

Atom Win32WindowSystem::GlobalFindAtomA(const char* name) {
  return ::GlobalFindAtomA(name);
}

Atom Win32WindowSystem::GlobalAddAtomA(const char* name) {
  return ::GlobalAddAtomA(name);
}

Atom Win32WindowSystem::GlobalDeleteAtom(Atom atom) {
  return ::GlobalDeleteAtom(atom);
}

bool Win32WindowSystem::RegisterHotKey(Hwnd hwnd, int id, unsigned modifiers, unsigned vk) {
  return ::RegisterHotKey(ToHWND(hwnd), id, modifiers, vk) != FALSE;
}

bool Win32WindowSystem::UnregisterHotKey(Hwnd hwnd, int id) {
  return ::UnregisterHotKey(ToHWND(hwnd), id) != FALSE;
}

bool Win32WindowSystem::IsKeyDown(unsigned vk) {
  return (::GetAsyncKeyState(static_cast<int>(vk)) & 0x8000) != 0;
}

bool Win32WindowSystem::SetTimer(Hwnd hwnd, std::uintptr_t id, unsigned ms) {
  return ::SetTimer(ToHWND(hwnd), id, ms, nullptr) != 0;
}

bool Win32WindowSystem::KillTimer(Hwnd hwnd, std::uintptr_t id) {
  return ::KillTimer(ToHWND(hwnd), id) != FALSE;
}

bool Win32WindowSystem::SendKeys(const KeyInput* keys, std::size_t count) {
  std::vector<INPUT> inputs(count);
  for (std::size_t i = 0; i < count; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = static_cast<WORD>(keys[i].vk);
    inputs[i].ki.dwFlags = keys[i].up ? KEYEVENTF_KEYUP : 0;
  }
  return ::SendInput(static_cast<UINT>(count), inputs.data(), sizeof(INPUT)) == count;
}

Hwnd Win32WindowSystem::FindTopLevel(Hwnd after, const wchar_t* cls, const wchar_t* caption) {
  return ToHwnd(::FindWindowExW(nullptr, ToHWND(after), cls, caption));
}

bool Win32WindowSystem::SetPropA(Hwnd hwnd, const char* name, std::uintptr_t data) {
  return ::SetPropA(ToHWND(hwnd), name, reinterpret_cast<HANDLE>(data)) != FALSE;
}

std::uintptr_t Win32WindowSystem::GetPropA(Hwnd hwnd, const char* name) {
  return reinterpret_cast<std::uintptr_t>(::GetPropA(ToHWND(hwnd), name));
}

std::uintptr_t Win32WindowSystem::RemovePropA(Hwnd hwnd, const char* name) {
  return reinterpret_cast<std::uintptr_t>(::RemovePropA(ToHWND(hwnd), name));
}

std::uint32_t Win32WindowSystem::TickCount() {
  return ::GetTickCount();
}

}  // namespace platform
