// The window-manager, atom and hot-key calls the program makes, behind one
// interface so the same logic runs on Win32 and on the simulated desktop.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Window handles are 32-bit significant on every Windows; 0 means none.
using Hwnd = std::uint32_t;
using Atom = std::uint16_t;
using ThreadId = std::uint32_t;

enum : unsigned { kGwHwndFirst = 0, kGwHwndNext = 2 };
enum : int { kSwHide = 0, kSwShow = 5 };
// MOD_NOREPEAT: Windows 7 and later; older systems refuse the registration.
enum : unsigned { kModAlt = 1, kModNoRepeat = 0x4000 };
enum : unsigned { kWmTimer = 0x0113, kWmHotKey = 0x0312 };
enum : unsigned { kVkMenu = 0x12 };  // either ALT key

// One keystroke that the program itself types (SendInput).
struct KeyInput {
  unsigned vk;
  bool up;
};

// WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW
constexpr std::uint32_t kQualifyingStyle = 0x14CF0000;
constexpr std::uint32_t kWsVisible = 0x10000000;
// The program's own form, once shown: no sizing frame, no maximize box.
constexpr std::uint32_t kFixedFrameStyle = 0x16CA0000;
// DWM_CLOAKED_*: why the compositor keeps a visible window off the screen
// (Windows 8 and later): its app (suspended), the shell (another virtual
// desktop), or its owner's cloak.
enum : std::uint32_t { kDwmCloakedApp = 1, kDwmCloakedShell = 2, kDwmCloakedInherited = 4 };

// Title buffer size in UTF-16 units, as the walk reads titles: a title keeps
// at most 254 of them (an emoji takes two).
constexpr int kTitleBufferSize = 255;

// The ordering and case rules of titles, which the core keeps as UTF-8.
// For a title the system's ANSI code page can write, they are the rules the
// code page's text always had.
class TextRules {
 public:
  virtual ~TextRules() = default;
  // A key whose byte order (memcmp) is the titles' order: case-sensitive and
  // locale-aware, by the rules of the locale of the system's ANSI code page.
  virtual void SortKey(std::string_view text, std::string& key) const = 0;
  // Letter case folded a character at a time, as UTF-8. A character the code
  // page has folds only to a small letter the code page has too, as the code
  // page's own rules always folded it.
  void FoldCase(std::string_view text, std::string& folded) const {
    if (!FoldAscii(text, folded)) FoldCaseBeyondAscii(text, folded);
  }

 protected:
  // FoldCase for text that is not all ASCII.
  virtual void FoldCaseBeyondAscii(std::string_view text, std::string& folded) const = 0;

 private:
  // Most titles are plain ASCII, which needs no tables at all.
  static bool FoldAscii(std::string_view text, std::string& folded) {
    folded.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (static_cast<unsigned char>(c) >= 0x80) return false;
      folded[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return true;
  }
};

class WindowSystem : public TextRules {
 public:
  virtual Hwnd GetWindow(Hwnd hwnd, unsigned cmd) = 0;
  // GetWindowLongW(GWL_STYLE): the window's style; 0 when it cannot be read.
  virtual std::uint32_t GetWindowStyle(Hwnd hwnd) = 0;
  // DwmGetWindowAttribute(DWMWA_CLOAKED): the window keeps its style but
  // nothing of it is on screen. False wherever the system cannot say (no
  // compositor before Windows 8, no dwmapi on XP, an error).
  virtual bool IsCloaked(Hwnd hwnd) = 0;
  // Copies at most max-1 UTF-16 units and a terminating zero; returns the count.
  virtual int GetWindowTextW(Hwnd hwnd, char16_t* buffer, int max) = 0;
  virtual Hwnd GetForegroundWindow() = 0;
  // ShowWindow waits for the window's thread; ShowWindowAsync only posts.
  virtual bool ShowWindow(Hwnd hwnd, int cmd) = 0;
  virtual bool ShowWindowAsync(Hwnd hwnd, int cmd) = 0;
  // 0 when the window does not exist.
  virtual ThreadId GetWindowThreadId(Hwnd hwnd) = 0;
  // IsHungAppWindow: the window's thread has taken no message for a while
  // (5 seconds on Windows). Asks nothing of that thread.
  virtual bool IsHungAppWindow(Hwnd hwnd) = 0;
  // A key, a click or a message sent or posted waits for the calling thread
  // (a paint or a timer does not count).
  virtual bool MessagesWaiting() = 0;
  virtual ThreadId GetCurrentThreadId() = 0;
  virtual Atom GlobalFindAtomA(const char* name) = 0;
  virtual Atom GlobalAddAtomA(const char* name) = 0;
  virtual Atom GlobalDeleteAtom(Atom atom) = 0;
  virtual bool RegisterHotKey(Hwnd hwnd, int id, unsigned modifiers, unsigned vk) = 0;
  virtual bool UnregisterHotKey(Hwnd hwnd, int id) = 0;
  // GetAsyncKeyState's high bit: the key is down now.
  virtual bool IsKeyDown(unsigned vk) = 0;
  // A WM_TIMER to hwnd every ms milliseconds until KillTimer.
  virtual bool SetTimer(Hwnd hwnd, std::uintptr_t id, unsigned ms) = 0;
  virtual bool KillTimer(Hwnd hwnd, std::uintptr_t id) = 0;
  // Types the keys in one go, as if on the keyboard, to the window in front.
  virtual bool SendKeys(const KeyInput* keys, std::size_t count) = 0;
  // FindWindowExW over the top-level windows: the next after `after` (0: the
  // first) of that class and caption. It compares the text the system keeps,
  // sending nothing to the windows it passes.
  virtual Hwnd FindTopLevel(Hwnd after, const wchar_t* cls, const wchar_t* caption) = 0;
  // A window's properties, always by name: a named property holds one
  // reference to its name's global atom from SetPropA to RemovePropA or the
  // window's end, so nothing is left behind and any program can read it.
  // SetPropA fails on a window of a higher integrity level.
  virtual bool SetPropA(Hwnd hwnd, const char* name, std::uintptr_t data) = 0;
  // 0 when the window has no such property.
  virtual std::uintptr_t GetPropA(Hwnd hwnd, const char* name) = 0;
  virtual std::uintptr_t RemovePropA(Hwnd hwnd, const char* name) = 0;
  // The last SetPropA or RemovePropA was refused because the window belongs
  // to a program of a higher integrity level (UIPI, Vista and later: the
  // error is ERROR_ACCESS_DENIED). Such a program takes no show or hide from
  // this one either.
  virtual bool PropDenied() = 0;
  // GetTickCount: milliseconds, wrapping.
  virtual std::uint32_t TickCount() = 0;
  // GetMessageTime: when the message being handled was posted, on the
  // TickCount clock.
  virtual std::uint32_t MessageTime() = 0;
};

// Shows or hides without ever waiting on another thread, so a hung
// application cannot freeze the caller. False when the system did not take
// the ask (ShowWindow's own answer is the window's visibility before).
inline bool ShowWindowNoWait(WindowSystem& ws, Hwnd hwnd, int cmd) {
  if (ws.GetWindowThreadId(hwnd) != ws.GetCurrentThreadId()) return ws.ShowWindowAsync(hwnd, cmd);
  ws.ShowWindow(hwnd, cmd);
  return true;
}

}  // namespace platform
