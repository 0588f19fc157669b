// The program's entry.
#include <windows.h>

#include "app/Unit1.h"
#include "platform/Current.h"
#include "platform/Win32WindowSystem.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  static platform::Win32WindowSystem system;
  platform::SetCurrent(&system);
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
