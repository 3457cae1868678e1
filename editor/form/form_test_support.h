#pragma once
// What the form's scenario tests share: settings kept in memory, a window driven through the
// headless backend, and sample game files in a fresh folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/byte_order.h"
#include "datafiles/character_fields.h"
#include "base/paths.h"
#include "datafiles/save_image.h"
#include "base/text_encoding.h"
#include "editor/form/ufb_edit.h"
#include "editor/settings.h"
#include "tests/support/headless_backend.h"
#include "tests/support/sample_files.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace editor::testing {

inline std::string Sjis(const char* utf8) { return base::SjisFromUtf8(utf8); }

// The questions of saving safely, as NextMessage() shows them: title|text|flags.
constexpr char kSaveChangesQuestion[] = "ふゆ・ｂａｒｄ エディタ|変更を保存しますか？|35";
constexpr char kNoRestorePointQuestion[] =
    "ふゆ・ｂａｒｄ エディタ|バックアップを作成できません。バックアップなしで上書きしますか？|308";

// A path from UTF-8 text, as the platform holds it.
inline base::Path PathOf(const char* utf8) { return std::filesystem::u8path(utf8); }

// The registry key and the game's INI file, in memory.
class MemorySettings : public SettingsStore {
 public:
  std::optional<StoredSettings> key;  // nullopt: the key does not exist (first run)
  std::map<std::string, base::PathString> ini;  // "file|section|key" -> text
  bool keyCanBeCreated = true;
  int saveCalls = 0;

  std::optional<StoredSettings> Load() override { return key; }
  base::PathString ReadIniString(const char* file, const char* section, const char* name,
                                      const base::PathString& defaultValue) override {
    const auto it = ini.find(std::string(file) + "|" + section + "|" + name);
    return it == ini.end() ? defaultValue : it->second;
  }
  bool SaveRecent(const std::vector<base::PathString>& files) override {
    if (!keyCanBeCreated || !key) return false;
    key->recent = files;
    return true;
  }
  bool Save(uint32_t fontSize, const base::PathString& folder) override {
    ++saveCalls;
    if (!keyCanBeCreated) return false;
    StoredSettings saved{fontSize, folder, {}};
    if (key) saved.recent = key->recent;  // another value of the key, left as it is
    key = saved;
    return true;
  }
};

// The program's window with its application object, driven as a person would.
class FormHarness {
 public:
  FormHarness() { InitializeApplication(app); }
  ~FormHarness() { form.reset(); }

  // Builds the form and runs FormCreate, as the program's start does.
  TForm1& Start() {
    form = std::make_unique<TForm1>(app, settings);
    form->Create();
    form->SetVisible(true);
    return *form;
  }

  // Chooses "開く(&O)..." and answers the dialog with `path`.
  void Open(const base::Path& path) {
    backend.AnswerFileDialog(path.native());
    ASSERT_TRUE(backend.ChooseMenu(form->KO1));
  }
  // Chooses "名前を付けて保存(&S)..." and answers the dialog with `path`.
  void SaveAs(const base::Path& path) {
    backend.AnswerFileDialog(path.native());
    ASSERT_TRUE(backend.ChooseMenu(form->KS1));
  }
  // Selects the whole text of a box and pastes `text` over it.
  void PasteOver(ui::TTextControl& box, const std::string& text) {
    backend.SelectAll(box);
    if (text.empty()) {
      backend.Backspace(box);
    } else {
      backend.Paste(box, text);
    }
  }
  // Chooses `item`, which shows a `Dialog` modally, and runs `act` in it; the dialog is closed
  // with its 閉じる afterwards unless `act` closed it.
  template <class Dialog>
  void InDialogOf(ui::TMenuItem& item, const std::function<void(Dialog&)>& act) {
    backend.AnswerModal([&](ui::TForm& shown) {
      auto& dialog = static_cast<Dialog&>(shown);
      act(dialog);
      if (dialog.ModalResult() == 0) backend.Click(dialog.CloseButton);
    });
    ASSERT_TRUE(backend.ChooseMenu(item));
    EXPECT_EQ(backend.PendingModalAnswers(), 0u);
  }
  // The oldest message box not yet dismissed, as UTF-8 "title|text|flags".
  std::string NextMessage() {
    if (backend.Messages().empty()) return "(none)";
    const ui::HeadlessBackend::MessageShown m = backend.DismissMessage();
    return base::Utf8FromSjis(m.title) + "|" + base::Utf8FromSjis(m.text) + "|" +
           std::to_string(m.flags);
  }

  ui::TApplication app;
  ui::HeadlessBackend backend{app};
  MemorySettings settings;
  std::unique_ptr<TForm1> form;
};

// A field of the held image.
inline int32_t ImageField(const TForm1& form, int character, datafiles::CharacterRef ref) {
  const datafiles::SaveImage* image = form.Image();
  if (image == nullptr) return INT32_MIN;
  return datafiles::LoadInt32(image->buffer.data() + datafiles::kCharacterRecordSize * size_t(character) +
                              datafiles::kCharacterFieldOffsets[size_t(ref)]);
}

// What a store makes of the sample's item: the bonuses recomputed from the item index.
inline void ApplyItemRules(testsupport::SampleCharacter& c) {
  if (c.itemIndex >= 0 && c.itemIndex < datafiles::kItemCount)
    c.itemBonus = datafiles::ItemBonusTable[size_t(c.itemIndex)];
  else {
    c.itemIndex = -1;
    c.itemBonus = {};
  }
}

// A test with a started window and a fresh folder.
class FormTest : public ::testing::Test, public FormHarness {
 protected:
  void SetUp() override { Start(); }

  // Writes a save file and gives its path.
  base::Path WriteSave(const std::string& name,
                            const testsupport::SampleSave& save = testsupport::DefaultSampleSave()) {
    const base::Path path = dir / name;
    testsupport::WriteBytes(path, testsupport::SaveBytes(save));
    return path;
  }

  testsupport::TempDir dir;
};

#ifndef _WIN32
// Makes every write of this process fail, even root's, before a byte is written, for as
// long as it lives: a file-size limit of 0.
class WriteBlocker {
 public:
  WriteBlocker() {
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    rlimit none = old_;
    none.rlim_cur = 0;
    active_ = setrlimit(RLIMIT_FSIZE, &none) == 0;
  }
  ~WriteBlocker() {
    if (active_) setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }
  WriteBlocker(const WriteBlocker&) = delete;
  WriteBlocker& operator=(const WriteBlocker&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
  rlimit old_{};
  void (*old_handler_)(int) = SIG_DFL;
};
#endif

}  // namespace editor::testing
