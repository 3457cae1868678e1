#include "editor/form/write_report.h"

#include <chrono>
#include <cstdio>

#include "base/text_encoding.h"

namespace editor {
namespace {

const char* DoneUtf8(WrittenBy what) {
  switch (what) {
    case WrittenBy::Save:
      return "保存しました";
    case WrittenBy::CgOn:
      return "ＣＧをすべて見られるようにしました";
    case WrittenBy::CgOff:
      return "ＣＧをクリアしました";
    case WrittenBy::Restore:
      break;
  }
  return "復元しました";
}

}  // namespace

std::string WrittenText(WrittenBy what, const std::vector<base::PathString>& files,
                        const datafiles::LocalDateTime& when) {
  std::string text = base::SjisFromUtf8(DoneUtf8(what)) + ": ";
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) text += ", ";
    text += base::SjisFromPath(base::FileNamePart(files[i]));
  }
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", when.hour, when.minute, when.second);
  return text + base::SjisFromUtf8("（") + clock + base::SjisFromUtf8("）");
}

void ReportWritten(ui::TStatusBar& statusBar, WrittenBy what, const std::vector<base::PathString>& files) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  const datafiles::LocalDateTime now = datafiles::ToLocalDateTime(datafiles::FileTimeFromUnixSeconds(seconds));
  statusBar.SetSimpleText(WrittenText(what, files, now));
}

void ShowOverwriteTarget(ui::TMenuItem& item, const base::PathString& heldFile) {
  item.SetHint(heldFile.empty() ? base::SjisFromUtf8(kOverwriteHintUtf8)
                                : base::SjisFromPath(base::FileNamePart(heldFile)) + base::SjisFromUtf8(" に上書きします"));
}

}  // namespace editor
