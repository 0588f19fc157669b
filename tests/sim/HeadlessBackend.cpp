#include "vcl/Backend.h"
#include "vcl/Forms.h"

#include <cstdint>

#include "platform/Current.h"
#include "tests/sim/Headless.h"
#include "tests/sim/SimDesktop.h"

namespace vcl {
namespace {

platform::SimDesktop* desktop = nullptr;
std::map<platform::Hwnd, headless::ListViewState> list_views;
platform::Hwnd focus = 0;
platform::Hwnd capture = 0;  // the control the mouse is held down on
platform::Hwnd last_control = 0x7F000000;  // child windows, which the simulated desktop does not keep
std::string last_error;
platform::Hwnd last_error_owner = 0;
std::vector<std::wstring> notices;
std::map<int, std::wstring> open_notices;  // by id
int last_notice = 0;
std::set<headless::Window> failing;

platform::SimDesktop& Desktop() {
  if (!desktop) throw std::logic_error("no simulated desktop attached");
  return *desktop;
}

headless::ListViewState& State(const TListView& view) { return list_views.at(view.Handle()); }

// One row's state set as the control does it, with the notification that follows.
void SetItem(TListView& view, std::size_t index, bool selected) {
  std::set<std::size_t>& in = State(view).selected;
  if (selected ? !in.insert(index).second : in.erase(index) == 0) return;
  view.SelectionChangedByUser(static_cast<int>(index), static_cast<int>(index), selected);
}

// A row is drawn again after every write that names it.
void Draw(TListView& view, std::size_t index) {
  auto mark = [index](std::set<std::size_t>& rows, bool in) {
    if (in)
      rows.insert(index);
    else
      rows.erase(index);
  };
  mark(State(view).grayed, view.Grayed(index));
  mark(State(view).closed, view.Closed(index));
}

// Clears every selected row but keep.
void ClearItems(TListView& view, std::size_t keep = SIZE_MAX) {
  for (std::size_t i : std::set<std::size_t>(State(view).selected))
    if (i != keep) SetItem(view, i, false);
}

}  // namespace

void headless::Attach(platform::SimDesktop* d) {
  desktop = d;
  platform::SetCurrent(d);
  list_views.clear();
  focus = 0;
  capture = 0;
  last_error.clear();
  last_error_owner = 0;
  notices.clear();
  open_notices.clear();
  failing.clear();
}

void headless::FailCreation(Window window, bool fail) {
  if (fail)
    failing.insert(window);
  else
    failing.erase(window);
}

const headless::ListViewState& headless::ListView(const TListView& view) { return State(view); }

void headless::ClickItem(TListView& view, std::size_t index, bool ctrl) {
  focus = view.Handle();
  if (index >= State(view).count) return;
  bool was = State(view).selected.count(index) != 0;
  if (!ctrl) ClearItems(view, index);
  SetItem(view, index, !ctrl || !was);
}

void headless::Click(TButton& button) {
  focus = button.Handle();
  button.Click();
}

void headless::HoldMouse(TListView& view, bool held) {
  if (held) focus = view.Handle();
  capture = held ? view.Handle() : 0;
}

void headless::FireTimer(TForm& form, std::uintptr_t id) {
  if (!Desktop().TimerRunning(form.Handle(), id)) return;
  std::intptr_t result = 0;
  form.Dispatch(platform::kWmTimer, id, 0, result);
}

namespace {
// The simulated desktop has no minimized windows: one minimized counts as hidden.
class SimClosingWindow final : public TClosingWindow {
 public:
  explicit SimClosingWindow(TForm& form) : form_(form) {}
  void Hide() override { Desktop().ShowWindow(form_.Handle(), platform::kSwHide); }
  void Minimize() override { Hide(); }
  void Destroy() override {
    Desktop().DestroyWindow(form_.Handle());
    form_.WindowDestroyed();
  }

