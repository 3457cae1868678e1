// fbedit's entry: runs the command and hands its text to the terminal. The commands write
// UTF-8; on Windows a console gets it through WriteConsoleW (so Japanese shows whatever the
// console's code page), a file or pipe gets it in the console's code page (the ANSI code
// page when there is no console), except JSON, which is always UTF-8.
#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/fbedit_commands.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace {

#ifdef _WIN32

std::wstring WideFromUtf8(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

// Text for a file or pipe: in the code page a Windows program reading it expects.
std::string InConsoleCodePage(const std::string& utf8) {
  UINT codePage = GetConsoleOutputCP();
  if (codePage == 0) codePage = GetACP();
  if (codePage == CP_UTF8) return utf8;
  const std::wstring wide = WideFromUtf8(utf8);
  const int length = WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return utf8;
  std::string out(size_t(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), out.data(), length, nullptr, nullptr);
  return out;
}

bool WriteUtf8(DWORD standardHandle, const std::string& utf8, bool keepUtf8) {
  const std::string text = keepUtf8 ? utf8 : InConsoleCodePage(utf8);
  if (text.empty()) return true;
  const HANDLE handle = GetStdHandle(standardHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = WideFromUtf8(utf8);
    if (wide.empty()) return false;
    // Old consoles take at most about 64 KiB per call.
    constexpr size_t kPiece = 8192;
    for (size_t pos = 0; pos < wide.size();) {
      const DWORD count = DWORD(std::min(kPiece, wide.size() - pos));
      DWORD written = 0;
      if (!WriteConsoleW(handle, wide.data() + pos, count, &written, nullptr) || written == 0) return false;
      pos += written;
    }
    return true;
  }
  for (size_t pos = 0; pos < text.size();) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data() + pos, DWORD(text.size() - pos), &written, nullptr) || written == 0)
      return false;
    pos += written;
  }
  return true;
}

bool WriteOut(const std::string& text, bool json) { return WriteUtf8(STD_OUTPUT_HANDLE, text, json); }
bool WriteErr(const std::string& text) { return WriteUtf8(STD_ERROR_HANDLE, text, false); }

#else

bool WriteTo(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}
bool WriteOut(const std::string& text, bool /*json*/) { return WriteTo(stdout, text); }
bool WriteErr(const std::string& text) { return WriteTo(stderr, text); }

#endif

// The exit code when standard output failed: diff's trouble; a writing command's work done
// but not reported; any other command's output not written.
int CodeAfterFailedOutput(const fbedit::RunInfo& info, int code) {
  if (info.diff) return fbedit::kExitUsage;
  if (code != fbedit::kExitDone) return code;
  return info.writes ? fbedit::kExitNotReported : fbedit::kExitRefused;
}

int Run(std::vector<base::PathString> args) {
  std::ostringstream out, err;
  fbedit::RunInfo info;
  int code = fbedit::RunFbedit(args, out, err, &info);
  const bool errWritten = WriteErr(err.str());
  if (!WriteOut(out.str(), info.json)) {
    code = CodeAfterFailedOutput(info, code);
    WriteErr(code == fbedit::kExitNotReported
                 ? "fbedit: cannot write to standard output; the command was carried out\n"
                 : "fbedit: cannot write to standard output\n");
  }
  (void)errWritten;  // nowhere left to report it
  return code;
}

}  // namespace

#ifdef _WIN32
// Built with -municode: the arguments arrive as UTF-16, so any path works.
int wmain(int argc, wchar_t** argv) {
  std::vector<base::PathString> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Run(std::move(args));
}
#else
int main(int argc, char** argv) {
  std::vector<base::PathString> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Run(std::move(args));
}
#endif
