// startup_probe: measures how fast a window program becomes usable, and helps scripts wait for
// and close a window of another process.
//
//   startup_probe [--runs N] [--warmup N] [--pause MS] [--timeout MS] [--json] EXE...
//       Starts each EXE N times after the warm-up starts, the programs taking turns and one copy
//       at a time (a program may allow only one), and for each start measures
//         - the time from just before CreateProcessW to the window being ready for input:
//           WaitForInputIdle has returned, and a visible top-level window of the process that
//           has no owner answers WM_NULL;
//         - the process's working set at that moment (GetProcessMemoryInfo).
//       Then it posts WM_CLOSE to that window, waits for the process to end and pauses (250 ms
//       unless told) so that one start's clean-up does not weigh on the next. Prints the minimum
//       and median of both, as text or JSON (with every sample).
//   startup_probe wait-window CLASS [TIMEOUT_MS]
//       Waits until a visible top-level window of CLASS answers WM_NULL and prints its outer
//       rectangle as "LEFT TOP WIDTH HEIGHT" in screen pixels.
//   startup_probe close-window CLASS [TIMEOUT_MS]
//       Posts WM_CLOSE to the top-level window of CLASS and waits until its process has ended.
//
// Exit codes: 0 done, 1 a program did not start, show its window or end in time, 2 bad usage.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kDefaultTimeoutMs = 30000;
constexpr DWORD kAnswerTimeoutMs = 5000;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

bool Answers(HWND window) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerTimeoutMs, &result) != 0;
}

struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindMainWindowOf(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->processId || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr)
    return TRUE;
  search->found = window;
  return FALSE;
}

