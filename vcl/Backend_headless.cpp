/*
 * Stands in for the native windowing layer without real windows: top-level windows are made on a
 * simulated desktop, while list-view writes, errors and notices are only recorded for reading
 * back. Attach must come before either window is created. All state is shared by the whole process
 * and lasts until the next Attach.
 */
#include "vcl/Backend.h"
#include "vcl/Headless.h"
#include "platform/Current.h"

namespace vcl {
namespace {

platform::SimDesktop* desktop = nullptr;
headless::ListViewWrites writes;
std::string last_error;
std::vector<std::wstring> notices;

// Only window creation comes through here; the recording calls work with no desktop attached.
platform::SimDesktop& Desktop() {
  if (!desktop) throw std::logic_error("no simulated desktop attached");
  return *desktop;
}

}  // namespace

// The desktop is not owned, so it must outlive its use here; attaching null detaches it.
void headless::Attach(platform::SimDesktop* d) {
  desktop = d;
  platform::SetCurrent(d);
  writes = {};
  last_error.clear();
  notices.clear();
}

// Mutable, so counts can be zeroed midway.
headless::ListViewWrites& headless::Writes() { return writes; }
const std::string& headless::LastError() { return last_error; }
const std::vector<std::wstring>& headless::Notices() { return notices; }

namespace backend {

// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
constexpr std::uint32_t kApplicationStyle = 0x94CA0000;
// WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX
constexpr std::uint32_t kFormStyle = 0x16CA0000;

platform::Hwnd CreateApplicationWindow(const std::string& title) {
  return Desktop().CreateWindow(title, kApplicationStyle, platform::SimDesktop::kUiThread);
}

platform::Hwnd CreateFormWindow(TForm&, platform::Hwnd) {
  return Desktop().CreateWindow("Orvexa", kFormStyle, platform::SimDesktop::kUiThread);
}

platform::Hwnd CreateButton(TForm&, TButton&) { return 0; }
platform::Hwnd CreateListView(TForm&, TListView&) { return 1; }  // no window, but writes count
void ListViewReset(TListView&) { ++writes.resets; }
void ListViewRowChanged(TListView&, std::size_t) { ++writes.row_changes; }
// Returns at once, dispatching nothing.
void RunMessageLoop(TApplication&, TForm&) {}
void ShowException(const std::string& text) { last_error = text; }
// Title "A" with text "b" is kept as "A: b"; notices accumulate, whereas an error replaces the
// last.
void ShowNotice(const std::wstring& title, const std::wstring& text) { notices.push_back(title + L": " + text); }

}  // namespace backend
}  // namespace vcl
