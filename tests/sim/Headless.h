// A stand-in for the native layer, for tests: the application and form
// windows exist on a simulated desktop, and the controls keep the state a
// user would see in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace platform {
class SimDesktop;
}  // namespace platform

namespace vcl {
class TButton;
class TForm;
class TListView;
}  // namespace vcl

namespace vcl::headless {

// Makes desktop the window system of the framework and of the program.
void Attach(platform::SimDesktop* desktop);

// A list view control: its rows (a count: the owner keeps the rest), the
// rows selected in it, the rows drawn in grey and those drawn struck out when
// it last drew them, and how often the program wrote to it.
struct ListViewState {
  std::size_t count = 0;
  std::set<std::size_t> selected;
  std::set<std::size_t> grayed;
  std::set<std::size_t> closed;
  int writes = 0;
};
const ListViewState& ListView(const TListView& view);

// The native windows the backend makes. One told to fail is not made, as
// when another program has used up the desktop's heap.
enum class Window { kApplication, kForm, kButton, kListView };
void FailCreation(Window window, bool fail = true);

// A mouse click on a row, with CTRL held or not; the list view takes the focus.
void ClickItem(TListView& view, std::size_t index, bool ctrl = false);
// The left mouse button pressed on the list view and held, or released:
// the control has the mouse capture meanwhile.
void HoldMouse(TListView& view, bool held);
// The form's timer id elapses, if it runs: the framework's own timer or a
// WM_TIMER to the form's handlers.
void FireTimer(TForm& form, std::uintptr_t id);
// The user closes the form (its close box), as the real window procedure
// does it; a minimized form counts as hidden.
void Close(TForm& form);
// A mouse click on a button: it takes the focus and runs OnClick.
void Click(TButton& button);
// The control with the keyboard focus; 0 for none.
platform::Hwnd Focus();

// The message box the default exception handler would show.
const std::string& LastError();
// The window that owned it; 0 for none.
platform::Hwnd LastErrorOwner();
// The notices shown, each "title: text", in the order they came.
const std::vector<std::wstring>& Notices();
// Those still open: neither closed by the program nor by the user.
std::vector<std::wstring> OpenNotices();
// The user closes every open notice (its OK button).
void DismissNotices();

}  // namespace vcl::headless
