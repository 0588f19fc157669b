// The small part of a VCL-like framework that the program uses: the
// application object and a form with events and parts that answer messages, over its
// controls (Controls.h). State lives here; the native windows are made by
// the backend (Win32, or a headless stand-in for tests).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Controls.h"

namespace vcl {

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

// The messages whose handling is the framework's own (a part's handler for one runs within it).
enum : unsigned { kWmPaint = 0x000F, kWmClose = 0x0010, kWmNcDestroy = 0x0082 };

struct TMessage {
  unsigned Msg;
  std::uintptr_t WParam;
  std::intptr_t LParam;
  std::intptr_t Result;
};

// A part of the framework that answers some of its form's window messages
// itself (the hot keys, the desktop refresh).
class TFormPart {
 public:
  virtual ~TFormPart() = default;
  virtual bool Handles(unsigned msg) const = 0;
  // True when the message was the part's: it goes no further.
  virtual bool Dispatch(TMessage& message) = 0;
};

// The form's native window as a close acts on it: each backend its own.
class TClosingWindow {
 public:
  virtual ~TClosingWindow() = default;
  virtual void Hide() = 0;
  virtual void Minimize() = 0;
  // The window goes; the backend then tells the form (WindowDestroyed).
  virtual void Destroy() = 0;
};

enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };

class TForm : public TObject {
 public:
  TForm();
  ~TForm() override;  // takes its window with it
  // The window class name, as the type is named.
  virtual const wchar_t* ClassName() const { return L"TForm"; }
  std::wstring Caption;
  int Left = 0, Top = 0, ClientWidth = 0, ClientHeight = 0;
  unsigned BorderIcons = biSystemMenu | biMinimize;
  std::wstring FontName = L"MS Sans Serif";
  int FontHeight = -13;
  TNotifyEvent OnCreate, OnPaint, OnActivate;
  TCloseEvent OnClose;
  // OnActivate after a click that activated the form (DoActivate).
  static constexpr std::uintptr_t kActivateTimer = 0x4F45;

  // The window and its controls are made on first use; throws if the
  // system cannot make them all, leaving none.
  platform::Hwnd Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  // OnClose let it close: it makes no window and sets no timer again.
  bool Closed() const { return closed_; }
  // This form's own button or list view with that window, else nullptr:
  // a message can name any window, and only our own controls are acted on.
  TButton* FindButton(platform::Hwnd hwnd) const { return Find(buttons_, hwnd); }
  TListView* FindListView(platform::Hwnd hwnd) const { return Find(list_views_, hwnd); }

  // Sends a message to the form's parts, as the window would.
  std::intptr_t Perform(unsigned msg, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);
  // The window procedure asks first: true when the framework's timer, a part
  // or a part answered (result), false when the framework goes on.
  bool Dispatch(unsigned msg, std::uintptr_t wparam, std::intptr_t lparam, std::intptr_t& result);
  // A part lives as long as the form, or takes itself out first.
  void AddPart(TFormPart& part) { parts_.push_back(&part); }
  void RemovePart(TFormPart& part) { std::erase(parts_, &part); }

  // Called by the backend when the form's own surface paints.
  void DoPaint();
  // Called by the backend when the user asks to close the form (WM_CLOSE),
  // after the form's own handlers: caNone keeps the form, caHide hides the
  // window, caMinimize minimizes it, caFree closes it (the main form: the
  // program ends).
  void UserClose(TClosingWindow& window);
  // OnClose's answer, which nothing carries out on the window.
  TCloseAction DoClose();
  // The window is gone: the form and its controls have no handle now.
  void WindowDestroyed();
  void DoCreate();
  // The form became active. A click that activated it is read only
  // afterwards, so OnActivate then waits for a timer, which comes after the
  // click, and for the mouse's release: what it changes never moves under
  // the click.
  void DoActivate(bool by_click = false);
  // A WM_TIMER came: true when it was the framework's own.
  bool DoTimer(std::uintptr_t id);
  // The program ends without the form being closed (a WM_QUIT from another
  // program, the session ending): OnClose runs all the same, once.
  void CloseForExit();

 protected:
  // The controls are made, and tabbed through, in the order inserted.
  void Insert(TButton& button) { Insert(button, buttons_); }
  void Insert(TListView& view) { Insert(view, list_views_); }

 private:
  template <class T>
  void Insert(T& control, std::vector<T*>& of_kind) {
    controls_.push_back(&control);
    of_kind.push_back(&control);
  }
  template <class T>
  static T* Find(const std::vector<T*>& of_kind, platform::Hwnd hwnd) {
    for (T* control : of_kind)
      if (hwnd != 0 && control->Handle() == hwnd) return control;
    return nullptr;
  }

  friend class TApplication;
  platform::Hwnd handle_ = 0;
  bool owned_by_application_ = false;  // the main form, on the taskbar through the application window
  bool closed_ = false;  // OnClose let it close
  bool activate_due_ = false;  // OnActivate waits for the click to end
  bool ActivateAfterClick();
  std::vector<TControl*> controls_;  // in tab order
  std::vector<TButton*> buttons_;
  std::vector<TListView*> list_views_;
  std::vector<TFormPart*> parts_;
};

class TApplication : public TObject {
 public:
  void Initialize();
  std::string Title;  // in code page 936, as the program stores it
  TForm* MainForm = nullptr;

  // The form counts only once its OnCreate succeeded: an exception there
  // leaves neither ref nor MainForm pointing at it, and takes its window.
  template <class Form>
  void CreateForm(Form*& ref) {
    auto form = std::make_unique<Form>();
    form->owned_by_application_ = !MainForm;
    form->DoCreate();
    Form* made = form.get();
    forms_.push_back(std::move(form));
    ref = made;
    if (!MainForm) MainForm = made;
  }
  // Shows the main form and runs the message loop until it closes.
  void Run();
  // The default exception handler: the text in a message box, then on.
  void HandleException(const std::exception& e);
  // Tells the user something without stopping the program: no click is
  // needed before the forms and the message loop go on. The id closes it.
  int ShowNotice(const std::wstring& title, const std::wstring& text);
  // Takes the notice away once it is no longer true: false when it no
  // longer showed (the user had closed it) or id names none.
  bool CloseNotice(int id);
  // The hidden owner of the main form that carries the title on the
  // taskbar; made on first use, throws if it cannot be.
  platform::Hwnd Handle();

 private:
  friend class ScopedWindowSystem;
  // The forms and their windows go.
  void FreeForms();
  platform::Hwnd handle_ = 0;
  std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication Application;

// The program's window system until the scope ends. Application's forms
// release what they hold through it (the hot keys), so they go first, at the
// scope's end, however the program ended.
class ScopedWindowSystem {
 public:
  explicit ScopedWindowSystem(platform::WindowSystem& system);
  ~ScopedWindowSystem();
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;
};

}  // namespace vcl
