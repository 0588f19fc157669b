#include "app/Unit1.h"

#include "platform/Current.h"
#include "platform/Utf.h"
#include "windowlist/Actions.h"
#include "windowlist/Enumerate.h"
#include "windowlist/Mark.h"

TForm1* Form1 = nullptr;

const char kApplicationTitle[] = "Orvexa\xB4\xB0\xBF\xDA\xD2\xFE\xB2\xD8\xC8\xED\xBC\xFE V1.0";

// Out of line, so that this file alone holds the class's vtable and thunks:
// the 32-bit MinGW link rejects copies of them from several files.
TWindowListView::TWindowListView(const platform::TextRules& rules) : Items(rules) {
  Items.SetObserver(this);
}

std::string TWindowListView::Text(std::size_t row, int column) const {
  return column == 0 ? Items.At(row).Caption() : windowlist::HandleText(Items.At(row).Handle());
}

void TWindowListView::SetSelected(std::size_t first, std::size_t last, bool selected) {
  windowlist::WindowList::Update update(Items);
  for (std::size_t i = first; i <= last; ++i) Items.SetSelected(Items.At(i), selected);
}

// The stored layout, for 96 pixels per inch: a single, fixed border; the
// list (report view, sorted by caption in Items) along the bottom; the
// controls made in tab order.
TForm1::TForm1() : lv1(platform::Current()), Refresh(*this, WindowListReading()) {
  Caption = L"Orvexa窗口隐藏工具";
  Left = 307;
  Top = 236;
  ClientWidth = 452;
  ClientHeight = 255;
  BorderIcons = vcl::biSystemMenu | vcl::biMinimize;
  FontName = L"MS Sans Serif";
  FontHeight = -13;
  OnCreate = [this](vcl::TObject* s) { FormCreate(s); };
  OnPaint = [this](vcl::TObject* s) { FormPaint(s); };
  OnActivate = [this](vcl::TObject* s) { FormActivate(s); };
  OnClose = [this](vcl::TObject* s, vcl::TCloseAction& a) { FormClose(s, a); };

  lv1.Left = 0, lv1.Top = 32, lv1.Width = 452, lv1.Height = 223;
  lv1.Columns = {{L"文件名", 260}, {L"句柄", 70}};
  lv1.MultiSelect = true;
  lv1.ReadOnly = true;
  lv1.HideSelection = false;
  lv1.RowSelect = true;  // what the hot keys act on shows across the row
  lv1.OnSelectItem = [this](vcl::TObject*) { Refresh.DropReading(); };

  auto button = [](vcl::TButton& b, int left, int width, const wchar_t* caption, vcl::TNotifyEvent click) {
    b.Left = left, b.Top = 2, b.Width = width, b.Height = 25;
    b.Caption = caption;
    b.OnClick = std::move(click);
  };
  button(btn3, 2, 111, L"隐藏/显示(ALT+X)", [this](vcl::TObject* s) { btn3Click(s); });
  button(btn5, 117, 131, L"选择当前窗口(ALT+S)", [this](vcl::TObject* s) { btn5Click(s); });
  button(btn6, 251, 103, L"取消选择(ALT+D)", [this](vcl::TObject* s) { btn6Click(s); });
  button(btn4, 359, 86, L"重新列举所有", [this](vcl::TObject* s) { btn4Click(s); });

  Insert(lv1);
  Insert(btn3);
  Insert(btn4);
  Insert(btn5);
  Insert(btn6);
  HotKeys.Add("MyHotkey1", 'X', btn3);
  HotKeys.Add("MyHotkey2", 'S', btn5);
  HotKeys.Add("MyHotkey3", 'D', btn6);
}

// A reading of the desktop reads into the window list.
vcl::TDesktopReading TForm1::WindowListReading() {
  vcl::TDesktopReading reading;
  reading.OnStart = [this] { Reading.emplace(Handle()); };
  reading.OnReadSlice = [this](std::uint32_t budget_ms) {
    return Reading->Read(platform::Current(), lv1.Items, budget_ms);
  };
  reading.OnPutInPlace = [this] {
    Reading->MergeInto(platform::Current(), lv1.Items);
    Reading.reset();
  };
  // A busy program carries a hide out after the walk that looked for it, and
  // not every system tells of a hide: walks look again until one finds it.
  reading.OnAwaitsUntoldChange = [this] { return windowlist::AnyHideUnseen(platform::Current(), lv1.Items); };
  return reading;
}

// Keys that did not register are told once, without holding up the form.
void TForm1::FormCreate(vcl::TObject*) { HotKeys.Claim(); }

void TForm1::FormPaint(vcl::TObject*) { Refresh.Look(); }

void TForm1::FormActivate(vcl::TObject*) { Refresh.Look(); }

void TForm1::FormClose(vcl::TObject*, vcl::TCloseAction&) { HotKeys.Release(); }

void TForm1::btn3Click(vcl::TObject*) {
  Refresh.Acted();
  TellRefusal(windowlist::ToggleSelected(platform::Current(), lv1.Items, btn3.Tag));
}

void TForm1::btn4Click(vcl::TObject*) { ListWindows(true, false); }

void TForm1::btn5Click(vcl::TObject*) { ListWindows(false, true); }

void TForm1::btn6Click(vcl::TObject*) {
  Refresh.Acted();
  TellRefusal(windowlist::ReleaseSelected(platform::Current(), lv1.Items));
}

void TForm1::ListWindows(bool ClearFirst, bool SelectForeground) {
  windowlist::ListWindows(platform::Current(), Handle(), lv1.Items, ClearFirst, SelectForeground);
  Refresh.WholeWalkDone();
}

// Windows refuses a program running as administrator (a higher integrity
// level) the hide and the show: the user learns why the row did not change,
// once, without a box for every press.
void TForm1::TellRefusal(const windowlist::Row* refused) {
  if (!refused || RefusalTold) return;
  RefusalTold = true;
  vcl::Application.ShowNotice(
      L"Orvexa：窗口不能隐藏或显示",
      L"Windows 不允许 Orvexa 隐藏或显示窗口“" + platform::WideFromUtf8(refused->Caption()) +
          L"”：它属于以更高权限运行的程序（例如“以管理员身份运行”的程序）。"
          L"这个窗口保持原样，它在列表中的行也不变。\n\n"
          L"要隐藏或显示这类窗口，请关闭 Orvexa，右键点击 orvexa.exe，选择“以管理员身份运行”。\n\n"
          L"本次运行中不再提示。");
}
