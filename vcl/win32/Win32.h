// What the Win32 backend's files share.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/Win32Handle.h"
#include "vcl/Backend.h"
#include "vcl/Forms.h"

namespace vcl::backend {

using platform::ToHWND;
using platform::ToHwnd;

// Layout is stored for 96 DPI; everything scales with the screen.
int Scale(int value);
HFONT FormFont(const TForm& form, bool struck_out = false);
// The form's font struck out, for rows of what is gone; nullptr if none.
HFONT StruckFont(HWND form);

inline std::wstring Widen(const std::string& text, UINT code_page) {
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// Exceptions must not cross the window procedure; they go to the default handler.
template <class F>
LRESULT Guarded(F&& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    Application.HandleException(e);
    return 0;
  }
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
// WM_COMMAND and WM_NOTIFY go to the form's own controls only.
void RouteCommand(TForm& form, WPARAM wparam, LPARAM lparam);
LRESULT RouteNotify(TForm& form, LPARAM lparam);
LRESULT CALLBACK DropPostedSendOnly(int code, WPARAM wparam, LPARAM lparam);
LRESULT OnListViewNotify(TListView& view, NMHDR& header);
// The main form shows: the notices that waited for it come now.
void StartPendingNotices();

}  // namespace vcl::backend
