#include "vcl/HotKeys.h"

#include "platform/Current.h"

namespace vcl {
namespace {

// Often enough that the next press of a held key, once it is let go, is
// seen as one.
constexpr unsigned kReleaseMs = 30;
// A key freed elsewhere works here within this.
constexpr unsigned kTakeOverMs = 1000;
// Presses are acted on at least this far apart: an action shows and hides
// other programs' windows when their threads get to it, and the next press
// decides by what is visible.
constexpr unsigned kPaceMs = 50;
// Auto-repeat starts at least 250 ms after a key goes down (the shortest
// keyboard delay): a message posted sooner after the last press that acted
// is a press of its own, even if the key reads down again by then.
constexpr std::uint32_t kSoonerThanRepeatMs = 200;

const wchar_t* Reason(THotKeyFault fault) {
  switch (fault) {
    case THotKeyFault::hfTakenByProgram: return L"已被其他程序占用";
    case THotKeyFault::hfNoAtom: return L"系统未能分配热键标识（全局原子）";
    case THotKeyFault::hfTakenByCopy:
    case THotKeyFault::hfNone: break;
  }
  return L"";
}

// "ALT+X（隐藏/显示）": the key and its button's caption without the key.
std::wstring KeyName(unsigned vk, const std::wstring& caption) {
  return L"ALT+" + std::wstring(1, static_cast<wchar_t>(vk)) + L"（" + caption.substr(0, caption.find(L'(')) +
         L"）";
}

bool IdIs(std::int32_t id, std::uintptr_t wparam) {
  return id != 0 && static_cast<std::uintptr_t>(static_cast<std::uint32_t>(id)) == wparam;
}

}  // namespace

THotKeys::THotKeys(TForm& owner, std::wstring program) : owner_(owner), program_(std::move(program)) {
  owner_.AddPart(*this);
}

THotKeys::~THotKeys() {
  owner_.RemovePart(*this);
  try {
    Release();
  } catch (...) {  // no window system left to release in
  }
}

void THotKeys::Add(const char* atom, unsigned vk, TButton& button) {
  keys_.push_back(Key{atom, vk, &button});
}

void THotKeys::Claim() {
  claimed_ = true;
  try {
    for (Key& k : keys_) FindOrAddAtom(k);
    for (Key& k : keys_) Register(k);
    bool missing = false;
    for (const Key& k : keys_) missing = missing || !k.registered;
    if (missing) platform::Current().SetTimer(owner_.Handle(), kTakeOverTimer, kTakeOverMs);
    told_ = Notice();
    if (!told_.empty()) notice_ = Application.ShowNotice(NoticeTitle(), told_);
  } catch (...) {
    Release();
    throw;
  }
}

// An atom that is there already may be another copy's or any program's: it
// is used, but only a reference this copy added is this copy's to delete.
void THotKeys::FindOrAddAtom(Key& k) {
  if (k.atom_added) return;
  platform::WindowSystem& ws = platform::Current();
  k.id = ws.GlobalFindAtomA(k.atom);
  if (k.id == 0) {
    k.id = ws.GlobalAddAtomA(k.atom);
    k.atom_added = k.id != 0;
  }
}

// Without auto-repeat where the system has the flag; a system that refuses
// it gets the plain key. Without an atom there is no id: registering 0 for
// two keys would make one press fire both.
void THotKeys::Register(Key& k) {
  platform::WindowSystem& ws = platform::Current();
  platform::Hwnd hwnd = owner_.Handle();
  if (k.id == 0) {
    k.fault = THotKeyFault::hfNoAtom;
    return;
  }
  k.registered = ws.RegisterHotKey(hwnd, k.id, platform::kModAlt | platform::kModNoRepeat, k.vk) ||
                 ws.RegisterHotKey(hwnd, k.id, platform::kModAlt, k.vk);
  if (k.registered)
    k.fault = THotKeyFault::hfNone;
  else
    k.fault = AnotherCopyRuns() ? THotKeyFault::hfTakenByCopy : THotKeyFault::hfTakenByProgram;
}

// Another copy is running when its form is there: a window of this form's
// class and caption that is not this one. A copy that died left no window.
bool THotKeys::AnotherCopyRuns() {
  platform::WindowSystem& ws = platform::Current();
  const std::wstring cls = owner_.ClassName();
  platform::Hwnd self = owner_.Handle();
  for (platform::Hwnd w = ws.FindTopLevel(0, cls.c_str(), owner_.Caption.c_str()); w;
       w = ws.FindTopLevel(w, cls.c_str(), owner_.Caption.c_str()))
    if (w != self) return true;
  return false;
}

void THotKeys::Release() {
  if (!claimed_ || released_) return;
  released_ = true;
  platform::WindowSystem& ws = platform::Current();
  if (owner_.HandleAllocated()) {
    platform::Hwnd hwnd = owner_.Handle();
    ws.KillTimer(hwnd, kReleaseTimer);
    ws.KillTimer(hwnd, kTakeOverTimer);
    ws.KillTimer(hwnd, kPaceTimer);
    waiting_.clear();
    pacing_ = false;
    for (Key& k : keys_)
      if (k.registered) ws.UnregisterHotKey(hwnd, k.id);
  }
  for (Key& k : keys_) {
    k.registered = false;
    if (k.atom_added) ws.GlobalDeleteAtom(static_cast<platform::Atom>(k.id));
    k.atom_added = false;
  }
}

bool THotKeys::Handles(unsigned msg) const { return msg == platform::kWmHotKey || msg == platform::kWmTimer; }

bool THotKeys::Dispatch(TMessage& m) {
  if (m.Msg == platform::kWmTimer) {
    if (m.WParam == kReleaseTimer) WatchReleases();
    if (m.WParam == kTakeOverTimer) TakeOver();
    if (m.WParam == kPaceTimer) ActOnNext();
    return m.WParam == kReleaseTimer || m.WParam == kTakeOverTimer || m.WParam == kPaceTimer;
  }
  if (released_) return false;
  for (Key& k : keys_)
    if (k.registered && IdIs(k.id, m.WParam)) {
      Press(k);
      return true;
    }
  return false;
}

// Some systems (Wine) ignore MOD_NOREPEAT: a held key sends WM_HOTKEY at the
// keyboard's repeat rate. A message whose key is down while it is held is
// such a repeat, unless it was posted too soon after the last press to be
// one. One whose key is already up is a whole press, however quickly it
// followed the last: a macro tool's keys are up before their messages are
// read, or down again for its next press.
void THotKeys::Press(Key& k) {
  platform::WindowSystem& ws = platform::Current();
  const std::uint32_t posted = ws.MessageTime();
  bool down = ws.IsKeyDown(k.vk);
  if (down && k.held && posted - k.acted_at >= kSoonerThanRepeatMs) return;
  k.acted_at = posted;
  // Without the timer the key would never be seen up: every press acts.
  k.held = down && ws.SetTimer(owner_.Handle(), kReleaseTimer, kReleaseMs);
  // The hot key took its letter from the window in front, which would take
  // the ALT release for a lone ALT and arm its menu bar.
  if (ws.IsKeyDown(platform::kVkMenu)) {
    const platform::KeyInput mask[] = {{kMaskKey, false}, {kMaskKey, true}};
    ws.SendKeys(mask, 2);
  }
  Act(static_cast<std::size_t>(&k - keys_.data()));
}

// Without the timer there is no pacing: every press acts at once.
void THotKeys::Act(std::size_t key) {
  if (pacing_) {
    waiting_.push_back(key);
    return;
  }
  pacing_ = platform::Current().SetTimer(owner_.Handle(), kPaceTimer, kPaceMs);
  keys_[key].button->Click();
}

void THotKeys::ActOnNext() {
  if (waiting_.empty()) {
    pacing_ = false;
    platform::Current().KillTimer(owner_.Handle(), kPaceTimer);
    return;
  }
  std::size_t key = waiting_.front();
  waiting_.pop_front();
  keys_[key].button->Click();
}

void THotKeys::WatchReleases() {
  platform::WindowSystem& ws = platform::Current();
  bool any = false;
  for (Key& k : keys_) {
    if (k.held && !ws.IsKeyDown(k.vk)) k.held = false;
    any = any || k.held;
  }
  if (!any) ws.KillTimer(owner_.Handle(), kReleaseTimer);
}

// A copy that closed or died freed its keys (and may have deleted the atoms).
void THotKeys::TakeOver() {
  if (released_) return;
  bool missing = false;
  for (Key& k : keys_) {
    if (k.registered) continue;
    FindOrAddAtom(k);
    Register(k);
    missing = missing || !k.registered;
  }
  if (!missing) platform::Current().KillTimer(owner_.Handle(), kTakeOverTimer);
  Retell();
}

// An open notice never names a key that works now, or a holder gone: it
// closes once every key works, and one saying what is true now takes its
// place otherwise. One the user closed stays closed, so nothing comes up
// again and again.
void THotKeys::Retell() {
  std::wstring text = Notice();
  if (notice_ == 0 || text == told_) return;
  told_ = text;
  bool open = Application.CloseNotice(notice_);
  notice_ = 0;
  if (open && !text.empty()) notice_ = Application.ShowNotice(NoticeTitle(), text);
}

std::wstring THotKeys::NoticeTitle() const { return program_ + L"：热键冲突"; }

std::wstring THotKeys::Notice() const {
  std::wstring lines;
  std::size_t failed = 0;
  bool copy = false;
  for (const Key& k : keys_) {
    if (k.fault == THotKeyFault::hfNone) continue;
    copy = copy || k.fault == THotKeyFault::hfTakenByCopy;
    std::wstring reason = k.fault == THotKeyFault::hfTakenByCopy ? L"已被另一个 " + program_ + L" 占用" : Reason(k.fault);
    lines += KeyName(k.vk, k.button->Caption) + L"：" + reason + L"\n";
    ++failed;
  }
  if (failed == 0) return {};
  std::wstring text = L"下列热键在这个 " + program_ + L" 中暂时不起作用（热键冲突）：\n\n" + lines + L"\n";
  if (failed < keys_.size()) text += L"其余热键照常可用，";
  text += L"窗口上的按钮都能用。\n";
  text += L"这些热键一旦空出";
  if (copy) text += L"（例如另一个 " + program_ + L" 关闭后）";
  text += L"，本程序会自动接管，不必重新启动。";
  return text;
}

}  // namespace vcl
