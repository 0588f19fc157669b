// Cloaked windows under Wine, which cloaks none and whose dwmapi answers
// E_NOTIMPL: run-e2e.sh puts a stand-in dwmapi.dll of the tests' own in the
// prefix's system folder, loaded as native, which cloaks the windows whose
// property kCloakedBy says so. The program is started from a copy with
// another stand-in beside it that cloaks every window: were that one loaded,
// no window would be listed. A cloaked window gets no row, at start, at a
// refresh and at 重新列举所有; uncloaked, it is listed at the next refresh.
//   cloak_e2e.exe [--shot-flag FLAG] ORVEXA_EXE
//   (ORVEXA_E2E_BESIDE_DLL: the stand-in for beside the copy)
#include <windows.h>

#include <string>

#include "w32test/Orvexa.h"
#include "w32test/W32Test.h"

using namespace w32test;
using Kind = TargetThread::Kind;

namespace {

constexpr char kCloakedBy[] = "OrvexaTestCloaked";
constexpr DWORD kDwmCloakedApp = 1, kDwmCloakedShell = 2;
constexpr DWORD kEventObjectUncloaked = 0x8018;

// A Unix path as the program sees it, through drive Z:.
std::string WinPath(std::string path) {
  if (path.empty() || path[0] != '/') return path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return "Z:" + path;
}

// A folder of its own with a copy of the program and, beside it, the
// stand-in that must not be loaded; gone again at the end.
class Copy {
 public:
  Copy(const std::string& exe, const std::string& beside_dll) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    dir_ = std::string(temp) + "orvexa-cloak-" + std::to_string(GetCurrentProcessId());
    // A run that was killed may have left it (Wine's process ids repeat).
    ok_ = (CreateDirectoryA(dir_.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) &&
          CopyFileA(WinPath(exe).c_str(), Exe().c_str(), FALSE) &&
          CopyFileA(WinPath(beside_dll).c_str(), Dll().c_str(), FALSE);
  }
  ~Copy() {
    DeleteFileA(Dll().c_str());
    DeleteFileA(Exe().c_str());
    RemoveDirectoryA(dir_.c_str());
  }
  bool Ok() const { return ok_; }
  std::string Exe() const { return dir_ + "\\orvexa.exe"; }
  std::string Dll() const { return dir_ + "\\dwmapi.dll"; }

 private:
  std::string dir_;
  bool ok_ = false;
};

void Cloak(HWND hwnd, DWORD reasons) {
  if (reasons)
    SetPropA(hwnd, kCloakedBy, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(reasons)));
  else
    RemovePropA(hwnd, kCloakedBy);
}

struct Program : OrvexaProcess {
  bool Listed(HWND hwnd) const { return RowOf(hwnd) >= 0; }
};

}  // namespace

int main(int argc, char** argv) {
  const Args args = ParseArgs(argc, argv);
  char beside[MAX_PATH] = {};
  GetEnvironmentVariableA("ORVEXA_E2E_BESIDE_DLL", beside, MAX_PATH);
  Section("a copy of the program with a dwmapi.dll beside it that cloaks every window");
  Copy copy(args.exe, beside);
  if (!CHECK_MSG(beside[0] && copy.Ok(), "cannot copy " + args.exe + " and [" + beside + "]")) return Report();

  const POINT left{0, 0}, right{kTargetWidth + 20, 0};
  TargetThread targets;
  HWND here = targets.CreateTarget("E2E On screen", Kind::Qualifying, &left);
  HWND away = targets.CreateTarget("E2E Other desktop", Kind::Qualifying, &right);
  HWND suspended = targets.CreateTarget("E2E Suspended", Kind::Qualifying, &right);
  Cloak(away, kDwmCloakedShell);
  Cloak(suspended, kDwmCloakedApp);

  Section("at start: the cloaked windows get no row");
  Program p;
  if (!CHECK(p.Start(copy.Exe()) && WaitFor([&] { return p.Listed(here); }, 10000))) {
    p.Kill();  // so that the copy can go
    return Report();
  }
  // One walk listed the window on screen: the stand-in answered for the others.
  CHECK_MSG(!p.Listed(away) && !p.Listed(suspended), p.RowsText());

  Section("uncloaked, a window is listed at the next refresh");
  PumpFor(1000);  // the walks of the start are over
  Cloak(away, 0);
  PumpFor(600);
  // Wine 10 may refresh meanwhile for a change elsewhere (its events of the
  // start, a paint): then that refresh listed it.
  if (p.Listed(away)) {
    Log("branch: a refresh came before the uncloak was told, and listed the window");
  } else {
    // Windows tells of the uncloak; Wine may not pass on an event a program raises.
    NotifyWinEvent(kEventObjectUncloaked, away, OBJID_WINDOW, CHILDID_SELF);
    if (WaitFor([&] { return p.Listed(away); }, 2000)) {
      Log("branch: this Wine passed on EVENT_OBJECT_UNCLOAKED: the refresh it started listed the window");
    } else {
      Log("branch: this Wine did not pass on EVENT_OBJECT_UNCLOAKED: the activation refreshes");
      CHECK(BringToFront(here, 3000) && BringToFront(p.form, 9000));
      CHECK_MSG(WaitFor([&] { return p.Listed(away); }, 3000), p.RowsText());
    }
  }
  CHECK_MSG(!p.Listed(suspended), p.RowsText());
  Screenshot(args.shot_flag);

  Section("cloaked again, it keeps its row until 重新列举所有 rebuilds the list");
  Cloak(away, kDwmCloakedShell);
  CHECK(BringToFront(here, 3000) && BringToFront(p.form, 9000));
  PumpFor(500);
  CHECK_MSG(p.Listed(away), p.RowsText());
  CHECK(ClickButton(p.Button(L"重新列举所有")));
  CHECK_MSG(WaitFor([&] { return !p.Listed(away) && p.Listed(here); }, 3000), p.RowsText());

  CHECK(p.Close());
  return Report();
}
