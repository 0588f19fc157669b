// A stand-in for the native layer, for tests: the application and form
// windows exist on a simulated desktop, controls have no window, and writes
// to the list view control are counted.
#pragma once

#include <string>
#include <vector>

#include "platform/SimDesktop.h"

namespace vcl::headless {

// Makes desktop the window system of the framework and of the program.
void Attach(platform::SimDesktop* desktop);

struct ListViewWrites {
  int resets = 0;       // count set and selection pushed again
  int row_changes = 0;  // one row redrawn
};
ListViewWrites& Writes();

// The message box the default exception handler would show.
const std::string& LastError();
// The notices shown, each "title: text".
const std::vector<std::wstring>& Notices();

}  // namespace vcl::headless
