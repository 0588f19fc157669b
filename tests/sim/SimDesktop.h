// A simulated desktop: top-level windows in Z order with styles, titles,
// classes, owning threads, visibility and properties, the foreground window,
// global atoms with reference counts, hot-key registrations and the keyboard:
// which keys are down and what the window in front received. Tests drive it
// and check its state; any call can be told to fail.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/WindowSystem.h"

namespace platform {

enum class SimCall {
  GetWindow, GetWindowStyle, GetWindowText, GetForegroundWindow, ShowWindow, IsCloaked,
  GlobalFindAtom, GlobalAddAtom, GlobalDeleteAtom, RegisterHotKey, UnregisterHotKey, SetTimer, SendKeys,
  SetProp, GetProp, RemoveProp,
};

// Thrown where the real call would never return: a synchronous call into a
// hung thread.
struct SimHang : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How a call told to fail fails: with its failure value, or by throwing
// SimFault, as an exception from deep inside a step would.
enum class SimFailure { kReturns, kThrows };
struct SimFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A keystroke as a window received it: typed by the user, or sent by a
// program (SendKeys).
struct SimKey {
  unsigned vk;
  bool up;
  bool sent = false;
  bool operator==(const SimKey&) const = default;
};
// What an out-of-context WinEvent hook of the program is told: a top-level
// window made, destroyed, shown, hidden, retitled, cloaked or uncloaked, or
// the foreground moved.
enum class SimEvent { kCreate, kDestroy, kShow, kHide, kNameChange, kForeground, kCloak, kUncloak };

struct HotKeyOwner {
  Hwnd hwnd;
  int id;
  bool no_repeat = false;  // registered with kModNoRepeat
  bool operator==(const HotKeyOwner&) const = default;
};

class SimDesktop final : public WindowSystem {
 public:
  static constexpr ThreadId kUiThread = 1;  // the thread the program runs on
  static constexpr ThreadId kAppThread = 2;  // "another application"

  // --- building the desktop ---
  ThreadId NewThread() { return next_thread_++; }
  // A new window goes to the front of the Z order, as a created window does.
  Hwnd CreateWindow(std::string title, std::uint32_t style = kQualifyingStyle,
                    ThreadId thread = kAppThread);
  Hwnd CreateWindowWithHandle(Hwnd hwnd, std::string title, std::uint32_t style = kQualifyingStyle,
                              ThreadId thread = kAppThread);
  void DestroyWindow(Hwnd hwnd);
  void BringToFront(Hwnd hwnd);
  void SendToBack(Hwnd hwnd);
  void SetTitle(Hwnd hwnd, std::string title);
  void SetStyle(Hwnd hwnd, std::uint32_t style);
  // What FindWindowExW matches: the class and the caption in Unicode.
  void SetClass(Hwnd hwnd, std::wstring cls, std::wstring caption);
  // The window's program runs at a higher integrity level than this one (as
  // administrator): UIPI denies SetPropA and RemovePropA on it, and drops
  // ShowWindow and ShowWindowAsync, which answer as if done.
  void SetHigherIntegrity(Hwnd hwnd, bool higher = true);
  // The compositor keeps the window off the screen for these reasons
  // (kDwmCloaked*; 0 for none) whatever its style; a watcher hears of the
  // cloak coming and going. Fail(SimCall::IsCloaked) makes a system that
  // cannot tell (XP, Wine).
  void SetCloaked(Hwnd hwnd, std::uint32_t reasons);
  void SetForeground(Hwnd hwnd);
  // A hung thread answers no message; async commands wait in its queue.
  // IsHungAppWindow says so once it has been hung kHungAfterMs.
  void SetHung(ThreadId thread, bool hung);
  static constexpr std::uint32_t kHungAfterMs = 5000;
  // A slow thread, between two of its hangs, takes only the oldest message waiting.
  void AnswerOne(ThreadId thread);
  void Fail(SimCall call, bool fail = true, SimFailure how = SimFailure::kReturns);
  // A system older than Windows 7 refuses kModNoRepeat.
  void RefuseNoRepeat(bool refuse = true) { refuse_no_repeat_ = refuse; }
  // Something waits in the program's queue: a key, a click, a message sent to it.
  void SetMessagesWaiting(bool waiting) { messages_waiting_ = waiting; }
  // The keyboard: a key is down from the press to the release. A key pressed
  // with ALT that is a registered hot key goes to the hot key (the caller
  // delivers its WM_HOTKEY); every other keystroke goes to the foreground
  // window, which arms its menu when ALT is released with no other key
  // pressed since ALT went down.
  void SetKeyDown(unsigned vk, bool down);
  // The clock moves only when told: a test makes a call take time with it.
  void Elapse(std::uint32_t ms) { now_ms_ += ms; }
  // A watcher hears the events of other processes' windows (the hook skips
  // the program's own process: windows of kUiThread), as they happen.
  using Watcher = std::function<void(SimEvent event, Hwnd hwnd)>;
  int Watch(Watcher watcher);
  // A system that tells only of windows made (Wine 8), not of the rest.
  void TellOnlyCreation(bool only = true) { tell_only_creation_ = only; }
  void Unwatch(int id) { watchers_.erase(id); }
  // Runs after every GetWindow call, to change the desktop mid-walk.
  std::function<void(Hwnd result)> after_get_window;

