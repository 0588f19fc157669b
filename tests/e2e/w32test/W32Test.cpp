/*
 * Gives end-to-end tests the means to drive and watch windows, their own and those of other
 * processes: counted checks, process starts, list view reads across processes, synthetic keyboard
 * and mouse input, and threads that own windows to act on. Waiting mostly runs through one polling
 * loop, which dispatches the calling thread's messages between looks, so test windows on that
 * thread stay responsive; its timeouts are stretched by a scale from the environment. List view
 * reads place a struct in the other process, send its address in a message and copy the answer
 * back. Window-owning threads take their orders as private messages to a hidden control window,
 * which has to exist before the first order is sent. Input functions report whether events were
 * queued, so tests wait for the visible effect.
 */
#include "W32Test.h"

#include <commctrl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

namespace w32test {

// ---------------------------------------------------------------- check framework
namespace {
// Guards both counters and keeps each output line whole when several threads report at once.
SRWLOCK g_lock = SRWLOCK_INIT;  // std::mutex is missing with mingw's win32 thread model
int g_passed = 0;
int g_failed = 0;

void PrintLine(const std::string& line) {
    AcquireSRWLockExclusive(&g_lock);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);  // a crash or kill must not lose buffered lines
    ReleaseSRWLockExclusive(&g_lock);
}

// Returns a pointer into path, just past its last slash of either kind: "a/b\c.cpp" gives "c.cpp",
// and a path without a slash comes back whole.
const char* BaseName(const char* path) {
    const char* b = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') b = p + 1;
    return b;
}
}  // namespace

void Section(const char* name) { PrintLine(std::string("== ") + name); }

// Hands ok back, so a caller can both record a check and stop on its failure.
bool Check(bool ok, const char* expr, const char* file, int line, const std::string& msg) {
    AcquireSRWLockExclusive(&g_lock);
    ++(ok ? g_passed : g_failed);
    // Released before PrintLine below takes the same lock: an SRW lock is not recursive, so a
    // failed check would otherwise block on itself.
    ReleaseSRWLockExclusive(&g_lock);
    if (!ok) {
        std::string s = std::string("FAIL ") + BaseName(file) + ":" + std::to_string(line) + ": " + expr;
        if (!msg.empty()) s += " -- " + msg;
        PrintLine(s);
    }
    return ok;
}

void Log(const char* fmt, ...) {
    // A longer text is cut to 2047 characters, as vsnprintf keeps room for the terminator.
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    PrintLine(buf);
}

// The result is 0 without failures and 1 for any number of them, not the failure count. A run that
// made no checks also gives 0.
int Report() {
    AcquireSRWLockExclusive(&g_lock);
    int passed = g_passed, failed = g_failed;
    ReleaseSRWLockExclusive(&g_lock);
    PrintLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    return failed == 0 ? 0 : 1;
}

void PumpFor(DWORD ms) {
    // The predicate never holds, so this lasts the whole scaled time. Unlike Sleep, it keeps
    // dispatching messages, so windows of this thread go on answering.
    WaitFor([] { return false; }, ms);
}

bool Args::Has(const char* option) const {
    for (const std::string& o : options)
        if (o == option) return true;
    return false;
}

// The fallback stands in for an absent option; a value that is present but not a number reads as 0
// through atoi.
int Args::Number(const char* option, int otherwise) const {
    auto it = values.find(option);
    return it == values.end() ? otherwise : std::atoi(it->second.c_str());
}

// Sorts the arguments into values, flags and programs. With with_value holding "--n", the line
// "a.exe --n 3 --v" gives values["--n"] = "3", options {"--v"} and programs {"a.exe"}.
Args ParseArgs(int argc, char** argv, const std::vector<std::string>& with_value) {
    Args args;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool takes_value = a == "--shot-flag";
        for (const std::string& o : with_value) takes_value = takes_value || a == o;
        // A value is taken as it stands, even if it begins with "--". An option that wants one but
        // comes last has none to take and falls through to the plain options.
        if (takes_value && i + 1 < argc) {
            (a == "--shot-flag" ? args.shot_flag : args.values[a]) = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            args.options.push_back(a);
        } else {
            args.programs.push_back(a);
            // Overwritten by each further program, so exe ends as the last one named while
            // programs keeps them all in order.
            args.exe = a;
        }
    }
    return args;
}

// ---------------------------------------------------------------- child processes
bool StartProcess(const std::wstring& cmd, PROCESS_INFORMATION* pi, DWORD* error) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    std::wstring line = cmd;  // CreateProcessW may write to it
    // With no application name given, Windows takes the program from the start of the command
    // line, so a path with spaces must come quoted. On success the caller owns both handles in *pi
    // and has to close them.
    bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, pi);
    // Read straight after the failed call, before another API call can replace the error. On
    // success *error is left untouched.
    if (!started && error) *error = GetLastError();
    return started;
}

