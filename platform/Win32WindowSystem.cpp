#include "platform/Win32WindowSystem.h"

#include <cstdint>
#include <vector>

#include <windows.h>
#include <dwmapi.h>

#include "platform/Utf.h"
#include "platform/Win32Handle.h"

namespace platform {

// The core keeps its own copies of these values, as it never sees <windows.h>.
static_assert(kGwHwndFirst == GW_HWNDFIRST && kGwHwndNext == GW_HWNDNEXT);
static_assert(kSwHide == SW_HIDE && kSwShow == SW_SHOW);
static_assert(kModAlt == MOD_ALT && kWmHotKey == WM_HOTKEY && kWmTimer == WM_TIMER && kVkMenu == VK_MENU);
static_assert(kQualifyingStyle == (WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW));
static_assert(kFixedFrameStyle ==
              (WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
static_assert(kDwmCloakedApp == DWM_CLOAKED_APP && kDwmCloakedShell == DWM_CLOAKED_SHELL &&
              kDwmCloakedInherited == DWM_CLOAKED_INHERITED);
static_assert(sizeof(wchar_t) == sizeof(char16_t));
namespace {

using GetWindowAttribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);
using GetSystemDirectory = UINT(WINAPI*)(wchar_t*, UINT);

// dwmapi.dll by its full path in the system folder: a DLL of that name
// beside the exe or in the current folder is never loaded (the search order
// that LOAD_LIBRARY_SEARCH_SYSTEM32 names does not exist on XP). The folder's
// name comes from kernel32 itself, which every process has loaded.
HMODULE LoadSystemDwmapi() {
  auto system_directory = reinterpret_cast<GetSystemDirectory>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemDirectoryW")));
  if (!system_directory) return nullptr;
  const wchar_t name[] = L"\\dwmapi.dll";
  wchar_t path[MAX_PATH];
  UINT n = system_directory(path, MAX_PATH);
  if (n == 0 || n + sizeof name / sizeof name[0] > MAX_PATH) return nullptr;
  ::lstrcpynW(path + n, name, MAX_PATH - n);
  return ::LoadLibraryW(path);
}

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The character goes through the ANSI code page and back unchanged.
bool InCodePage(char16_t c) {
  char bytes[4];
  BOOL lost = FALSE;
  int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(&c), 1, bytes,
                                sizeof bytes, nullptr, &lost);
  wchar_t back = 0;
  return n > 0 && !lost && ::MultiByteToWideChar(CP_ACP, 0, bytes, n, &back, 1) == 1 && back == c;
}

}  // namespace

// With the system's locale, the one of its ANSI code page, and no flags:
// for text the code page can write, this is the key LCMapStringA makes of
// that text, which converts it to Unicode and does the same.
void Win32WindowSystem::SortKey(std::string_view text, std::string& key) const {
  std::u16string wide = Utf16FromUtf8(text);
  auto map = [&](int size) {
    return ::LCMapStringW(LOCALE_SYSTEM_DEFAULT, LCMAP_SORTKEY, Wide(wide), -1,
                          size ? reinterpret_cast<wchar_t*>(key.data()) : nullptr, size);
  };
  key.resize(1024);  // a key's size in bytes; most fit
  int n = map(static_cast<int>(key.size()));
  if (n == 0) {
    n = map(0);
    key.resize(n > 0 ? n : 0);
    if (n > 0) n = map(n);
  }
  key.resize(n > 0 ? n - 1 : 0);  // without the terminating zero
}

// CharLowerBuffA folded a character of the code page through Unicode and
// kept it where the small letter was not in the code page: so does this.
void Win32WindowSystem::FoldCaseBeyondAscii(std::string_view text, std::string& folded) const {
  std::u16string wide = Utf16FromUtf8(text);
  std::u16string small = wide;
  ::CharLowerBuffW(reinterpret_cast<wchar_t*>(small.data()), static_cast<DWORD>(small.size()));
  for (std::size_t i = 0; i < small.size(); ++i)
    if (small[i] != wide[i] && wide[i] >= 0x80 && InCodePage(wide[i]) && !InCodePage(small[i])) small[i] = wide[i];
  folded = Utf8FromUtf16(small);
}

Win32WindowSystem::~Win32WindowSystem() {
  if (dwmapi_) ::FreeLibrary(static_cast<HMODULE>(dwmapi_));
}

// Looked for once: a system without dwmapi or its function answers false,
// as does an error (E_NOTIMPL under Wine, E_INVALIDARG on Windows 7).
bool Win32WindowSystem::IsCloaked(Hwnd hwnd) {
  if (!dwm_looked_for_) {
    dwm_looked_for_ = true;
    HMODULE dwmapi = LoadSystemDwmapi();
    dwmapi_ = dwmapi;
    if (dwmapi) get_window_attribute_ = reinterpret_cast<void (*)()>(::GetProcAddress(dwmapi, "DwmGetWindowAttribute"));
  }
  if (!get_window_attribute_) return false;
  DWORD cloaked = 0;
  HRESULT hr = reinterpret_cast<GetWindowAttribute>(get_window_attribute_)(ToHWND(hwnd), DWMWA_CLOAKED, &cloaked,
                                                                           sizeof cloaked);
  return SUCCEEDED(hr) && cloaked != 0;
}

Hwnd Win32WindowSystem::GetWindow(Hwnd hwnd, unsigned cmd) {
  return ToHwnd(::GetWindow(ToHWND(hwnd), cmd));
}

// The style GetWindowInfo would give, without the rectangles and states it
// also works out (most of a walk's cost under Wine); 0 for a window gone.
std::uint32_t Win32WindowSystem::GetWindowStyle(Hwnd hwnd) {
  return static_cast<std::uint32_t>(::GetWindowLongW(ToHWND(hwnd), GWL_STYLE));
}

int Win32WindowSystem::GetWindowTextW(Hwnd hwnd, char16_t* buffer, int max) {
  return ::GetWindowTextW(ToHWND(hwnd), reinterpret_cast<wchar_t*>(buffer), max);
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

// UIPI tells of a refused change only through the last error.
bool Win32WindowSystem::SetPropA(Hwnd hwnd, const char* name, std::uintptr_t data) {
  ::SetLastError(ERROR_SUCCESS);
  bool set = ::SetPropA(ToHWND(hwnd), name, reinterpret_cast<HANDLE>(data)) != FALSE;
  prop_denied_ = !set && ::GetLastError() == ERROR_ACCESS_DENIED;
  return set;
}

bool Win32WindowSystem::IsHungAppWindow(Hwnd hwnd) { return ::IsHungAppWindow(ToHWND(hwnd)) != FALSE; }

// Not QS_INPUT: it holds QS_RAWINPUT, which systems before XP refuse.
bool Win32WindowSystem::MessagesWaiting() {
  constexpr UINT kWaiting = QS_KEY | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_HOTKEY;
  return HIWORD(::GetQueueStatus(kWaiting)) != 0;
}

std::uintptr_t Win32WindowSystem::GetPropA(Hwnd hwnd, const char* name) {
  return reinterpret_cast<std::uintptr_t>(::GetPropA(ToHWND(hwnd), name));
}

// A property that is not there also gives 0, with no error.
std::uintptr_t Win32WindowSystem::RemovePropA(Hwnd hwnd, const char* name) {
  ::SetLastError(ERROR_SUCCESS);
  HANDLE data = ::RemovePropA(ToHWND(hwnd), name);
  prop_denied_ = !data && ::GetLastError() == ERROR_ACCESS_DENIED;
  return reinterpret_cast<std::uintptr_t>(data);
}

std::uint32_t Win32WindowSystem::TickCount() {
  return ::GetTickCount();
}

std::uint32_t Win32WindowSystem::MessageTime() {
  return static_cast<std::uint32_t>(::GetMessageTime());
}

}  // namespace platform
