// What the framework needs from the native windowing layer. Linked in from
// win32/ (real windows) or tests/sim/HeadlessBackend.cpp (tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/WindowSystem.h"

namespace vcl {

class TApplication;
class TButton;
class TForm;
class TListView;

// A scope in which the backend watches the desktop.
class TDesktopWatch {
 public:
  virtual ~TDesktopWatch() = default;
};

}  // namespace vcl

namespace vcl::backend {

// The application and form windows' styles once shown.
constexpr std::uint32_t kApplicationStyle = 0x94CA0000;
constexpr std::uint32_t kFormStyle = platform::kFixedFrameStyle;

// Each window made: 0 when the system cannot make it.
platform::Hwnd CreateApplicationWindow(const std::string& title);
platform::Hwnd CreateFormWindow(TForm& form, platform::Hwnd owner);
// The form is going: its window goes now, without calling back into it.
void DestroyFormWindow(TForm& form, platform::Hwnd hwnd);
platform::Hwnd CreateButton(TForm& parent, TButton& button);
platform::Hwnd CreateListView(TForm& parent, TListView& view);
// Rows were added or cleared: new count, selection pushed again.
void ListViewReset(TListView& view);
void ListViewRowChanged(TListView& view, std::size_t index);
// Until the scope ends, calls changed on changes to other programs'
// top-level windows (cloaks too) and on the foreground moving.
std::unique_ptr<TDesktopWatch> WatchDesktop(std::function<void()> changed);
// The primary mouse button is held down on one of the form's controls.
bool MouseHeld(TForm& form);
void RunMessageLoop(TApplication& app, TForm& main);
// The error box; owner 0 for none.
void ShowException(platform::Hwnd owner, const std::string& text);
// A notice's id is never 0. Closing one the user closed already is safe.
int ShowNotice(const std::wstring& title, const std::wstring& text);
bool CloseNotice(int id);

}  // namespace vcl::backend
