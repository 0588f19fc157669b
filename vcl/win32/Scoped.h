// Paired Win32 calls as scopes: each guard holds what it releases, and the
// second call runs when the scope ends, also when an exception ends it.
#pragma once

#include <windows.h>

#include <utility>

namespace vcl::win32 {

// GetDC / ReleaseDC.
class ScopedGetDC {
 public:
  explicit ScopedGetDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
  ~ScopedGetDC() { if (dc_) ReleaseDC(hwnd_, dc_); }
  ScopedGetDC(const ScopedGetDC&) = delete;
  ScopedGetDC& operator=(const ScopedGetDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint / EndPaint: a paint not ended would come back at once.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND hwnd) : hwnd_(hwnd) { BeginPaint(hwnd_, &ps_); }
  ~ScopedPaint() { EndPaint(hwnd_, &ps_); }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_;
};

// SetWindowsHookExW / UnhookWindowsHookEx, on this thread.
class ScopedHook {
 public:
  ScopedHook(int id, HOOKPROC proc) : hook_(SetWindowsHookExW(id, proc, nullptr, GetCurrentThreadId())) {}
  ~ScopedHook() { if (hook_) UnhookWindowsHookEx(hook_); }
  ScopedHook(const ScopedHook&) = delete;
  ScopedHook& operator=(const ScopedHook&) = delete;

 private:
  HHOOK hook_;
};

// EnterCriticalSection / LeaveCriticalSection.
class ScopedLock {
 public:
  explicit ScopedLock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
  ~ScopedLock() { LeaveCriticalSection(&section_); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CRITICAL_SECTION& section_;
};

// SetWinEventHook / UnhookWinEvent, for the events first to last.
class ScopedWinEventHook {
 public:
  ScopedWinEventHook(DWORD first, DWORD last, WINEVENTPROC proc, DWORD flags)
      : hook_(SetWinEventHook(first, last, nullptr, proc, 0, 0, flags)) {}
  ~ScopedWinEventHook() { if (hook_) UnhookWinEvent(hook_); }
  ScopedWinEventHook(const ScopedWinEventHook&) = delete;
  ScopedWinEventHook& operator=(const ScopedWinEventHook&) = delete;

 private:
  HWINEVENTHOOK hook_;
};

// CreateFontW / DeleteObject: one owner at a time, which may hand it on.
class ScopedFont {
 public:
  ScopedFont() = default;
  explicit ScopedFont(HFONT font) : font_(font) {}
  ~ScopedFont() { if (font_) DeleteObject(font_); }
  ScopedFont(ScopedFont&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
  ScopedFont& operator=(ScopedFont&& other) noexcept {
    std::swap(font_, other.font_);
    return *this;
  }
  HFONT Get() const { return font_; }

 private:
  HFONT font_ = nullptr;
};

}  // namespace vcl::win32
