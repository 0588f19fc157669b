// The window system the program talks to: Win32 in the program, the
// simulated desktop in tests.
#pragma once

#include "platform/WindowSystem.h"

namespace platform {

WindowSystem& Current();
void SetCurrent(WindowSystem* system);

}  // namespace platform
