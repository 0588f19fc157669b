// The desktop watch: other programs' top-level windows changing, through
// out-of-context WinEvent hooks.
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "vcl/win32/Scoped.h"
#include "vcl/win32/WatchedEvents.h"
#include "vcl/win32/Win32.h"

namespace vcl::backend {
namespace {

// Who watches the desktop: a WinEvent callback has no context of its own.
std::vector<const std::function<void()>*>& DesktopWatchers() {
  static auto* watchers = new std::vector<const std::function<void()>*>;
  return *watchers;
}

// Top-level windows only; a destroyed window can no longer tell what it was.
bool IsTopLevelEvent(DWORD event, HWND hwnd, LONG object, LONG child) {
  if (!hwnd || object != OBJID_WINDOW || child != CHILDID_SELF) return false;
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  return parent ? parent == GetDesktopWindow() : event == EVENT_OBJECT_DESTROY;
}

// Out of context: called from this thread's message loop, never inside
// another program, and the watchers only start their delay.
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (!IsTopLevelEvent(event, hwnd, object, child)) return;
  for (auto* changed : DesktopWatchers()) Guarded([changed] { return (*changed)(), LRESULT{0}; });
}

// The watched events of every process but this one.
class DesktopHooks final : public TDesktopWatch {
 public:
  explicit DesktopHooks(std::function<void()> changed) : changed_(std::move(changed)) {
    for (auto [first, last] : win32::kWatchedEvents)
      hooks_.emplace_back(first, last, OnWinEvent, win32::kWatchedEventFlags);
    DesktopWatchers().push_back(&changed_);
  }
  ~DesktopHooks() override { std::erase(DesktopWatchers(), &changed_); }

 private:
  const std::function<void()> changed_;
  std::deque<win32::ScopedWinEventHook> hooks_;  // a deque: the hooks cannot move
};

}  // namespace

std::unique_ptr<TDesktopWatch> WatchDesktop(std::function<void()> changed) {
  return std::make_unique<DesktopHooks>(std::move(changed));
}

}  // namespace vcl::backend
