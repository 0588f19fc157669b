// W32Test: tiny helpers for Orvexa's end-to-end test programs (run under Wine or Windows).
//
// Output: everything goes to stdout (printf + fflush after every line). Build test programs as
// console-subsystem exes (no -mwindows): started as `wine64 prog.exe` (what wine-env.sh does) their
// stdout is the Unix stdout of the wine64 process, even inside the virtual desktop, and the exit
// code is the program's own. No console window is created.
// Strings are byte strings: window titles/captions in the ANSI code page (936 under LANG=zh_CN),
// messages in UTF-8 (use Utf8FromAnsi before printing ANSI text).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace w32test {

// ---- check framework (thread safe) ----
void Section(const char* name);  // prints "== name"
bool Check(bool ok, const char* expr, const char* file, int line, const std::string& msg = {});
void Log(const char* fmt, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));  // one flushed line
int Report();  // prints "N passed, N failed"; returns 0 only when nothing failed

template <class A, class B>
bool CheckEq(const A& a, const B& b, const char* ea, const char* eb, const char* file, int line) {
    if (a == b) return Check(true, ea, file, line);
    std::ostringstream os;
    os << ea << " == " << eb << ": [" << a << "] != [" << b << "]";
    return Check(false, os.str().c_str(), file, line);
}

#define CHECK(cond) ::w32test::Check(!!(cond), #cond, __FILE__, __LINE__)
#define CHECK_MSG(cond, msg) ::w32test::Check(!!(cond), #cond, __FILE__, __LINE__, (msg))
#define CHECK_EQ(a, b) ::w32test::CheckEq((a), (b), #a, #b, __FILE__, __LINE__)

// ms stretched by the factor ORVEXA_TIME_SCALE (1 unless set): a slow machine, such as an
// emulated one, sets it once for every wait and time limit of the tests.
DWORD Scaled(DWORD ms);

// Polls pred every ~10 ms, pumping this thread's messages meanwhile; true if it became true
// within Scaled(timeout_ms).
bool WaitFor(const std::function<bool()>& pred, DWORD timeout_ms);
void PumpFor(DWORD ms);  // pumps this thread's messages for Scaled(ms) milliseconds
// What run-e2e.sh passes a test: --shot-flag PATH, options of the test's own (as ctest adds
// them: --layout-only…), and the program under test last. Options named in with_value take the
// argument after them as their value.
struct Args {
  std::string shot_flag, exe;
  std::vector<std::string> options;
  std::vector<std::string> programs;  // every argument that is neither an option nor a value, in order
  std::map<std::string, std::string> values;
  bool Has(const char* option) const;
  int Number(const char* option, int otherwise) const;
};
Args ParseArgs(int argc, char** argv, const std::vector<std::string>& with_value = {});

// With --shot-flag PATH: prints "SCREENSHOT-READY" and waits (10 s at most) until the run
// script has taken the screenshot and made PATH; does nothing for an empty path.
void Screenshot(const std::string& shot_flag);

// ---- child processes ----
// cmd as CreateProcess takes it: the program quoted, then its arguments. On failure false, and
// GetLastError's code in *error when asked; the caller closes pi's handles.
bool StartProcess(const std::wstring& cmd, PROCESS_INFORMATION* pi, DWORD* error = nullptr);
bool StartProcess(const std::string& ansi_cmd, PROCESS_INFORMATION* pi, DWORD* error = nullptr);
// A copy of this program with these arguments, to play another process.
bool StartSelf(const std::string& args, PROCESS_INFORMATION* pi, DWORD* error = nullptr);

// ---- strings ----
std::string Utf8FromWide(const std::wstring& w);
std::wstring WideFromAnsi(const std::string& ansi);  // CP_ACP (936 under zh_CN)
std::string Utf8FromAnsi(const std::string& ansi);
std::wstring WideFromUtf8(const std::string& utf8);
std::string AnsiFromUtf8(const std::string& utf8);  // '?' for what the code page lacks
std::string WindowTextUtf8(HWND hwnd);  // never sends WM_GETTEXT, so safe on hung windows
std::string WindowTextAnsi(HWND hwnd);

// ---- windows ----
HWND FindTopLevel(const wchar_t* title);        // exact title, visible or not
HWND FindTopLevelByClass(const wchar_t* cls);   // first top-level of that class
HWND FindChildByClass(HWND parent, const wchar_t* cls);  // any descendant
// The first top-level window of process pid that match accepts, or nullptr.
HWND FindTopLevelOf(DWORD pid, const std::function<bool(HWND)>& match);
// A top-level window of this thread, titled (ANSI) and styled as asked (shown only with
// WS_VISIBLE), at (0, 0), of a class that does nothing of its own.
HWND MakeProbeWindow(const char* ansi_title, DWORD style, int width, int height);
// Makes hwnd the foreground window and waits until its own thread has also
// moved it in front of the other windows (Wine does that a little later): a
// walk of the Z order in between would miss it.
bool BringToFront(HWND hwnd, DWORD timeout_ms);
std::string WindowsInFrontOf(HWND hwnd);  // their titles, for failure messages

