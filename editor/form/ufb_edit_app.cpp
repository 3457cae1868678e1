// The frame around the window: settings loaded at creation and saved at every close, the
// two window size modes, the exit command, the version box and the hint line.
#include <functional>
#include <optional>

#include "base/paths.h"
#include "datafiles/messages.h"
#include "base/text_encoding.h"
#include "base/version.h"
#include "datafiles/file_system.h"
#include "editor/form/ufb_edit.h"

namespace editor {
namespace {

// A first run's folder: the game's install folder from its INI file, followed by
// "\DATA\SAVE\" (with the platform's separator), no separator added or removed.
base::PathString FirstRunFolder(SettingsStore& settings) {
  base::PathString folder = settings.ReadIniString(kGameIniFile, kGameIniSection, kGameIniKey, GameIniDefault());
  for (const char* part : {"DATA", "SAVE"}) {
    folder.push_back(base::kPathSeparator);
    folder += base::PathFromAscii(part);
  }
  folder.push_back(base::kPathSeparator);
  return folder;
}

}  // namespace

void InitializeApplication(ui::TApplication& application) {
  application.SetTitle(base::SjisFromUtf8("ふゆ・ｂａｒｄ エディタ"));
}

void TForm1::FormCreate(ui::TObject*) {
  if (std::optional<StoredSettings> stored = settings_.Load()) {
    // A value that is missing or cannot be read counts as on a first run: Small Font mode,
    // and the folder from the game's INI file.
    if (stored->fontSize.value_or(kFontSizeSmall) == kFontSizeSmall)
      SmallFontClick(&SmallFont);
    else
      LargeFontClick(&LargeFont);
    session_.currentFolder = stored->folder ? *stored->folder : FirstRunFolder(settings_);
    LoadRecentFiles(stored->recent);
  } else {
    // First run: the menu's checks stay as the layout sets them (Small Font).
    SetSize(kSmallFontWidth, kSmallFontHeight);
    session_.currentFolder = FirstRunFolder(settings_);
  }
  Application().OnHint = std::bind(&TForm1::ApplicationHint, this, std::placeholders::_1);
}

// Every change of size, by the person or by anything else, is answered with the mode's
// size; setting the size the window already has raises no further resize.
void TForm1::FormResize(ui::TObject*) {
  if (SmallFont.Checked())
    SetSize(kSmallFontWidth, kSmallFontHeight);
  else
    SetSize(kLargeFontWidth, kLargeFontHeight);
}

// The checks change before the size, because the resize reads them. Large Font shows the
// same layout larger, by the ratio of the two mode widths.
void TForm1::SmallFontClick(ui::TObject*) {
  SmallFont.SetChecked(true);
  LargeFont.SetChecked(false);
  SetContentScale(1.0);
  SetSize(kSmallFontWidth, kSmallFontHeight);
}

void TForm1::LargeFontClick(ui::TObject*) {
  SmallFont.SetChecked(false);
  LargeFont.SetChecked(true);
  SetContentScale(static_cast<double>(kLargeFontWidth) / kSmallFontWidth);
  SetSize(kLargeFontWidth, kLargeFontHeight);
}

// Every close saves both values, changed or not; a store that cannot be written is not
// reported, and the window closes in any case.
void TForm1::FormClose(ui::TObject*, ui::TCloseAction&) {
  if (settings_.Save(SmallFont.Checked() ? kFontSizeSmall : kFontSizeLarge, session_.currentFolder))
    settings_.SaveRecent(recentFiles_);
}

void TForm1::FormCloseQuery(ui::TObject*, bool& CanClose) { CanClose = ConfirmDiscardChanges(); }

void TForm1::KX1Click(ui::TObject*) {
  // Asked before the image goes: the close below then finds nothing left to ask about.
  if (!ConfirmDiscardChanges()) return;
  if (ImageHeld()) ReleaseImage();
  Close();
}

void TForm1::KA1Click(ui::TObject*) {
  const std::string text = base::SjisFromUtf8(
      "   ふゆ・ｂａｒｄ エディタ\n"
      "\n"
      "     " FB_EDIT_VERSION_LABEL "\n"
      "\n"
      "  (C) Tarn");
  Application().MessageBox(text, datafiles::messages::NoticeTitle(), ui::kMbOk);
}

base::PathString TForm1::GuidePagePath() const {
  const std::optional<base::SplitPath> exe = base::SplitAtLastSeparator(Application().ExeName());
  const base::PathString folder = exe ? exe->folder : base::PathString();
  return datafiles::fs::Join(folder, datafiles::fs::PathFromUtf8(kGuidePageUtf8));
}

void TForm1::KH1Click(ui::TObject*) {
  const base::PathString page = GuidePagePath();
  ui::Backend* backend = Application().GetBackend();
  if (!datafiles::fs::FileExists(page)) {
    Application().MessageBox(base::SjisFromUtf8("使い方ガイドが見つかりません\n") + base::SjisFromPath(page) +
                                 base::SjisFromUtf8("\n\nzip の中の「使い方.html」と「images」フォルダを、"
                                                    "fb_edit.exe と同じフォルダに置いてください。"),
                             datafiles::messages::ErrorTitle(), ui::kMbIconExclamation);
  } else if (backend == nullptr || !backend->OpenDocument(page)) {
    Application().MessageBox(base::SjisFromUtf8("使い方ガイドを開けません\n") + base::SjisFromPath(page),
                             datafiles::messages::ErrorTitle(), ui::kMbIconExclamation);
  }
}

void TForm1::ApplicationHint(ui::TObject*) { StatusBar.SetSimpleText(Application().Hint()); }

}  // namespace editor
