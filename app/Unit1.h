// The main form: the window list, four buttons and the global hot keys
// that click three of them.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/WindowSystem.h"
#include "vcl/DesktopRefresh.h"
#include "vcl/Forms.h"
#include "vcl/HotKeys.h"
#include "windowlist/Enumerate.h"
#include "windowlist/WindowList.h"

// The list view over the window list, which it holds in Items: the list
// tells it what to draw again, and the control reads the rows from it.
class TWindowListView : public vcl::TListView, windowlist::RowsObserver {
 public:
  explicit TWindowListView(const platform::TextRules& rules);
  windowlist::WindowList Items;

 private:
  std::size_t Count() const override { return Items.Count(); }
  std::string Text(std::size_t row, int column) const override;
  bool Selected(std::size_t row) const override { return Items.At(row).Selected(); }
  bool Grayed(std::size_t row) const override { return Items.At(row).Hidden(); }
  bool Closed(std::size_t row) const override { return Items.At(row).Closed(); }
  void SetSelected(std::size_t first, std::size_t last, bool selected) override;
  void RowsReordered() override { ItemsReset(); }
  void RowChanged(std::size_t index) override { ItemChanged(index); }
};

class TForm1 : public vcl::TForm {
 public:
  TWindowListView lv1;
  vcl::TButton btn3;
  vcl::TButton btn4;
  vcl::TButton btn5;
  vcl::TButton btn6;

  TForm1();
  // The hot keys' ids: their atoms while claimed.
  std::int32_t HotKeyId1() const { return HotKeys.Id(0); }
  std::int32_t HotKeyId2() const { return HotKeys.Id(1); }
  std::int32_t HotKeyId3() const { return HotKeys.Id(2); }
  const wchar_t* ClassName() const override { return L"TForm1"; }

  void FormCreate(vcl::TObject* Sender);
  void FormPaint(vcl::TObject* Sender);
  void FormActivate(vcl::TObject* Sender);
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  void btn3Click(vcl::TObject* Sender);
  void btn4Click(vcl::TObject* Sender);
  void btn5Click(vcl::TObject* Sender);
  void btn6Click(vcl::TObject* Sender);

 private:
  vcl::THotKeys HotKeys{*this, L"Orvexa"};
  // The reading of the desktop under way, a slice at a time; the refresh says when.
  std::optional<windowlist::DesktopReading> Reading;
  vcl::TDesktopRefresh Refresh;

  // The user was told that a window refused a hide or show: once a run.
  bool RefusalTold = false;

  void ListWindows(bool ClearFirst, bool SelectForeground);
  vcl::TDesktopReading WindowListReading();
  void TellRefusal(const windowlist::Row* refused);
};

extern TForm1* Form1;

// "Orvexa窗口隐藏软件 V1.0" in code page 936: the taskbar text.
extern const char kApplicationTitle[];
