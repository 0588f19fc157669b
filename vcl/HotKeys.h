// A form's global hot keys: each ALT+key is named by a global atom and
// clicks one of the form's buttons. Claimed and released with the form; a
// distinct press always acts and a held key acts once; the ALT release that
// follows arms no menu in the window in front; keys held elsewhere are taken
// over once they are free, and the notice of them follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "vcl/Forms.h"

namespace vcl {

// Why a hot key does not work (yet) in this copy.
enum class THotKeyFault { hfNone, hfTakenByCopy, hfTakenByProgram, hfNoAtom };

class THotKeys : TFormPart {
 public:
  // The form's timers: one watches held keys for their release, one retries
  // the keys held elsewhere. Apart from any timer of the form's own.
  static constexpr std::uintptr_t kReleaseTimer = 0x484B;
  static constexpr std::uintptr_t kTakeOverTimer = 0x484C;
  // Acts on presses that came too soon after the last one.
  static constexpr std::uintptr_t kPaceTimer = 0x484D;
  // Unassigned: pressed and released while ALT is down, it makes the ALT
  // release an ordinary one instead of a lone ALT that arms the menu bar.
  static constexpr unsigned kMaskKey = 0xE8;

  // program names this program in the notice ("another <program>").
  THotKeys(TForm& owner, std::wstring program);
  ~THotKeys() override;  // releases what is still claimed
  THotKeys(const THotKeys&) = delete;
  THotKeys& operator=(const THotKeys&) = delete;

  // ALT+vk clicks button; the atom names the key.
  void Add(const char* atom, unsigned vk, TButton& button);
  // The key's id, in the order added: its atom while claimed, else 0.
  std::int32_t Id(std::size_t key) const { return keys_.at(key).id; }
  // The atoms, then the registrations; the user is told of the keys that do
  // not work. Leaves nothing claimed if it throws.
  void Claim();
  // Once: unregisters the keys and deletes the atom references it added.
  void Release();
  THotKeyFault Fault(std::size_t key) const { return keys_.at(key).fault; }
  // The notice's text: empty when every key works.
  std::wstring Notice() const;
  std::wstring NoticeTitle() const;

 private:
  struct Key {
    const char* atom;
    unsigned vk;
    TButton* button;
    std::int32_t id = 0;  // the atom, while claimed
    bool atom_added = false;  // this copy added a reference: it deletes it
    bool registered = false;
    bool held = false;  // acted on while down, not yet seen up
    std::uint32_t acted_at = 0;  // when the press last acted on was posted
    THotKeyFault fault = THotKeyFault::hfNone;
  };

  bool Handles(unsigned msg) const override;
  bool Dispatch(TMessage& message) override;
  void FindOrAddAtom(Key& key);
  void Register(Key& key);
  bool AnotherCopyRuns();
  void Press(Key& key);
  void Act(std::size_t key);
  void ActOnNext();
  void WatchReleases();
  void TakeOver();
  void Retell();

  TForm& owner_;
  std::wstring program_;
  std::vector<Key> keys_;
  std::deque<std::size_t> waiting_;  // presses not yet acted on, in order
  bool pacing_ = false;  // a press acted on moments ago
  int notice_ = 0;  // the notice shown, while it may still be open
  std::wstring told_;  // its text
  bool claimed_ = false;
  bool released_ = false;
};

}  // namespace vcl
