// A form whose window cannot be made, and an exception thrown in OnCreate,
// reach the entry's handler and its message box, and leave no form behind; one thrown in an event handler reaches the
// default handler's message box, and the program goes on; one thrown outside
// the message loop reaches the entry's handler. Built with the exe's code generation, which
// drops the type-information and terminate-handler machinery it can.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/Win32Handle.h"
#include "platform/Win32WindowSystem.h"
#include "vcl/Forms.h"
#include "w32test/W32Test.h"

using namespace w32test;

namespace {

const char kTitle[] = "E2E Exceptions";

// A conversion error as the program's own code would throw it: std::exception
// alone, as <stdexcept>'s string constructors add to the exe.
class EConvertError : public std::exception {
 public:
  explicit EConvertError(const char* text) : message_(std::string("'") + text + "' is not a valid integer value") {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

struct TThrowingForm : vcl::TForm {
  vcl::TButton button;
  std::atomic<int> clicks = 0;
  TThrowingForm() {
    ClientWidth = 200;
    ClientHeight = 80;
    button.Width = 100;
    button.Height = 30;
    button.OnClick = [this](vcl::TObject*) {
      ++clicks;
      throw EConvertError("not a number");
    };
    Insert(button);
  }
};

TThrowingForm* form = nullptr;
HWND failed_window = nullptr;

// Its OnCreate throws once its window is made.
struct TFailingForm : vcl::TForm {
  TFailingForm() {
    OnCreate = [this](vcl::TObject*) {
      failed_window = platform::ToHWND(Handle());
      throw EConvertError("on create");
    };
  }
};
TFailingForm* failing = nullptr;

// Its class has no name: it is not registered and no window of it is made.
struct TUnmakeableForm : vcl::TForm {
  vcl::TButton button;
  TUnmakeableForm() {
    Insert(button);
    OnCreate = [this](vcl::TObject*) { Handle(); };
  }
  const wchar_t* ClassName() const override { return L""; }
};
TUnmakeableForm* unmakeable = nullptr;

HWND MessageBoxShown() {
  HWND box = FindTopLevelByClass(L"#32770");
  return box && WindowTextAnsi(box) == kTitle ? box : nullptr;
}

// Waits for the entry's message box with that text and closes it.
void CloseMessageBox(const std::string& expected) {
  HWND box = nullptr;
  if (!CHECK(WaitFor([&] { return (box = MessageBoxShown()) != nullptr; }, 10000))) return;
  // Wine 10 shows the box's title a moment before its text.
  std::string text;
  CHECK(WaitFor([&] { return !(text = WindowTextAnsi(GetDlgItem(box, 0xFFFF))).empty(); }, 2000));
  CHECK_EQ(text, expected);
  // A command posted in the box's first moments can go unheard under load:
  // it is posted again while the same box still shows.
  bool closed = false;
  for (int post = 0; post < 5 && !closed; ++post) {
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    closed = WaitFor([&] { return MessageBoxShown() != box; }, 2000);
  }
  CHECK(closed);
}

DWORD WINAPI Drive(void*) {
  CloseMessageBox("Error creating window handle");
  CloseMessageBox("'on create' is not a valid integer value");
  // the form's window belongs to the UI thread: look it up, never make it from here
  HWND shown = nullptr;
  if (!CHECK(WaitFor([&] { return (shown = FindTopLevelByClass(L"TForm")) && IsWindowVisible(shown); }, 10000)))
    return 0;
  HWND button = FindChildByClass(shown, L"Button");
  for (int click = 1; click <= 2; ++click) {
    PostMessageW(button, BM_CLICK, 0, 0);
    HWND box = nullptr;
    if (!CHECK(WaitFor([&] { return (box = MessageBoxShown()) != nullptr; }, 10000))) break;
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    CHECK(WaitFor([&] { return MessageBoxShown() == nullptr; }, 10000));
  }
  CHECK_EQ(form->clicks.load(), 2);  // the form went on answering after the first one
  PostMessageW(shown, WM_CLOSE, 0, 0);
  return 0;
}

}  // namespace

int main() {
  platform::Win32WindowSystem system;
  vcl::ScopedWindowSystem current(system);
  CloseHandle(CreateThread(nullptr, 0, Drive, nullptr, 0, nullptr));
  vcl::Application.Initialize();
  vcl::Application.Title = kTitle;
  Section("a window that cannot be made: a message box, and no form left");
  try {
    vcl::Application.CreateForm(unmakeable);
  } catch (const std::exception& e) {
    vcl::Application.HandleException(e);  // the entry's handler
  }
  CHECK(unmakeable == nullptr);
  CHECK(vcl::Application.MainForm == nullptr);

  Section("an exception in OnCreate: a message box, and no form left");
  try {
    vcl::Application.CreateForm(failing);
  } catch (const std::exception& e) {
    vcl::Application.HandleException(e);  // the entry's handler
  }
  CHECK(failing == nullptr);
  CHECK(vcl::Application.MainForm == nullptr);
  CHECK(failed_window != nullptr && !IsWindow(failed_window));

  Section("an exception in an event handler: a message box, then on");
  bool caught = false;
  try {
    vcl::Application.CreateForm(form);
    vcl::Application.Run();
    Section("an exception outside the message loop reaches the entry");
    throw EConvertError("x");
  } catch (const std::exception& e) {
    caught = true;
    CHECK_EQ(std::string(e.what()), std::string("'x' is not a valid integer value"));
  }
  CHECK(caught);
  return Report();
}
