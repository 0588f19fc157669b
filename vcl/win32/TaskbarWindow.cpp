// The application window: zero-sized but visible, its only job is the
// taskbar button, which it hands on to the main form.
#include "vcl/win32/Win32.h"

namespace vcl::backend {

LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  TForm* main = Application.MainForm;
  HWND main_hwnd = main && main->HandleAllocated() ? ToHWND(main->Handle()) : nullptr;
  switch (msg) {
    case WM_CLOSE:  // "Close window" on the taskbar button
      if (main_hwnd) PostMessageW(main_hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SIZE:  // minimized or restored, e.g. from the taskbar: the form goes with it
      if (main_hwnd && wparam == SIZE_MINIMIZED) ShowWindow(main_hwnd, SW_HIDE);
      if (main_hwnd && wparam == SIZE_RESTORED && !IsWindowVisible(main_hwnd)) {
        ShowWindow(main_hwnd, SW_SHOW);
        SetForegroundWindow(main_hwnd);
      }
      return 0;
    case WM_ACTIVATE:  // the taskbar button activates us; the form takes over
      if (LOWORD(wparam) != WA_INACTIVE && main_hwnd && IsWindowVisible(main_hwnd) && !IsIconic(hwnd))
        SetActiveWindow(main_hwnd);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace vcl::backend
