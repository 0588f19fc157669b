// End-to-end smoke test of the Wine recipe and of W32Test: cross-process list view reading,
// SendInput hot keys, SetForegroundWindow, and hung windows.
//   smoke.exe [--shot-flag WINDOWS_PATH]   parent: the test (prints "N passed, N failed")
//   smoke.exe --child                      child: list view window + ALT+X hot key
// With --shot-flag the parent prints "SCREENSHOT-READY" while all windows are up and waits (10 s
// at most) until that file exists, so a script can take a screenshot at a known moment.
#include "w32test/W32Test.h"

#include <commctrl.h>

#include <string>

using namespace w32test;

namespace {
constexpr UINT kHangMsg = WM_APP + 10;  // child: Sleep(wParam) without pumping
const wchar_t kChildTitle[] = L"orvexa-smoke-child";
const char kChinese[] = "\xD6\xD0\xCE\xC4\xB4\xB0\xBF\xDA";   // "中文窗口" in GBK (code page 936)
const char kColTitle[] = "\xB4\xB0\xBF\xDA\xB1\xEA\xCC\xE2";  // "窗口标题" in GBK

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_HOTKEY: {  // first: "got-hotkey", later ones counted: "got-hotkey x3"
        static int n = 0;
        ++n;
        SetWindowTextA(hwnd, n == 1 ? "got-hotkey" : ("got-hotkey x" + std::to_string(n)).c_str());
        return 0;
    }
    case kHangMsg:
        Sleep(static_cast<DWORD>(wp));
        return 0;
    case WM_DESTROY:
        UnregisterHotKey(hwnd, 1);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

int ChildMain() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ChildProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "OrvexaSmokeChild";
    RegisterClassExA(&wc);
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "orvexa-smoke-child", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                520, 80, 440, 260, nullptr, nullptr, wc.hInstance, nullptr);
    HWND lv = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                              0, 0, 420, 220, hwnd, nullptr, wc.hInstance, nullptr);
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 220;
    col.pszText = const_cast<char*>(kColTitle);
    SendMessageA(lv, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
    col.cx = 120;
    col.pszText = const_cast<char*>("Handle");
    SendMessageA(lv, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&col));
    const char* rows[2][2] = {{kChinese, "0x00010001"}, {"second window", "0x00020002"}};
    for (int i = 0; i < 2; ++i) {
        LVITEMA it{};
        it.mask = LVIF_TEXT;
        it.iItem = i;
        it.pszText = const_cast<char*>(rows[i][0]);
        SendMessageA(lv, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
        it.iSubItem = 1;
        it.pszText = const_cast<char*>(rows[i][1]);
        SendMessageA(lv, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&it));
    }
    LVITEMA sel{};
    sel.stateMask = sel.state = LVIS_SELECTED;
    SendMessageA(lv, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&sel));
    if (!RegisterHotKey(hwnd, 1, MOD_ALT, 'X')) SetWindowTextA(hwnd, "hotkey-register-failed");
    Log("child: up");  // shows whether a CreateProcess child's stdout reaches the log
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

DWORD Since(DWORD t0) { return GetTickCount() - t0; }

bool Responds(HWND hwnd, DWORD timeout_ms) {
    DWORD_PTR r;
    return SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, timeout_ms, &r) != 0;
}

// Hides/shows the child while its only thread sleeps, to learn what Wine does (NOTE lines) and to
// check what the app will rely on: ShowWindowAsync never blocks and takes effect by the resume.
void HungChildShowHide(HWND child) {
    Section("show/hide another process's hung window");
    CHECK(IsWindowVisible(child));
    PostMessageA(child, kHangMsg, 3000, 0);
    Sleep(300);
    DWORD t0 = GetTickCount();
    ShowWindowAsync(child, SW_HIDE);
    CHECK_MSG(Since(t0) < 200, "ShowWindowAsync blocked " + std::to_string(Since(t0)) + " ms");
    Sleep(500);
    Log("NOTE ShowWindowAsync(SW_HIDE) on hung window: IsWindowVisible 0.5 s later = %d", IsWindowVisible(child));
    CHECK(Responds(child, 5000));  // hang over
    CHECK(WaitFor([&] { return !IsWindowVisible(child); }, 2000));

    ShowWindowAsync(child, SW_SHOWNOACTIVATE);
    CHECK(WaitFor([&] { return IsWindowVisible(child) != FALSE; }, 2000));
    PostMessageA(child, kHangMsg, 2000, 0);
    Sleep(300);
    t0 = GetTickCount();
    ShowWindow(child, SW_HIDE);
    Log("NOTE plain ShowWindow(SW_HIDE) on hung window returned after %lu ms; visible now = %d",
        Since(t0), IsWindowVisible(child));
    CHECK(Responds(child, 5000));
    CHECK(WaitFor([&] { return !IsWindowVisible(child); }, 2000));
    ShowWindowAsync(child, SW_SHOWNOACTIVATE);
    CHECK(WaitFor([&] { return IsWindowVisible(child) != FALSE; }, 2000));
}