 private:
  TForm& form_;
};
}  // namespace

// The form's handlers first, as the window procedure asks them before its own WM_CLOSE.
void headless::Close(TForm& form) {
  std::intptr_t result = 0;
  if (form.Dispatch(kWmClose, 0, 0, result)) return;
  SimClosingWindow window(form);
  form.UserClose(window);
}

platform::Hwnd headless::Focus() { return focus; }
const std::string& headless::LastError() { return last_error; }
platform::Hwnd headless::LastErrorOwner() { return last_error_owner; }
const std::vector<std::wstring>& headless::Notices() { return notices; }

std::vector<std::wstring> headless::OpenNotices() {
  std::vector<std::wstring> out;
  for (const auto& [id, notice] : open_notices) out.push_back(notice);
  return out;
}

void headless::DismissNotices() { open_notices.clear(); }

namespace backend {

platform::Hwnd CreateApplicationWindow(const std::string& title) {
  if (failing.count(headless::Window::kApplication)) return 0;
  return Desktop().CreateWindow(title, backend::kApplicationStyle, platform::SimDesktop::kUiThread);
}

platform::Hwnd CreateFormWindow(TForm& form, platform::Hwnd) {
  if (failing.count(headless::Window::kForm)) return 0;
  platform::Hwnd hwnd = Desktop().CreateWindow("Orvexa", backend::kFormStyle, platform::SimDesktop::kUiThread);
  Desktop().SetClass(hwnd, form.ClassName(), form.Caption);
  return hwnd;
}

void DestroyFormWindow(TForm&, platform::Hwnd hwnd) {
  if (desktop) desktop->DestroyWindow(hwnd);
}

// A child window is made in its parent's window, which the real one asks
// the form for; without one it is not made.
platform::Hwnd CreateButton(TForm& parent, TButton&) {
  if (!parent.Handle() || failing.count(headless::Window::kButton)) return 0;
  return ++last_control;
}

platform::Hwnd CreateListView(TForm& parent, TListView&) {
  if (!parent.Handle() || failing.count(headless::Window::kListView)) return 0;
  list_views[++last_control] = {};
  return last_control;
}

void ListViewReset(TListView& view) {
  ++State(view).writes;
  State(view).count = view.Count();
  State(view).grayed.clear();
  State(view).closed.clear();
  ClearItems(view);
  for (std::size_t i = 0; i < State(view).count; ++i) {
    if (view.Selected(i)) SetItem(view, i, true);
    Draw(view, i);
  }
}

void ListViewRowChanged(TListView& view, std::size_t index) {
  ++State(view).writes;
  SetItem(view, index, view.Selected(index));
  Draw(view, index);
}

namespace {
// The simulated desktop already leaves out the program's own windows, as
// the hook's flag does, and has top-level windows only.
class SimWatch final : public TDesktopWatch {
 public:
  SimWatch(platform::SimDesktop& desktop, std::function<void()> changed)
      : desktop_(desktop), id_(desktop.Watch([changed](platform::SimEvent, platform::Hwnd) { changed(); })) {}
  ~SimWatch() override { desktop_.Unwatch(id_); }

 private:
  platform::SimDesktop& desktop_;
  int id_;
};
}  // namespace

std::unique_ptr<TDesktopWatch> WatchDesktop(std::function<void()> changed) {
  return std::make_unique<SimWatch>(Desktop(), std::move(changed));
}

bool MouseHeld(TForm& form) { return capture != 0 && form.FindListView(capture) != nullptr; }

void RunMessageLoop(TApplication&, TForm&) {}
void ShowException(platform::Hwnd owner, const std::string& text) {
  last_error = text;
  last_error_owner = owner;
}
int ShowNotice(const std::wstring& title, const std::wstring& text) {
  notices.push_back(title + L": " + text);
  open_notices[++last_notice] = notices.back();
  return last_notice;
}

bool CloseNotice(int id) { return open_notices.erase(id) != 0; }

}  // namespace backend
}  // namespace vcl