bool StartProcess(const std::string& ansi_cmd, PROCESS_INFORMATION* pi, DWORD* error) {
    return StartProcess(WideFromAnsi(ansi_cmd), pi, error);
}

bool StartSelf(const std::string& args, PROCESS_INFORMATION* pi, DWORD* error) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The program's own path is quoted here; args is appended as given, so an argument with spaces
    // needs its own quotes.
    return StartProcess(L"\"" + std::wstring(self) + L"\" " + WideFromAnsi(args), pi, error);
}

// A handshake with whatever reads the output: the line announces that the screen is ready, and the
// flag file's appearance lets the test go on. The wait's result is ignored, so without an answer
// the test continues after the timeout. An empty flag skips all of it.
void Screenshot(const std::string& shot_flag) {
    if (shot_flag.empty()) return;
    Log("SCREENSHOT-READY");
    WaitFor([&] { return GetFileAttributesA(shot_flag.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
}

DWORD Scaled(DWORD ms) {
    // Worked out once, on the first call; later changes of the variable have no effect. Unset or
    // non-numeric text gives 0 from atof and falls back to 1.0. A scale of 2.5 turns 2000 ms into
    // 5000 ms.
    static const double scale = [] {
        char buf[32] = {};
        GetEnvironmentVariableA("ORVEXA_TIME_SCALE", buf, sizeof buf);
        const double f = std::atof(buf);
        return f > 0 ? f : 1.0;
    }();
    return static_cast<DWORD>(ms * scale);
}

// Polls pred on the calling thread about every 10 ms, or sooner when input arrives. Messages
// dispatched in between can run this thread's window procedures, so pred must cope with state they
// change.
bool WaitFor(const std::function<bool()>& pred, DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + Scaled(timeout_ms);
    for (;;) {
        // Tested before the deadline, so a timeout of 0 still looks once, and a condition that
        // came true during the last wait is not missed.
        if (pred()) return true;
        if (GetTickCount64() >= end) return false;
        // wakes early on input so sent messages to our windows are served promptly
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        // Empties the queue, since MsgWaitForMultipleObjects does not wake again for messages
        // already looked at. PeekMessageW also delivers messages sent by other threads, which is
        // how they get their answers during a wait.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// ---------------------------------------------------------------- strings
std::string Utf8FromWide(const std::wstring& w) {
    // A length of 0 is an error to the conversion call, so empty text is answered here. The first
    // call below measures and the second fills; with the length passed explicitly, no terminator
    // is counted in n.
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
    return s;
}

std::wstring WideFromAnsi(const std::string& ansi) {
    if (ansi.empty()) return {};
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), w.data(), n);
    return w;
}

std::string Utf8FromAnsi(const std::string& ansi) { return Utf8FromWide(WideFromAnsi(ansi)); }

std::wstring WideFromUtf8(const std::string& utf8) {
    if (utf8.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), w.data(), n);
    return w;
}

// Goes through UTF-16, as Windows has no direct conversion between two code pages. Characters
// missing from the ANSI code page are replaced, so the way back need not give the same text.
std::string AnsiFromUtf8(const std::string& utf8) {
    std::wstring w = WideFromUtf8(utf8);
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
    return s;
}

std::string WindowTextUtf8(HWND hwnd) {
    wchar_t buf[1024] = {};
    InternalGetWindowText(hwnd, buf, 1024);  // reads the stored title; GetWindowText would send
    return Utf8FromWide(buf);                // WM_GETTEXT to our own (maybe hung) threads
}

// Gives the title in the code page that ReadRemoteListView's captions use, so the two can be
// compared byte for byte.
std::string WindowTextAnsi(HWND hwnd) {
    wchar_t buf[1024] = {};
    InternalGetWindowText(hwnd, buf, 1024);
    std::wstring w = buf;
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
    return s;
}

// ---------------------------------------------------------------- windows
namespace {
// A null title or class means that field is not tested. The strings are borrowed, which holds
// because the enumeration finishes before the caller's strings can go.
struct FindCtx {
    const wchar_t* title;
    const wchar_t* cls;
    HWND found;
};

// TRUE goes on to the next window and FALSE stops, so found is the first match in enumeration
// order. Titles must match exactly; class names are compared without regard to case, as Windows
// treats them.
BOOL CALLBACK FindProc(HWND hwnd, LPARAM lp) {
    auto* c = reinterpret_cast<FindCtx*>(lp);
    wchar_t buf[512] = {};
    if (c->title) {
        InternalGetWindowText(hwnd, buf, 512);
        if (wcscmp(buf, c->title) != 0) return TRUE;
    }
    if (c->cls) {
        GetClassNameW(hwnd, buf, 512);
        if (_wcsicmp(buf, c->cls) != 0) return TRUE;
    }
    c->found = hwnd;
    return FALSE;
}
}  // namespace

HWND FindTopLevel(const wchar_t* title) {
    FindCtx c{title, nullptr, nullptr};
    // The return value tells nothing here: EnumWindows also returns FALSE when the callback stops
    // it on a match. found stays null when nothing matched.
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

HWND FindTopLevelByClass(const wchar_t* cls) {
    FindCtx c{nullptr, cls, nullptr};
    EnumWindows(FindProc, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

namespace {
struct OfProcessCtx {
    DWORD pid;
    const std::function<bool(HWND)>& match;
    HWND found;
};

BOOL CALLBACK OfProcessProc(HWND hwnd, LPARAM lp) {
    auto* c = reinterpret_cast<OfProcessCtx*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // The process is compared first, so match runs for windows of that process alone.
    if (pid != c->pid || !c->match(hwnd)) return TRUE;
    c->found = hwnd;
    return FALSE;
}
}  // namespace

// The window belongs to the calling thread, which has to keep dispatching messages for it, as
// WaitFor does, and destroy it. It shows at once only if style contains WS_VISIBLE.
HWND MakeProbeWindow(const char* ansi_title, DWORD style, int width, int height) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "W32TestProbe";
    RegisterClassA(&wc);  // fails harmlessly when already registered
    return CreateWindowExA(0, wc.lpszClassName, ansi_title, style, 0, 0, width, height, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

HWND FindTopLevelOf(DWORD pid, const std::function<bool(HWND)>& match) {
    OfProcessCtx c{pid, match, nullptr};
    EnumWindows(OfProcessProc, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

namespace {
// Whether no visible window other than an always-on-top one is in front of hwnd.
bool IsFrontmost(HWND hwnd) {
    // Walks the top-level windows from the top of the z-order down, so meeting hwnd first means
    // nothing that counts covers it. A child window or a dead handle is never met and gives false.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w == hwnd) return true;
        if (IsWindowVisible(w) && !(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST)) return false;
    }
    return false;
}
}  // namespace

// For failure messages: lists what lies above hwnd, from the top down. Always-on-top windows are
// included here, though IsFrontmost passes over them.
std::string WindowsInFrontOf(HWND hwnd) {
    std::string titles;
    for (HWND w = GetTopWindow(nullptr); w && w != hwnd; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w)) titles += "[" + WindowTextUtf8(w) + "]";
    return titles;
}

// Asked again now and then: Wine sometimes leaves the window behind after a
// first SetForegroundWindow (seen right after a restore from the taskbar),
// and Wine 10 at times activates it without raising it above the windows of
// a thread that has just handed the foreground on.
bool BringToFront(HWND hwnd, DWORD timeout_ms) {
    SetForegroundWindow(hwnd);
    ULONGLONG asked = GetTickCount64();
    return WaitFor([&] {
        // Both are needed: a window can hold the foreground and still lie behind others, where a
        // click would miss it.
        if (GetForegroundWindow() == hwnd && IsFrontmost(hwnd)) return true;
        if (GetTickCount64() - asked >= Scaled(1000)) {
            // If the foreground is already right, the window is merely raised, without activating
            // it again; otherwise the foreground is asked for once more.
            if (GetForegroundWindow() == hwnd)
                SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            else
                SetForegroundWindow(hwnd);
            // Restarts the one-second interval; without this every later poll, about 10 ms apart,
            // would ask again.
            asked = GetTickCount64();
        }
        return false;
    }, timeout_ms);
}

HWND FindChildByClass(HWND parent, const wchar_t* cls) {
    FindCtx c{nullptr, cls, nullptr};
    // EnumChildWindows goes down through all descendants, so a control nested inside a panel is
    // found as well as a direct child.
    EnumChildWindows(parent, FindProc, reinterpret_cast<LPARAM>(&c));
    return c.found;
}

// The counters and the old procedure are shared by all instances, because the static Proc reaches
// them without an object. Use one instance at a time; each new one starts again from zero. The
// window must belong to this process, as a window procedure cannot be replaced across processes.
VisibilityCount::VisibilityCount(HWND hwnd) : hwnd_(hwnd) {
    hides_ = 0;
    shows_ = 0;
    old_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc)));
}

VisibilityCount::~VisibilityCount() {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old_));
    old_ = nullptr;
}

LRESULT CALLBACK VisibilityCount::Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_WINDOWPOSCHANGED) {
        const UINT flags = reinterpret_cast<WINDOWPOS*>(lparam)->flags;
        if (flags & SWP_HIDEWINDOW) ++hides_;
        if (flags & SWP_SHOWWINDOW) ++shows_;
    }
    // The original procedure must still see the message: the default handling of
    // WM_WINDOWPOSCHANGED is what produces WM_SIZE and WM_MOVE.
    return CallWindowProcW(old_, hwnd, msg, wparam, lparam);
}

