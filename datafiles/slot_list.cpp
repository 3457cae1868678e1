#include "datafiles/slot_list.h"

#include <cstdio>
#include <vector>

#include "datafiles/app_error.h"
#include "datafiles/file_access.h"
#include "datafiles/file_system.h"
#include "base/text_encoding.h"

namespace datafiles {

namespace {

constexpr size_t kPrefixLength = 7;
constexpr size_t kSlotDigitsStart = 4;  // byte 5, counting from 1
constexpr size_t kSlotDigitsLength = 3;

// The Shift-JIS message `templateUtf8` with its one "%s" replaced by `value` (taken as is,
// so a '%' in a path is no format directive).
std::string MessageWith(const char* templateUtf8, std::string_view value) {
  std::string text = base::SjisFromUtf8(templateUtf8);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value.data(), value.size());
  return text;
}

std::string_view SlotDigits(std::string_view saveFileNameSjis) {
  if (saveFileNameSjis.size() <= kSlotDigitsStart) return {};
  return saveFileNameSjis.substr(kSlotDigitsStart, kSlotDigitsLength);
}

}  // namespace

std::string SlotEntryLine(std::string_view saveFileNameSjis, int year, int month, int day,
                          const LocalDateTime& savedAt) {
  static const std::string format =
      base::SjisFromUtf8("%02d年%02d月%02d日 | %4d/%02d/%02d  %02d:%02d:%02d %s");
  const char* halfOfDay = savedAt.hour >= 12 ? "PM" : "AM";
  const int hour12 = savedAt.hour % 12;
  const auto print = [&](char* out, size_t size) {
    return std::snprintf(out, size, format.c_str(), year, month, day, savedAt.year, savedAt.month,
                         savedAt.day, hour12, savedAt.minute, savedAt.second, halfOfDay);
  };
  const int length = print(nullptr, 0);
  std::vector<char> text(length > 0 ? size_t(length) + 1 : 1, '\0');
  if (length > 0) print(text.data(), text.size());

  std::string line(saveFileNameSjis.substr(0, kPrefixLength));
  line += " : ";
  line.append(text.data(), length > 0 ? size_t(length) : 0);
  return line;
}

std::string WithCrLfLineBreaks(std::string_view sjisText) {
  std::string out;
  out.reserve(sjisText.size() + sjisText.size() / 16);
  for (size_t i = 0; i < sjisText.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(sjisText[i]);
    if (base::SjisCharLength(sjisText, i) == 2) {
      out += sjisText[i];
      out += sjisText[++i];
    } else if (b == '\r') {
      out += "\r\n";
      if (i + 1 < sjisText.size() && sjisText[i + 1] == '\n') ++i;
    } else if (b == '\n') {
      out += "\r\n";
    } else {
      out += sjisText[i];
    }
  }
  return out;
}

std::optional<long> SlotNumber(std::string_view saveFileNameSjis) {
  std::string_view digits = SlotDigits(saveFileNameSjis);
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');  // at most three digits
  }
  // A minus sign names no line, "-00" included.
  return negative ? -1 : value;
}

std::string ReplaceLine(std::string_view text, long n, std::string_view line) {
  std::string out(text);
  if (n < 0) return out;
  size_t start = 0;
  for (long i = 0; i < n; ++i) {
    const size_t lineBreak = text.find("\r\n", start);
    if (lineBreak == std::string_view::npos) return out;  // no line n
    start = lineBreak + 2;
  }
  size_t end = text.find("\r\n", start);
  if (end == std::string_view::npos) end = text.size();
  out.replace(start, end - start, line.data(), line.size());
  return out;
}

base::PathString SlotListPath(const base::PathString& folder) {
  return folder + base::PathFromAscii("PlayList.dat");
}

void WriteSlotListEntry(std::string_view saveFileNameSjis, const base::PathString& folder, int year,
                        int month, int day, FileTime lastWrite) {
  // Everything that needs no file comes first.
  const std::string entry = SlotEntryLine(saveFileNameSjis, year, month, day, ToLocalDateTime(lastWrite));
  const base::PathString listPath = SlotListPath(folder);

  // The list is read before the slot number is looked at, so an unreadable list is
  // reported even for a name without one.
  const std::optional<std::string> read = ReadWholeFileUnshared(listPath);
  if (!read) throw AppError(MessageWith("ﾌｧｲﾙ %s は開けません", base::SjisFromPath(listPath)));
  const std::string text = WithCrLfLineBreaks(*read);

  const std::optional<long> slot = SlotNumber(saveFileNameSjis);
  if (!slot)
    throw AppError(MessageWith("'%s' は整数ではありません", SlotDigits(saveFileNameSjis)));

  // A negative slot names no line: the list is written back unchanged, as for a missing line.
  const std::string updated = ReplaceLine(text, *slot, entry);
  if (fs::ReplaceWholeFile(listPath, updated, fs::Target::MustExist) != fs::ReplaceResult::Replaced)
    throw AppError(MessageWith("ﾌｧｲﾙ %s を作成できません", base::SjisFromPath(listPath)));
}

}  // namespace datafiles
