// A simulated desktop: top-level windows in Z order with styles, titles,
// owning threads and visibility, the foreground window, global atoms with
// reference counts and hot-key registrations. Tests drive it and check its
// state; any call can be told to fail.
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
  GetWindow, GetWindowStyle, GetWindowText, GetForegroundWindow, ShowWindow,
  GlobalFindAtom, GlobalAddAtom, GlobalDeleteAtom, RegisterHotKey, UnregisterHotKey, SetTimer,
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

// What an out-of-context WinEvent hook of the program is told: a top-level
// window made, destroyed, shown, hidden or retitled, or the foreground moved.
enum class SimEvent { kCreate, kDestroy, kShow, kHide, kNameChange, kForeground };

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
  static constexpr std::uint32_t kFixedFrameStyle = 0x16CA0000;  // no sizing frame, no maximize box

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
  void SetForeground(Hwnd hwnd);
  // A hung thread answers no message; async commands wait in its queue.
  void SetHung(ThreadId thread, bool hung);
  void Fail(SimCall call, bool fail = true, SimFailure how = SimFailure::kReturns);
  // A system older than Windows 7 refuses kModNoRepeat.
  void RefuseNoRepeat(bool refuse = true) { refuse_no_repeat_ = refuse; }
  // The keyboard: a key is down from the press to the release.
  void SetKeyDown(unsigned vk, bool down);
  // The clock moves only when told: a test makes a call take time with it.
  void Elapse(std::uint32_t ms) { now_ms_ += ms; }
  // A watcher hears the events of other processes' windows (the hook skips
  // the program's own process: windows of kUiThread), as they happen.
  using Watcher = std::function<void(SimEvent event, Hwnd hwnd)>;
  int Watch(Watcher watcher);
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
  // The owner of a key combination; kModNoRepeat is no part of it.
  std::optional<HotKeyOwner> HotKey(unsigned modifiers, unsigned vk) const;
  bool TimerRunning(Hwnd hwnd, std::uintptr_t id) const { return timers_.count({hwnd, id}) != 0; }
  unsigned TimerInterval(Hwnd hwnd, std::uintptr_t id) const;  // ms; 0 when it does not run
  std::size_t HotKeyCount() const { return hot_keys_.size(); }
  int get_window_calls() const { return get_window_calls_; }

  // --- WindowSystem ---
  int CompareText(const char* a, const char* b) const override;
  void SortKey(const char* text, std::string& key) const override;
  // Code page 936 (GBK).
  bool IsLeadByte(unsigned char c) const override { return c >= 0x81 && c <= 0xFE; }
  Hwnd GetWindow(Hwnd hwnd, unsigned cmd) override;
  std::uint32_t GetWindowStyle(Hwnd hwnd) override;
  int GetWindowTextA(Hwnd hwnd, char* buffer, int max) override;
  Hwnd GetForegroundWindow() override;
  bool ShowWindow(Hwnd hwnd, int cmd) override;
  bool ShowWindowAsync(Hwnd hwnd, int cmd) override;
  ThreadId GetWindowThreadId(Hwnd hwnd) override;
  ThreadId GetCurrentThreadId() override { return kUiThread; }
  Atom GlobalFindAtomA(const char* name) override;
  Atom GlobalAddAtomA(const char* name) override;
  Atom GlobalDeleteAtom(Atom atom) override;
  bool RegisterHotKey(Hwnd hwnd, int id, unsigned modifiers, unsigned vk) override;
  bool UnregisterHotKey(Hwnd hwnd, int id) override;
  bool IsKeyDown(unsigned vk) override { return keys_down_.count(vk) != 0; }
  bool SetTimer(Hwnd hwnd, std::uintptr_t id, unsigned ms) override;
  bool KillTimer(Hwnd hwnd, std::uintptr_t id) override;
  std::uint32_t TickCount() override { return now_ms_; }

 protected:
  void FoldCaseInCodePage(std::string_view text, std::string& folded) const override;

 private:
  struct Window {
    std::uint32_t style;
    std::string title;
    ThreadId thread;
    std::list<Hwnd>::iterator z;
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
  std::map<Atom, AtomEntry>::iterator FindAtom(const char* name);

  std::unordered_map<Hwnd, Window> windows_;
  std::list<Hwnd> z_;  // front to back
  Hwnd next_hwnd_ = 0x00010020;
  ThreadId next_thread_ = 3;
  Hwnd foreground_ = 0;
  std::set<ThreadId> hung_;
  std::multimap<ThreadId, std::pair<Hwnd, int>> pending_shows_;
  std::map<Atom, AtomEntry> atoms_;
  std::vector<Registration> hot_keys_;
  std::map<SimCall, SimFailure> failing_;
  bool refuse_no_repeat_ = false;
  std::set<unsigned> keys_down_;
  std::map<std::pair<Hwnd, std::uintptr_t>, unsigned> timers_;  // interval in ms
  std::uint32_t now_ms_ = 0;
  int get_window_calls_ = 0;
  std::map<int, Watcher> watchers_;
  int next_watcher_ = 1;
};

}  // namespace platform
