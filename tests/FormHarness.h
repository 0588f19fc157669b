// The main form as the unit tests start it, and its rows as the user sees them.
#pragma once

#include <memory>
#include <string>

#include "app/Unit1.h"
#include "tests/sim/Headless.h"

namespace form_harness {

// Made, shown (activated, then painted) on the headless backend.
inline std::unique_ptr<TForm1> Start() {
  auto form = std::make_unique<TForm1>();
  form->DoCreate();
  form->DoActivate();
  form->DoPaint();
  return form;
}

// Captions, "*" after a selected row, "~" after a grey one.
inline std::string Rows(TForm1& form) {
  std::string out;
  const auto& grey = vcl::headless::ListView(form.lv1).grayed;
  for (std::size_t i = 0; i < form.lv1.Items.Count(); ++i) {
    const auto& row = form.lv1.Items.At(i);
    out += (i ? " " : "") + row.Caption() + (row.Selected() ? "*" : "") + (grey.count(i) ? "~" : "");
  }
  return out;
}

}  // namespace form_harness
