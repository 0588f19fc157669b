// The main form's font, in this process: Wine does not pass WM_GETFONT from
// one process to another, so the running program cannot be asked. The form
// is the program's own TForm1 on the real framework.
//   form_font_e2e.exe [--shot-flag FLAG] [ORVEXA_EXE, not used]
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Current.h"
#include "platform/Win32Handle.h"
#include "platform/Win32WindowSystem.h"
#include "vcl/win32/Win32.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

std::wstring Text(HWND hwnd) {
  wchar_t buf[256] = {};
  GetWindowTextW(hwnd, buf, 256);
  return buf;
}

// The pixels of one character drawn in the DC's font, black on white.
std::vector<DWORD> Drawn(HDC dc, wchar_t c) {
  const int size = 64;
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof bi.bmiHeader, size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return {};
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, size, size};
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(255, 255, 255));
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &all, &c, 1, nullptr);
  GdiFlush();
  std::vector<DWORD> pixels(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + size * size);
  SelectObject(dc, old);
  DeleteObject(bmp);
  return pixels;
}

// A button's caption, in its own font, shows whole and every character is
// drawn, not the missing-glyph box. The button clips its text to its client
// area, so that is what the text must fit; the 2-px frame is inside it (a
// linked Chinese face may reach the frame: Wine 10's does, by 1 px).
// Windows takes the Chinese from the fonts that "MS Sans Serif" is linked
// to (the prefix links it as Windows does), so the base font's own glyph
// table is not asked: only what is drawn tells. A code point no font has
// shows what the box looks like.
void CheckCaption(HWND button) {
  std::wstring caption = Text(button);
  HDC screen = GetDC(button);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  SIZE text{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
  std::vector<DWORD> box = Drawn(dc, L'\x0378');
  std::string missing;
  for (wchar_t c : caption)
    if (!iswspace(c) && Drawn(dc, c) == box) missing += Utf8FromWide(std::wstring(1, c));
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(button, screen);
  RECT r;
  GetClientRect(button, &r);
  Log("%s: %ldx%ld in %ldx%ld, in %s", Utf8FromWide(caption).c_str(), text.cx, text.cy, r.right, r.bottom,
      Utf8FromWide(face).c_str());
  CHECK_MSG(text.cx <= r.right && text.cy <= r.bottom, Utf8FromWide(caption));
  CHECK_MSG(missing.empty(), Utf8FromWide(caption) + " draws boxes for " + missing);
}

}  // namespace

int main() {
  static platform::Win32WindowSystem system;
  platform::SetCurrent(&system);
  vcl::Application.Title = kApplicationTitle;
  vcl::Application.CreateForm(Form1);
  HWND form = platform::ToHWND(Form1->Handle());
  int dpi = ScreenDpi();

  Section(("the form's font at " + std::to_string(dpi) + " DPI").c_str());
  auto font = reinterpret_cast<HFONT>(SendMessageW(form, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (!CHECK(font != nullptr) || !CHECK_EQ(GetObjectW(font, sizeof lf, &lf), static_cast<int>(sizeof lf)))
    return Report();
  CHECK_EQ(lf.lfHeight, MulDiv(-13, dpi, 96));
  CHECK(std::wstring(lf.lfFaceName) == L"MS Sans Serif");

  Section("every control has it; the captions fit their buttons");
  int controls = 0;
  for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT), ++controls) {
    CHECK_MSG(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)) == font, Utf8FromWide(Text(c)));
    if (c != platform::ToHWND(Form1->lv1.Handle())) CheckCaption(c);
  }
  CHECK_EQ(controls, 5);

  Section("the list's closed rows have the same font struck out");
  HFONT struck = vcl::backend::StruckFont(form);
  LOGFONTW slf{};
  if (CHECK(struck != nullptr) && CHECK_EQ(GetObjectW(struck, sizeof slf, &slf), static_cast<int>(sizeof slf))) {
    CHECK(slf.lfStrikeOut);
    CHECK_EQ(slf.lfHeight, lf.lfHeight);
    CHECK(std::wstring(slf.lfFaceName) == lf.lfFaceName);
  }

  Section("the fonts go with the form");
  DestroyWindow(form);
  CHECK_EQ(GetObjectW(font, sizeof lf, &lf), 0);
  CHECK_EQ(GetObjectW(struck, sizeof slf, &slf), 0);
  return Report();
}
