// The controls a form holds: a button and a report list view, each over one
// native window that the backend makes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace vcl {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TForm;

class TControl : public TObject {
 public:
  int Left = 0, Top = 0, Width = 0, Height = 0;
  platform::Hwnd Handle() const { return handle_; }

 protected:
  friend class TForm;
  virtual void CreateHandle(TForm& parent) = 0;
  platform::Hwnd handle_ = 0;
};

class TButton : public TControl {
 public:
  std::wstring Caption;
  int Tag = 0;
  TNotifyEvent OnClick;
  // What a mouse click does: runs OnClick.
  void Click();

 protected:
  void CreateHandle(TForm& parent) override;
};

struct TListColumn {
  std::wstring Caption;
  int Width;
};

// A report list view whose rows live in the program, not in the control
// (owner data): a derived view says what the rows are, and tells the
// control what changed in them; the control draws them and hands the
// user's selection back.
class TListView : public TControl {
 public:
  virtual std::size_t Count() const = 0;
  virtual std::string Text(std::size_t row, int column) const = 0;  // UTF-8
  virtual bool Selected(std::size_t row) const = 0;
  // Drawn in grey: what the row stands for is out of sight.
  virtual bool Grayed(std::size_t row) const = 0;
  // Drawn as closed: what the row stands for is gone.
  virtual bool Closed(std::size_t row) const = 0;
  // The user selected or cleared rows first to last; last < Count().
  virtual void SetSelected(std::size_t first, std::size_t last, bool selected) = 0;

  std::vector<TListColumn> Columns;
  bool MultiSelect = true;
  bool ReadOnly = true;
  bool HideSelection = false;
  bool RowSelect = false;  // the selection is drawn across every column
  // After the user changed the selection, as the rows have it.
  TNotifyEvent OnSelectItem;

  // Rows were added or cleared: new count, selection shown again.
  void ItemsReset();
  // One row's text, selection or look changed.
  void ItemChanged(std::size_t index);
  // The user changed the selection in the control.
  void SelectionChangedByUser(int first, int last, bool selected);

 protected:
  void CreateHandle(TForm& parent) override;

 private:
  bool pushing_ = false;  // our own writes echo back as notifications
};

}  // namespace vcl