  // --- looking at it ---
  bool Exists(Hwnd hwnd) const { return windows_.count(hwnd) != 0; }
  bool IsVisible(Hwnd hwnd) const;
  std::uint32_t Style(Hwnd hwnd) const;
  std::vector<Hwnd> ZOrder() const { return {z_.begin(), z_.end()}; }
  int AtomRefs(const std::string& name) const;   // 0 when there is no such atom
  std::optional<Atom> AtomValue(const std::string& name) const;
  // The names of a window's properties, in atom order.
  std::vector<std::string> Props(Hwnd hwnd) const;
  // The owner of a key combination; kModNoRepeat is no part of it.
  std::optional<HotKeyOwner> HotKey(unsigned modifiers, unsigned vk) const;
  bool TimerRunning(Hwnd hwnd, std::uintptr_t id) const { return timers_.count({hwnd, id}) != 0; }
  unsigned TimerInterval(Hwnd hwnd, std::uintptr_t id) const;  // ms; 0 when it does not run
  std::size_t HotKeyCount() const { return hot_keys_.size(); }
  // The keystrokes the window received, in order.
  std::vector<SimKey> KeysReceived(Hwnd hwnd) const;
  // The ALT release armed the window's menu bar: the next letter is a menu command.
  bool InMenuMode(Hwnd hwnd) const;
  int get_window_calls() const { return get_window_calls_; }

