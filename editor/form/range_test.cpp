// Saves whose stored values lie outside the window's ranges (the game's own files may hold
// them): the maximum commands, undo and redo and the list of changes keep every value whole
// and never write one out of range, whatever the order of commands, characters shown, undos
// and redos.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "datafiles/edit_rules.h"
#include "datafiles/save_changes.h"
#include "editor/form/changes_dialog.h"
#include "editor/form/form_test_support.h"
#include "tests/support/backup_folder.h"

namespace editor::testing {
namespace {

using datafiles::EditKey;
using datafiles::kWorldTarget;

datafiles::SaveImage ImageOfBytes(const std::vector<uint8_t>& bytes) {
  return datafiles::SaveImage{bytes, uint32_t(bytes.size())};
}

// A save as it may come from the game: the default sample with its items' own bonuses, then
// `change` applied.
testsupport::SampleSave SaveWith(const std::function<void(testsupport::SampleSave&)>& change) {
  testsupport::SampleSave save = testsupport::DefaultSampleSave();
  for (auto& c : save.characters) ApplyItemRules(c);
  change(save);
  return save;
}

// What a save of `start` writes once the characters in `shown` have been shown: their values
// and the country's as the window shows them, every other value as stored.
std::vector<uint8_t> AsShown(const std::vector<uint8_t>& start, const std::set<int>& shown) {
  datafiles::SaveImage image = ImageOfBytes(start);
  for (int c : shown) datafiles::BringIntoRange(image, c);
  for (const datafiles::EditRule& rule : datafiles::EditRules())
    if (rule.world)
      datafiles::WriteEditValue(image, kWorldTarget, rule.key, datafiles::ShownEditValue(image, kWorldTarget, rule.key));
  return image.buffer;
}

// "c key value" for every value that differs, for readable failures.
std::vector<std::string> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<std::string> lines;
  for (const datafiles::SaveChange& c : datafiles::ListSaveChanges(ImageOfBytes(a), ImageOfBytes(b)))
    lines.push_back(std::to_string(c.target) + " " + c.keyName + " " + std::to_string(c.oldValue) + " -> " +
                    std::to_string(c.newValue));
  return lines;
}

class RangeTest : public FormTest {
 protected:
  // The many saves of these tests keep their restore points in folders of their own, a fresh
  // one for each save opened, so that no test waits for a full store's pruning.
  void SetUp() override {
    FormTest::SetUp();
    if (const char* old = std::getenv("FB_EDIT_BACKUP_DIR")) oldBackups = old;
  }
  void TearDown() override { testsupport::UseBackupFolder(oldBackups); }