// Counts the times one of this process's windows is hidden and shown: its window procedure,
// run by its own thread, sees each. One at a time.
class VisibilityCount {
public:
    explicit VisibilityCount(HWND hwnd);
    ~VisibilityCount();
    VisibilityCount(const VisibilityCount&) = delete;
    VisibilityCount& operator=(const VisibilityCount&) = delete;
    bool Hooked() const { return old_ != nullptr; }
    int Hides() const { return hides_; }
    int Shows() const { return shows_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
    HWND hwnd_;
    static inline std::atomic<int> hides_{0}, shows_{0};
    static inline WNDPROC old_ = nullptr;
};

// ---- another process's report-view list view ----
// Target and test must have the same bitness (LVITEMA layout). SendMessageTimeout bounds every
// call (unscaled: tests set it against hangs of fixed length): when the owner does not answer,
// a failure is recorded (or, with ok != nullptr, *ok is set
// false and nothing is recorded, for tests that expect the hang) and what was read is returned.
struct RemoteRow {
    std::string caption;      // subitem 0, ANSI
    std::string handle_text;  // subitem 1, ANSI
    bool selected = false;
};
struct RemoteColumn {
    std::string title;  // ANSI
    int width = 0;
};
std::vector<RemoteRow> ReadRemoteListView(HWND listview, DWORD timeout_ms = 2000, bool* ok = nullptr);
// The same through LVM_GETITEMTEXTW: the texts as UTF-8, whatever the code page lacks.
std::vector<RemoteRow> ReadRemoteListViewW(HWND listview, DWORD timeout_ms = 2000, bool* ok = nullptr);
std::vector<RemoteColumn> RemoteHeaderTexts(HWND listview, DWORD timeout_ms = 2000, bool* ok = nullptr);
// The screen rectangle of a row's first column (LVIR_LABEL); false if it cannot be read.
bool RemoteItemRect(HWND listview, int index, RECT* screen, DWORD timeout_ms = 2000);

// ---- synthetic input (SendInput; goes to whatever has focus) ----
bool SendAltKey(WORD vk);                // ALT down, vk down, vk up, ALT up, at once
// ALT+vk typed `times` times in one SendInput: the presses 0 ms apart, as a macro tool sends them.
bool SendAltKeyTimes(WORD vk, int times);
bool SendKey(WORD vk);                   // vk down, vk up
bool SendKeyEvent(WORD vk, bool up);     // one key down or up
// ALT down, `repeats` vk downs spaced as a keyboard's auto-repeat (250 ms, then 33 ms), vk up,
// ALT up: the key is down meanwhile, as GetAsyncKeyState sees it.
bool HoldAltKey(WORD vk, int repeats);
// Keys typed on the X server's keyboard, as a user types them: Wine reads them as it reads a real
// keyboard (SendInput does not go through that path). run-e2e.sh runs `xdotool ARGS` when the
// program prints "X-INPUT N ARGS" and then makes SHOT_FLAG.inputN; so it needs --shot-flag.
bool TypeThroughX(const std::string& shot_flag, const std::string& xdotool_args);
bool ClickAt(POINT screen);              // left click at absolute screen coordinates
bool ClickWindowCenter(HWND hwnd);       // hits whatever window is on top at that point
bool MouseButtonAt(POINT screen, bool down);  // the left button pressed (and held) or released there
bool ClickButton(HWND button);            // a user's click on a push button: false if it was not taken

// ---- target windows owned by a thread of this process ----
// Each TargetThread is one thread with its own message loop; make two to hang one while the
// other keeps answering. Targets of another *process* (e.g. to test cross-process calls while
// the owner hangs) are simplest as a child copy of the test exe started with a flag, as
// smoke.cpp does.
constexpr int kTargetWidth = 360, kTargetHeight = 200;

class TargetThread {
public:
    enum class Kind {
        Qualifying,  // WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPSIBLINGS
        FixedFrame,  // WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE (no sizing frame)
        Hidden,      // WS_OVERLAPPEDWINDOW, not visible
        Untitled,    // Qualifying style, empty title
    };
    TargetThread();
    ~TargetThread();  // destroys its windows and joins the thread (waits out a running Hang)
    TargetThread(const TargetThread&) = delete;
    TargetThread& operator=(const TargetThread&) = delete;

    // title is ANSI bytes (CreateWindowExA); blocks while the thread hangs. Placed at `at`
    // (screen coordinates), else cascaded; kTargetWidth x kTargetHeight.
    HWND CreateTarget(const char* ansiTitle, Kind kind = Kind::Qualifying, const POINT* at = nullptr);
    // A Unicode window (CreateWindowExW) titled utf8Title, which may hold what the code page lacks.
    HWND CreateTargetW(const std::string& utf8Title, Kind kind = Kind::Qualifying, const POINT* at = nullptr);
    void Destroy(HWND hwnd);
    // Returns once the thread sleeps ms without pumping messages (a hung app).
    void Hang(DWORD ms);
    // Returns at once; the thread then runs fn(arg) between its messages.
    void Post(void (*fn)(void*), void* arg);
    DWORD ThreadId() const { return tid_; }

private:
    static DWORD WINAPI Main(void* self);
    HANDLE thread_ = nullptr;
    HANDLE ready_ = nullptr;
    HANDLE hanging_ = nullptr;  // set by the thread as a Hang starts
    DWORD tid_ = 0;
    HWND control_ = nullptr;  // message-only window, so EnumWindows never lists it
};

}  // namespace w32test
