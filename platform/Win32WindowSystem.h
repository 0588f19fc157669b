// The window system as the real user32 and kernel32 calls.
#pragma once

#include <cstdint>

#include "platform/WindowSystem.h"

namespace platform {

// Handles are converted on the way in and out; between calls the object keeps just the last
// property refusal and the dwmapi lookup.
class Win32WindowSystem final : public WindowSystem {
 public:
  Win32WindowSystem() = default;
  ~Win32WindowSystem() override;
  // The destructor frees the dwmapi module, so a copy would free the same one twice.
  Win32WindowSystem(const Win32WindowSystem&) = delete;
  Win32WindowSystem& operator=(const Win32WindowSystem&) = delete;
  void SortKey(std::string_view text, std::string& key) const override;
  Hwnd GetWindow(Hwnd hwnd, unsigned cmd) override;
  bool IsHungAppWindow(Hwnd hwnd) override;
  bool MessagesWaiting() override;
  std::uint32_t GetWindowStyle(Hwnd hwnd) override;
  bool IsCloaked(Hwnd hwnd) override;
  int GetWindowTextW(Hwnd hwnd, char16_t* buffer, int max) override;
  Hwnd GetForegroundWindow() override;
  bool ShowWindow(Hwnd hwnd, int cmd) override;
  bool ShowWindowAsync(Hwnd hwnd, int cmd) override;
  ThreadId GetWindowThreadId(Hwnd hwnd) override;
  ThreadId GetCurrentThreadId() override;
  Atom GlobalFindAtomA(const char* name) override;
  Atom GlobalAddAtomA(const char* name) override;
  Atom GlobalDeleteAtom(Atom atom) override;
  bool RegisterHotKey(Hwnd hwnd, int id, unsigned modifiers, unsigned vk) override;
  bool UnregisterHotKey(Hwnd hwnd, int id) override;
  bool IsKeyDown(unsigned vk) override;
  bool SetTimer(Hwnd hwnd, std::uintptr_t id, unsigned ms) override;
  bool KillTimer(Hwnd hwnd, std::uintptr_t id) override;
  bool SendKeys(const KeyInput* keys, std::size_t count) override;
  Hwnd FindTopLevel(Hwnd after, const wchar_t* cls, const wchar_t* caption) override;
  bool SetPropA(Hwnd hwnd, const char* name, std::uintptr_t data) override;
  std::uintptr_t GetPropA(Hwnd hwnd, const char* name) override;
  std::uintptr_t RemovePropA(Hwnd hwnd, const char* name) override;
  bool PropDenied() override { return prop_denied_; }
  std::uint32_t TickCount() override;
  std::uint32_t MessageTime() override;

 protected:
  // FoldCase calls this after FoldAscii has stopped at a non-ASCII byte with folded partly
  // written, so it must replace folded, not append to it.
  void FoldCaseBeyondAscii(std::string_view text, std::string& folded) const override;

 private:
  // SetPropA and RemovePropA each overwrite this, even on success, and GetPropA leaves it alone;
  // read PropDenied before the next of those two calls.
  bool prop_denied_ = false;
  // dwmapi, loaded on the first IsCloaked: no module and no function where
  // the system has none.
  bool dwm_looked_for_ = false;
  // Held as void* so that this header needs no Windows types.
  void* dwmapi_ = nullptr;
  // Cast back to its real signature before the call; while it is null, IsCloaked answers false.
  void (*get_window_attribute_)() = nullptr;
};

}  // namespace platform
