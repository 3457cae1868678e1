// fbedit's entry: runs the command and hands its text to the terminal. The commands write
// UTF-8; on Windows a console gets it through WriteConsoleW (so Japanese shows whatever the
// console's code page), a file or pipe gets the UTF-8 bytes.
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

bool WriteUtf8(DWORD standardHandle, const std::string& text) {
  if (text.empty()) return true;
  const HANDLE handle = GetStdHandle(standardHandle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0) return false;
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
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

bool WriteOut(const std::string& text) { return WriteUtf8(STD_OUTPUT_HANDLE, text); }
bool WriteErr(const std::string& text) { return WriteUtf8(STD_ERROR_HANDLE, text); }

#else

bool WriteTo(std::FILE* stream, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}
bool WriteOut(const std::string& text) { return WriteTo(stdout, text); }
bool WriteErr(const std::string& text) { return WriteTo(stderr, text); }

#endif

int Run(std::vector<datafiles::PathString> args) {
  std::ostringstream out, err;
  int code = fbedit::RunFbedit(args, out, err);
  const bool errWritten = WriteErr(err.str());
  if (!WriteOut(out.str()) && code == fbedit::kExitDone) {
    WriteErr("fbedit: cannot write to standard output\n");
    code = fbedit::kExitRefused;
  }
  (void)errWritten;  // nowhere left to report it
  return code;
}

}  // namespace

#ifdef _WIN32
// Built with -municode: the arguments arrive as UTF-16, so any path works.
int wmain(int argc, wchar_t** argv) {
  std::vector<datafiles::PathString> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Run(std::move(args));
}
#else
int main(int argc, char** argv) {
  std::vector<datafiles::PathString> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return Run(std::move(args));
}
#endif