// The visible, unowned top-level window of a process, or null while it has none.
HWND MainWindowOf(DWORD processId) {
  WindowSearch search{processId, nullptr};
  EnumWindows(FindMainWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  GetClassNameW(window, name, 256);
  return name;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

struct Sample {
  double startupMs;
  double workingSetKiB;
};

struct ProgramResult {
  std::wstring exe;
  std::wstring windowClass;
  std::vector<Sample> samples;
};

// Starts the program once, measures it and closes it. On failure returns false with a reason.
bool MeasureOnce(const std::wstring& exe, DWORD timeoutMs, Sample& sample, std::wstring& windowClass,
                 std::string& error) {
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  LARGE_INTEGER started = Now();
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    error = "cannot start it (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  CloseHandle(process.hThread);

  // WaitForInputIdle fails at once for a program without a message queue; the window search
  // below then does the waiting.
  WaitForInputIdle(process.hProcess, timeoutMs);
  HWND window = nullptr;
  for (;;) {
    window = MainWindowOf(process.dwProcessId);
    if (window && Answers(window)) break;
    if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) {
      error = "it ended before showing a window";
      CloseHandle(process.hProcess);
      return false;
    }
    if (Milliseconds(started, Now()) > timeoutMs) {
      error = "no window within the time limit";
      TerminateProcess(process.hProcess, 1);
      CloseHandle(process.hProcess);
      return false;
    }
  }
  LARGE_INTEGER ready = Now();

  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory);
  sample.startupMs = Milliseconds(started, ready);
  sample.workingSetKiB = static_cast<double>(memory.WorkingSetSize) / 1024.0;
  windowClass = ClassOf(window);

  PostMessageW(window, WM_CLOSE, 0, 0);
  bool ended = WaitForSingleObject(process.hProcess, timeoutMs) == WAIT_OBJECT_0;
  if (!ended) {
    error = "it did not end after WM_CLOSE";
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hProcess);
  return ended;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double Minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

std::vector<double> Column(const std::vector<Sample>& samples, double Sample::*field) {
  std::vector<double> values;
  for (const Sample& s : samples) values.push_back(s.*field);
  return values;
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void PrintText(const std::vector<ProgramResult>& results) {
  std::printf("%-18s %5s  %21s  %27s\n", "program", "runs", "start-up ms (min/med)", "working set KiB (min/med)");
  for (const ProgramResult& r : results) {
    std::vector<double> ms = Column(r.samples, &Sample::startupMs);
    std::vector<double> kib = Column(r.samples, &Sample::workingSetKiB);
    std::printf("%-18s %5zu  %10.1f %10.1f  %13.0f %13.0f\n", Utf8(FileNameOf(r.exe)).c_str(), r.samples.size(),
                Minimum(ms), Median(ms), Minimum(kib), Median(kib));
  }
}

void PrintJson(const std::vector<ProgramResult>& results) {
  std::printf("{\"programs\": [");
  for (size_t i = 0; i < results.size(); ++i) {
    const ProgramResult& r = results[i];
    std::vector<double> ms = Column(r.samples, &Sample::startupMs);
    std::vector<double> kib = Column(r.samples, &Sample::workingSetKiB);
    std::printf("%s\n  {\"exe\": %s, \"window_class\": %s, \"runs\": %zu,\n", i ? "," : "",
                JsonString(Utf8(r.exe)).c_str(), JsonString(Utf8(r.windowClass)).c_str(), r.samples.size());
    std::printf("   \"startup_ms\": {\"min\": %.1f, \"median\": %.1f, \"samples\": [", Minimum(ms), Median(ms));
    for (size_t k = 0; k < ms.size(); ++k) std::printf("%s%.1f", k ? ", " : "", ms[k]);
    std::printf("]},\n   \"working_set_kib\": {\"min\": %.0f, \"median\": %.0f, \"samples\": [", Minimum(kib),
                Median(kib));
    for (size_t k = 0; k < kib.size(); ++k) std::printf("%s%.0f", k ? ", " : "", kib[k]);
    std::printf("]}}");
  }
  std::printf("\n]}\n");
}

bool ParseCount(const wchar_t* text, DWORD& value) {
  wchar_t* end = nullptr;
  unsigned long n = std::wcstoul(text, &end, 10);
  if (!*text || *end || n > 100000000UL) return false;
  value = static_cast<DWORD>(n);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: startup_probe [--runs N] [--warmup N] [--pause MS] [--timeout MS] [--json] EXE...\n"
               "       startup_probe wait-window CLASS [TIMEOUT_MS]\n"
               "       startup_probe close-window CLASS [TIMEOUT_MS]\n");
  return 2;
}

// A visible top-level window of the class that answers, or null when none did in time.
HWND WaitForWindow(const wchar_t* windowClass, DWORD timeoutMs) {
  LARGE_INTEGER started = Now();
  for (;;) {
    HWND window = FindWindowW(windowClass, nullptr);
    if (window && IsWindowVisible(window) && Answers(window)) return window;
    if (Milliseconds(started, Now()) > timeoutMs) return nullptr;
    Sleep(50);
  }
}

int WaitWindowCommand(const wchar_t* windowClass, DWORD timeoutMs) {
  HWND window = WaitForWindow(windowClass, timeoutMs);
  if (!window) {
    std::fprintf(stderr, "startup_probe: no window of class %s appeared\n", Utf8(windowClass).c_str());
    return 1;
  }
  RECT r;
  GetWindowRect(window, &r);
  std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  return 0;
}

int CloseWindowCommand(const wchar_t* windowClass, DWORD timeoutMs) {
  HWND window = FindWindowW(windowClass, nullptr);
  if (!window) {
    std::fprintf(stderr, "startup_probe: no window of class %s\n", Utf8(windowClass).c_str());
    return 1;
  }
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  PostMessageW(window, WM_CLOSE, 0, 0);
  bool ended = process ? WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0 : false;
  if (process) CloseHandle(process);
  if (!ended) {
    std::fprintf(stderr, "startup_probe: the program of window class %s did not end\n", Utf8(windowClass).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  DWORD timeoutMs = kDefaultTimeoutMs;
  if (argc >= 3 && (std::wcscmp(argv[1], L"wait-window") == 0 || std::wcscmp(argv[1], L"close-window") == 0)) {
    if (argc > 4 || (argc == 4 && !ParseCount(argv[3], timeoutMs))) return Usage();
    return std::wcscmp(argv[1], L"wait-window") == 0 ? WaitWindowCommand(argv[2], timeoutMs)
                                                     : CloseWindowCommand(argv[2], timeoutMs);
  }

  DWORD runs = 15, warmups = 1, pauseMs = 250;
  bool json = false;
  std::vector<std::wstring> programs;
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--json") {
      json = true;
    } else if (arg == L"--runs" || arg == L"--warmup" || arg == L"--pause" || arg == L"--timeout") {
      DWORD& target = arg == L"--runs" ? runs : arg == L"--warmup" ? warmups : arg == L"--pause" ? pauseMs : timeoutMs;
      if (++i >= argc || !ParseCount(argv[i], target)) return Usage();
    } else if (arg.size() > 1 && arg[0] == L'-') {
      return Usage();
    } else {
      wchar_t full[MAX_PATH * 4];
      DWORD length = GetFullPathNameW(arg.c_str(), MAX_PATH * 4, full, nullptr);
      programs.push_back(length && length < MAX_PATH * 4 ? std::wstring(full) : arg);
    }
  }
  if (programs.empty() || runs == 0) return Usage();

  // The programs take turns, run by run, so that a slow spell of the machine weighs on all alike.
  std::vector<ProgramResult> results;
  for (const std::wstring& exe : programs) results.push_back(ProgramResult{exe, L"", {}});
  for (DWORD run = 0; run < warmups + runs; ++run) {
    for (ProgramResult& result : results) {
      Sample sample{};
      std::string error;
      if (!MeasureOnce(result.exe, timeoutMs, sample, result.windowClass, error)) {
        std::fprintf(stderr, "startup_probe: %s: %s\n", Utf8(result.exe).c_str(), error.c_str());
        return 1;
      }
      if (run >= warmups) result.samples.push_back(sample);
      Sleep(pauseMs);
    }
  }
  if (json)
    PrintJson(results);
  else
    PrintText(results);
  return 0;
}
