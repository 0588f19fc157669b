#include "vcl/Forms.h"

#include <cstdint>

#include "vcl/AtExit.h"
#include "vcl/Backend.h"

namespace vcl {

TApplication Application;

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::CreateHandle(TForm& parent) { handle_ = backend::CreateButton(parent, *this); }

void TListView::CreateHandle(TForm& parent) {
  handle_ = backend::CreateListView(parent, *this);
  ItemsReset();
}

void TListView::SelectionChangedByUser(int first, int last, bool selected) {
  int count = static_cast<int>(source_.Count());
  if (pushing_ || first < 0 || first > last || first >= count) return;
  source_.SetSelected(first, last < count ? last : count - 1, selected);
}

void TListView::ItemsReset() {
  if (!handle_) return;
  pushing_ = true;
  AtExit pushed{[this] { pushing_ = false; }};
  backend::ListViewReset(*this);
}

void TListView::ItemChanged(std::size_t index) {
  if (!handle_) return;
  pushing_ = true;
  AtExit pushed{[this] { pushing_ = false; }};
  backend::ListViewRowChanged(*this, index);
}

TForm::TForm() = default;

TForm::~TForm() {
  if (handle_) backend::DestroyFormWindow(*this, handle_);
}

platform::Hwnd TForm::Handle() {
  if (handle_) return handle_;
  platform::Hwnd owner = owned_by_application_ ? Application.Handle() : 0;
  handle_ = backend::CreateFormWindow(*this, owner);
  for (TControl* c : controls_) c->CreateHandle(*this);
  return handle_;
}

bool TForm::HasMessageHandler(unsigned msg) const {
  if (handlers_.count(msg)) return true;
  for (TFormPart* part : parts_)
    if (part->Handles(msg)) return true;
  return false;
}

std::intptr_t TForm::Perform(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam) {
  TMessage m{msg, wparam, lparam, 0};
  for (TFormPart* part : parts_)
    if (part->Handles(msg) && part->Dispatch(m)) return m.Result;
  auto it = handlers_.find(msg);
  if (it != handlers_.end()) it->second(m);
  return m.Result;
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TForm::DoPaint() {
  if (OnPaint) OnPaint(this);
}

bool TForm::DoClose() {
  if (closed_) return true;
  TCloseAction action = TCloseAction::caFree;  // the main form: the program ends
  if (OnClose) OnClose(this, action);
  closed_ = action != TCloseAction::caNone;
  return closed_;
}

void TForm::CloseForExit() {
  DoClose();
  closed_ = true;  // whatever OnClose said: the program ends anyway
}

void TApplication::Initialize() {}

platform::Hwnd TApplication::Handle() {
  if (!handle_) handle_ = backend::CreateApplicationWindow(Title);
  return handle_;
}

void TApplication::Run() {
  if (!MainForm) return;
  MainForm->Handle();
  backend::RunMessageLoop(*this, *MainForm);
  MainForm->CloseForExit();  // the loop also ends on a WM_QUIT from elsewhere
}

void TApplication::HandleException(const std::exception& e) { backend::ShowException(e.what()); }

void TApplication::ShowNotice(const std::wstring& title, const std::wstring& text) {
  backend::ShowNotice(title, text);
}

}  // namespace vcl
