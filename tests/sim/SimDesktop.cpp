/*
 * Keeps an in-memory desktop that tests set up and then drive through the same calls a real window
 * system takes. Window records live in a map keyed by handle, while a separate list holds the Z
 * order; each record keeps its own list iterator, so the two must gain and lose a handle together.
 * Calls that can be told to fail ask Failing first, and shows and hides end in ApplyShow, at once
 * or after a hung thread answers. State is changed before Notify runs, because a watcher is called
 * synchronously and may change the desktop again, leaving a Window pointer dangling.
 */
#include "tests/sim/SimDesktop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "platform/Utf.h"
#include "tests/sim/Cp936.h"

namespace platform {
namespace {

// Atom names match without ASCII letter case.
unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Lengths must match first, so a prefix is no match. Only ASCII letters fold: "MyHotkey1" equals
// "MYHOTKEY1", but bytes above 0x7F must be identical.
bool SameNameIgnoringCase(const std::string& a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

}  // namespace

// Steps over handles already claimed through CreateWindowWithHandle. The counter only rises, so a
// destroyed window's handle is not given out again here: the first two windows get 0x10020 and
// 0x10024, even if the first is gone by then.
Hwnd SimDesktop::CreateWindow(std::string title, std::uint32_t style, ThreadId thread) {
  while (Exists(next_hwnd_)) next_hwnd_ += 4;
  Hwnd hwnd = next_hwnd_;
  next_hwnd_ += 4;
  return CreateWindowWithHandle(hwnd, std::move(title), style, thread);
}

Hwnd SimDesktop::CreateWindowWithHandle(Hwnd hwnd, std::string title, std::uint32_t style,
                                        ThreadId thread) {
  // Handle 0 stands for "no window" in results throughout, so it can't name one.
  if (hwnd == 0 || Exists(hwnd)) throw std::invalid_argument("handle in use");
  // The list node has to exist before the record, which stores an iterator to it.
  z_.push_front(hwnd);
  // The values follow the order of Window's members, so adding or moving a member means changing
  // this line too.
  windows_[hwnd] = Window{style, std::move(title), thread, z_.begin(), {}, {}, {}, false, {}, false, 0};
  Notify(SimEvent::kCreate, hwnd, thread);
  if (style & kWsVisible) Notify(SimEvent::kShow, hwnd, thread);
  return hwnd;
}

int SimDesktop::Watch(Watcher watcher) {
  watchers_[next_watcher_] = std::move(watcher);
  return next_watcher_++;
}

// Watchers run in the order of their ids, on the caller's stack. Since the loop walks a copy, one
// that is removed during the round still hears this event.
void SimDesktop::Notify(SimEvent event, Hwnd hwnd, ThreadId thread) {
  if (thread == kUiThread || (tell_only_creation_ && event != SimEvent::kCreate)) return;
  auto watchers = watchers_;  // a watcher may stop watching meanwhile
  for (auto& [id, watcher] : watchers) watcher(event, hwnd);
}

// An unknown handle is ignored. Shows still queued for the window stay in pending_shows_;
// ApplyShow drops them later when it finds no such window.
void SimDesktop::DestroyWindow(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  for (auto& [atom, data] : w->props) ReleaseAtom(atom);  // the system removes what is left
  // Copied out now because the record is gone by the time the watchers are told.
  ThreadId thread = w->thread;
  bool visible = (w->style & kWsVisible) != 0;
  z_.erase(w->z);
  windows_.erase(hwnd);
  if (foreground_ == hwnd) foreground_ = 0;
  std::erase_if(hot_keys_, [&](const Registration& k) { return k.hwnd == hwnd; });
  std::erase_if(timers_, [&](const auto& t) { return t.first.first == hwnd; });
  // Both events come after the removal, so a watcher that looks the handle up no longer finds it.
  // A visible window gives hide and then destroy, a hidden one only destroy.
  if (visible) Notify(SimEvent::kHide, hwnd, thread);
  Notify(SimEvent::kDestroy, hwnd, thread);
}

void SimDesktop::BringToFront(Hwnd hwnd) {
  // splice relinks the node without invalidating iterators, so the window's stored z stays good.
  // Erasing and inserting again would need z to be updated.
  if (Window* w = Find(hwnd)) z_.splice(z_.begin(), z_, w->z);
}

void SimDesktop::SendToBack(Hwnd hwnd) {
  if (Window* w = Find(hwnd)) z_.splice(z_.end(), z_, w->z);
}

void SimDesktop::SetTitle(Hwnd hwnd, std::string title) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->title = std::move(title);
  Notify(SimEvent::kNameChange, hwnd, w->thread);
}

// Replaces the whole style, but only a change of the visible bit is an event. Hiding a window this
// way leaves foreground_ as it was, unlike ApplyShow.
void SimDesktop::SetStyle(Hwnd hwnd, std::uint32_t style) {
  Window* w = Find(hwnd);
  if (!w) return;
  std::uint32_t was = w->style;
  w->style = style;
  if ((was ^ style) & kWsVisible) Notify(style & kWsVisible ? SimEvent::kShow : SimEvent::kHide, hwnd, w->thread);
}

// Takes the handle as given, even 0 or one that names no window; then nobody is notified and
// Keystroke finds no receiver.
void SimDesktop::SetForeground(Hwnd hwnd) {
  foreground_ = hwnd;
  if (Window* w = Find(hwnd)) Notify(SimEvent::kForeground, hwnd, w->thread);
}

void SimDesktop::SetHigherIntegrity(Hwnd hwnd, bool higher) {
  if (Window* w = Find(hwnd)) w->higher_integrity = higher;
}

void SimDesktop::SetCloaked(Hwnd hwnd, std::uint32_t reasons) {
  Window* w = Find(hwnd);
  if (!w) return;
  bool was = w->cloaked != 0;
  w->cloaked = reasons;
  // Only the step between no reason and some reason counts. Going from reasons 2 to 3 tells
  // nobody; going from 3 to 0 sends kUncloak.
  if (was != (reasons != 0)) Notify(reasons ? SimEvent::kCloak : SimEvent::kUncloak, hwnd, w->thread);
}

void SimDesktop::SetHung(ThreadId thread, bool hung) {
  if (hung) {
    // emplace keeps an earlier entry, so marking a hung thread as hung again doesn't restart the
    // time IsHungAppWindow measures.
    hung_.emplace(thread, now_ms_);
    return;
  }
  hung_.erase(thread);
  auto [first, last] = pending_shows_.equal_range(thread);
  // The commands are moved out of the multimap before any is applied: ApplyShow calls watchers,
  // and one that hangs the thread again and queues a show would otherwise alter the range being
  // walked.
  std::vector<std::pair<Hwnd, int>> queued;
  for (auto it = first; it != last; ++it) queued.push_back(it->second);
  pending_shows_.erase(first, last);
  for (auto [hwnd, cmd] : queued) ApplyShow(hwnd, cmd);
}

// The thread stays in hung_, so later async shows still queue behind the rest. With hide and show
// waiting, one call applies the hide and leaves the show.
void SimDesktop::AnswerOne(ThreadId thread) {
  auto it = pending_shows_.find(thread);  // the oldest: equal keys keep their order
  if (it == pending_shows_.end()) return;
  auto [hwnd, cmd] = it->second;
  pending_shows_.erase(it);
  ApplyShow(hwnd, cmd);
}

void SimDesktop::Fail(SimCall call, bool fail, SimFailure how) {
  if (fail)
    failing_[call] = how;
  else
    failing_.erase(call);
}

// More than a query: in kThrows mode it raises SimFault itself. Where a caller tests the window
// first, an unknown handle gives the plain failure value and never throws.
bool SimDesktop::Failing(SimCall call) const {
  auto it = failing_.find(call);
  if (it != failing_.end() && it->second == SimFailure::kThrows) throw SimFault("a simulated call failed");
  return it != failing_.end();
}

void SimDesktop::SetClass(Hwnd hwnd, std::wstring cls, std::wstring caption) {
  if (Window* w = Find(hwnd)) {
    w->cls = std::move(cls);
    w->caption = std::move(caption);
  }
}

void SimDesktop::SetKeyDown(unsigned vk, bool down) { Keystroke(SimKey{vk, !down}); }

// As the window manager does: the hot key takes its key's press, the window
// in front gets the rest, and a lone ALT's release arms its menu bar.
void SimDesktop::Keystroke(SimKey key) {
  bool alt = keys_down_.count(kVkMenu) != 0;
  if (key.up)
    keys_down_.erase(key.vk);
  else
    keys_down_.insert(key.vk);
  // Only the press is swallowed, and it is already in keys_down_. The key's release falls through
  // to the foreground window, like any other keystroke.
  if (!key.up && key.vk != kVkMenu && alt && HotKey(kModAlt, key.vk)) return;
  Window* w = Find(foreground_);
  if (!w) return;
  bool lone_alt = false;
  if (key.vk == kVkMenu && key.up) {
    // Judged by what this window received, not by what was typed. After ALT down, X down, ALT up
    // the last press is X and the menu stays unarmed; if ALT+X is a hot key, the window never saw
    // X go down, so ALT counts as alone and the menu is armed.
    auto last_down = std::find_if(w->keys.rbegin(), w->keys.rend(), [](const SimKey& k) { return !k.up; });
    lone_alt = last_down != w->keys.rend() && last_down->vk == kVkMenu;
  }
  w->keys.push_back(key);
  if (!key.up) w->menu_mode = false;  // the menu takes the key and closes
  if (lone_alt) w->menu_mode = true;
}

std::vector<SimKey> SimDesktop::KeysReceived(Hwnd hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? std::vector<SimKey>{} : it->second.keys;
}

bool SimDesktop::InMenuMode(Hwnd hwnd) const {
  auto it = windows_.find(hwnd);
  return it != windows_.end() && it->second.menu_mode;
}

bool SimDesktop::IsVisible(Hwnd hwnd) const {
  return (Style(hwnd) & 0x10000000) != 0;
}

std::uint32_t SimDesktop::Style(Hwnd hwnd) const {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? 0 : it->second.style;
}

int SimDesktop::AtomRefs(const std::string& name) const {
  for (auto& [value, entry] : atoms_)
    if (SameNameIgnoringCase(entry.name, name.c_str())) return entry.refs;
  return 0;
}

std::optional<Atom> SimDesktop::AtomValue(const std::string& name) const {
  for (auto& [value, entry] : atoms_)
    if (SameNameIgnoringCase(entry.name, name.c_str())) return value;
  return std::nullopt;
}

// Names come back in the spelling that first created the atom: setting "Mark" and then "mark"
// lists "Mark" once. at() throws if a property's atom is no longer in the table, so it relies on
// the reference each property holds.
std::vector<std::string> SimDesktop::Props(Hwnd hwnd) const {
  std::vector<std::string> names;
  auto it = windows_.find(hwnd);
  if (it == windows_.end()) return names;
  for (auto& [atom, data] : it->second.props) names.push_back(atoms_.at(atom).name);
  return names;
}

// Modifiers must match exactly apart from kModNoRepeat, so a registration for ALT+X isn't found
// when another modifier is asked for as well.
std::optional<HotKeyOwner> SimDesktop::HotKey(unsigned modifiers, unsigned vk) const {
  for (const auto& k : hot_keys_)
    if (k.modifiers == (modifiers & ~kModNoRepeat) && k.vk == vk) return HotKeyOwner{k.hwnd, k.id, k.no_repeat};
  return std::nullopt;
}

void SimDesktop::SortKey(std::string_view text, std::string& key) const { cp936::SortKey(text, key); }

void SimDesktop::FoldCaseBeyondAscii(std::string_view text, std::string& folded) const {
  cp936::FoldCaseBeyondAscii(text, folded);
}

SimDesktop::Window* SimDesktop::Find(Hwnd hwnd) {
  auto it = windows_.find(hwnd);
  return it == windows_.end() ? nullptr : &it->second;
}

// Any existing window will do as the starting point for kGwHwndFirst, but an unknown one gives 0,
// as does a command other than these two.
Hwnd SimDesktop::GetWindow(Hwnd hwnd, unsigned cmd) {
  ++get_window_calls_;
  Hwnd result = 0;
  Window* w = Find(hwnd);
  if (w && !Failing(SimCall::GetWindow)) {
    if (cmd == kGwHwndFirst) {
      result = z_.front();
    } else if (cmd == kGwHwndNext) {
      auto next = std::next(w->z);
      result = next == z_.end() ? 0 : *next;
    }
  }
  // The result is already settled, so the hook can destroy that very window and the caller still
  // receives its handle. The hook also runs when the result is 0, but not when Failing throws.
  if (after_get_window) after_get_window(result);
  return result;
}

std::uint32_t SimDesktop::GetWindowStyle(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return (w && !Failing(SimCall::GetWindowStyle)) ? w->style : 0;
}

bool SimDesktop::IsCloaked(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w && !Failing(SimCall::IsCloaked) && w->cloaked != 0;
}

int SimDesktop::GetWindowTextA(Hwnd hwnd, char* buffer, int max) {
  if (max <= 0) return 0;
  buffer[0] = 0;
  Window* w = Find(hwnd);
  if (!w || Failing(SimCall::GetWindowText)) return 0;
  std::string ansi = cp936::AnsiFromUtf8(w->title);
  // Leaves room for the terminator: with max 4 and a 10-byte title, 3 bytes are copied, buffer[3]
  // is 0 and 3 is returned.
  int n = static_cast<int>(std::min<std::size_t>(ansi.size(), max - 1));
  std::memcpy(buffer, ansi.data(), n);
  buffer[n] = 0;
  return n;
}

int SimDesktop::GetWindowTextW(Hwnd hwnd, char16_t* buffer, int max) {
  if (max <= 0) return 0;
  buffer[0] = 0;
  Window* w = Find(hwnd);
  if (!w || Failing(SimCall::GetWindowText)) return 0;
  std::u16string wide = Utf16FromUtf8(w->title);
  // Counts UTF-16 units, not characters or bytes; max 1 yields an empty string and 0.
  int n = static_cast<int>(std::min<std::size_t>(wide.size(), max - 1));
  std::copy_n(wide.data(), n, buffer);
  buffer[n] = 0;
  return n;
}

Hwnd SimDesktop::GetForegroundWindow() {
  return Failing(SimCall::GetForegroundWindow) ? 0 : foreground_;
}

void SimDesktop::ApplyShow(Hwnd hwnd, int cmd) {
  Window* w = Find(hwnd);
  if (!w) return;
  bool was_visible = (w->style & kWsVisible) != 0;
  if (cmd == kSwHide) {
    w->style &= ~kWsVisible;
    // A hidden window can't stay in front. No other window is promoted and no kForeground event is
    // sent.
    if (foreground_ == hwnd) foreground_ = 0;
  } else if (cmd == kSwShow) {
    w->style |= kWsVisible;
  }
  bool visible = (w->style & kWsVisible) != 0;
  if (visible != was_visible) Notify(visible ? SimEvent::kShow : SimEvent::kHide, hwnd, w->thread);
}

bool SimDesktop::ShowWindow(Hwnd hwnd, int cmd) {
  Window* w = Find(hwnd);
  if (!w || Failing(SimCall::ShowWindow)) return false;
  bool was_visible = IsVisible(hwnd);
  // Tested before the hang, so a higher-integrity window on a hung thread returns at once instead
  // of throwing SimHang.
  if (w->higher_integrity) return was_visible;
  if (w->thread != kUiThread && hung_.count(w->thread))
    throw SimHang("ShowWindow waited on a hung thread");
  ApplyShow(hwnd, cmd);
  return was_visible;
}

// UIPI drops what is posted to a higher integrity level and says nothing.
bool SimDesktop::ShowWindowAsync(Hwnd hwnd, int cmd) {
  Window* w = Find(hwnd);
  if (!w || Failing(SimCall::ShowWindow)) return false;
  if (w->higher_integrity) return true;
  if (hung_.count(w->thread))
    pending_shows_.emplace(w->thread, std::make_pair(hwnd, cmd));
  else
    ApplyShow(hwnd, cmd);
  return true;
}

bool SimDesktop::IsHungAppWindow(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (!w) return false;
  auto it = hung_.find(w->thread);
  // Unsigned subtraction stays right when the clock wraps past 32 bits. A thread hung at 1000 is
  // reported from 6000 on, not at 5999.
  return it != hung_.end() && now_ms_ - it->second >= kHungAfterMs;
}

ThreadId SimDesktop::GetWindowThreadId(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->thread : 0;
}

std::map<Atom, SimDesktop::AtomEntry>::iterator SimDesktop::FindAtom(const char* name) {
  for (auto it = atoms_.begin(); it != atoms_.end(); ++it)
    if (SameNameIgnoringCase(it->second.name, name)) return it;
  return atoms_.end();
}

Atom SimDesktop::GlobalFindAtomA(const char* name) {
  if (Failing(SimCall::GlobalFindAtom)) return 0;
  auto it = FindAtom(name);
  return it == atoms_.end() ? 0 : it->first;
}

Atom SimDesktop::GlobalAddAtomA(const char* name) {
  return Failing(SimCall::GlobalAddAtom) ? 0 : AddAtom(name);
}

// Kept apart from GlobalAddAtomA so that SetPropA can take its reference even while a test makes
// that call fail; ReleaseAtom is split from GlobalDeleteAtom in the same way.
Atom SimDesktop::AddAtom(const char* name) {
  auto it = FindAtom(name);
  if (it != atoms_.end()) {
    ++it->second.refs;
    return it->first;
  }
  Atom value = 0xC000;  // string atoms take the lowest free value from 0xC000
  // With 0xC000 and 0xC002 in use, a new name gets 0xC001. Once 0xFFFF is found taken the table is
  // full and 0 is returned.
  while (atoms_.count(value)) {
    if (value == 0xFFFF) return 0;
    ++value;
  }
  atoms_[value] = AtomEntry{name, 1};
  return value;
}

Atom SimDesktop::GlobalDeleteAtom(Atom atom) {
  if (Failing(SimCall::GlobalDeleteAtom)) return atom;
  return ReleaseAtom(atom) ? 0 : atom;  // failure gives the atom back
}

bool SimDesktop::ReleaseAtom(Atom atom) {
  auto it = atoms_.find(atom);
  if (it == atoms_.end()) return false;
  if (--it->second.refs == 0) atoms_.erase(it);
  return true;
}

// As the window manager does: a new named property adds a reference to its
// name's atom, which the property gives back when it goes.
bool SimDesktop::SetPropA(Hwnd hwnd, const char* name, std::uintptr_t data) {
  Window* w = Find(hwnd);
  // Set on each call, before the failure check, so PropDenied tells a denial from other failures
  // and a later call on an ordinary window clears it.
  prop_denied_ = w && w->higher_integrity;
  if (!w || Failing(SimCall::SetProp) || w->higher_integrity) return false;
  auto it = FindAtom(name);
  // The name may exist as an atom without being a property of this window. Only a property already
  // here is overwritten without a new reference.
  if (it != atoms_.end() && w->props.count(it->first)) {
    w->props[it->first] = data;
    return true;
  }
  Atom atom = AddAtom(name);
  if (atom == 0) return false;
  w->props[atom] = data;
  return true;
}

// Reading is allowed at any integrity level and leaves prop_denied_ alone. A stored value of 0
// can't be told from a missing property.
std::uintptr_t SimDesktop::GetPropA(Hwnd hwnd, const char* name) {
  Window* w = Find(hwnd);
  if (!w || Failing(SimCall::GetProp)) return 0;
  auto atom = FindAtom(name);
  if (atom == atoms_.end()) return 0;
  auto it = w->props.find(atom->first);
  return it == w->props.end() ? 0 : it->second;
}

std::uintptr_t SimDesktop::RemovePropA(Hwnd hwnd, const char* name) {
  Window* w = Find(hwnd);
  prop_denied_ = w && w->higher_integrity;
  if (!w || Failing(SimCall::RemoveProp) || w->higher_integrity) return 0;
  auto atom = FindAtom(name);
  if (atom == atoms_.end()) return 0;
  auto it = w->props.find(atom->first);
  if (it == w->props.end()) return 0;
  std::uintptr_t data = it->second;
  w->props.erase(it);
  // Has to follow the lookup in props, since dropping the last reference erases the entry that
  // atom points to.
  ReleaseAtom(atom->first);
  return data;
}

bool SimDesktop::RegisterHotKey(Hwnd hwnd, int id, unsigned modifiers, unsigned vk) {
  if (Failing(SimCall::RegisterHotKey) || !Exists(hwnd)) return false;
  bool no_repeat = (modifiers & kModNoRepeat) != 0;
  if (no_repeat && refuse_no_repeat_) return false;
  // HotKey ignores kModNoRepeat, so ALT+X with and without it are the same combination and the
  // second registration is refused, even for the same window.
  if (HotKey(modifiers, vk)) return false;
  hot_keys_.push_back(Registration{hwnd, id, modifiers & ~kModNoRepeat, vk, no_repeat});
  return true;
}

bool SimDesktop::UnregisterHotKey(Hwnd hwnd, int id) {
  if (Failing(SimCall::UnregisterHotKey)) return false;
  auto it = std::find_if(hot_keys_.begin(), hot_keys_.end(),
                         [&](const Registration& k) { return k.hwnd == hwnd && k.id == id; });
  if (it == hot_keys_.end()) return false;
  hot_keys_.erase(it);
  return true;
}

// Setting a running timer again replaces its interval. Nothing fires by itself: only the
// registration is kept, until KillTimer or DestroyWindow removes it.
bool SimDesktop::SetTimer(Hwnd hwnd, std::uintptr_t id, unsigned ms) {
  if (Failing(SimCall::SetTimer) || !Exists(hwnd)) return false;
  timers_[{hwnd, id}] = ms;
  return true;
}

bool SimDesktop::KillTimer(Hwnd hwnd, std::uintptr_t id) { return timers_.erase({hwnd, id}) != 0; }

// Sent keys take the same path as typed ones, so they change keys_down_ and can be swallowed by a
// hot key; only the sent mark differs.
bool SimDesktop::SendKeys(const KeyInput* keys, std::size_t count) {
  if (Failing(SimCall::SendKeys)) return false;
  for (std::size_t i = 0; i < count; ++i) Keystroke(SimKey{keys[i].vk, keys[i].up, true});
  return true;
}

// Searches front to back, starting just behind after, so passing the last result back finds the
// next match. A null class or caption matches anything, and an unknown after ends the search with
// 0.
Hwnd SimDesktop::FindTopLevel(Hwnd after, const wchar_t* cls, const wchar_t* caption) {
  auto it = z_.begin();
  if (after != 0) {
    Window* w = Find(after);
    if (!w) return 0;
    it = std::next(w->z);
  }
  for (; it != z_.end(); ++it) {
    const Window& w = windows_.at(*it);
    if ((!cls || w.cls == cls) && (!caption || w.caption == caption)) return *it;
  }
  return 0;
}

unsigned SimDesktop::TimerInterval(Hwnd hwnd, std::uintptr_t id) const {
  auto it = timers_.find({hwnd, id});
  return it == timers_.end() ? 0 : it->second;
}

}  // namespace platform
