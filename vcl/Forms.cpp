#include "vcl/Forms.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "vcl/Backend.h"
#include "platform/Current.h"

namespace vcl {
namespace {

// Without <stdexcept>'s strings, which add to the exe.
class EWindowCreation : public std::exception {
 public:
  const char* what() const noexcept override { return "Error creating window handle"; }
};

}  // namespace

TApplication Application;

TForm::TForm() = default;

TForm::~TForm() {
  if (handle_) backend::DestroyFormWindow(*this, handle_);
}

// A window that cannot be made throws: a null handle kept would be made
// again by every control asking for its parent. A control that cannot be
// made takes the form's window with it.
platform::Hwnd TForm::Handle() {
  if (handle_) return handle_;
  platform::Hwnd owner = owned_by_application_ ? Application.Handle() : 0;
  handle_ = backend::CreateFormWindow(*this, owner);
  if (!handle_) throw EWindowCreation();
  try {
    for (TControl* c : controls_) {
      c->CreateHandle(*this);
      if (!c->handle_) throw EWindowCreation();
    }
  } catch (...) {
    backend::DestroyFormWindow(*this, std::exchange(handle_, 0));
    for (TControl* c : controls_) c->handle_ = 0;
    throw;
  }
  return handle_;
}

// Painting, closing and the window's end are the framework's own: their
// handlers run within that handling (DoPaint, DoClose, WindowDestroyed).
bool TForm::Dispatch(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t& result) {
  if (msg == platform::kWmTimer && DoTimer(wparam)) return true;
  if (msg == kWmPaint || msg == kWmClose || msg == kWmNcDestroy) return false;
  for (TFormPart* part : parts_)
    if (part->Handles(msg)) {
      result = Perform(msg, wparam, lparam);
      return true;
    }
  return false;
}

std::intptr_t TForm::Perform(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  TMessage m{msg, wparam, lparam, 0};
  for (TFormPart* part : parts_)
    if (part->Handles(msg) && part->Dispatch(m)) return m.Result;
  return m.Result;
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

// Without the timer OnActivate comes at once, as it would without a click.
void TForm::DoActivate(bool by_click) {
  if (by_click && handle_ && !closed_) activate_due_ = platform::Current().SetTimer(handle_, kActivateTimer, 10);
  if (by_click && activate_due_) return;
  if (OnActivate) OnActivate(this);
}

bool TForm::ActivateAfterClick() {
  if (activate_due_ && backend::MouseHeld(*this)) return true;
  platform::Current().KillTimer(handle_, kActivateTimer);
  if (!std::exchange(activate_due_, false)) return true;  // posted by someone else, or left over
  if (OnActivate) OnActivate(this);
  return true;
}

// The framework's own timer: OnActivate after a click.
bool TForm::DoTimer(std::uintptr_t id) {
  if (id == kActivateTimer) return ActivateAfterClick();
  return false;
}

void TForm::DoPaint() {
  Perform(kWmPaint);
  if (OnPaint) OnPaint(this);
}

TCloseAction TForm::DoClose() {
  if (closed_) return TCloseAction::caFree;
  Perform(kWmClose);
  TCloseAction action = TCloseAction::caFree;  // the main form: the program ends
  if (OnClose) OnClose(this, action);
  closed_ = action == TCloseAction::caFree;
  return action;
}

// The rules live here alone, so the tests' backend runs the ones the real window does.
void TForm::UserClose(TClosingWindow& window) {
  TCloseAction action = DoClose();
  if (action == TCloseAction::caHide) window.Hide();
  if (action == TCloseAction::caMinimize) window.Minimize();
  if (action == TCloseAction::caFree) window.Destroy();
}

void TForm::WindowDestroyed() {
  handle_ = 0;
  for (TControl* c : controls_) c->handle_ = 0;
  Perform(kWmNcDestroy);
}

void TForm::CloseForExit() {
  DoClose();
  closed_ = true;  // whatever OnClose said: the program ends anyway
}

void TApplication::Initialize() {}

platform::Hwnd TApplication::Handle() {
  if (!handle_) handle_ = backend::CreateApplicationWindow(Title);
  if (!handle_) throw EWindowCreation();
  return handle_;
}

void TApplication::Run() {
  if (!MainForm) return;
  MainForm->Handle();
  backend::RunMessageLoop(*this, *MainForm);
  MainForm->CloseForExit();  // the loop also ends on a WM_QUIT from elsewhere
}

// Owned by the main form while its window lives.
void TApplication::HandleException(const std::exception& e) {
  backend::ShowException(MainForm && MainForm->HandleAllocated() ? MainForm->Handle() : 0, e.what());
}

// The last made first: a form may use one made before it. No message to
// the application window meanwhile takes a form that goes for the main one.
void TApplication::FreeForms() {
  MainForm = nullptr;
  while (!forms_.empty()) forms_.pop_back();
}

int TApplication::ShowNotice(const std::wstring& title, const std::wstring& text) {
  return backend::ShowNotice(title, text);
}

bool TApplication::CloseNotice(int id) { return backend::CloseNotice(id); }

ScopedWindowSystem::ScopedWindowSystem(platform::WindowSystem& system) { platform::SetCurrent(&system); }

ScopedWindowSystem::~ScopedWindowSystem() {
  Application.FreeForms();
  platform::SetCurrent(nullptr);
}

}  // namespace vcl
