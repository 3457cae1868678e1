// Any save-file name and any PlayList.dat text: the slot number, the line-break rewrite,
// the replacement of one line and the entry line must stay inside their strings and give
// what the simple definitions below give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/file_time.h"
#include "datafiles/slot_list.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string_view> SplitAtCrLf(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string_view::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  lines.push_back(text.substr(start));
  return lines;
}

std::string WithoutLineBreakBytes(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

}  // namespace

// Input: four bytes of in-game date and hour, the save file's name up to a zero byte, then
// the list text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int year = int8_t(data[0]), month = data[1], day = data[2], hour = int8_t(data[3]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const size_t zero = rest.find('\0');
  const std::string_view name = rest.substr(0, zero);
  const std::string_view text = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);

  const std::optional<long> slot = datafiles::SlotNumber(name);
  if (slot) Check(*slot >= -99 && *slot <= 999);

  const datafiles::LocalDateTime savedAt{1990 + year, month % 13, day % 32, hour, day % 60, month % 60};
  const std::string entry = datafiles::SlotEntryLine(name, year, month, day, savedAt);
  const std::string_view prefix = name.substr(0, 7);
  Check(entry.compare(0, prefix.size() + 3, std::string(prefix) + " : ") == 0);

  // Every line break comes out as CR LF, and nothing else changes.
  const std::string crlf = datafiles::WithCrLfLineBreaks(text);
  for (size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r') Check(i + 1 < crlf.size() && crlf[i + 1] == '\n');
    if (crlf[i] == '\n') Check(i > 0 && crlf[i - 1] == '\r');
  }
  Check(WithoutLineBreakBytes(crlf) == WithoutLineBreakBytes(text));
  Check(datafiles::WithCrLfLineBreaks(crlf) == crlf);

  // Line n replaced, every other byte kept; no line n (or a negative n): unchanged.
  const std::vector<std::string_view> lines = SplitAtCrLf(crlf);
  const long numbers[] = {slot.value_or(0), -1, long(lines.size()) - 1, long(lines.size()), long(data[1])};
  for (long n : numbers) {
    std::string expected;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) expected += "\r\n";
      expected += (n >= 0 && size_t(n) == i) ? std::string_view(entry) : lines[i];
    }
    Check(datafiles::ReplaceLine(crlf, n, entry) == expected);
  }
  return 0;
}
