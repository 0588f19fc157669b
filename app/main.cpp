// The program's entry.
#include <windows.h>

#include "app/Unit1.h"
#include "platform/Win32WindowSystem.h"

// The window system outlives the forms, which release their hot keys
// through it also when the run ended by an exception.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  platform::Win32WindowSystem system;
  vcl::ScopedWindowSystem current(system);
  try {
    vcl::Application.Initialize();
    vcl::Application.Title = kApplicationTitle;
    vcl::Application.CreateForm(Form1);
    vcl::Application.Run();
  } catch (const std::exception& e) {
    vcl::Application.HandleException(e);
  }
  return 0;
}
