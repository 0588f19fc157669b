// Messages from controls to the form's own controls only, and the hook that
// drops notifications another program posted.
#include "vcl/win32/Win32.h"

namespace vcl::backend {

void RouteCommand(TForm& form, WPARAM wparam, LPARAM lparam) {
  if (HIWORD(wparam) != BN_CLICKED) return;
  if (TButton* button = form.FindButton(ToHwnd(reinterpret_cast<HWND>(lparam)))) button->Click();
}

// Only sent notifications get here: posted ones are dropped below.
LRESULT RouteNotify(TForm& form, LPARAM lparam) {
  auto& header = *reinterpret_cast<NMHDR*>(lparam);
  TListView* view = form.FindListView(ToHwnd(header.hwndFrom));
  return view ? OnListViewNotify(*view, header) : 0;
}

// Controls send their notifications: one that comes through the queue was
// posted by another program, and its pointer means nothing here. This runs
// for every message loop of the thread, also a message box's or a move's.
LRESULT CALLBACK DropPostedNotify(int code, WPARAM wparam, LPARAM lparam) {
  auto* msg = reinterpret_cast<MSG*>(lparam);
  if (code == HC_ACTION && msg->message == WM_NOTIFY) msg->message = WM_NULL;
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace vcl::backend
