// Messages from controls to the form's own controls only, and the hook that
// drops what another program posted that is only ever sent.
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

namespace {

// Controls send their notifications, the common controls' requests (list
// view, header, button...) are sent for their answer, and a window's end is
// sent by DestroyWindow: one that comes through the queue was posted by
// another program.
bool OnlyEverSent(UINT msg) {
  return msg == WM_NOTIFY || msg == WM_DESTROY || msg == WM_NCDESTROY || (msg >= LVM_FIRST && msg <= CCM_LAST);
}

}  // namespace

// Runs for every message loop of the thread, also a message box's or a move's.
LRESULT CALLBACK DropPostedSendOnly(int code, WPARAM wparam, LPARAM lparam) {
  auto* msg = reinterpret_cast<MSG*>(lparam);
  if (code == HC_ACTION && OnlyEverSent(msg->message)) msg->message = WM_NULL;
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace vcl::backend
