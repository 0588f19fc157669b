// The framework's native layer: real windows, one window procedure per kind.
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Win32Handle.h"
#include "vcl/AtExit.h"
#include "vcl/Backend.h"
#include "vcl/Headless.h"
#include "vcl/win32/ListViewControl.h"

// The tests' stand-in gives its windows the styles these windows have.
static_assert(vcl::headless::kApplicationStyle ==
              (WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
static_assert(vcl::headless::kFormStyle ==
              (WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));

namespace vcl::backend {
namespace {

using platform::ToHWND;
using platform::ToHwnd;

const wchar_t kApplicationClass[] = L"TApplication";

// Layout is stored for 96 DPI; everything scales with the screen.
int Scale(int value) {
  static const int dpi = [] {
    HDC dc = GetDC(nullptr);
    AtExit release{[&] { ReleaseDC(nullptr, dc); }};
    int d = GetDeviceCaps(dc, LOGPIXELSY);
    return d > 0 ? d : 96;
  }();
  return MulDiv(value, dpi, 96);
}

std::wstring Widen(const std::string& text, UINT code_page) {
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// What the framework keeps for each form window: not in the window's user
// data or extra bytes, which any program can overwrite.
struct FormWindow {
  TForm* form;
  HFONT font;  // made once, given to every control, deleted with the window
  HWND focus = nullptr;  // the control that had the focus when the form went inactive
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

HFONT FormFont(const TForm& form) {
  return CreateFontW(Scale(form.FontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     form.FontName.c_str());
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

void OnGetDispInfo(TListView& view, NMLVDISPINFOW& info) {
  if (info.item.iItem < 0 || info.item.iItem >= static_cast<int>(view.Source().Count())) return;
  if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0) return;
  std::wstring wide = Widen(view.Source().Text(info.item.iItem, info.item.iSubItem), CP_UTF8);
  lstrcpynW(info.item.pszText, wide.c_str(), info.item.cchTextMax);
}

void OnItemChanged(TListView& view, const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE) || !((change.uNewState ^ change.uOldState) & LVIS_SELECTED)) return;
  bool selected = (change.uNewState & LVIS_SELECTED) != 0;
  int last = static_cast<int>(view.Source().Count()) - 1;
  if (change.iItem < 0)
    view.SelectionChangedByUser(0, last, selected);
  else
    view.SelectionChangedByUser(change.iItem, change.iItem, selected);
}

COLORREF Midway(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// A grayed row's text is grey; on a selected row it fades into the selection,
// which the control would otherwise colour over ours. Nothing is measured:
// the columns stay as they are.
LRESULT OnCustomDraw(TListView& view, NMLVCUSTOMDRAW& draw) {
  DWORD stage = draw.nmcd.dwDrawStage;
  if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if ((stage & CDDS_ITEMPREPAINT) != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  std::size_t row = draw.nmcd.dwItemSpec;
  if (row >= view.Source().Count() || !view.Source().Grayed(row)) return CDRF_DODEFAULT;
  bool subitem = (stage & CDDS_SUBITEM) != 0;
  if ((!subitem || draw.iSubItem == 0) && (draw.nmcd.uItemState & CDIS_SELECTED)) {
    bool focused = GetFocus() == draw.nmcd.hdr.hwndFrom;
    COLORREF back = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    draw.nmcd.uItemState &= ~CDIS_SELECTED;
    draw.clrTextBk = back;
    draw.clrText = Midway(GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT), back);
  } else {
    draw.clrText = GetSysColor(COLOR_GRAYTEXT);
  }
  return subitem ? CDRF_NEWFONT : CDRF_NEWFONT | CDRF_NOTIFYSUBITEMDRAW;
}

LRESULT OnListViewNotify(TListView& view, NMHDR& header) {
  switch (header.code) {
    case NM_CUSTOMDRAW: return OnCustomDraw(view, reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    case LVN_GETDISPINFOW: OnGetDispInfo(view, reinterpret_cast<NMLVDISPINFOW&>(header)); return 0;
    case LVN_ITEMCHANGED: OnItemChanged(view, reinterpret_cast<NMLISTVIEW&>(header)); return 0;
    case LVN_ODSTATECHANGED: {
      auto& change = reinterpret_cast<NMLVODSTATECHANGE&>(header);
      if ((change.uNewState ^ change.uOldState) & LVIS_SELECTED)
        view.SelectionChangedByUser(change.iFrom, change.iTo, (change.uNewState & LVIS_SELECTED) != 0);
      return 0;
    }
    case LVN_ODFINDITEMA:
    case LVN_ODFINDITEMW: return -1;
  }
  return 0;
}

void OnCommand(TForm& form, WPARAM wparam, LPARAM lparam) {
  if (HIWORD(wparam) != BN_CLICKED) return;
  if (TButton* button = form.FindButton(ToHwnd(reinterpret_cast<HWND>(lparam)))) button->Click();
}

// Only sent notifications get here: posted ones are dropped below.
LRESULT OnNotify(TForm& form, LPARAM lparam) {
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

// After the controls, which used the font to the end.
void OnNcDestroy(HWND hwnd, const FormWindow& window) {
  DeleteObject(window.font);
  FormWindows().erase(hwnd);
}

// Another program's UpdateWindow sends a WM_PAINT that can arrive after this
// thread took the queued one for the same invalidation: nothing is left to
// paint then, and a second walk would only double the cost.
void OnPaint(HWND hwnd, TForm& form) {
  bool due = GetUpdateRect(hwnd, nullptr, FALSE) != FALSE;
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  AtExit end{[&] { EndPaint(hwnd, &ps); }};  // else a paint that threw would come back at once
  if (due) form.DoPaint();
}

void OnClose(HWND hwnd, TForm& form) {
  if (form.DoClose()) DestroyWindow(hwnd);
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
    window.form->DoActivate();  // a click that activates comes after this
    if (!HIWORD(wparam) && RestoreFocus(hwnd, window)) return 0;
  }
  return DefWindowProcW(hwnd, WM_ACTIVATE, wparam, lparam);
}

// The session ends once this returns: what the form holds goes now.
void OnEndSession(HWND hwnd, TForm& form, WPARAM ending) {
  if (!ending) return;
  form.CloseForExit();
  DestroyWindow(hwnd);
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

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE)
    FormWindows()[hwnd] = {static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams), nullptr};
  FormWindow* window = FormWindowOf(hwnd);
  TForm* form = window ? window->form : nullptr;
  if (!form) return DefWindowProcW(hwnd, msg, wparam, lparam);
  return Guarded([&]() -> LRESULT {
    if (msg == WM_TIMER && form->DoTimer(wparam)) return 0;
    if (form->HasMessageHandler(msg)) return form->Perform(msg, wparam, lparam);
    switch (msg) {
      case WM_CREATE: window->font = FormFont(*form); return 0;
      case WM_GETFONT: return reinterpret_cast<LRESULT>(window->font);
      case WM_NCDESTROY: OnNcDestroy(hwnd, *window); break;
      case WM_PAINT: OnPaint(hwnd, *form); return 0;
      case WM_CLOSE: OnClose(hwnd, *form); return 0;
      case WM_DESTROY:
        if (Application.MainForm == form) PostQuitMessage(0);
        return 0;
      case WM_COMMAND: OnCommand(*form, wparam, lparam); return 0;
      case WM_NOTIFYFORMAT: return NFR_UNICODE;  // rows are Unicode text
      case WM_NOTIFY: return OnNotify(*form, lparam);
      case WM_SYSCOMMAND: return OnSysCommand(hwnd, *form, wparam, lparam);
      case WM_ACTIVATE: return OnActivate(hwnd, *window, wparam, lparam);
      case WM_SETFOCUS: RestoreFocus(hwnd, *window); return 0;
      case WM_ENDSESSION: OnEndSession(hwnd, *form, wparam); return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
  });
}

// The forms that watch the desktop: a WinEvent callback has no context of its own.
std::vector<TForm*>& DesktopWatchers() {
  static auto* forms = new std::vector<TForm*>;
  return *forms;
}

// Top-level windows only; a destroyed window can no longer tell what it was.
bool IsTopLevelEvent(DWORD event, HWND hwnd, LONG object, LONG child) {
  if (!hwnd || object != OBJID_WINDOW || child != CHILDID_SELF) return false;
  HWND parent = GetAncestor(hwnd, GA_PARENT);
  return parent ? parent == GetDesktopWindow() : event == EVENT_OBJECT_DESTROY;
}

// Out of context: called from this thread's message loop, never inside
// another program, and it only starts the form's delay.
void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (!IsTopLevelEvent(event, hwnd, object, child)) return;
  for (TForm* form : DesktopWatchers()) Guarded([form] { return form->DesktopChanged(), LRESULT{0}; });
}

// Windows made, destroyed, shown, hidden or retitled, and the foreground,
// of every process but this one.
class DesktopHooks final : public TDesktopWatch {
 public:
  explicit DesktopHooks(TForm& form) : form_(form) {
    DesktopWatchers().push_back(&form);
    const DWORD ranges[3][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
                                {EVENT_OBJECT_CREATE, EVENT_OBJECT_HIDE},
                                {EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE}};
    for (int i = 0; i < 3; ++i)
      hooks_[i] = SetWinEventHook(ranges[i][0], ranges[i][1], nullptr, OnWinEvent, 0, 0,
                                  WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  }
  ~DesktopHooks() override {
    for (HWINEVENTHOOK hook : hooks_)
      if (hook) UnhookWinEvent(hook);
    std::erase(DesktopWatchers(), &form_);
  }
  DesktopHooks(const DesktopHooks&) = delete;
  DesktopHooks& operator=(const DesktopHooks&) = delete;

 private:
  TForm& form_;
  HWINEVENTHOOK hooks_[3] = {};
};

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

void RegisterClassOnce(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXW wc{};
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

HWND CreateChild(TForm& parent, TControl& control, DWORD ex_style, const wchar_t* cls, const wchar_t* text,
                 DWORD style) {
  HWND hwnd = CreateWindowExW(ex_style, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                              Scale(control.Left), Scale(control.Top), Scale(control.Width),
                              Scale(control.Height), ToHWND(parent.Handle()), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hwnd, WM_SETFONT, SendMessageW(ToHWND(parent.Handle()), WM_GETFONT, 0, 0), FALSE);
  return hwnd;
}

// The control the primary button last went down on: Wine's list view takes
// no capture for a press on a row, so the press is noted as it comes.
HWND pressed_on = nullptr;

void NotePress(const MSG& msg) {
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) pressed_on = msg.hwnd;
  if (msg.message == WM_LBUTTONUP) pressed_on = nullptr;
}

struct Notice {
  std::wstring title, text;
};

// Notices wait for the main form to show, so that they come in front of it.
std::vector<Notice>& PendingNotices() {
  static std::vector<Notice> pending;
  return pending;
}
bool form_shown = false;

// A message box of its own thread, owned by no window: it disables nothing,
// and this thread's message loop never waits for it.
DWORD WINAPI NoticeThread(void* param) {
  std::unique_ptr<Notice> notice(static_cast<Notice*>(param));
  MessageBoxW(nullptr, notice->text.c_str(), notice->title.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
  return 0;
}

void StartNotice(const Notice& notice) {
  auto* copy = new Notice(notice);
  HANDLE thread = CreateThread(nullptr, 0, NoticeThread, copy, 0, nullptr);
  if (thread)
    CloseHandle(thread);
  else
    delete copy;
}

}  // namespace

platform::Hwnd CreateApplicationWindow(const std::string& title) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  RegisterClassOnce(kApplicationClass, ApplicationProc, nullptr);
  // Zero-sized but visible: its only job is the taskbar button.
  HWND hwnd = CreateWindowExW(0, kApplicationClass, Widen(title, 936).c_str(),
                              WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                              GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return ToHwnd(hwnd);
}

platform::Hwnd CreateFormWindow(TForm& form, platform::Hwnd owner) {
  RegisterClassOnce(form.ClassName(), FormProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  DWORD style = WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  if (form.BorderIcons & biSystemMenu) style |= WS_SYSMENU;
  if (form.BorderIcons & biMinimize) style |= WS_MINIMIZEBOX;
  if (form.BorderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
  RECT rc{0, 0, Scale(form.ClientWidth), Scale(form.ClientHeight)};
  AdjustWindowRectEx(&rc, style, FALSE, 0);
  HWND hwnd = CreateWindowExW(0, form.ClassName(), form.Caption.c_str(), style, form.Left, form.Top,
                              rc.right - rc.left, rc.bottom - rc.top, ToHWND(owner), nullptr,
                              GetModuleHandleW(nullptr), &form);
  return ToHwnd(hwnd);
}

void DestroyFormWindow(TForm& form, platform::Hwnd handle) {
  HWND hwnd = ToHWND(handle);
  FormWindow* window = FormWindowOf(hwnd);
  if (!window || window->form != &form) return;  // gone already, closed by the user
  HFONT font = window->font;
  FormWindows().erase(hwnd);
  DestroyWindow(hwnd);
  DeleteObject(font);
}

platform::Hwnd CreateButton(TForm& parent, TButton& button) {
  return ToHwnd(CreateChild(parent, button, 0, L"BUTTON", button.Caption.c_str(), BS_PUSHBUTTON));
}

platform::Hwnd CreateListView(TForm& parent, TListView& view) {
  DWORD style = LVS_REPORT | LVS_OWNERDATA;
  if (!view.MultiSelect) style |= LVS_SINGLESEL;
  if (!view.HideSelection) style |= LVS_SHOWSELALWAYS;
  if (!view.ReadOnly) style |= LVS_EDITLABELS;
  HWND hwnd = CreateChild(parent, view, WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style);
  win32::ListViewControl control(hwnd);
  for (std::size_t i = 0; i < view.Columns.size(); ++i)
    control.InsertColumn(static_cast<int>(i), view.Columns[i].Caption.c_str(), Scale(view.Columns[i].Width));
  return ToHwnd(hwnd);
}

void ListViewReset(TListView& view) {
  win32::ListViewControl control(ToHWND(view.Handle()));
  std::size_t n = view.Source().Count();
  control.SetItemCount(static_cast<int>(n));
  control.SetSelected(-1, false);
  for (std::size_t i = 0; i < n; ++i)
    if (view.Source().Selected(i)) control.SetSelected(static_cast<int>(i), true);
}

void ListViewRowChanged(TListView& view, std::size_t index) {
  win32::ListViewControl control(ToHWND(view.Handle()));
  int i = static_cast<int>(index);
  control.SetSelected(i, view.Source().Selected(index));
  control.RedrawItems(i, i);
}

std::unique_ptr<TDesktopWatch> WatchDesktop(TForm& form) { return std::make_unique<DesktopHooks>(form); }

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
  form_shown = true;
  for (const Notice& notice : PendingNotices()) StartNotice(notice);
  PendingNotices().clear();
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, DropPostedNotify, nullptr, GetCurrentThreadId());
  AtExit unhook{[&] { UnhookWindowsHookEx(hook); }};
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    NotePress(msg);
    if (IsDialogMessageW(form, &msg)) continue;  // Tab moves between controls
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void ShowException(const std::string& text) {
  HWND owner = Application.MainForm && Application.MainForm->HandleAllocated()
                   ? ToHWND(Application.MainForm->Handle())
                   : nullptr;
  MessageBoxW(owner, Widen(text, CP_ACP).c_str(), Widen(Application.Title, 936).c_str(), MB_ICONERROR | MB_OK);
}

void ShowNotice(const std::wstring& title, const std::wstring& text) {
  if (form_shown)
    StartNotice({title, text});
  else
    PendingNotices().push_back({title, text});
}

}  // namespace vcl::backend
