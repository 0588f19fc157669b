#include "platform/Current.h"

#include <stdexcept>

namespace platform {
namespace {
WindowSystem* current = nullptr;
}

WindowSystem& Current() {
  if (!current) throw std::logic_error("no window system");
  return *current;
}

void SetCurrent(WindowSystem* system) { current = system; }

}  // namespace platform