  // --- WindowSystem ---
  // Titles are Unicode (UTF-8). The ANSI code page is 936 (GBK): the
  // order and case rules below are those of its text, which every title it
  // can write keeps; other characters come after all of its own.
  void SortKey(std::string_view text, std::string& key) const override;
  Hwnd GetWindow(Hwnd hwnd, unsigned cmd) override;
  std::uint32_t GetWindowStyle(Hwnd hwnd) override;
  bool IsCloaked(Hwnd hwnd) override;
  int GetWindowTextW(Hwnd hwnd, char16_t* buffer, int max) override;
  Hwnd GetForegroundWindow() override;
  bool ShowWindow(Hwnd hwnd, int cmd) override;
  bool ShowWindowAsync(Hwnd hwnd, int cmd) override;
  ThreadId GetWindowThreadId(Hwnd hwnd) override;
  bool IsHungAppWindow(Hwnd hwnd) override;
  bool MessagesWaiting() override { return messages_waiting_; }
  ThreadId GetCurrentThreadId() override { return kUiThread; }
  Atom GlobalFindAtomA(const char* name) override;
  Atom GlobalAddAtomA(const char* name) override;
  Atom GlobalDeleteAtom(Atom atom) override;
  bool RegisterHotKey(Hwnd hwnd, int id, unsigned modifiers, unsigned vk) override;
  bool UnregisterHotKey(Hwnd hwnd, int id) override;
  bool IsKeyDown(unsigned vk) override { return keys_down_.count(vk) != 0; }
  bool SetTimer(Hwnd hwnd, std::uintptr_t id, unsigned ms) override;
  bool KillTimer(Hwnd hwnd, std::uintptr_t id) override;
  bool SendKeys(const KeyInput* keys, std::size_t count) override;
  Hwnd FindTopLevel(Hwnd after, const wchar_t* cls, const wchar_t* caption) override;
  bool SetPropA(Hwnd hwnd, const char* name, std::uintptr_t data) override;
  std::uintptr_t GetPropA(Hwnd hwnd, const char* name) override;
  std::uintptr_t RemovePropA(Hwnd hwnd, const char* name) override;
  bool PropDenied() override { return prop_denied_; }
  std::uint32_t TickCount() override { return now_ms_; }
  // Messages are read as they are posted.
  std::uint32_t MessageTime() override { return now_ms_; }

 protected:
  void FoldCaseBeyondAscii(std::string_view text, std::string& folded) const override;

 public:
  // --- the ANSI view, code page 936 ---
  // The title as GetWindowTextA gives it: '?' for each UTF-16 unit the code
  // page lacks, at most max-1 bytes.
  int GetWindowTextA(Hwnd hwnd, char* buffer, int max);

 private:
  struct Window {
    std::uint32_t style;
    std::string title;
    ThreadId thread;
    std::list<Hwnd>::iterator z;
    std::wstring cls, caption;
    std::vector<SimKey> keys;  // received
    bool menu_mode = false;
    std::map<Atom, std::uintptr_t> props;  // each holds a reference to its atom
    bool higher_integrity = false;
    std::uint32_t cloaked = 0;  // DWM_CLOAKED_* reasons
  };
  struct AtomEntry {
    std::string name;
    int refs;
  };
  struct Registration {
    Hwnd hwnd;
    int id;
    unsigned modifiers;  // without kModNoRepeat
    unsigned vk;
    bool no_repeat;
  };

  bool Failing(SimCall call) const;
  void Notify(SimEvent event, Hwnd hwnd, ThreadId thread);
  Window* Find(Hwnd hwnd);
  void ApplyShow(Hwnd hwnd, int cmd);
  void Keystroke(SimKey key);
  std::map<Atom, AtomEntry>::iterator FindAtom(const char* name);
  Atom AddAtom(const char* name);     // a reference more, or a new atom
  bool ReleaseAtom(Atom atom);        // a reference less; false if there is no such atom

  std::unordered_map<Hwnd, Window> windows_;
  std::list<Hwnd> z_;  // front to back
  Hwnd next_hwnd_ = 0x00010020;
  ThreadId next_thread_ = 3;
  Hwnd foreground_ = 0;
  std::map<ThreadId, std::uint32_t> hung_;  // since when
  std::multimap<ThreadId, std::pair<Hwnd, int>> pending_shows_;
  std::map<Atom, AtomEntry> atoms_;
  std::vector<Registration> hot_keys_;
  std::map<SimCall, SimFailure> failing_;
  bool refuse_no_repeat_ = false;
  bool messages_waiting_ = false;
  bool tell_only_creation_ = false;
  bool prop_denied_ = false;
  std::set<unsigned> keys_down_;
  std::map<std::pair<Hwnd, std::uintptr_t>, unsigned> timers_;  // interval in ms
  std::uint32_t now_ms_ = 0;
  int get_window_calls_ = 0;
  std::map<int, Watcher> watchers_;
  int next_watcher_ = 1;
};

}  // namespace platform
