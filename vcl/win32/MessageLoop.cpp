// The message loop, and the error box that the exception guard shows.
#include "vcl/win32/Scoped.h"
#include "vcl/win32/Win32.h"

namespace vcl::backend {
namespace {

// The control the primary button last went down on: Wine's list view takes
// no capture for a press on a row, so the press is noted as it comes.
HWND pressed_on = nullptr;

void NotePress(const MSG& msg) {
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) pressed_on = msg.hwnd;
  if (msg.message == WM_LBUTTONUP) pressed_on = nullptr;
}

}  // namespace

bool MouseHeld(TForm& form) {
  HWND form_hwnd = ToHWND(form.Handle());
  HWND held = GetCapture();
  if (held && IsChild(form_hwnd, held)) return true;
  int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;  // the primary one
  return pressed_on && IsChild(form_hwnd, pressed_on) && (GetAsyncKeyState(button) & 0x8000);
}

void RunMessageLoop(TApplication& app, TForm& main) {
  HWND form = ToHWND(main.Handle());
  ShowWindow(ToHWND(app.Handle()), SW_SHOWNORMAL);
  ShowWindow(form, SW_SHOWNORMAL);
  UpdateWindow(form);
  StartPendingNotices();
  win32::ScopedHook drop_posted_send_only(WH_GETMESSAGE, DropPostedSendOnly);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    NotePress(msg);
    if (IsDialogMessageW(form, &msg)) continue;  // Tab moves between controls
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void ShowException(platform::Hwnd owner, const std::string& text) {
  HWND hwnd = IsWindow(ToHWND(owner)) ? ToHWND(owner) : nullptr;
  MessageBoxW(hwnd, Widen(text, CP_ACP).c_str(), Widen(Application.Title, 936).c_str(), MB_ICONERROR | MB_OK);
}

}  // namespace vcl::backend
