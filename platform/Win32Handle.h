// Conversions between HWND and the 32-bit handle value; Win32 files only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/WindowSystem.h"

namespace platform {

// HWNDs are 32-bit significant; on 64-bit Windows they are sign-extended.
inline HWND ToHWND(Hwnd h) {
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(h)));
}

inline Hwnd ToHwnd(HWND h) {
  return static_cast<Hwnd>(reinterpret_cast<std::uintptr_t>(h));
}

}  // namespace platform
