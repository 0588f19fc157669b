// A form's window: its procedure, what the framework keeps for it, and its end.
#include <map>

#include "vcl/win32/Scoped.h"
#include "vcl/win32/Win32.h"

namespace vcl::backend {
namespace {

static_assert(kWmPaint == WM_PAINT && kWmClose == WM_CLOSE && kWmNcDestroy == WM_NCDESTROY);

// What the framework keeps for each form window: not in the window's user
// data or extra bytes, which any program can overwrite.
struct FormWindow {
  TForm* form;
  HFONT font = nullptr;  // made once, given to every control, deleted with the window
  win32::ScopedFont struck{};  // the same struck out, for the list's rows of closed windows
  HWND focus = nullptr;  // the control that had the focus when the form went inactive
  bool created = false;  // WM_CREATE came
  bool ending = false;   // our own DestroyWindow runs
};

// Never destroyed: forms die as late as the application object does.
std::map<HWND, FormWindow>& FormWindows() {
  static auto* windows = new std::map<HWND, FormWindow>;
  return *windows;
}

FormWindow* FormWindowOf(HWND hwnd) {
  auto it = FormWindows().find(hwnd);
  return it == FormWindows().end() ? nullptr : &it->second;
}

// Creation comes once, and the end from a DestroyWindow on this thread:
// another program can send these messages too (posted ones are dropped
// before they get here). Our own end may run inside another thread's
// message (WM_ENDSESSION), so it is known by the flag.
bool Forged(UINT msg, const FormWindow& window) {
  if (msg == WM_NCCREATE || msg == WM_CREATE) return window.created;
  return (msg == WM_DESTROY || msg == WM_NCDESTROY) && !window.ending && InSendMessage();
}

void EndWindow(HWND hwnd, FormWindow& window) {
  window.ending = true;
  DestroyWindow(hwnd);
}

// After the controls, which used the font to the end.
void OnNcDestroy(HWND hwnd, TForm& form, HFONT font) {
  DeleteObject(font);
  FormWindows().erase(hwnd);
  form.WindowDestroyed();
}

// Another program's UpdateWindow sends a WM_PAINT that can arrive after this
// thread took the queued one for the same invalidation: nothing is left to
// paint then, and a second walk would only double the cost.
void OnPaint(HWND hwnd, TForm& form) {
  bool due = GetUpdateRect(hwnd, nullptr, FALSE) != FALSE;
  win32::ScopedPaint paint(hwnd);
  if (due) form.DoPaint();
}

// Minimizing goes through WM_SYSCOMMAND, where the main form hands it to the application window.
class ClosingWindow final : public TClosingWindow {
 public:
  ClosingWindow(HWND hwnd, FormWindow& window) : hwnd_(hwnd), window_(window) {}
  void Hide() override { ShowWindow(hwnd_, SW_HIDE); }
  void Minimize() override { SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0); }
  void Destroy() override { EndWindow(hwnd_, window_); }

 private:
  HWND hwnd_;
  FormWindow& window_;
};

void OnClose(HWND hwnd, FormWindow& window) {
  ClosingWindow closing(hwnd, window);
  window.form->UserClose(closing);
}

// As a dialog does: the control that had the focus gets it back when the
// form is active again; the first in tab order the first time.
bool RestoreFocus(HWND hwnd, const FormWindow& window) {
  HWND target = window.focus && IsChild(hwnd, window.focus) ? window.focus : GetWindow(hwnd, GW_CHILD);
  if (target) SetFocus(target);
  return target != nullptr;
}

LRESULT OnActivate(HWND hwnd, FormWindow& window, WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd, focus)) window.focus = focus;
  } else {
    window.form->DoActivate(LOWORD(wparam) == WA_CLICKACTIVE);
    if (!HIWORD(wparam) && RestoreFocus(hwnd, window)) return 0;
  }
  return DefWindowProcW(hwnd, WM_ACTIVATE, wparam, lparam);
}

// The session ends once this returns: what the form holds goes now.
void OnEndSession(HWND hwnd, FormWindow& window, WPARAM ending) {
  if (!ending) return;
  window.form->CloseForExit();
  EndWindow(hwnd, window);
}

LRESULT OnSysCommand(HWND hwnd, TForm& form, WPARAM wparam, LPARAM lparam) {
  // The main form minimizes through the application window, which owns it
  // and carries the taskbar button.
  if ((wparam & 0xFFF0) == SC_MINIMIZE && Application.MainForm == &form) {
    ShowWindow(ToHWND(Application.Handle()), SW_MINIMIZE);
    return 0;
  }
  return DefWindowProcW(hwnd, WM_SYSCOMMAND, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE && !FormWindowOf(hwnd))
    FormWindows()[hwnd] = {static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams)};
  FormWindow* window = FormWindowOf(hwnd);
  TForm* form = window ? window->form : nullptr;
  if (!form) return DefWindowProcW(hwnd, msg, wparam, lparam);
  if (Forged(msg, *window)) return 0;
  if (msg == WM_CREATE) window->created = true;
  return Guarded([&]() -> LRESULT {
    std::intptr_t result = 0;
    if (form->Dispatch(msg, wparam, lparam, result)) return result;
    switch (msg) {
      case WM_CREATE:
        window->font = FormFont(*form);
        window->struck = win32::ScopedFont(FormFont(*form, true));
        return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(window->font);
      case WM_NCDESTROY: OnNcDestroy(hwnd, *form, window->font); break;
      case WM_PAINT: OnPaint(hwnd, *form); return 0;
      case WM_CLOSE: OnClose(hwnd, *window); return 0;
      case WM_DESTROY:
        if (Application.MainForm == form) PostQuitMessage(0);
        return 0;
      case WM_COMMAND: RouteCommand(*form, wparam, lparam); return 0;
      case WM_NOTIFYFORMAT: return NFR_UNICODE;  // rows are Unicode text
      case WM_NOTIFY: return RouteNotify(*form, lparam);
      case WM_SYSCOMMAND: return OnSysCommand(hwnd, *form, wparam, lparam);
      case WM_ACTIVATE: return OnActivate(hwnd, *window, wparam, lparam);
      case WM_SETFOCUS: RestoreFocus(hwnd, *window); return 0;
      case WM_ENDSESSION: OnEndSession(hwnd, *window, wparam); return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  });
}

HFONT StruckFont(HWND form) {
  FormWindow* window = FormWindowOf(form);
  return window ? window->struck.Get() : nullptr;
}

void DestroyFormWindow(TForm& form, platform::Hwnd handle) {
  HWND hwnd = ToHWND(handle);
  FormWindow* window = FormWindowOf(hwnd);
  if (!window || window->form != &form) return;  // gone already, closed by the user
  HFONT font = window->font;
  win32::ScopedFont struck = std::move(window->struck);  // goes after the controls too
  FormWindows().erase(hwnd);
  DestroyWindow(hwnd);
  DeleteObject(font);
}

}  // namespace vcl::backend
