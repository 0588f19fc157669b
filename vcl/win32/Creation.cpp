// Making the windows at the screen's DPI: the window classes, the
// application and form windows, the form's font and the controls.
#include "vcl/win32/ListViewControl.h"
#include "vcl/win32/Scoped.h"
#include "vcl/win32/Win32.h"

namespace vcl::backend {
namespace {

constexpr DWORD kTaskbarStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;

// Leaves out WS_VISIBLE, so a form is created hidden and has to be shown separately.
// WS_CLIPCHILDREN keeps the form's own painting off its controls.
constexpr DWORD FormStyle(unsigned icons) {
  return WS_CAPTION | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (icons & biSystemMenu ? WS_SYSMENU : 0) |
         (icons & biMinimize ? WS_MINIMIZEBOX : 0) | (icons & biMaximize ? WS_MAXIMIZEBOX : 0);
}

// The headless backend gives its windows these styles once shown.
static_assert((kTaskbarStyle | WS_VISIBLE) == kApplicationStyle);
static_assert((FormStyle(biSystemMenu | biMinimize) | WS_VISIBLE) == kFormStyle);

// False when the class is not there to make windows of.
bool RegisterClassOnce(const wchar_t* name, WNDPROC proc, HBRUSH background) {
  WNDCLASSEXW wc{};
  // A window class can be registered once per process under a name: a later form of the same class
  // finds it here and reuses it.
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The form window must exist first: its WM_CREATE makes the font that WM_GETFONT returns here. The
// control only borrows that font. Returns null when creation fails.
HWND CreateChild(TForm& parent, TControl& control, DWORD ex_style, const wchar_t* cls, const wchar_t* text,
                 DWORD style) {
  HWND hwnd = CreateWindowExW(ex_style, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                              Scale(control.Left), Scale(control.Top), Scale(control.Width),
                              Scale(control.Height), ToHWND(parent.Handle()), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (hwnd) SendMessageW(hwnd, WM_SETFONT, SendMessageW(ToHWND(parent.Handle()), WM_GETFONT, 0, 0), FALSE);
  return hwnd;
}

}  // namespace

// From 96 DPI units to pixels, rounded to the nearest: at 120 DPI, 75 becomes 93.75 and so 94. The
// DPI is read on the first call and kept for the life of the process.
int Scale(int value) {
  static const int dpi = [] {
    win32::ScopedGetDC screen(nullptr);
    int d = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    return d > 0 ? d : 96;
  }();
  return MulDiv(value, dpi, 96);
}

// The caller owns the font and must delete it. Scaling keeps the sign of FontHeight, which tells
// CreateFontW whether it means character height (negative) or cell height (positive).
HFONT FormFont(const TForm& form, bool struck_out) {
  return CreateFontW(Scale(form.FontHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, struck_out, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     form.FontName.c_str());
}

platform::Hwnd CreateApplicationWindow(const std::string& title) {
  // Registers the list view's class; without it CreateListView would have no class to create from.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  const wchar_t kClass[] = L"TApplication";
  if (!RegisterClassOnce(kClass, ApplicationProc, nullptr)) return 0;
  HWND hwnd = CreateWindowExW(0, kClass, Widen(title, 936).c_str(), kTaskbarStyle, GetSystemMetrics(SM_CXSCREEN) / 2,
                              GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                              nullptr);
  return ToHwnd(hwnd);
}

platform::Hwnd CreateFormWindow(TForm& form, platform::Hwnd owner) {
  if (!RegisterClassOnce(form.ClassName(), FormProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) return 0;
  DWORD style = FormStyle(form.BorderIcons);
  // The form's size is that of its client area. Adjusting moves left and top below zero, so the
  // outer width is right minus left: -3 and 303 give 306.
  RECT rc{0, 0, Scale(form.ClientWidth), Scale(form.ClientHeight)};
  AdjustWindowRectEx(&rc, style, FALSE, 0);
  // The form travels as the creation parameter: FormProc reads it in WM_NCCREATE and ties it to
  // the window before this call returns.
  HWND hwnd = CreateWindowExW(0, form.ClassName(), form.Caption.c_str(), style, form.Left, form.Top,
                              rc.right - rc.left, rc.bottom - rc.top, ToHWND(owner), nullptr,
                              GetModuleHandleW(nullptr), &form);
  return ToHwnd(hwnd);
}

platform::Hwnd CreateButton(TForm& parent, TButton& button) {
  return ToHwnd(CreateChild(parent, button, 0, L"BUTTON", button.Caption.c_str(), BS_PUSHBUTTON));
}

platform::Hwnd CreateListView(TForm& parent, TListView& view) {
  // With LVS_OWNERDATA the control stores no row text: it asks for it through LVN_GETDISPINFO, and
  // ListViewReset gives it only the count and selection.
  DWORD style = LVS_REPORT | LVS_OWNERDATA;
  if (!view.MultiSelect) style |= LVS_SINGLESEL;
  if (!view.HideSelection) style |= LVS_SHOWSELALWAYS;
  if (!view.ReadOnly) style |= LVS_EDITLABELS;
  HWND hwnd = CreateChild(parent, view, WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", style);
  if (!hwnd) return 0;
  win32::ListViewControl control(hwnd);
  // List view extended styles are set by message once the control exists; they are separate from
  // the window's ex_style.
  if (view.RowSelect) control.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // The column's index comes back as iSubItem when the control asks for text, so it must match the
  // order of Columns.
  for (std::size_t i = 0; i < view.Columns.size(); ++i)
    control.InsertColumn(static_cast<int>(i), view.Columns[i].Caption.c_str(), Scale(view.Columns[i].Width));
  return ToHwnd(hwnd);
}

}  // namespace vcl::backend