  void OpenSave(const testsupport::SampleSave& save) {
    testsupport::UseBackupFolder(dir / ("backups" + std::to_string(++opens)));
    opened = testsupport::SaveBytes(save);
    path = dir / "Data001.dat";
    testsupport::WriteBytes(path, opened);
    testsupport::WriteText(dir / "PlayList.dat", testsupport::PlayListText(10));
    Open(path);
    ASSERT_NE(form->Image(), nullptr);
    shown = {0};
  }
  // After each action: the character shown is one whose values Save writes as shown.
  void Note() {
    for (int k = 1; k <= 10; ++k)
      if (form->SpeedButton(k).Down()) shown.insert(k - 1);
  }
  void Press(int character) {
    backend.Press(form->SpeedButton(character + 1));
    Note();
  }
  void Choose(ui::TMenuItem& item) {
    ASSERT_TRUE(backend.ChooseMenu(item));
    Note();
  }
  void UndoAll() {
    while (form->KU1.Enabled()) Choose(form->KU1);
  }
  // 上書き保存, and the bytes it wrote.
  std::vector<uint8_t> Save() {
    EXPECT_TRUE(backend.PressShortCut('S'));
    EXPECT_TRUE(backend.Messages().empty()) << NextMessage();
    EXPECT_TRUE(form->Changes().empty());
    return testsupport::ReadBytes(path);
  }
  int32_t Written(const std::vector<uint8_t>& bytes, int character, EditKey key) const {
    return datafiles::ReadEditValue(ImageOfBytes(bytes), character, key);
  }
  // Every value written lies in its range, except a value of a character never shown that
  // is still the one the file was opened with.
  void ExpectInRange(const std::vector<uint8_t>& written) {
    const datafiles::SaveImage now = ImageOfBytes(written), start = ImageOfBytes(opened);
    const std::vector<datafiles::SaveChange> changes = datafiles::ListSaveChanges(start, now);
    for (int c = 0; c < datafiles::kCharacterCount; ++c) {
      for (int k = 0; k < datafiles::kCharacterKeyCount; ++k) {
        const EditKey key = EditKey(k);
        const bool inRange = key == EditKey::item ? datafiles::ItemAsShown(now, c)
                                                  : datafiles::ReadEditValue(now, c, key) ==
                                                        datafiles::ShownEditValue(now, c, key);
        const bool asOpened =
            key == EditKey::item
                ? std::none_of(changes.begin(), changes.end(),
                               [&](const datafiles::SaveChange& ch) { return ch.target == c && ch.key == key; })
                : datafiles::ReadEditValue(now, c, key) == datafiles::ReadEditValue(start, c, key);
        EXPECT_TRUE(inRange || (!shown.count(c) && asOpened))
            << "character " << c << " " << datafiles::RuleOf(key).name << " = " << datafiles::ReadEditValue(now, c, key);
      }
    }
    for (const datafiles::EditRule& rule : datafiles::EditRules())
      if (rule.world)
        EXPECT_EQ(datafiles::ReadEditValue(now, kWorldTarget, rule.key),
                  datafiles::ShownEditValue(now, kWorldTarget, rule.key))
            << rule.name;
  }
  // Undo to the start gives Open's values (as the window shows them for every character shown
  // since), redo gives back what was there before, each as a save would write it; then a save
  // (`thenSave`) writes exactly that.
  void ExpectUndoAndRedoWhole(bool thenSave = true) {
    const std::vector<uint8_t> before = form->ImageAsSaveAsWouldWriteIt();
    ExpectInRange(before);
    const size_t steps = form->UndoCount();
    UndoAll();
    const std::vector<uint8_t> atStart = form->ImageAsSaveAsWouldWriteIt();
    EXPECT_EQ(Differences(AsShown(opened, shown), atStart), std::vector<std::string>{});
    EXPECT_EQ(AsShown(opened, shown), atStart);  // every byte, not only the values listed
    ExpectInRange(atStart);
    for (size_t i = 0; i < steps; ++i) Choose(form->KY1);  // back to where it was, not beyond
    const std::vector<uint8_t> again = form->ImageAsSaveAsWouldWriteIt();
    EXPECT_EQ(Differences(AsShown(before, shown), again), std::vector<std::string>{});
    EXPECT_EQ(AsShown(before, shown), again);
    if (thenSave) EXPECT_EQ(Save(), again);
  }
  std::string Text(int box) const { return form->MaskEdit(box).Text(); }
  void TypeOver(int box, const std::string& text) {
    backend.SelectAll(form->MaskEdit(box));
    backend.TypeText(form->MaskEdit(box), text);
  }

