// The list view control: its rows' count and selection written to it, and
// its notifications read back (text, the user's selection, custom draw).
#include "vcl/win32/ListViewControl.h"
#include "vcl/win32/Win32.h"

namespace vcl::backend {
namespace {

void OnGetDispInfo(TListView& view, NMLVDISPINFOW& info) {
  if (info.item.iItem < 0 || info.item.iItem >= static_cast<int>(view.Count())) return;
  if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0) return;
  std::wstring wide = Widen(view.Text(info.item.iItem, info.item.iSubItem), CP_UTF8);
  lstrcpynW(info.item.pszText, wide.c_str(), info.item.cchTextMax);
}

void OnItemChanged(TListView& view, const NMLISTVIEW& change) {
  if (!(change.uChanged & LVIF_STATE) || !((change.uNewState ^ change.uOldState) & LVIS_SELECTED)) return;
  bool selected = (change.uNewState & LVIS_SELECTED) != 0;
  int last = static_cast<int>(view.Count()) - 1;
  if (change.iItem < 0)
    view.SelectionChangedByUser(0, last, selected);
  else
    view.SelectionChangedByUser(change.iItem, change.iItem, selected);
}

COLORREF Midway(COLORREF a, COLORREF b) {
  return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2, (GetBValue(a) + GetBValue(b)) / 2);
}

// What a row shows of its state; a plain row is the control's to draw.
struct RowLook {
  bool selected = false;
  bool grayed = false;
  bool closed = false;
  bool Plain() const { return !selected && !grayed && !closed; }
};

// The selection as the source has it: the control's flag for it is taken
// away below, and Wine hands that change on to the row's columns.
RowLook LookOf(const TListView& view, std::size_t row) {
  return {view.Selected(row), view.Grayed(row), view.Closed(row)};
}

// A closed window's row is struck out; every row names its font, as the
// control may keep the last one selected.
void SelectFont(const NMLVCUSTOMDRAW& draw, const RowLook& look) {
  HWND list = draw.nmcd.hdr.hwndFrom;
  HFONT font = look.closed ? StruckFont(GetParent(list)) : nullptr;
  if (!font) font = reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0));
  if (font) SelectObject(draw.nmcd.hdc, font);
}

// The selection is in the system's highlight colours, focused or not: the
// hot keys act on it from other programs. A hidden window's selected row is
// the highlight faded, in the window's text colour; other rows that stand
// for no visible window are grey.
void SetColours(NMLVCUSTOMDRAW& draw, const RowLook& look) {
  draw.nmcd.uItemState &= ~CDIS_SELECTED;  // else the control draws its own selection over ours
  if (!look.selected) {
    draw.clrText = GetSysColor(COLOR_GRAYTEXT);
  } else if (look.grayed) {
    draw.clrTextBk = Midway(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_WINDOW));
    draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
  } else {
    draw.clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
    draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
  }
}

// Each row and, where it is not plain, each of its columns: the columns
// are drawn as they are, nothing is measured.
LRESULT OnCustomDraw(TListView& view, NMLVCUSTOMDRAW& draw) {
  DWORD stage = draw.nmcd.dwDrawStage;
  if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if ((stage & CDDS_ITEMPREPAINT) != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  if (draw.nmcd.dwItemSpec >= view.Count()) return CDRF_DODEFAULT;
  RowLook look = LookOf(view, draw.nmcd.dwItemSpec);
  SelectFont(draw, look);
  if (look.Plain()) return CDRF_NEWFONT;
  SetColours(draw, look);
  return (stage & CDDS_SUBITEM) ? CDRF_NEWFONT : CDRF_NEWFONT | CDRF_NOTIFYSUBITEMDRAW;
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
  std::size_t n = view.Count();
  // Setting the count costs Wine tens of ms at 1,000 rows: rows that only
  // moved keep it and are drawn again.
  if (control.ItemCount() == static_cast<int>(n))
    control.RedrawAll();
  else
    control.SetItemCount(static_cast<int>(n));
  control.SetSelected(-1, false);
  for (std::size_t i = 0; i < n; ++i)
    if (view.Selected(i)) control.SetSelected(static_cast<int>(i), true);
}

void ListViewRowChanged(TListView& view, std::size_t index) {
  win32::ListViewControl control(ToHWND(view.Handle()));
  int i = static_cast<int>(index);
  control.SetSelected(i, view.Selected(index));
  control.RedrawItems(i, i);
}

}  // namespace vcl::backend
