// The desktop watch: other programs' top-level windows changing, through
// out-of-context WinEvent hooks.
#include <functional>
#include <utility>
#include <vector>

#include "vcl/win32/Scoped.h"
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

constexpr DWORD kOthersOnly = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;

// Windows made, destroyed, shown, hidden, retitled, cloaked or uncloaked
// (Windows 8 and later: another virtual desktop, a suspended app), and the
// foreground, of every process but this one.
class DesktopHooks final : public TDesktopWatch {
 public:
  explicit DesktopHooks(std::function<void()> changed) : changed_(std::move(changed)) {
    DesktopWatchers().push_back(&changed_);
  }
  ~DesktopHooks() override { std::erase(DesktopWatchers(), &changed_); }

 private:
  const std::function<void()> changed_;
  win32::ScopedWinEventHook foreground_{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, OnWinEvent, kOthersOnly};
  win32::ScopedWinEventHook objects_{EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE, OnWinEvent, kOthersOnly};
  win32::ScopedWinEventHook names_{EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, OnWinEvent, kOthersOnly};
  win32::ScopedWinEventHook cloaks_{EVENT_OBJECT_CLOAKED, EVENT_OBJECT_UNCLOAKED, OnWinEvent, kOthersOnly};
};

}  // namespace

std::unique_ptr<TDesktopWatch> WatchDesktop(std::function<void()> changed) {
  return std::make_unique<DesktopHooks>(std::move(changed));
}

}  // namespace vcl::backend