  base::Path path;
  base::Path oldBackups;
  int opens = 0;
  std::vector<uint8_t> opened;
  std::set<int> shown;
};

TEST_F(RangeTest, RecoveringHpWritesTheMaxHpItsBoxWouldShow) {
  OpenSave(SaveWith([](testsupport::SampleSave& s) {
    s.characters[3].maxHp = 300;
    s.characters[3].hp = 256;
    s.characters[4].maxHp = -5;
    s.characters[4].hp = 7;
  }));
  Choose(form->KRH1);
  const std::vector<uint8_t> written = Save();
  EXPECT_EQ(Written(written, 3, EditKey::hp), 255);
  EXPECT_EQ(Written(written, 4, EditKey::hp), 0);
  EXPECT_EQ(Written(written, 3, EditKey::maxHp), 300);  // never shown, never edited: as stored
}

TEST_F(RangeTest, UndoAfterACharacterWasBroughtIntoRangeGivesWholeValues) {
  OpenSave(SaveWith([](testsupport::SampleSave& s) {
    s.characters[3].maxHp = 300;
    s.characters[3].hp = 256;
  }));
  Choose(form->KRH1);
  Press(3);  // maxHp 300 shows as 255
  EXPECT_EQ(Text(2), "255");
  EXPECT_EQ(Text(1), "255");
  Choose(form->KU1);  // character 0 shown, where the command was chosen
  // Character 3's ＨＰ is 256 again, as its box shows it below the 最大ＨＰ shown: 255, also
  // in the file while another character is shown.
  std::vector<uint8_t> written = Save();
  EXPECT_EQ(Written(written, 3, EditKey::hp), 255);
  EXPECT_EQ(Written(written, 3, EditKey::maxHp), 255);
  Press(3);
  EXPECT_EQ(Text(1), "255");
  Choose(form->KY1);
  Press(3);
  EXPECT_EQ(Text(1), "255");
  written = Save();
  EXPECT_EQ(Written(written, 3, EditKey::hp), 255);
}

TEST_F(RangeTest, EveryMaximumCommandWithSwitchesUndoAndRedo) {
  struct Case {
    const char* name;
    int character;  // the character that holds the value out of range; -1 the country
    std::function<void(testsupport::SampleSave&)> change;
  };
  const Case saves[] = {
      {"maxHp 300", 3, [](testsupport::SampleSave& s) { s.characters[3].maxHp = 300, s.characters[3].hp = 256; }},
      {"maxHp -5", 4, [](testsupport::SampleSave& s) { s.characters[4].maxHp = -5, s.characters[4].hp = -5; }},
      {"troops 300 without that box", 9, [](testsupport::SampleSave& s) { s.characters[9].troops = 300; }},
      {"month 13", -1, [](testsupport::SampleSave& s) { s.world.month = 13; }},
      {"funds -5", -1, [](testsupport::SampleSave& s) { s.world.funds = -5; }},
  };
  const std::pair<const char*, ui::TMenuItem TForm1::*> commands[] = {
      {"KMC1", &TForm1::KMC1}, {"KMA1", &TForm1::KMA1}, {"KRH1", &TForm1::KRH1}, {"KMW1", &TForm1::KMW1}};
  for (const Case& save : saves) {
    for (const auto& [commandName, command] : commands) {
      for (const bool showFirst : {false, true}) {
        SCOPED_TRACE(std::string(save.name) + ", " + commandName + (showFirst ? ", shown first" : ", not shown first"));
        OpenSave(SaveWith(save.change));  // the last one saved: no question
        ASSERT_TRUE(backend.Messages().empty()) << NextMessage();
        const int character = save.character < 0 ? 5 : save.character;
        if (showFirst) Press(character);
        Choose((*form).*command);
        Press(character);  // the character after the command
        Press(0);
        Choose(form->KMC1);  // a second step, on another character
        ExpectUndoAndRedoWhole(false);
        UndoAll();
        Press(character);
        ExpectUndoAndRedoWhole();
      }
    }
  }
}

// A seeded sequence of a person's actions on a save full of values out of range.
TEST_F(RangeTest, RandomSequencesKeepEveryValueWholeAndInRange) {
  const testsupport::SampleSave save = SaveWith([](testsupport::SampleSave& s) {
    s.characters[0].troops = 300;
    s.characters[2].hp = 256;
    s.characters[2].maxHp = 300;
    s.characters[3].maxHp = -5;
    s.characters[5].itemIndex = 20;
    s.characters[5].itemBonus = {1, 2, 3, 4};
    s.characters[6].itemBonus = {9, 9, 9, 9};
    s.characters[7].combat = 1000;
    s.characters[8].hp = 70000;
    s.characters[9].troops = 300;
    s.world.month = 13;
    s.world.day = 0;
    s.world.year = 200;
    s.world.funds = -5;
    s.world.land = 0;
  });
  const char* const texts[] = {"0", "1", "7", "99", "255", "300", "-5", "65536"};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    OpenSave(save);  // the last one saved: no question
    ASSERT_TRUE(backend.Messages().empty()) << NextMessage();
    std::mt19937 random(seed);
    const auto pick = [&](size_t n) { return size_t(random() % n); };
    for (int action = 0; action < 60; ++action) {
      switch (pick(12)) {
        case 0:
        case 1:
          Press(int(pick(10)));
          break;
        case 2: {
          const int box = int(1 + pick(21));
          if (!form->MaskEdit(box).Visible()) break;
          backend.SelectAll(form->MaskEdit(box));
          backend.TypeText(form->MaskEdit(box), texts[pick(std::size(texts))]);
          break;
        }
        case 3: {
          const int box = int(1 + pick(21));
          if (box == 13 || box == 14 || !form->UpDown(box).Visible()) break;
          backend.ClickSpin(form->UpDown(box), pick(2) ? ui::TUDBtnType::btNext : ui::TUDBtnType::btPrev);
          break;
        }
        case 4:
          if (!form->ComboBox.Visible()) break;
          if (pick(2)) {
            backend.ChooseComboItem(form->ComboBox, pick(form->ComboBox.Items().size()));
          } else {
            backend.DropDownCombo(form->ComboBox);
            for (size_t i = pick(4); i > 0; --i) backend.PressComboArrow(form->ComboBox, pick(3) != 0);
            backend.CloseComboList(form->ComboBox);
          }
          break;
        case 5: {
          ui::TMenuItem* const items[] = {&form->KMC1, &form->KMA1, &form->KRH1, &form->KMW1};
          Choose(*items[pick(4)]);
          break;
        }
        case 6:
        case 7:
          if (form->KU1.Enabled()) Choose(form->KU1);
          break;
        case 8:
          if (form->KY1.Enabled()) Choose(form->KY1);
          break;
        case 9:
          ExpectInRange(Save());
          break;
        default:
          break;
      }
      ASSERT_FALSE(HasFailure()) << "after action " << action;
    }
    ExpectUndoAndRedoWhole();
    ASSERT_FALSE(HasFailure());
  }
}

