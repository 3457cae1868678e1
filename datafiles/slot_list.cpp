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

// The list's path when it may be written: a regular file, or a link to a regular file named
// PlayList.dat in the same folder. nullopt otherwise.
std::optional<base::PathString> AllowedListPath(const base::PathString& listPath, const base::PathString& folder) {
  if (!fs::AnythingAt(listPath) || !fs::FileExists(listPath)) return std::nullopt;
  const std::optional<base::PathString> final = FinalPathOf(listPath);
  const std::optional<base::PathString> finalFolder = FinalPathOf(folder);
  // Where the system cannot name an open file (wine, for a path longer than MAX_PATH; some
  // RAM disks), the path as given stands for it, as for the save: a list that is no link.
  if (!final && !finalFolder) return fs::IsLink(listPath) ? std::nullopt : std::optional(listPath);
  if (!final || !finalFolder) return std::nullopt;
  const std::optional<base::SplitPath> parts = base::SplitAtLastSeparator(*final);
  if (!parts || !base::SamePath(parts->fileName, base::PathFromAscii("PlayList.dat"))) return std::nullopt;
  base::PathString expected = *finalFolder;
  if (expected.empty() || !base::IsPathSeparator(expected.back())) expected += base::kPathSeparator;
  if (!base::SamePath(parts->folder, expected)) return std::nullopt;
  return listPath;
}

}  // namespace

bool NameFitsSlotLine(std::string_view saveFileNameSjis) {
  const std::string_view prefix = saveFileNameSjis.substr(0, kPrefixLength);
  for (const char c : prefix) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

SlotListCheck CheckSlotListEntry(std::string_view saveFileNameSjis, const base::PathString& folder) {
  const base::PathString listPath = SlotListPath(folder);
  const std::string listSjis = base::SjisFromPath(listPath);
  const auto problem = [&](SlotListProblem p, const char* templateUtf8, std::string_view value) {
    return SlotListCheck{p, MessageWith(templateUtf8, value)};
  };
  if (!fs::AnythingAt(listPath)) return problem(SlotListProblem::Missing, "ﾌｧｲﾙ %s は開けません", listSjis);
  if (!AllowedListPath(listPath, folder)) return problem(SlotListProblem::NotAFile, "ﾌｧｲﾙ %s は開けません", listSjis);
  if (!fs::ReadWholeFileBounded(listPath, kMaxSlotListBytes)) {
    const std::optional<GameFile> file = GameFile::OpenExistingForReading(listPath);
    const std::optional<uint64_t> size = file ? file->Size() : std::nullopt;
    return problem(size && *size > kMaxSlotListBytes ? SlotListProblem::TooLarge : SlotListProblem::Unreadable,
                   "ﾌｧｲﾙ %s は開けません", listSjis);
  }
  if (!GameFile::OpenExisting(listPath)) return problem(SlotListProblem::ReadOnly, "ﾌｧｲﾙ %s を作成できません", listSjis);
  if (!SlotNumber(saveFileNameSjis))
    return problem(SlotListProblem::NoSlotNumber, "'%s' は整数ではありません", SlotDigits(saveFileNameSjis));
  if (!NameFitsSlotLine(saveFileNameSjis))
    return problem(SlotListProblem::ControlBytesInName, "ﾌｧｲﾙ %s を作成できません", listSjis);
  return {};
}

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
  // reported even for a name without one. A list too large to be the game's, or a link to
  // one elsewhere, is one that cannot be opened.
  const std::optional<std::string> read =
      AllowedListPath(listPath, folder) ? fs::ReadWholeFileBounded(listPath, kMaxSlotListBytes) : std::nullopt;
  if (!read) throw AppError(MessageWith("ﾌｧｲﾙ %s は開けません", base::SjisFromPath(listPath)));

  const std::optional<long> slot = SlotNumber(saveFileNameSjis);
  if (!slot)
    throw AppError(MessageWith("'%s' は整数ではありません", SlotDigits(saveFileNameSjis)));

  // A name with a line break would write lines of its own into the list.
  if (!NameFitsSlotLine(saveFileNameSjis))
    throw AppError(MessageWith("ﾌｧｲﾙ %s を作成できません", base::SjisFromPath(listPath)));

  // A negative slot names no line: the list is written back unchanged, as for a missing line.
  // The game may rewrite the list at any moment meanwhile: the line is put into the list as
  // it is right before the replace, never into an older one (fs::ReplaceWholeFileMerging).
  const auto withEntry = [&](const std::string& listNow) {
    return ReplaceLine(WithCrLfLineBreaks(listNow), *slot, entry);
  };
  if (fs::ReplaceWholeFileMerging(listPath, *read, kMaxSlotListBytes, withEntry) != fs::ReplaceResult::Replaced)
    throw AppError(MessageWith("ﾌｧｲﾙ %s を作成できません", base::SjisFromPath(listPath)));
}

}  // namespace datafiles
