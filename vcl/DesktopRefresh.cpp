#include "vcl/DesktopRefresh.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/Current.h"
#include "vcl/Backend.h"

namespace vcl {
namespace {

// A refresh under way: asks made meanwhile set the timer once, after it,
// with the delay it earned (three times what it took, also one that threw).
class ScopedRun {
 public:
  ScopedRun(bool& running, unsigned& delay) : running_(running), delay_(delay), start_(Now()) { running_ = true; }
  ~ScopedRun() {
    std::uint32_t took = std::min<std::uint32_t>(Now() - start_, TDesktopRefresh::kMaxDelayMs);
    delay_ = std::clamp<unsigned>(3 * took, TDesktopRefresh::kDelayMs, TDesktopRefresh::kMaxDelayMs);
    running_ = false;
  }
  ScopedRun(const ScopedRun&) = delete;
  ScopedRun& operator=(const ScopedRun&) = delete;

 private:
  static std::uint32_t Now() { return platform::Current().TickCount(); }
  bool& running_;
  unsigned& delay_;
  std::uint32_t start_;
};

}  // namespace

TDesktopRefresh::TDesktopRefresh(TForm& owner, TDesktopReading reading)
    : owner_(owner), reading_(std::move(reading)), watch_(backend::WatchDesktop([this] { Changed(); })) {
  owner_.AddPart(*this);
}

TDesktopRefresh::~TDesktopRefresh() {
  watch_.reset();
  owner_.RemovePart(*this);
}

void TDesktopRefresh::Changed() {
  ++changes_;
  Ask(false);
}

// A whole walk while walks are short; otherwise slices, rate-limited.
void TDesktopRefresh::Look() {
  std::uint32_t start = platform::Current().TickCount();
  if (look_took_ < kLongWalkMs) {
    reading_.OnStart();
    reading_.OnReadSlice(UINT32_MAX);
    reading_.OnPutInPlace();
    WholeWalkDone();
    looked_at_ = platform::Current().TickCount();
    look_took_ = looked_at_ - start;
    return;
  }
  if (under_way_ && looking_) return;  // its slices come at once
  if (start - looked_at_ < 3 * look_took_) return Changed();
  under_way_ = false;
  Seen();  // this look sees every change so far
  ReadOn(true);
}

void TDesktopRefresh::DropReading() { under_way_ = false; }

void TDesktopRefresh::Acted() {
  under_way_ = false;
  Changed();
}

void TDesktopRefresh::WholeWalkDone() {
  under_way_ = false;
  Seen();  // a change waiting for its refresh is in the view now
  if (reading_.OnAwaitsUntoldChange()) Ask(false);
}

bool TDesktopRefresh::Handles(unsigned msg) const { return msg == platform::kWmTimer; }

bool TDesktopRefresh::Dispatch(TMessage& message) {
  if (message.WParam != kTimer) return false;
  OnTimer();
  return true;
}

// Rows must not move under a click or a drag: while the mouse is held the
// timer just comes again. The timer ends before the refresh runs, so that
// one that throws is not run again and again.
void TDesktopRefresh::OnTimer() {
  if (!due_) {
    platform::Current().KillTimer(owner_.Handle(), kTimer);  // posted by someone else, or left over
    return;
  }
  if (backend::MouseHeld(owner_)) return;
  Seen();
  asked_ = at_once_ = false;
  {
    ScopedRun run(running_, delay_);
    ReadOn(false);
  }
  if (std::exchange(asked_, false)) Ask(at_once_);
}

// The slice is short enough that a click or a key waits no longer than it;
// between slices of a refresh the delay comes again, so the program idles
// most of the time, while a look reads on as long as nothing waits.
void TDesktopRefresh::ReadOn(bool look) {
  platform::WindowSystem& ws = platform::Current();
  std::uint32_t start = ws.TickCount();
  if (!under_way_) {
    changes_before_ = changes_;
    looking_ = look;
    look_spent_ = 0;
    reading_.OnStart();
  }
  under_way_ = false;  // one that throws is dropped: the next change starts afresh
  bool done = reading_.OnReadSlice(kSliceMs);
  while (!done && looking_ && !ws.MessagesWaiting()) done = reading_.OnReadSlice(kSliceMs);
  if (!done) {
    under_way_ = true;
    look_spent_ += ws.TickCount() - start;
    return Ask(looking_);
  }
  reading_.OnPutInPlace();
  if (looking_) {
    looked_at_ = ws.TickCount();
    look_took_ = look_spent_ + (looked_at_ - start);
  }
  // A window read early may have changed since: it is read again.
  if (changes_ != changes_before_) Changed();
  if (reading_.OnAwaitsUntoldChange()) Ask(false);
}

// Without the timer nothing runs: the next paint or activation looks.
void TDesktopRefresh::Ask(bool at_once) {
  if (running_) {
    asked_ = true;
    at_once_ = at_once_ || at_once;
    return;
  }
  if (!owner_.HandleAllocated() || owner_.Closed() || (due_ && !at_once)) return;
  due_ = platform::Current().SetTimer(owner_.Handle(), kTimer, at_once ? kAtOnceMs : delay_);
}

void TDesktopRefresh::Seen() {
  if (!std::exchange(due_, false) || !owner_.HandleAllocated()) return;
  platform::Current().KillTimer(owner_.Handle(), kTimer);
}

}  // namespace vcl