TEST_F(RangeTest, TheListOfChangesStartsFromTheFileAsRead) {
  OpenSave(SaveWith([](testsupport::SampleSave& s) {
    s.characters[0].troops = 300;
    s.characters[3].combat = 300;  // not shown: Save writes it as it is
    s.world.month = 13;
  }));
  // What Save would write right after Open: the first character's and the country's values
  // as shown, each marked as brought into range.
  ASSERT_EQ(form->Changes().size(), 2u);
  EXPECT_EQ(form->Changes()[0].keyName, "troops");
  EXPECT_TRUE(form->Changes()[0].broughtIntoRange);
  EXPECT_EQ(form->Changes()[1].keyName, "month");
  std::vector<std::string> lines;
  backend.AnswerModal([&](ui::TForm& shown) {
    auto& dialog = static_cast<TChangesDialog&>(shown);
    lines.push_back(base::Utf8FromSjis(dialog.CountLabel.Caption()));
    for (const auto& row : dialog.List.Rows())
      lines.push_back(base::Utf8FromSjis(row.at(0) + " " + row.at(1) + " " + row.at(2)) + " → " +
                      base::Utf8FromSjis(row.at(3)));
    backend.Click(dialog.CloseButton);
  });
  ASSERT_TRUE(backend.ChooseMenu(form->KL1));
  EXPECT_EQ(lines, (std::vector<std::string>{"2 件の変更（うち 2 件は範囲外の値の補正）", "ユキノ 兵力 300 → 255（補正）",
                                             "国 月 13 → 12（補正）"}));
  // Values brought into range are no change of the person's: opening another save asks
  // nothing. A change of the person's asks.
  EXPECT_FALSE(form->HasUnsavedChanges());
  TypeOver(3, "7");
  EXPECT_TRUE(form->HasUnsavedChanges());
  EXPECT_EQ(form->Changes().size(), 3u);
  // After 上書き保存 the list starts from what was written.
  const std::vector<uint8_t> written = Save();
  EXPECT_EQ(Written(written, 0, EditKey::troops), 255);
  EXPECT_EQ(Written(written, 3, EditKey::combat), 300);
  Press(3);
  ASSERT_EQ(form->Changes().size(), 1u);
  EXPECT_EQ(form->Changes()[0].keyName, "combat");
  EXPECT_TRUE(form->Changes()[0].broughtIntoRange);
}

}  // namespace
}  // namespace editor::testing
