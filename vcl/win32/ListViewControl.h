// A thin wrapper over a list view control: one handle, only the calls used.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace vcl::win32 {

class ListViewControl {
 public:
  explicit ListViewControl(HWND hwnd) : hwnd_(hwnd) {}

  void InsertColumn(int index, const wchar_t* text, int width) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = const_cast<wchar_t*>(text);
    col.cx = width;
    col.iSubItem = index;
    SendMessageW(hwnd_, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&col));
  }
  void SetExtendedStyle(DWORD style) { SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, style, style); }
  // Owner data: the control only learns how many rows there are.
  int ItemCount() const { return static_cast<int>(SendMessageW(hwnd_, LVM_GETITEMCOUNT, 0, 0)); }
  void SetItemCount(int count) { SendMessageW(hwnd_, LVM_SETITEMCOUNT, count, LVSICF_NOSCROLL); }
  void RedrawAll() { InvalidateRect(hwnd_, nullptr, FALSE); }
  // index -1 means every row.
  void SetSelected(int index, bool selected) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(hwnd_, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
  }
  void RedrawItems(int first, int last) { SendMessageW(hwnd_, LVM_REDRAWITEMS, first, last); }

 private:
  HWND hwnd_;
};

}  // namespace vcl::win32
