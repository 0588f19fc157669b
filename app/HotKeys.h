// The three global hot keys: claimed with their atoms, each press answered
// once however long the key is held, released once.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowSystem.h"

namespace app {

// Why a hot key does not work in this copy.
enum class HotKeyFault { kNone, kTakenByProgram, kTakenByCopy, kNoAtom };

class HotKeys {
 public:
  // The timer that watches held keys for their release.
  static constexpr std::uintptr_t kReleaseTimer = 1;

  // ids are the form's identifier fields, in the order ALT+X, ALT+S, ALT+D.
  explicit HotKeys(std::int32_t* const (&ids)[3]);

  // Atoms first, then the registrations.
  void Claim(platform::WindowSystem& ws, platform::Hwnd hwnd);
  // Once: later calls do nothing.
  void Release(platform::WindowSystem& ws, platform::Hwnd hwnd);
  // The key (0, 1, 2) a WM_HOTKEY names, or -1: not a key this copy holds,
  // or a repeat of a key not released since its last press.
  int Press(platform::WindowSystem& ws, platform::Hwnd hwnd, std::uintptr_t id);
  // On kReleaseTimer: forgets the keys that are up again.
  void Poll(platform::WindowSystem& ws, platform::Hwnd hwnd);

  HotKeyFault Fault(int key) const { return keys_[key].fault; }
  // What to tell the user: empty when all three work.
  std::wstring Notice() const;

 private:
  struct Key {
    std::int32_t* id;
    bool atom_added = false;  // this copy added the atom
    bool registered = false;
    bool held = false;  // answered and not yet seen released
    HotKeyFault fault = HotKeyFault::kNone;
  };
  bool Register(platform::WindowSystem& ws, platform::Hwnd hwnd, int key);

  Key keys_[3];
  bool released_ = false;
};

// The notice's title.
extern const wchar_t kHotKeyNoticeTitle[];

}  // namespace app
