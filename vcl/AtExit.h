// For calls that come in pairs: the second one runs when the scope ends,
// also when an exception ends it.
#pragma once

namespace vcl {

template <class F>
struct AtExit {
  F f;
  ~AtExit() { f(); }
};

}  // namespace vcl
