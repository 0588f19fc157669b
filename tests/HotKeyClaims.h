// What a copy holds at start-up, what its notice tells of each key, and which
// atom references its close leaves, for whoever held a key and whichever
// atoms were there. One table for any form with hot keys: its keys are 0, 1,
// 2 in the order it adds them, and a form of two keys reads the first two.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/sim/SimDesktop.h"
#include "tests/sim/Headless.h"

namespace hotkey_claims {

enum Reason { kWorks, kTakenByCopy, kTakenByProgram, kNoAtom };

struct Case {
  const char* name;
  bool atoms_before = false;       // every key's atom is there, left by a copy that died
  bool copy_runs = false;          // another copy runs and holds every key
  bool copy_window = false;        // the other program's window is another copy's form
  int program_holds = -1;          // the key another program holds
  bool only_first_atom = false;    // the first key's atom was left by a killed copy; no atom can be added
  bool no_repeat_refused = false;  // a system without MOD_NOREPEAT
  Reason reason[3] = {};
  int refs_after_close[3] = {};
};

inline const Case kCases[] = {
    {"all free"},
    {"atoms left by a copy that died", true, false, false, -1, false, false, {}, {1, 1, 1}},
    {"a dead copy's atoms, another program holds the first key", true, false, false, 0, false, false,
     {kTakenByProgram}, {1, 1, 1}},
    {"another program holds the first key", false, false, false, 0, false, false, {kTakenByProgram}},
    {"another program holds the second key", false, false, false, 1, false, false, {kWorks, kTakenByProgram}},
    {"a second copy", false, true, false, -1, false, false, {kTakenByCopy, kTakenByCopy, kTakenByCopy},
     {1, 1, 1}},
    {"another copy's form is there and the first key is taken", false, false, true, 0, false, false,
     {kTakenByCopy}},
    {"no atom could be added but the first key's", false, false, false, -1, true, false,
     {kWorks, kNoAtom, kNoAtom}, {1, 0, 0}},
    {"a system without MOD_NOREPEAT", false, false, false, -1, false, true},
};

// The form under test as the table needs to know it.
template <class Form>
struct Subject {
  std::vector<unsigned> vks;
  std::vector<const char*> atoms;
  std::vector<std::wstring> names;  // as the notice names each key
  std::wstring program;
  std::wstring form_class, form_caption;  // another copy's form is found by them
  std::function<std::unique_ptr<Form>()> start;
  std::function<void(Form&)> close;
  // The form's own checks once it has started, beside the window another program holds keys with.
  std::function<void(platform::SimDesktop&, Form&, platform::Hwnd other)> started = nullptr;
};

inline std::wstring ReasonText(Reason reason, const std::wstring& program) {
  switch (reason) {
    case kTakenByCopy: return L"已被另一个 " + program + L" 占用";
    case kTakenByProgram: return L"已被其他程序占用";
    case kNoAtom: return L"系统未能分配热键标识（全局原子）";
    case kWorks: break;
  }
  return L"";
}

// The notice's line for the key named, or "" when it has none.
inline std::wstring NoticeLine(const std::wstring& notice, const std::wstring& key) {
  std::size_t at = notice.find(key);
  if (at == std::wstring::npos) return {};
  std::size_t end = notice.find(L'\n', at);
  return notice.substr(at, end == std::wstring::npos ? end : end - at);
}

// Each case on a desktop of its own; the caller attaches its own again after.
template <class Form>
void CheckEveryCase(const Subject<Form>& form_under_test) {
  const Subject<Form>& s = form_under_test;
  const std::size_t n = s.vks.size();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    platform::SimDesktop d;
    vcl::headless::Attach(&d);
    platform::Hwnd other = d.CreateWindow("Other");
    std::unique_ptr<Form> first;
    if (c.atoms_before)
      for (const char* atom : s.atoms) d.GlobalAddAtomA(atom);
    if (c.program_holds >= 0) {
      ASSERT_TRUE(d.RegisterHotKey(other, 7, platform::kModAlt, s.vks[c.program_holds]));
    }
    if (c.copy_runs) first = s.start();
    if (c.only_first_atom) {
      d.GlobalAddAtomA(s.atoms[0]);
      d.Fail(platform::SimCall::GlobalAddAtom);
    }
    d.RefuseNoRepeat(c.no_repeat_refused);
    vcl::headless::Attach(&d);  // the notices of this copy only
    if (c.copy_window) d.SetClass(other, s.form_class, s.form_caption);

    std::unique_ptr<Form> form = s.start();
    const auto& notices = vcl::headless::Notices();
    bool all = true;
    for (std::size_t k = 0; k < n; ++k) all = all && c.reason[k] == kWorks;
    ASSERT_EQ(notices.size(), all ? 0u : 1u);
    std::wstring notice = all ? L"" : notices[0];
    if (!all) { EXPECT_NE(notice.find(L"热键冲突"), std::wstring::npos); }
    std::size_t ours = 0;
    for (std::size_t k = 0; k < n; ++k) {
      SCOPED_TRACE(s.atoms[k]);
      auto owner = d.HotKey(platform::kModAlt, s.vks[k]);
      bool works = c.reason[k] == kWorks;
      EXPECT_EQ(owner && owner->hwnd == form->Handle(), works);
      if (works) {
        EXPECT_NE(owner->id, 0);
        EXPECT_EQ(owner->no_repeat, !c.no_repeat_refused);
      }
      ours += works;
      std::wstring line = NoticeLine(notice, s.names[k]);
      if (works) {
        EXPECT_TRUE(line.empty()) << line;
      } else {
        EXPECT_EQ(line, s.names[k] + L"：" + ReasonText(c.reason[k], s.program));
      }
    }
    std::size_t others = (first ? n : 0) + (c.program_holds >= 0 ? 1 : 0);
    EXPECT_EQ(d.HotKeyCount(), ours + others);
    if (s.started) s.started(d, *form, other);

    s.close(*form);
    d.Fail(platform::SimCall::GlobalAddAtom, false);
    for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(d.AtomRefs(s.atoms[k]), c.refs_after_close[k]) << s.atoms[k];
    if (c.program_holds >= 0) { EXPECT_EQ(d.HotKey(platform::kModAlt, s.vks[c.program_holds])->hwnd, other); }
    if (first) {
      for (unsigned vk : s.vks) EXPECT_EQ(d.HotKey(platform::kModAlt, vk)->hwnd, first->Handle());
      s.close(*first);
      for (const char* atom : s.atoms) EXPECT_EQ(d.AtomRefs(atom), 0) << atom;
    }
    form.reset();
    first.reset();
  }
}

}  // namespace hotkey_claims
