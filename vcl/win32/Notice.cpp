// Notices: message boxes of their own threads, which stop nothing.
#include <memory>
#include <vector>

#include "vcl/win32/Win32.h"

namespace vcl::backend {
namespace {

struct Notice {
  std::wstring title, text;
};

// Notices wait for the main form to show, so that they come in front of it.
std::vector<Notice>& PendingNotices() {
  static std::vector<Notice> pending;
  return pending;
}
bool form_shown = false;

// Owned by no window: it disables nothing, and this thread's message loop
// never waits for it.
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

void StartPendingNotices() {
  form_shown = true;
  for (const Notice& notice : PendingNotices()) StartNotice(notice);
  PendingNotices().clear();
}

void ShowNotice(const std::wstring& title, const std::wstring& text) {
  if (form_shown)
    StartNotice({title, text});
  else
    PendingNotices().push_back({title, text});
}

}  // namespace vcl::backend
