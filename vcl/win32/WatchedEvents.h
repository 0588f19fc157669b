// The WinEvents the desktop watch hooks; tests and benches that hear what
// the program hears hook the same.
#pragma once

#include <windows.h>

namespace vcl::win32 {

struct WinEventRange {
  DWORD first, last;
};

// Windows made, destroyed, shown, hidden, retitled, cloaked or uncloaked
// (Windows 8 and later: another virtual desktop, a suspended app), and the
// foreground.
inline constexpr WinEventRange kWatchedEvents[] = {
    {EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
    {EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE},
    {EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE},
    {EVENT_OBJECT_CLOAKED, EVENT_OBJECT_UNCLOAKED},
};

// Out of context, of every process but the one hooking.
inline constexpr DWORD kWatchedEventFlags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;

}  // namespace vcl::win32
