/*
 * Keeps a plain global pointer that it never deletes; Current throws while it is null, so
 * SetCurrent comes first.
 */
#include "platform/Current.h"

#include <exception>

namespace platform {
namespace {
WindowSystem* current = nullptr;

struct NoWindowSystem : std::exception {
  const char* what() const noexcept override { return "no window system"; }
};
}  // namespace

WindowSystem& Current() {
  if (!current) throw NoWindowSystem();
  return *current;
}

void SetCurrent(WindowSystem* system) { current = system; }

}  // namespace platform