int ParentMain(const std::string& shotFlag) {
    Section("start child process");
    PROCESS_INFORMATION pi{};
    // The first test in a new prefix: Wine 8 once failed this start (cause not known), so a
    // failure is logged with its error and the start made once more.
    DWORD error = 0;
    bool started = false;
    for (int attempt = 0; attempt < 2 && !started; ++attempt) {
        if (attempt > 0) {
            Log("NOTE CreateProcessW failed (GetLastError %lu): once more", error);
            PumpFor(1000);
        }
        started = StartSelf("--child", &pi, &error);
    }
    if (!CHECK_MSG(started, "GetLastError " + std::to_string(error))) return Report();
    HWND child = nullptr, lv = nullptr;
    // the list view is created after its parent window: wait for both
    CHECK(WaitFor([&] {
        child = FindTopLevel(kChildTitle);
        return child && (lv = FindChildByClass(child, L"SysListView32")) != nullptr;
    }, 10000));
    if (!lv) {
        TerminateProcess(pi.hProcess, 1);
        return Report();
    }

    Section("read the child's list view");
    // A child that has only just made its window may not be taking messages yet.
    CHECK(WaitFor([&] {
        bool ok = true;
        RemoteHeaderTexts(lv, 2000, &ok);
        return ok;
    }, 10000));
    auto cols = RemoteHeaderTexts(lv);
    if (CHECK_EQ(cols.size(), 2u)) {
        CHECK_EQ(Utf8FromAnsi(cols[0].title), Utf8FromAnsi(kColTitle));
        CHECK_EQ(cols[0].width, 220);
        CHECK_EQ(cols[1].title, std::string("Handle"));
        CHECK_EQ(cols[1].width, 120);
    }
    auto rows = ReadRemoteListView(lv);
    if (CHECK_EQ(rows.size(), 2u)) {
        CHECK_EQ(rows[0].caption, std::string(kChinese));
        Log("row 0 caption: %s", Utf8FromAnsi(rows[0].caption).c_str());
        CHECK_EQ(rows[0].handle_text, std::string("0x00010001"));
        CHECK(!rows[0].selected);
        CHECK_EQ(rows[1].caption, std::string("second window"));
        CHECK_EQ(rows[1].handle_text, std::string("0x00020002"));
        CHECK(rows[1].selected);
    }

    Section("SetForegroundWindow + ALT+X hot key via SendInput");
    TargetThread targets;
    HWND own = targets.CreateTarget("orvexa-smoke-target");
    HWND fixed = targets.CreateTarget((std::string(kChinese) + " fixed").c_str(), TargetThread::Kind::FixedFrame);
    HWND hidden = targets.CreateTarget("orvexa-smoke-hidden", TargetThread::Kind::Hidden);
    HWND untitled = targets.CreateTarget("ignored", TargetThread::Kind::Untitled);
    CHECK(fixed && hidden && untitled);
    CHECK_EQ(WindowTextUtf8(fixed), Utf8FromAnsi(kChinese) + " fixed");
    CHECK(!(GetWindowLongA(fixed, GWL_STYLE) & WS_THICKFRAME));
    CHECK(!IsWindowVisible(hidden));
    CHECK(IsWindowVisible(untitled) && WindowTextUtf8(untitled).empty());
    CHECK_EQ(FindTopLevel(L"orvexa-smoke-hidden"), hidden);
    CHECK(SetForegroundWindow(child));  // another process's window
    CHECK(WaitFor([&] { return GetForegroundWindow() == child; }, 3000));
    CHECK(SetForegroundWindow(own));
    CHECK(WaitFor([&] { return GetForegroundWindow() == own; }, 3000));
    CHECK(SendAltKey('X'));
    CHECK_MSG(WaitFor([&] { return WindowTextUtf8(child) == "got-hotkey"; }, 5000),
              "child title is \"" + WindowTextUtf8(child) + "\"");

    Section("mouse click activates, held ALT+X repeats");
    SetWindowPos(fixed, nullptr, 100, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);  // uncovered
    CHECK(ClickWindowCenter(fixed));
    CHECK(WaitFor([&] { return GetForegroundWindow() == fixed; }, 3000));
    CHECK(HoldAltKey('X', 3));
    CHECK(WaitFor([&] { return WindowTextUtf8(child).rfind("got-hotkey x", 0) == 0; }, 3000));
    PumpFor(300);
    Log("NOTE ALT down + 3 X downs (auto-repeat) gave the child title \"%s\"", WindowTextUtf8(child).c_str());
    targets.Destroy(untitled);
    CHECK(!IsWindow(untitled));

    Screenshot(shotFlag);

    Section("hung target thread");
    TargetThread hanging;
    HWND hung = hanging.CreateTarget("orvexa-smoke-hung");
    hanging.Hang(2000);
    DWORD t0 = GetTickCount();
    DWORD_PTR r = 0;
    SetLastError(0);
    CHECK(!SendMessageTimeoutA(hung, WM_NULL, 0, 0, SMTO_NORMAL, 500, &r));
    CHECK_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    CHECK_MSG(Since(t0) < 1500, "took " + std::to_string(Since(t0)) + " ms");
    CHECK(Responds(own, 1000));  // the other target thread still answers
    CHECK(Responds(hung, 5000));  // and the hung one again once it wakes up

    Section("hung child process");
    // The read's time is stretched on a slow machine, so the hang and the bound are too:
    // the read gives up well before the child wakes.
    PostMessageA(child, kHangMsg, Scaled(2000), 0);
    Sleep(Scaled(200));
    bool ok = true;
    t0 = GetTickCount();
    ReadRemoteListView(lv, 500, &ok);
    CHECK(!ok);
    CHECK_MSG(Since(t0) < Scaled(1500), "took " + std::to_string(Since(t0)) + " ms");
    CHECK(Responds(child, Scaled(5000)));
    CHECK_EQ(ReadRemoteListView(lv).size(), 2u);

    HungChildShowHide(child);

    Section("close child");
    PostMessageA(child, WM_CLOSE, 0, 0);
    CHECK_EQ(WaitForSingleObject(pi.hProcess, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CHECK_EQ(code, 0ul);
    TerminateProcess(pi.hProcess, 1);  // no-op unless the close failed
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return Report();
}
}  // namespace

int main(int argc, char** argv) {
    const Args args = ParseArgs(argc, argv);
    if (args.Has("--child")) return ChildMain();
    return ParentMain(args.shot_flag);
}