// ---------------------------------------------------------------- remote list view
namespace {
constexpr int kTextMax = 1024;

// One block in the target process: [struct][text buffer].
class RemoteBlock {
public:
    // List view messages carry plain pointers that the receiving process follows, so struct and
    // text must lie in its memory. A 16-byte RECT makes a block of 1040 bytes with the text at
    // offset 16. Structs are written in this build's layout, so the target needs the same pointer
    // size.
    RemoteBlock(HWND hwnd, size_t structSize) : structSize_(structSize) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        proc_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (proc_)
            mem_ = static_cast<char*>(VirtualAllocEx(proc_, nullptr, structSize + kTextMax,
                                                     MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~RemoteBlock() {
        // Freed before the handle is closed, since VirtualFreeEx works through it. MEM_RELEASE
        // requires a size of 0 and gives back the whole block.
        if (mem_) VirtualFreeEx(proc_, mem_, 0, MEM_RELEASE);
        if (proc_) CloseHandle(proc_);
    }
    RemoteBlock(const RemoteBlock&) = delete;
    RemoteBlock& operator=(const RemoteBlock&) = delete;
    bool valid() const { return mem_ != nullptr; }
    // An address in the target process: good for pointer fields and ReadProcessMemory, but not to
    // be dereferenced here.
    char* text() const { return mem_ + structSize_; }
    LPARAM addr() const { return reinterpret_cast<LPARAM>(mem_); }
    bool Write(const void* s) { return WriteProcessMemory(proc_, mem_, s, structSize_, nullptr); }
    bool Read(void* s) { return ReadProcessMemory(proc_, mem_, s, structSize_, nullptr); }
    std::string ReadText() {
        char buf[kTextMax] = {};
        if (!ReadProcessMemory(proc_, text(), buf, kTextMax, nullptr)) return {};
        // The terminator is forced, so text that fills the buffer still ends. A failed read
        // returns an empty string, which looks the same as an empty cell.
        buf[kTextMax - 1] = '\0';
        return buf;
    }
    std::string ReadWideText() {  // as UTF-8
        // 512 wide characters, filling the same 1024 bytes that the ANSI reader uses.
        wchar_t buf[kTextMax / 2] = {};
        if (!ReadProcessMemory(proc_, text(), buf, sizeof buf, nullptr)) return {};
        buf[kTextMax / 2 - 1] = L'\0';
        return Utf8FromWide(buf);
    }

private:
    size_t structSize_;
    HANDLE proc_ = nullptr;
    char* mem_ = nullptr;
};

// No SMTO_ABORTIFHUNG: on a loaded emulated machine Wine took a busy program for a hung
// one and every read failed at once; a read waits out its time instead.
bool Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD timeout_ms, LRESULT* result) {
    DWORD_PTR r = 0;
    // The return value tells whether the message was answered in time, and *result holds the
    // answer itself, so an answer of 0 is not mistaken for a failure. SMTO_ERRORONEXIT ends the
    // call early if the window goes away during it.
    if (!SendMessageTimeoutA(hwnd, msg, wp, lp, SMTO_ERRORONEXIT, Scaled(timeout_ms), &r))
        return false;
    *result = static_cast<LRESULT>(r);
    return true;
}

// Records the failure unless the caller asked to get it through *ok.
void Fail(bool* ok, const std::string& what) {
    if (ok)
        *ok = false;
    else
        Check(false, "remote list view", __FILE__, __LINE__, what);
}

std::string Hex(HWND h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<void*>(h));
    return buf;
}
}  // namespace

