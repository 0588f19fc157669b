#include "app/HotKeys.h"

#include <cstdint>

namespace app {
namespace {

struct HotKeyDef {
  const char* atom;
  unsigned vk;
  const wchar_t* name;  // as the user knows it: the key and its button
};
constexpr HotKeyDef kDefs[3] = {{"MyHotkey1", 0x58, L"ALT+X（隐藏/显示）"},
                                {"MyHotkey2", 0x53, L"ALT+S（选择当前窗口）"},
                                {"MyHotkey3", 0x44, L"ALT+D（取消选择）"}};

// Often enough that a second press right after a release is not taken for
// a repeat (a key takes longer than this to go up and down again).
constexpr unsigned kPollMs = 30;

const wchar_t* Reason(HotKeyFault fault) {
  switch (fault) {
    case HotKeyFault::kTakenByCopy: return L"已被另一个 Orvexa 占用";
    case HotKeyFault::kTakenByProgram: return L"已被其他程序占用";
    case HotKeyFault::kNoAtom: return L"系统未能分配热键标识（全局原子）";
    case HotKeyFault::kNone: break;
  }
  return L"";
}

}  // namespace

const wchar_t kHotKeyNoticeTitle[] = L"Orvexa：热键冲突";

HotKeys::HotKeys(std::int32_t* const (&ids)[3]) {
  for (int i = 0; i < 3; ++i) keys_[i].id = ids[i];
}

void HotKeys::Claim(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  bool found[3];
  for (int i = 0; i < 3; ++i) {
    Key& k = keys_[i];
    *k.id = ws.GlobalFindAtomA(kDefs[i].atom);
    found[i] = *k.id != 0;
    if (!found[i]) {
      *k.id = ws.GlobalAddAtomA(kDefs[i].atom);
      k.atom_added = *k.id != 0;
    }
  }
  for (int i = 0; i < 3; ++i) {
    Key& k = keys_[i];
    // Without an atom there is no id: registering 0 for two keys would make
    // one press fire both.
    if (*k.id == 0)
      k.fault = HotKeyFault::kNoAtom;
    else if (!Register(ws, hwnd, i))
      k.fault = found[i] ? HotKeyFault::kTakenByCopy : HotKeyFault::kTakenByProgram;
  }
}

// Without auto-repeat where the system has the flag; a system that refuses
// it gets the plain key.
bool HotKeys::Register(platform::WindowSystem& ws, platform::Hwnd hwnd, int key) {
  unsigned vk = kDefs[key].vk;
  Key& k = keys_[key];
  k.registered = ws.RegisterHotKey(hwnd, *k.id, platform::kModAlt | platform::kModNoRepeat, vk) ||
                 ws.RegisterHotKey(hwnd, *k.id, platform::kModAlt, vk);
  return k.registered;
}

void HotKeys::Release(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  if (released_) return;
  released_ = true;
  ws.KillTimer(hwnd, kReleaseTimer);
  // The copy that held a hot key owns its atom, whether it added it or found
  // it left by a copy that was killed; a copy that got no hot key found a
  // running copy's atom and leaves it alone, unless it added the atom itself
  // (another program holds the key).
  bool owned[3];
  for (int i = 0; i < 3; ++i) {
    Key& k = keys_[i];
    owned[i] = *k.id != 0 && (ws.UnregisterHotKey(hwnd, *k.id) || k.atom_added);
    k.registered = false;
  }
  for (int i = 0; i < 3; ++i)
    if (owned[i]) ws.GlobalDeleteAtom(static_cast<platform::Atom>(*keys_[i].id));
}

// Wine ignores MOD_NOREPEAT: a held key sends WM_HOTKEY at the repeat rate.
// A key counts as pressed again only once it has been seen up since it was
// last answered; the timer looks while any key is held.
int HotKeys::Press(platform::WindowSystem& ws, platform::Hwnd hwnd, std::uintptr_t id) {
  for (int i = 0; i < 3; ++i) {
    Key& k = keys_[i];
    if (!k.registered || static_cast<std::uintptr_t>(static_cast<std::uint32_t>(*k.id)) != id) continue;
    if (k.held) return -1;
    // Without the timer the key would never be seen up: answer every press.
    k.held = ws.SetTimer(hwnd, kReleaseTimer, kPollMs);
    return i;
  }
  return -1;
}

void HotKeys::Poll(platform::WindowSystem& ws, platform::Hwnd hwnd) {
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    Key& k = keys_[i];
    if (k.held && !ws.IsKeyDown(kDefs[i].vk)) k.held = false;
    any = any || k.held;
  }
  if (!any) ws.KillTimer(hwnd, kReleaseTimer);
}

std::wstring HotKeys::Notice() const {
  std::wstring lines;
  int failed = 0;
  bool copy = false;
  for (int i = 0; i < 3; ++i) {
    if (keys_[i].fault == HotKeyFault::kNone) continue;
    lines += std::wstring(kDefs[i].name) + L"：" + Reason(keys_[i].fault) + L"\n";
    ++failed;
    copy = copy || keys_[i].fault == HotKeyFault::kTakenByCopy;
  }
  if (failed == 0) return {};
  std::wstring text = L"下列热键在这个 Orvexa 中不起作用（热键冲突）：\n\n" + lines + L"\n";
  if (failed < 3) text += L"其余热键照常可用，";
  text += L"窗口上的按钮都能用。";
  if (copy) text += L"\n关闭另一个 Orvexa 后重新启动本程序，即可使用这些热键。";
  return text;
}

}  // namespace app
