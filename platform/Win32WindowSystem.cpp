#include "platform/Win32WindowSystem.h"

#include <windows.h>

#include "platform/Win32Handle.h"

namespace platform {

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

}  // namespace platform
