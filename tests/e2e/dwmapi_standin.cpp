// A stand-in for dwmapi.dll, whose Wine counterpart answers E_NOTIMPL to
// DWMWA_CLOAKED: a window is cloaked for the reasons (DWM_CLOAKED_*) its
// property kCloakedBy holds, which the test sets. Built a second time with
// ORVEXA_CLOAK_EVERY_WINDOW for beside the program, where it must never be
// loaded: that one cloaks every window.
#include <windows.h>

namespace {
constexpr DWORD kDwmwaCloaked = 14;       // DWMWA_CLOAKED
constexpr DWORD kDwmCloakedShell = 2;     // DWM_CLOAKED_SHELL
constexpr char kCloakedBy[] = "OrvexaTestCloaked";
}  // namespace

// dwmapi.h declares it for importing; this one is exported (undecorated,
// also in 32-bit builds: --kill-at).
extern "C" __declspec(dllexport) HRESULT WINAPI DwmGetWindowAttribute(HWND hwnd, DWORD attribute, void* value,
                                                                     DWORD size) {
  if (attribute != kDwmwaCloaked || !value || size != sizeof(DWORD)) return E_INVALIDARG;
  if (!IsWindow(hwnd)) return E_HANDLE;
#ifdef ORVEXA_CLOAK_EVERY_WINDOW
  *static_cast<DWORD*>(value) = kDwmCloakedShell;
#else
  *static_cast<DWORD*>(value) = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(GetPropA(hwnd, kCloakedBy)));
#endif
  return S_OK;
}
