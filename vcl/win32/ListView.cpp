// The list view control: its rows' count and selection written to it, and
// its notifications read back (text, the user's selection, custom draw).
#include "vcl/win32/ListViewControl.h"
#include "vcl/win32/Win32.h"

namespace vcl::backend {
namespace {

void OnGetDispInfo(TListView& view, NMLVDISPINFOW& info) {
  if (info.item.iItem < 0 || info.item.iItem >= static_cast<int>(view.Source().Count())) return;
  if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0) return;
  std::wstring wide = Widen(view.Source().Text(info.item.iItem, info.item.iSubItem), CP_UTF8);
  lstrcpynW(info.item.pszText, wide.c_str(), info.item.cchTextMax);
}

void OnItemChanged(TListView& view, const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE) || !((change.uNewState ^ change.uOldState) & LVIS_SELECTED)) return;
  bool selected = (change.uNewState & LVIS_SELECTED) != 0;
  int last = static_cast<int>(view.Source().Count()) - 1;
  if (change.iItem < 0)
    view.SelectionChangedByUser(0, last, selected);
  else
    view.SelectionChangedByUser(change.iItem, change.iItem, selected);
}

COLORREF Midway(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// A grayed row's text is grey; on a selected row it fades into the selection,
// which the control would otherwise colour over ours. Nothing is measured:
// the columns stay as they are.
LRESULT OnCustomDraw(TListView& view, NMLVCUSTOMDRAW& draw) {
  DWORD stage = draw.nmcd.dwDrawStage;
  if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if ((stage & CDDS_ITEMPREPAINT) != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  std::size_t row = draw.nmcd.dwItemSpec;
  if (row >= view.Source().Count() || !view.Source().Grayed(row)) return CDRF_DODEFAULT;
  bool subitem = (stage & CDDS_SUBITEM) != 0;
  if ((!subitem || draw.iSubItem == 0) && (draw.nmcd.uItemState & CDIS_SELECTED)) {
    bool focused = GetFocus() == draw.nmcd.hdr.hwndFrom;
    COLORREF back = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    draw.nmcd.uItemState &= ~CDIS_SELECTED;
    draw.clrTextBk = back;
    draw.clrText = Midway(GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT), back);
  } else {
    draw.clrText = GetSysColor(COLOR_GRAYTEXT);
  }
  return subitem ? CDRF_NEWFONT : CDRF_NEWFONT | CDRF_NOTIFYSUBITEMDRAW;
}

}  // namespace

LRESULT OnListViewNotify(TListView& view, NMHDR& header) {
  switch (header.code) {
    case NM_CUSTOMDRAW: return OnCustomDraw(view, reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    case LVN_GETDISPINFOW: OnGetDispInfo(view, reinterpret_cast<NMLVDISPINFOW&>(header)); return 0;
    case LVN_ITEMCHANGED: OnItemChanged(view, reinterpret_cast<NMLISTVIEW&>(header)); return 0;
    case LVN_ODSTATECHANGED: {
      auto& change = reinterpret_cast<NMLVODSTATECHANGE&>(header);
      if ((change.uNewState ^ change.uOldState) & LVIS_SELECTED)
        view.SelectionChangedByUser(change.iFrom, change.iTo, (change.uNewState & LVIS_SELECTED) != 0);
      return 0;
    }
    case LVN_ODFINDITEMA:
    case LVN_ODFINDITEMW: return -1;
  }
  return 0;
}

void ListViewReset(TListView& view) {
  win32::ListViewControl control(ToHWND(view.Handle()));
  std::size_t n = view.Source().Count();
  control.SetItemCount(static_cast<int>(n));
  control.SetSelected(-1, false);
  for (std::size_t i = 0; i < n; ++i)
    if (view.Source().Selected(i)) control.SetSelected(static_cast<int>(i), true);
}

void ListViewRowChanged(TListView& view, std::size_t index) {
  win32::ListViewControl control(ToHWND(view.Handle()));
  int i = static_cast<int>(index);
  control.SetSelected(i, view.Source().Selected(index));
  control.RedrawItems(i, i);
}

}  // namespace vcl::backend
