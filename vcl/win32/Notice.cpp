// Notices: message boxes of their own threads, which stop nothing. A notice's
// thread shares with the user-interface thread only its record, under one
// lock: the box's window from its creation to its end, and whether the
// notice is closed, by the program or by the user.
#include <map>

#include "vcl/win32/Scoped.h"
#include "vcl/win32/Win32.h"

namespace vcl::backend {
namespace {

struct Notice {
  std::wstring title, text;
  bool started = false;  // the user-interface thread's alone
  HWND box = nullptr;    // under the lock
  bool closed = false;   // under the lock: no box shows after this
  LONG refs = 1;         // the user-interface thread's, and the notice thread's while it runs
};

// Plain data, never destroyed: a notice's thread may still run while the
// program's statics go at its exit.
CRITICAL_SECTION lock;
DWORD running = TLS_OUT_OF_INDEXES;  // each notice thread's own record
bool ready = false;

void Release(Notice* notice) {
  if (InterlockedDecrement(&notice->refs) == 0) delete notice;
}

// The notices the program has not closed yet, by id; the user-interface
// thread's alone. Notices wait for the main form to show, so that they come
// in front of it.
std::map<int, Notice*>& Notices() {
  static std::map<int, Notice*> notices;
  return notices;
}
int last_id = 0;
bool form_shown = false;

// The dialog class, as the dialog manager names it when it makes a box.
constexpr ULONG_PTR kDialogClass = 0x8002;

// The box's window, seen by its own thread as it comes and goes. One closed
// before its box was made is not made at all.
LRESULT CALLBACK BoxWatch(int code, WPARAM wparam, LPARAM lparam) {
  auto* notice = static_cast<Notice*>(TlsGetValue(running));
  HWND hwnd = reinterpret_cast<HWND>(wparam);
  if (notice && code == HCBT_CREATEWND &&
      reinterpret_cast<ULONG_PTR>(reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs->lpszClass) == kDialogClass) {
    win32::ScopedLock guard(lock);
    if (notice->closed) return 1;
    notice->box = hwnd;
  }
  if (notice && code == HCBT_DESTROYWND) {
    win32::ScopedLock guard(lock);
    if (notice->box == hwnd) notice->box = nullptr;
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Owned by no window: it disables nothing, and this thread's message loop
// never waits for it.
DWORD WINAPI NoticeThread(void* param) {
  auto* notice = static_cast<Notice*>(param);
  TlsSetValue(running, notice);
  {
    win32::ScopedHook watch(WH_CBT, BoxWatch);
    MessageBoxW(nullptr, notice->text.c_str(), notice->title.c_str(), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
  }
  {
    win32::ScopedLock guard(lock);
    notice->closed = true;
    notice->box = nullptr;
  }
  Release(notice);
  return 0;
}

void StartNotice(Notice& notice) {
  notice.started = true;
  ++notice.refs;  // no thread runs yet
  HANDLE thread = CreateThread(nullptr, 0, NoticeThread, &notice, 0, nullptr);
  if (thread) {
    CloseHandle(thread);
    return;
  }
  --notice.refs;
  notice.closed = true;
}

}  // namespace

void StartPendingNotices() {
  form_shown = true;
  for (auto& [id, notice] : Notices())
    if (!notice->started) StartNotice(*notice);
}

int ShowNotice(const std::wstring& title, const std::wstring& text) {
  if (!ready) {  // before any notice thread
    InitializeCriticalSection(&lock);
    running = TlsAlloc();
    ready = true;
  }
  auto* notice = new Notice{title, text};
  Notices()[++last_id] = notice;
  if (form_shown) StartNotice(*notice);
  return last_id;
}

// The box is told to close while the lock keeps it from going meanwhile: the
// window posted to is the box, never a later window with its handle.
bool CloseNotice(int id) {
  auto it = Notices().find(id);
  if (it == Notices().end()) return false;
  Notice* notice = it->second;
  Notices().erase(it);
  bool open = false;
  {
    win32::ScopedLock guard(lock);
    open = !notice->closed;
    notice->closed = true;
    if (notice->box) PostMessageW(notice->box, WM_CLOSE, 0, 0);
  }
  Release(notice);
  return open;
}

}  // namespace vcl::backend