namespace {

// Rows through LVM_GETITEMTEXTA (ANSI) or LVM_GETITEMTEXTW (read back as UTF-8).
template <class Item>
std::vector<RemoteRow> ReadRemoteRows(HWND lv, DWORD timeout_ms, bool* ok) {
    // Item settles the message, the buffer's unit and the reader together, so the three cannot
    // disagree.
    constexpr bool wide = std::is_same_v<Item, LVITEMW>;
    const char* name = wide ? "LVM_GETITEMTEXTW" : "LVM_GETITEMTEXTA";
    // Set first, so an old false in the caller's variable does not survive a good read. A failure
    // further on returns the rows read so far, so a short list means something only together with
    // *ok.
    if (ok) *ok = true;
    std::vector<RemoteRow> rows;
    LRESULT count = 0;
    if (!Send(lv, LVM_GETITEMCOUNT, 0, 0, timeout_ms, &count)) {
        Fail(ok, "LVM_GETITEMCOUNT got no answer from " + Hex(lv) + " (hung or gone)");
        return rows;
    }
    RemoteBlock rb(lv, sizeof(Item));
    if (!rb.valid()) {
        Fail(ok, "cannot open/allocate in the process of " + Hex(lv));
        return rows;
    }
    // The count is taken once, before the loop. Each row then costs several messages, so the
    // result is not a snapshot if the list changes meanwhile.
    for (int i = 0; i < static_cast<int>(count); ++i) {
        RemoteRow row;
        for (int sub = 0; sub < 2; ++sub) {
            Item item{};
            item.iSubItem = sub;
            item.pszText = reinterpret_cast<decltype(item.pszText)>(rb.text());
            // Counted in characters, not bytes: 512 wide or 1024 ANSI ones fit the same buffer.
            item.cchTextMax = wide ? kTextMax / 2 : kTextMax;
            // Not looked at afterwards, because a length of 0 is a proper answer for an empty
            // cell.
            LRESULT len = 0;
            if (!rb.Write(&item) ||
                !Send(lv, wide ? LVM_GETITEMTEXTW : LVM_GETITEMTEXTA, i, rb.addr(), timeout_ms, &len)) {
                Fail(ok, std::string(name) + " row " + std::to_string(i) + " failed");
                return rows;
            }
            (sub == 0 ? row.caption : row.handle_text) = wide ? rb.ReadWideText() : rb.ReadText();
        }
        LRESULT state = 0;
        // Needs no remote memory: the mask travels in the message and the state comes back as its
        // result.
        if (!Send(lv, LVM_GETITEMSTATE, i, LVIS_SELECTED, timeout_ms, &state)) {
            Fail(ok, "LVM_GETITEMSTATE row " + std::to_string(i) + " failed");
            return rows;
        }
        row.selected = (state & LVIS_SELECTED) != 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

std::vector<RemoteRow> ReadRemoteListView(HWND lv, DWORD timeout_ms, bool* ok) {
    return ReadRemoteRows<LVITEMA>(lv, timeout_ms, ok);
}

std::vector<RemoteRow> ReadRemoteListViewW(HWND lv, DWORD timeout_ms, bool* ok) {
    return ReadRemoteRows<LVITEMW>(lv, timeout_ms, ok);
}

bool RemoteItemRect(HWND lv, int index, RECT* screen, DWORD timeout_ms) {
    RemoteBlock rb(lv, sizeof(RECT));
    // The left field serves as input here, naming the part of the item wanted; the control then
    // overwrites the whole struct with the rectangle.
    RECT r{LVIR_LABEL, 0, 0, 0};
    LRESULT done = 0;
    if (!rb.valid() || !rb.Write(&r) || !Send(lv, LVM_GETITEMRECT, index, rb.addr(), timeout_ms, &done) || !done ||
        !rb.Read(&r))
        return false;
    // The answer is in the list's client coordinates. Treated as two points, its corners are moved
    // to the screen, and *screen is written only after every step has succeeded.
    MapWindowPoints(lv, nullptr, reinterpret_cast<POINT*>(&r), 2);
    *screen = r;
    return true;
}

std::vector<RemoteColumn> RemoteHeaderTexts(HWND lv, DWORD timeout_ms, bool* ok) {
    if (ok) *ok = true;
    std::vector<RemoteColumn> cols;
    LRESULT header = 0, count = 0;
    // A window handle is valid across processes, so the header returned by the list can be sent
    // messages directly.
    if (!Send(lv, LVM_GETHEADER, 0, 0, timeout_ms, &header) || !header ||
        !Send(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, timeout_ms, &count)) {
        Fail(ok, "no header/column count from " + Hex(lv));
        return cols;
    }
    RemoteBlock rb(lv, sizeof(LVCOLUMNA));
    if (!rb.valid()) {
        Fail(ok, "cannot open/allocate in the process of " + Hex(lv));
        return cols;
    }
    for (int i = 0; i < static_cast<int>(count); ++i) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT;
        col.pszText = rb.text();
        col.cchTextMax = kTextMax;
        LRESULT got = 0, width = 0;
        // Unlike a cell's text length, 0 from LVM_GETCOLUMNA means failure. The columns read
        // before it are still returned.
        if (!rb.Write(&col) || !Send(lv, LVM_GETCOLUMNA, i, rb.addr(), timeout_ms, &got) || !got ||
            !Send(lv, LVM_GETCOLUMNWIDTH, i, 0, timeout_ms, &width)) {
            Fail(ok, "LVM_GETCOLUMNA/WIDTH column " + std::to_string(i) + " failed");
            return cols;
        }
        cols.push_back({rb.ReadText(), static_cast<int>(width)});
    }
    return cols;
}

// ---------------------------------------------------------------- input
namespace {
INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

bool SendInputs(std::vector<INPUT> in) {
    // SendInput returns how many events it inserted, so fewer than asked means that some were
    // blocked.
    return SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) == in.size();
}
}  // namespace

bool SendAltKey(WORD vk) {
    // Sent in one call, so no other input can come between ALT and the key. ALT goes down first
    // and up last, or the key would arrive without it.
    return SendInputs({Key(VK_MENU, false), Key(vk, false), Key(vk, true), Key(VK_MENU, true)});
}

bool SendAltKeyTimes(WORD vk, int times) {
    std::vector<INPUT> in;
    for (int i = 0; i < times; ++i)
        in.insert(in.end(), {Key(VK_MENU, false), Key(vk, false), Key(vk, true), Key(VK_MENU, true)});
    return SendInputs(in);
}

bool SendKey(WORD vk) { return SendInputs({Key(vk, false), Key(vk, true)}); }

bool TypeThroughX(const std::string& shot_flag, const std::string& xdotool_args) {
    static int count = 0;
    if (shot_flag.empty()) return false;
    // The number gives each request its own file, so an earlier answer cannot pass for this one:
    // with the flag "f", the second call waits for "f.input2". The logged line is the request, and
    // the file's appearance is the answer.
    const std::string done = shot_flag + ".input" + std::to_string(++count);
    Log("X-INPUT %d %s", count, xdotool_args.c_str());
    return WaitFor([&] { return GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES; }, 10000);
}

bool SendKeyEvent(WORD vk, bool up) { return SendInputs({Key(vk, up)}); }

// As a keyboard repeats: the key stays down between the repeats.
bool HoldAltKey(WORD vk, int repeats) {
    // repeats counts the key-down events, the first included: with 3 they come at about 0, 250 and
    // 283 ms, and the release at about 316 ms.
    bool ok = SendInputs({Key(VK_MENU, false), Key(vk, false)});
    for (int i = 1; i < repeats; ++i) {
        Sleep(i == 1 ? 250 : 33);  // the repeat delay, then the repeat rate
        // The send stands before ok, so an earlier failure does not short-circuit it. The release
        // below is ordered the same way, which keeps ALT from staying down.
        ok = SendInputs({Key(vk, false)}) && ok;
    }
    Sleep(33);
    return SendInputs({Key(vk, true), Key(VK_MENU, true)}) && ok;
}

// A move of the mouse to pt: absolute coordinates are 0..65535 over the virtual screen.
static INPUT MouseMoveTo(POINT pt) {
    // The origin is negative when a monitor lies left of or above the primary one, so it is
    // subtracted before scaling.
    const int vx = GetSystemMetrics(SM_XVIRTUALSCREEN), vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int cx = GetSystemMetrics(SM_CXVIRTUALSCREEN), cy = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT m{};
    m.type = INPUT_MOUSE;
    // On a screen 1920 wide starting at 0, x = 1919 gives 65535 and x = 960 gives 62913600 / 1919
    // = 32784. The LL suffix keeps the product from overflowing 32 bits on very wide desktops, and
    // the divisor is kept from being 0.
    m.mi.dx = static_cast<LONG>((pt.x - vx) * 65535LL / (cx > 1 ? cx - 1 : 1));
    m.mi.dy = static_cast<LONG>((pt.y - vy) * 65535LL / (cy > 1 ? cy - 1 : 1));
    m.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    return m;
}

bool ClickAt(POINT pt) {
    // The button events are copies of the move, so they carry the same position and flags and
    // happen at pt.
    INPUT m = MouseMoveTo(pt), down = m, up = m;
    down.mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    up.mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    return SendInputs({m, down, up});
}

bool MouseButtonAt(POINT pt, bool down) {
    INPUT m = MouseMoveTo(pt), button = m;
    button.mi.dwFlags |= down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    return SendInputs({m, button});
}

static POINT CenterOf(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The click goes to whatever lies on top at that point, so the window's centre must not be
// covered.
bool ClickWindowCenter(HWND hwnd) {
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return false;
    return ClickAt(CenterOf(r));
}

namespace {
bool CursorAt(POINT pt) {
    POINT now;
    // Allows one pixel of rounding: x = 960 on a 1920-wide screen is sent as 32784, which scales
    // back to 959.98 and may land on 959.
    return GetCursorPos(&now) && std::abs(now.x - pt.x) <= 1 && std::abs(now.y - pt.y) <= 1;
}

bool Pushed(HWND button) {
    DWORD_PTR state = 0;
    // Without an answer state stays 0, so a button that does not respond in time counts as not
    // pushed.
    SendMessageTimeoutW(button, BM_GETSTATE, 0, 0, SMTO_ABORTIFHUNG, Scaled(2000), &state);
    return (state & BST_PUSHED) != 0;
}

std::string Described(HWND hwnd) {
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    return Hex(hwnd) + " " + Utf8FromWide(cls) + " \"" + WindowTextUtf8(hwnd) + "\"";
}

// Where the press went instead: what a lost click is told apart by.
void LogLostPress(HWND button, POINT pt, const char* what) {
    POINT now{};
    GetCursorPos(&now);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    // Active window, focus and capture belong to a thread, so they are asked for the button's own
    // thread rather than this one.
    GetGUIThreadInfo(GetWindowThreadProcessId(button, nullptr), &gui);
    Log("the press at %ld,%ld %s %s: cursor at %ld,%ld over %s; foreground %s; its thread's active "
        "%s, focus %s, capture %s",
        pt.x, pt.y, what, Described(button).c_str(), now.x, now.y, Described(WindowFromPoint(now)).c_str(),
        Described(GetForegroundWindow()).c_str(), Described(gui.hwndActive).c_str(),
        Described(gui.hwndFocus).c_str(), Described(gui.hwndCapture).c_str());
}
}  // namespace

// As a user clicks: the pointer comes to rest on the button, which shows
// pushed while the mouse is held a moment, and the release on it is the
// click. A press the button never showed, or stopped showing before the
// release (it lost the focus or the capture: no click comes then), is
// logged and made once more.
bool ClickButton(HWND button) {
    RECT r;
    if (!GetWindowRect(button, &r)) return false;
    const POINT pt = CenterOf(r);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The move is sent alone and waited for, so the press comes with the pointer already
        // resting on the button.
        SendInputs({MouseMoveTo(pt)});
        WaitFor([&] { return CursorAt(pt); }, 1000);
        MouseButtonAt(pt, true);
        const bool down = WaitFor([&] { return Pushed(button); }, 2000);
        if (down) PumpFor(100);
        // Asked again after the pause, since losing the focus or the capture during it would make
        // the release no click.
        const bool held = down && Pushed(button);
        // Released whatever happened, so a second attempt does not start with the mouse button
        // still down.
        MouseButtonAt(pt, false);
        // No second attempt from here on: the click has been made, and another would press the
        // button twice.
        if (held) return WaitFor([&] { return !Pushed(button); }, 2000);
        LogLostPress(button, pt, down ? "was let go of by" : "did not reach");
    }
    return false;
}

// ---------------------------------------------------------------- target windows
namespace {
// Orders to the control window. kHang carries the milliseconds in wp and an event in lp; kRun
// carries a function in wp and its argument in lp; kCreate and kDestroy use lp.
constexpr UINT kCreate = WM_APP + 1;
constexpr UINT kDestroy = WM_APP + 2;
constexpr UINT kHang = WM_APP + 3;
constexpr UINT kQuit = WM_APP + 4;
constexpr UINT kRun = WM_APP + 5;
const char kTargetClass[] = "W32TestTarget";
const wchar_t kTargetClassW[] = L"W32TestTargetW";  // Unicode: keeps titles the code page lacks
const char kControlClass[] = "W32TestControl";

// Lives on the caller's stack. That holds because kCreate is sent, not posted: the caller stays
// blocked until the request has been used.
struct CreateReq {
    const char* title;
    TargetThread::Kind kind;
    const POINT* at;
    const wchar_t* wide_title = nullptr;  // made a Unicode window with this title
};

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {  // show the title inside too, so screenshots are readable
        PAINTSTRUCT ps;
        // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &ps);
        char buf[512] = {};
        int n = GetWindowTextA(hwnd, buf, sizeof buf);
        RECT rc;
        GetClientRect(hwnd, &rc);
        InflateRect(&rc, -8, -8);
        DrawTextA(dc, buf, n, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE);  // user32: no gdi32 to link
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// Wide calls throughout, down to DefWindowProcW, so a title is stored and drawn without passing
// through the code page.
LRESULT CALLBACK TargetProcW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        wchar_t buf[512] = {};
        int n = GetWindowTextW(hwnd, buf, 512);
        RECT rc;
        GetClientRect(hwnd, &rc);
        InflateRect(&rc, -8, -8);
        DrawTextW(dc, buf, n, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

BOOL CALLBACK DestroyProc(HWND hwnd, LPARAM) {
    DestroyWindow(hwnd);
    return TRUE;
}

// Runs on the target thread, which therefore owns the windows made here. That matters because
// Windows lets a window be destroyed only by the thread that created it.
LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case kCreate: {
        static LONG n = 0;  // cascade so targets don't sit exactly on each other
        // Incremented atomically, as all target threads share n. The first window gets i = 1 and
        // lands at 110,90; the tenth gets i = 0 and lands at 80,60. Windows given a position use
        // up a number too.
        const LONG i = InterlockedIncrement(&n) % 10;
        auto* r = reinterpret_cast<CreateReq*>(lp);
        using K = TargetThread::Kind;
        DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS;
        if (r->kind == K::FixedFrame) style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
        if (r->kind == K::Hidden) style = WS_OVERLAPPEDWINDOW;
        const char* title = r->kind == K::Untitled ? "" : r->title;
        const POINT at = r->at ? *r->at : POINT{80 + 30 * i, 60 + 30 * i};
        // A wide title is used as it is, so here the Untitled kind does not blank it.
        if (r->wide_title)
            return reinterpret_cast<LRESULT>(CreateWindowExW(0, kTargetClassW, r->wide_title, style, at.x, at.y,
                                                             kTargetWidth, kTargetHeight, nullptr, nullptr,
                                                             GetModuleHandleW(nullptr), nullptr));
        return reinterpret_cast<LRESULT>(CreateWindowExA(0, kTargetClass, title, style, at.x, at.y,
                                                         kTargetWidth, kTargetHeight, nullptr, nullptr,
                                                         GetModuleHandleA(nullptr), nullptr));
    }
    case kDestroy:
        DestroyWindow(reinterpret_cast<HWND>(lp));
        return 0;
    case kRun:
        reinterpret_cast<void (*)(void*)>(wp)(reinterpret_cast<void*>(lp));
        return 0;
    case kHang:
        // Signalled before the sleep, from inside the handler: once Hang sees it, this thread
        // answers no messages until the sleep is over.
        SetEvent(reinterpret_cast<HANDLE>(lp));
        Sleep(static_cast<DWORD>(wp));  // no message pumping: the thread looks hung
        return 0;
    case kQuit:
        // Targets still open go first, while their thread can still destroy them; the quit message
        // then ends the loop in Main.
        EnumThreadWindows(GetCurrentThreadId(), DestroyProc, 0);
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}
}  // namespace

TargetThread::TargetThread() {
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpfnWndProc = TargetProc;
    wc.lpszClassName = kTargetClass;
    RegisterClassExA(&wc);  // fails harmlessly when already registered
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = kControlClass;
    RegisterClassExA(&wc);
    WNDCLASSEXW wcw{};
    wcw.cbSize = sizeof wcw;
    wcw.hInstance = inst;
    wcw.hCursor = wc.hCursor;
    wcw.hbrBackground = wc.hbrBackground;
    wcw.lpfnWndProc = TargetProcW;
    wcw.lpszClassName = kTargetClassW;
    RegisterClassExW(&wcw);
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Resets itself after one wait, so each Hang waits for its own signal. ready_ is set once and
    // stays set.
    hanging_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, Main, this, 0, &tid_);
    // The control window must exist before the constructor returns, because every other method
    // addresses it.
    WaitForSingleObject(ready_, INFINITE);
}

TargetThread::~TargetThread() {
    PostMessageA(control_, kQuit, 0, 0);
    // The thread uses this object and its events, so it has to end before the handles are closed.
    // Orders posted earlier run first, so a hang in progress is waited out. Called from the target
    // thread itself, this would wait forever.
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(ready_);
    CloseHandle(hanging_);
}

DWORD WINAPI TargetThread::Main(void* p) {
    auto* self = static_cast<TargetThread*>(p);
    // A message-only window: it is not shown, and EnumWindows does not list it, so searches for
    // targets do not come across it.
    self->control_ = CreateWindowExA(0, kControlClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
    SetEvent(self->ready_);
    MSG msg;
    // Stops on WM_QUIT, which gives 0, and also on an error, which gives -1.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

HWND TargetThread::CreateTarget(const char* ansiTitle, Kind kind, const POINT* at) {
    CreateReq r{ansiTitle, kind, at};
    // Blocks until the target thread has made the window, so the handle is usable on return, or
    // null if creation failed. During a hang the call waits for its end.
    return reinterpret_cast<HWND>(SendMessageA(control_, kCreate, 0, reinterpret_cast<LPARAM>(&r)));
}

HWND TargetThread::CreateTargetW(const std::string& utf8Title, Kind kind, const POINT* at) {
    // A named variable, so the pointer in the request stays valid until the send returns.
    std::wstring title = WideFromUtf8(utf8Title);
    CreateReq r{"", kind, at, title.c_str()};
    return reinterpret_cast<HWND>(SendMessageA(control_, kCreate, 0, reinterpret_cast<LPARAM>(&r)));
}

void TargetThread::Destroy(HWND hwnd) { SendMessageA(control_, kDestroy, 0, reinterpret_cast<LPARAM>(hwnd)); }

// A message sent before the thread sleeps would still be answered, sent
// ones coming before posted ones; on a busy machine that can take a while.
void TargetThread::Hang(DWORD ms) {
    // Posted, so this thread is not held for the length of the hang. ms is used unscaled; only the
    // wait for the hang to begin is stretched.
    PostMessageA(control_, kHang, ms, reinterpret_cast<LPARAM>(hanging_));
    WaitForSingleObject(hanging_, Scaled(10000));
}

// Returns before fn has run, so arg must stay valid until then. Posted calls run on the target
// thread in the order they were posted.
void TargetThread::Post(void (*fn)(void*), void* arg) {
    PostMessageA(control_, kRun, reinterpret_cast<WPARAM>(fn), reinterpret_cast<LPARAM>(arg));
}

}  // namespace w32test
