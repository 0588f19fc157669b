/*
 * Passes backend notifications on to the controls' events, and the program's row changes to the
 * native list, where pushing_ keeps the second from coming back as the first.
 */
#include "vcl/Controls.h"

#include "vcl/Backend.h"

namespace vcl {
namespace {

// The list view's echo flag, set while our own writes to the control come
// back as notifications.
class ScopedEcho {
 public:
  explicit ScopedEcho(bool& echo) : echo_(echo) { echo_ = true; }
  // Also runs if the backend throws: a flag left set would mute the user's selections.
  ~ScopedEcho() { echo_ = false; }
  ScopedEcho(const ScopedEcho&) = delete;
  ScopedEcho& operator=(const ScopedEcho&) = delete;

 private:
  bool& echo_;
};

}  // namespace

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::CreateHandle(TForm& parent) { handle_ = backend::CreateButton(parent, *this); }

void TListView::CreateHandle(TForm& parent) {
  handle_ = backend::CreateListView(parent, *this);
  // Rows added before the window existed reach the control here, once handle_ is set.
  ItemsReset();
}

void TListView::SelectionChangedByUser(int first, int last, bool selected) {
  int count = static_cast<int>(Count());
  if (pushing_ || first < 0 || first > last || first >= count) return;
  // With 5 rows, 3 to 9 becomes 3 to 4; an empty list already returned above.
  SetSelected(first, last < count ? last : count - 1, selected);
  if (OnSelectItem) OnSelectItem(this);
}

void TListView::ItemsReset() {
  if (!handle_) return;
  ScopedEcho echo(pushing_);
  backend::ListViewReset(*this);
}

void TListView::ItemChanged(std::size_t index) {
  if (!handle_) return;
  ScopedEcho echo(pushing_);
  backend::ListViewRowChanged(*this, index);
}

}  // namespace vcl
