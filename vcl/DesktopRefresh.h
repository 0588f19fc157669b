// Keeps a form's view of the desktop current: watches other programs'
// top-level windows, and when they change reads the desktop again a delay
// later, a slice at a time, so that neither a storm of changes nor a slow
// window system holds the form's answers up. The form says what a reading
// is (TDesktopReading); this part says when one runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "vcl/Forms.h"

namespace vcl {

class TDesktopWatch;

// What the form reads the desktop into, as its events: a reading goes a
// slice at a time and changes nothing until it is put in place.
struct TDesktopReading {
  // A new reading, from the front window: any earlier one is dropped.
  std::function<void()> OnStart;
  // Reads on for about budget_ms: true once every window is read.
  std::function<bool(std::uint32_t budget_ms)> OnReadSlice;
  // The view takes what the reading read.
  std::function<void()> OnPutInPlace;
  // A change is awaited that no system may tell of (a hide asked of a busy
  // program): the desktop is looked at again, a delay later.
  std::function<bool()> OnAwaitsUntoldChange;
};

class TDesktopRefresh : TFormPart {
 public:
  // The form's timer, apart from any of its own.
  static constexpr std::uintptr_t kTimer = 0x4F44;
  // A burst of changes is read a delay after its first: kDelayMs, or three
  // times as long as the last refresh took, so that a storm keeps the
  // program busy a quarter of the time at most, but never over kMaxDelayMs.
  static constexpr unsigned kDelayMs = 100;
  static constexpr unsigned kMaxDelayMs = 1000;
  // A look that goes on once the messages waiting are answered.
  static constexpr unsigned kAtOnceMs = 1;
  // How long one turn reads before the messages waiting are answered.
  static constexpr std::uint32_t kSliceMs = 25;
  // A paint's or activation's look reads the whole desktop at once while a
  // walk takes less than this.
  static constexpr std::uint32_t kLongWalkMs = 2 * kSliceMs;

  // Watches the desktop for the part's life.
  TDesktopRefresh(TForm& owner, TDesktopReading reading);
  ~TDesktopRefresh() override;
  TDesktopRefresh(const TDesktopRefresh&) = delete;
  TDesktopRefresh& operator=(const TDesktopRefresh&) = delete;

  // The watch saw the desktop change: the first change of a burst starts
  // the delay, later ones cost nothing.
  void Changed();
  // The form was painted or activated: a desktop that tells of no change
  // (an uncovered window is not repainted; some systems send no events) is
  // looked at. On a crowded desktop the look reads in slices while nothing
  // waits for the program, and once one ended, none starts until three
  // times its length has passed: a look before then asks for the refresh.
  void Look();
  // What a reading under way read may be untrue after the user's action
  // (a window read hidden that the action shows): the refresh due reads anew.
  void DropReading();
  // The user acts on windows: the reading under way is dropped, and a
  // refresh a delay later finds the action done, where no event tells of it.
  void Acted();
  // The form read the whole desktop itself: the changes so far are seen.
  void WholeWalkDone();

 private:
  bool Handles(unsigned msg) const override;
  bool Dispatch(TMessage& message) override;
  void OnTimer();
  void ReadOn(bool look);
  void Ask(bool at_once);
  void Seen();

  TForm& owner_;
  const TDesktopReading reading_;
  std::unique_ptr<TDesktopWatch> watch_;
  std::uint32_t changes_ = 0;  // changes told of so far
  bool due_ = false;  // the timer runs
  bool running_ = false;  // a refresh runs: asks set the timer after it
  bool asked_ = false;  // asked while running,
  bool at_once_ = false;  // and to go on at once
  unsigned delay_ = kDelayMs;  // earned by the last refresh
  // A reading is under way; the changes told of before it began; whether
  // it is a look, and the time it has taken so far.
  bool under_way_ = false;
  std::uint32_t changes_before_ = 0;
  bool looking_ = false;
  std::uint32_t look_spent_ = 0;
  // When the last look ended, and how long it took.
  std::uint32_t looked_at_ = 0;
  std::uint32_t look_took_ = 0;
};

}  // namespace vcl
