// The window as data: every control with its place, caption, font, range, start state and
// number, the menu tree, the two dialogs; and which handler answers which event.
//
// Places are pixels at 96 dots per inch from the top-left corner of the client area. The
// numbers are fixed for the native layer: MaskEditN 100+N, UpDownN 200+N, SpeedButtonN
// 300+N, ComboBox 400, StatusBar 401, Shape 402, LabelN 500+N, menu commands 1001-1031, the
// 編集 menu 1050-1069 (its separators 1068 and 1069).
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "datafiles/edit_rules.h"
#include "editor/form/ufb_edit.h"
#include "editor/form/write_report.h"

namespace editor {
namespace {

enum class FontUse { Form, Label, Button };

struct LabelSpec {
  int n;
  const char* captionUtf8;
  int left, top, width, height;
  bool autoSize;
  int box;  // the edit box it names for screen readers; 0: none ("／", and the date words after their boxes)
};
// Width: the caption's design width; height 13 unless stated.
constexpr LabelSpec kLabels[] = {
    {1, "ＨＰ", 16, 12, 41, 16, false, 1},
    {10, "／", 104, 12, 41, 17, false, 0},  // between the two HP boxes
    {2, "戦闘力", 16, 36, 39, 13, true, 3},
    {3, "知力", 16, 60, 26, 13, true, 4},
    {4, "交渉", 16, 84, 26, 13, true, 5},
    {5, "忠誠", 16, 108, 26, 13, true, 6},
    {6, "兵力", 120, 36, 26, 13, true, 7},
    {7, "好感度", 120, 60, 39, 13, true, 8},
    {8, "素早さ", 120, 84, 36, 13, true, 9},
    {11, "年目", 64, 148, 26, 13, true, 0},
    {12, "月", 136, 148, 13, 13, true, 0},
    {13, "日", 192, 148, 13, 13, true, 0},
    {14, "資金", 16, 172, 26, 13, true, 13},
    {9, "人口", 126, 172, 26, 13, true, 14},
    {15, "土地", 16, 196, 26, 13, true, 15},
    {16, "開発", 96, 196, 26, 13, true, 16},
    {19, "魔法", 176, 196, 26, 13, true, 19},
    {18, "軍事", 256, 196, 26, 13, true, 18},
    {17, "商業", 16, 220, 26, 13, true, 17},
    {20, "支援", 96, 220, 26, 13, true, 20},
    {21, "治安", 176, 220, 26, 13, true, 21},
};

// An edit box and, where it has one, its spin. Boxes are 25 by 20 and take 3 bytes
// (funds and population: 60 by 20, 9 bytes); spins are 16 by 20 (UpDown1 17 by 20). The
// ranges, steps and names come from the game's editing rules (datafiles/edit_rules.h); every
// spin starts at its minimum.
struct PairSpec {
  int n;
  int boxLeft, boxTop;
  bool hasSpin;
  int spinLeft, spinTop;
};
constexpr PairSpec kPairs[] = {
    // Character block.
    {1, 64, 8, true, 88, 9},  // hp: Max follows maxHp from its first change
    {2, 120, 8, true, 144, 9},
    {3, 64, 32, true, 88, 32},
    {4, 64, 56, true, 88, 56},
    {5, 64, 80, true, 88, 80},
    {6, 64, 104, true, 88, 104},
    {7, 168, 32, true, 192, 32},
    {8, 168, 56, true, 192, 56},
    {9, 168, 80, true, 192, 80},
    // World block.
    {10, 24, 144, true, 48, 144},    // year as shown
    {11, 96, 144, true, 120, 144},   // month
    {12, 152, 144, true, 176, 144},  // day
    {13, 48, 168, false, 0, 0},      // funds
    {14, 165, 168, false, 0, 0},     // population
    {15, 48, 192, true, 72, 192},
    {16, 128, 192, true, 152, 192},
    {17, 48, 216, true, 72, 216},
    {18, 288, 192, true, 312, 192},
    {19, 208, 192, true, 232, 192},
    {20, 128, 216, true, 152, 216},
    {21, 208, 216, true, 232, 216},
};

struct MenuSpec {
  const char* name;
  const char* parent;  // nullptr: on the menu bar
  int id;
  const char* captionUtf8;
  const char* hintUtf8;  // "" for none
  bool enabled;
  bool checked;
  int groupIndex;
};
constexpr MenuSpec kMenu[] = {
    {"F1", nullptr, 1000, "ファイル(&F)", "", true, false, 0},
    {"KO1", "F1", 1001, "開く(&O)...", "セーブデータファイルを開きます", true, false, 0},
    {"KSL1", "F1", 1006, "スロットから開く(&L)...", "ゲームのセーブ一覧からセーブを選びます", true, false, 0},
    {"KV1", "F1", 1004, "上書き保存(&V)", kOverwriteHintUtf8, false, false, 0},
    {"KS1", "F1", 1002, "名前を付けて保存(&S)...", "現在のデータに名前を付けて保存します", false,
     false, 0},
    {"KR1", "F1", 1005, "バックアップから復元(&R)...", "以前のバックアップからファイルを元に戻します", true,
     false, 0},
    {"KRD1", "F1", 1007, "ディスクから読み込み直す(&D)", "開いているセーブをディスクからもう一度読み込みます", false,
     false, 0},
    {"RecentSeparator", "F1", 1040, "-", "", true, false, 0},
    {"Recent1", "F1", 1041, "", "", true, false, 0},
    {"Recent2", "F1", 1042, "", "", true, false, 0},
    {"Recent3", "F1", 1043, "", "", true, false, 0},
    {"Recent4", "F1", 1044, "", "", true, false, 0},
    {"Recent5", "F1", 1045, "", "", true, false, 0},
    {"Recent6", "F1", 1046, "", "", true, false, 0},
    {"Recent7", "F1", 1047, "", "", true, false, 0},
    {"Recent8", "F1", 1048, "", "", true, false, 0},
    {"KX1", "F1", 1003, "終了(&X)", "プログラムを終了します", true, false, 0},
    // Enabled while a save is held (元に戻す and やり直し: while they have a step to take).
    {"KE1", nullptr, 1050, "編集(&E)", "", true, false, 0},
    {"KU1", "KE1", 1051, "元に戻す(&U)", "直前の変更を取り消します", false, false, 0},
    {"KY1", "KE1", 1052, "やり直し(&R)", "取り消した変更をやり直します", false, false, 0},
    {"EditSeparator1", "KE1", 1068, "-", "", true, false, 0},
    {"KMC1", "KE1", 1053, "このキャラクターを最大にする(&M)", "表示中のキャラクターの値をすべて最大にします", false,
     false, 0},
    {"KMA1", "KE1", 1054, "全員を最大にする(&A)", "全員のキャラクターの値をすべて最大にします", false, false, 0},
    {"KRH1", "KE1", 1055, "全員のＨＰを回復する(&H)", "全員のＨＰを最大ＨＰまで回復します", false, false, 0},
    {"KMW1", "KE1", 1056, "国の値を最大にする(&W)", "土地・開発・商業・軍事・魔法・支援・治安を最大にします", false,
     false, 0},
    {"KB1", "KE1", 1058, "別のセーブからキャラクターを持ってくる(&B)...",
     "ほかのセーブのキャラクターの値とアイテムを、表示中のキャラクターに持ってきます", false, false, 0},
    {"EditSeparator2", "KE1", 1069, "-", "", true, false, 0},
    {"KL1", "KE1", 1057, "変更の一覧(&L)...", "開いた時（保存した時）からの変更を一覧で表示します", false, false, 0},
    {"KS2", nullptr, 1010, "サイズ(&W)", "画面プロパティでのフォントサイズを指定します", true,
     false, 0},
    {"SmallFont", "KS2", 1011, "Small Font(&S)", "フォントサイズが小さいフォントの時に指定します",
     true, true, 1},
    {"LargeFont", "KS2", 1012, "Large Font(&L)", "フォントサイズが大きいフォントの時に指定します",
     true, false, 1},
    // The character after "ど" is the half-width voiced mark.
    {"KM1", nullptr, 1020, "ＣＧもーどﾞ(&M)", "ＣＧもーどの指定をします", true, false, 0},
    {"KONN1", "KM1", 1021, "オールON(&N)...", "すべてのキャラのＣＧを見られるようにします", true,
     false, 0},
    {"KC1", "KM1", 1022, "クリア(&C)...", "データをクリアします", true, false, 0},
    {"KH1", nullptr, 1032, "使い方(&H)", "使い方ガイドを開きます", true, false, 0},  // also F1
    {"KA1", nullptr, 1031, "バージョン情報(&A)...", "", true, false, 0},
};

constexpr char kFontFaceUtf8[] = "ＭＳ Ｐゴシック";
constexpr char kSaveFilterUtf8[] = "セーブデータ|Data*.dat";

ui::TFont FontFor(FontUse use) {
  ui::TFont font;
  font.Name = base::SjisFromUtf8(kFontFaceUtf8);
  font.Charset = ui::kShiftJisCharset;
  switch (use) {
    case FontUse::Form:
      font.Height = -12;
      font.Color = ui::FontColor::WindowText;
      break;
    case FontUse::Label:
      font.Height = -13;
      font.Color = ui::FontColor::Black;
      break;
    case FontUse::Button:
      font.Height = -12;
      font.Color = ui::FontColor::Black;
      break;
  }
  return font;
}

template <typename T>
T& Checked(T* p, int n, const char* what) {
  if (p == nullptr) throw std::out_of_range(std::string("no ") + what + std::to_string(n));
  return *p;
}

}  // namespace

TForm1::TForm1(ui::TApplication& application, SettingsStore& settings)
    : ui::TForm(application, "Form1"), settings_(settings) {
  ApplyLayout();
  BindHandlers();
  previousWaiting_ = datafiles::SetWriterLockWaiting(
      [this](std::chrono::milliseconds, bool ended) { return WhileWaitingForWriters(ended); });
}

TForm1::~TForm1() {
  datafiles::SetWriterLockWaiting(std::move(previousWaiting_));
  // FormCreate bound the application's hint event to this form.
  Application().OnHint = nullptr;
}

void TForm1::ApplyLayout() {
  SetCaption(base::SjisFromUtf8("ふゆ・ｂａｒｄ エディタ"));
  SetBorderStyle(ui::TFormBorderStyle::bsSizeToolWin);
  SetPosition(ui::TPosition::poScreenCenter);
  SetFont(FontFor(FontUse::Form));
  SetSize(447, 353);  // the design size; FormCreate puts the mode's size in its place

  ui::TLabel* labels[] = {&Label1,  &Label2,  &Label3,  &Label4,  &Label5,  &Label6,  &Label7,
                          &Label8,  &Label9,  &Label10, &Label11, &Label12, &Label13, &Label14,
                          &Label15, &Label16, &Label17, &Label18, &Label19, &Label20, &Label21};
  for (int n = 1; n <= 21; ++n) labels_[size_t(n)] = labels[n - 1];
  ui::TMaskEdit* edits[] = {&MaskEdit1,  &MaskEdit2,  &MaskEdit3,  &MaskEdit4,  &MaskEdit5,
                            &MaskEdit6,  &MaskEdit7,  &MaskEdit8,  &MaskEdit9,  &MaskEdit10,
                            &MaskEdit11, &MaskEdit12, &MaskEdit13, &MaskEdit14, &MaskEdit15,
                            &MaskEdit16, &MaskEdit17, &MaskEdit18, &MaskEdit19, &MaskEdit20,
                            &MaskEdit21};
  for (int n = 1; n <= 21; ++n) mask_edits_[size_t(n)] = edits[n - 1];
  ui::TUpDown* spins[] = {&UpDown1,  &UpDown2,  &UpDown3,  &UpDown4,  &UpDown5,  &UpDown6,
                          &UpDown7,  &UpDown8,  &UpDown9,  &UpDown10, &UpDown11, &UpDown12,
                          nullptr,   nullptr,   &UpDown15, &UpDown16, &UpDown17, &UpDown18,
                          &UpDown19, &UpDown20, &UpDown21};
  for (int n = 1; n <= 21; ++n) up_downs_[size_t(n)] = spins[n - 1];
  ui::TSpeedButton* buttons[] = {&SpeedButton1, &SpeedButton2, &SpeedButton3, &SpeedButton4,
                                 &SpeedButton5, &SpeedButton6, &SpeedButton7, &SpeedButton8,
                                 &SpeedButton9, &SpeedButton10};
  for (int k = 1; k <= 10; ++k) speed_buttons_[size_t(k)] = buttons[k - 1];

  for (const LabelSpec& s : kLabels) {
    ui::TLabel& label = Label(s.n);
    label.SetId(500 + s.n);
    label.SetCaption(base::SjisFromUtf8(s.captionUtf8));
    label.SetAutoSize(s.autoSize);
    label.SetBounds(s.left, s.top, s.width, s.height);
    label.SetFont(FontFor(FontUse::Label));
    if (s.box != 0) label.SetFocusControl(&MaskEdit(s.box));
  }

  for (const PairSpec& s : kPairs) {
    ui::TMaskEdit& box = MaskEdit(s.n);
    const bool wide = !s.hasSpin;
    box.SetId(100 + s.n);
    box.SetBounds(s.boxLeft, s.boxTop, wide ? 60 : 25, 20);
    box.SetMaxLength(wide ? 9 : 3);
    box.SetFont(FontFor(FontUse::Form));
    box.SetImeMode(ui::TImeMode::imDisable);  // digits only: no full-width input
    box.SetTabStop(true);
    box.SetTabOrder(s.n);  // after the item box, in number order
    const datafiles::EditRule& rule = datafiles::RuleOfBox(s.n);
    // What a screen reader calls the box and its spin: the value's label, which says what the
    // box holds also where the label beside it would mislead ("／", or "年目" after its box).
    box.SetAccessibleName(datafiles::EditLabel(rule.key));
    if (!s.hasSpin) continue;
    ui::TUpDown& spin = UpDown(s.n);
    spin.SetAccessibleName(box.AccessibleName());
    box.SetArrowKeySpin(&spin);
    spin.SetId(200 + s.n);
    spin.SetBounds(s.spinLeft, s.spinTop, s.n == 1 ? 17 : 16, 20);
    spin.SetRange(rule.min, rule.max);
    spin.SetIncrement(rule.step);
    spin.SetPosition(rule.min);
    spin.SetTabStop(false);
  }

  for (int k = 1; k <= 10; ++k) {
    ui::TSpeedButton& button = SpeedButton(k);
    button.SetId(300 + k);
    const int column = (k - 1) / 5;
    const int row = (k - 1) % 5;
    button.SetBounds(216 + 64 * column, 1 + 26 * row, 60, 17);
    button.SetGroupIndex(1);
    button.SetFont(FontFor(FontUse::Button));
    button.SetTabStop(true);  // the keyboard's way to a character: after the boxes
    button.SetTabOrder(21 + k);
  }
  NameCharacterButtons();

  ComboBox.SetId(400);
  // Wider than the design's 97, up to a pixel before the character buttons, and every item's
  // name shown whole: no design font of this face fits "魔剣ギルガザムネ" into 97 pixels with
  // the box's drop-down button, so the box's font is as large as lets the longest name fit.
  ComboBox.SetBounds(112, 104, 103, 20);
  ComboBox.SetMaxLength(30);
  ComboBox.SetImeMode(ui::TImeMode::imDisable);
  ComboBox.SetFont(FontFor(FontUse::Button));
  ComboBox.SetTabStop(true);
  ComboBox.SetTabOrder(0);
  ComboBox.SetAccessibleName(datafiles::EditLabel(datafiles::EditKey::item));
  ComboBox.SetShownWhole({datafiles::ItemNames().begin(), datafiles::ItemNames().end()});
  // Entry 0 becomes the shown character's weapon (none yet); the last entry is "no item".
  ComboBox.SetItems(datafiles::ItemListFor(-1));

  Shape.SetId(402);
  Shape.SetBounds(13, 136, 324, 1);

  StatusBar.SetId(401);
  StatusBar.SetBounds(0, 287, 439, 20);  // docked along the bottom edge
  StatusBar.SetFont(FontFor(FontUse::Form));

  for (const MenuSpec& s : kMenu) {
    auto& item = static_cast<ui::TMenuItem&>(*FindComponent(s.name));
    item.SetId(s.id);
    item.SetCaption(base::SjisFromUtf8(s.captionUtf8));
    item.SetHint(base::SjisFromUtf8(s.hintUtf8));
    item.SetEnabled(s.enabled);
    item.SetChecked(s.checked);
    item.SetGroupIndex(s.groupIndex);
    if (s.parent == nullptr)
      MainMenu1.Add(item);
    else
      static_cast<ui::TMenuItem&>(*FindComponent(s.parent)).Add(item);
  }
  KV1.SetShortCut(ui::TShortCut{'S'});
  KU1.SetShortCut(ui::TShortCut{'Z'});
  KY1.SetShortCut(ui::TShortCut{'Y'});
  KH1.SetShortCut(ui::TShortCut::Function(1));
  KRD1.SetShortCut(ui::TShortCut::Function(5));
  ShowRecentFiles();  // none yet: the items and their separator are hidden
  SetMenu(&MainMenu1);

  // Both dialogs: neither asks before overwriting nor insists that a typed name exists.
  for (ui::TFileDialog* dialog : {static_cast<ui::TFileDialog*>(&OpenDialog),
                                  static_cast<ui::TFileDialog*>(&SaveDialog)}) {
    dialog->SetDefaultExt("dat");
    dialog->SetFilter(base::SjisFromUtf8(kSaveFilterUtf8));
  }
  // Replaced by the current folder before every showing.
#ifdef _WIN32
  SaveDialog.SetInitialDir(L"C:\\fuyubard\\DATA\\SAVE");
#else
  SaveDialog.SetInitialDir("C:\\fuyubard\\DATA\\SAVE");
#endif
}

void TForm1::NameCharacterButtons() {
  for (int k = 1; k <= 10; ++k) {
    ui::TSpeedButton& button = SpeedButton(k);
    button.SetAccessibleName(button.Caption().empty()
                                 ? base::SjisFromUtf8("キャラクター ") + std::to_string(k)
                                 : button.Caption());
  }
}

void TForm1::BindHandlers() {
  using std::placeholders::_1;
  using std::placeholders::_2;
  OnCreate = std::bind(&TForm1::FormCreate, this, _1);
  OnResize = std::bind(&TForm1::FormResize, this, _1);
  OnClose = std::bind(&TForm1::FormClose, this, _1, _2);
  OnCloseQuery = std::bind(&TForm1::FormCloseQuery, this, _1, _2);
  OnOpenFile = std::bind(&TForm1::FormOpenFile, this, _1, _2);
  BindFollowing();

  using NotifyHandler = void (TForm1::*)(ui::TObject*);
  static constexpr NotifyHandler kChange[22] = {
      nullptr,
      &TForm1::MaskEdit1Change,  &TForm1::MaskEdit2Change,  &TForm1::MaskEdit3Change,
      &TForm1::MaskEdit4Change,  &TForm1::MaskEdit5Change,  &TForm1::MaskEdit6Change,
      &TForm1::MaskEdit7Change,  &TForm1::MaskEdit8Change,  &TForm1::MaskEdit9Change,
      &TForm1::MaskEdit10Change, &TForm1::MaskEdit11Change, &TForm1::MaskEdit12Change,
      &TForm1::MaskEdit13Change, &TForm1::MaskEdit14Change, &TForm1::MaskEdit15Change,
      &TForm1::MaskEdit16Change, &TForm1::MaskEdit17Change, &TForm1::MaskEdit18Change,
      &TForm1::MaskEdit19Change, &TForm1::MaskEdit20Change, &TForm1::MaskEdit21Change,
  };
  // A change the person made (not one the rules or the program made inside it) is recorded
  // for undo once the outermost change rule has run.
  for (int n = 1; n <= 21; ++n) {
    MaskEdit(n).OnChange = [this, n](ui::TObject* sender) {
      {
        const DepthScope rule(changeDepth_);
        (this->*kChange[n])(sender);
      }
      if (changeDepth_ == 0) BoxEdited(n, true);
    };
  }
  // One choice of an item is one step: with the list closed each choice (an arrow key), with
  // the list open the entry taken when it closes, however many entries the keys walked past.
  // A list closed by Esc takes nothing: the box shows again what it showed when it opened.
  ComboBox.OnChange = [this](ui::TObject*) {
    if (ComboBox.Choosing() && ComboBox.DroppedDown()) {
      itemChoicePending_ = true;
      return;
    }
    itemChoicePending_ = false;  // typing over a walked entry takes it into its burst
    // The list's current entry follows a typed text: the entry of the item it names.
    if (!ComboBox.Choosing()) ShowItemEntry();
    BoxEdited(0, !ComboBox.Choosing());
  };
  ComboBox.OnCloseUp = [this](ui::TObject*) {
    if (!itemChoicePending_) return;
    itemChoicePending_ = false;
    if (!ComboBox.Cancelled()) BoxEdited(0, false);
  };

  using ClickHandler = void (TForm1::*)(ui::TObject*, ui::TUDBtnType);
  static constexpr ClickHandler kClick[22] = {
      nullptr,
      &TForm1::UpDown1Click,  &TForm1::UpDown2Click,  &TForm1::UpDown3Click,
      &TForm1::UpDown4Click,  &TForm1::UpDown5Click,  &TForm1::UpDown6Click,
      &TForm1::UpDown7Click,  &TForm1::UpDown8Click,  &TForm1::UpDown9Click,
      &TForm1::UpDown10Click, &TForm1::UpDown11Click, &TForm1::UpDown12Click,
      nullptr,                nullptr,                &TForm1::UpDown15Click,
      &TForm1::UpDown16Click, &TForm1::UpDown17Click, &TForm1::UpDown18Click,
      &TForm1::UpDown19Click, &TForm1::UpDown20Click, &TForm1::UpDown21Click,
  };
  for (int n = 1; n <= 21; ++n) {
    if (kClick[n] == nullptr) continue;
    // One click is one step.
    UpDown(n).OnClick = [this, n](ui::TObject* sender, ui::TUDBtnType button) {
      {
        const DepthScope programChange(programDepth_);
        (this->*kClick[n])(sender, button);
      }
      BoxEdited(n, false);
    };
  }

  static constexpr NotifyHandler kSelect[11] = {
      nullptr,
      &TForm1::SpeedButton1Click, &TForm1::SpeedButton2Click, &TForm1::SpeedButton3Click,
      &TForm1::SpeedButton4Click, &TForm1::SpeedButton5Click, &TForm1::SpeedButton6Click,
      &TForm1::SpeedButton7Click, &TForm1::SpeedButton8Click, &TForm1::SpeedButton9Click,
      &TForm1::SpeedButton10Click,
  };
  // Showing a character may bring its stored values into range: a change, but no step.
  for (int k = 1; k <= 10; ++k) {
    SpeedButton(k).OnClick = [this, k](ui::TObject* sender) {
      {
        const DepthScope programChange(programDepth_);
        (this->*kSelect[k])(sender);
      }
      if (programDepth_ == 0) TakeCheckpoint();
    };
  }

  const std::pair<ui::TMenuItem*, NotifyHandler> kCommands[] = {
      {&KO1, &TForm1::KO1Click},
      {&KSL1, &TForm1::KSL1Click},
      {&KS1, &TForm1::KS1Click},
      {&KV1, &TForm1::KV1Click},
      {&KR1, &TForm1::KR1Click},
      {&KRD1, &TForm1::KRD1Click},
      {&KX1, &TForm1::KX1Click},
      {&SmallFont, &TForm1::SmallFontClick},
      {&LargeFont, &TForm1::LargeFontClick},
      {&KONN1, &TForm1::KONN1Click},
      {&KC1, &TForm1::KC1Click},
      {&KH1, &TForm1::KH1Click},
      {&KA1, &TForm1::KA1Click},
      {&KU1, &TForm1::KU1Click},
      {&KY1, &TForm1::KY1Click},
      {&KMC1, &TForm1::KMC1Click},
      {&KMA1, &TForm1::KMA1Click},
      {&KRH1, &TForm1::KRH1Click},
      {&KMW1, &TForm1::KMW1Click},
      {&KL1, &TForm1::KL1Click},
      {&KB1, &TForm1::KB1Click},
  };
  for (const auto& [item, handler] : kCommands) item->OnClick = std::bind(handler, this, _1);
  for (size_t i = 0; i < kRecentFilesKept; ++i) RecentItem(i).OnClick = std::bind(&TForm1::RecentFileClick, this, _1);
  // ApplicationHint is installed by FormCreate.
}

ui::TMaskEdit& TForm1::MaskEdit(int n) const {
  return Checked(n >= 1 && n <= 21 ? mask_edits_[size_t(n)] : nullptr, n, "MaskEdit");
}
ui::TUpDown& TForm1::UpDown(int n) const {
  return Checked(n >= 1 && n <= 21 ? up_downs_[size_t(n)] : nullptr, n, "UpDown");
}
ui::TLabel& TForm1::Label(int n) const {
  return Checked(n >= 1 && n <= 21 ? labels_[size_t(n)] : nullptr, n, "Label");
}
ui::TSpeedButton& TForm1::SpeedButton(int k) const {
  return Checked(k >= 1 && k <= 10 ? speed_buttons_[size_t(k)] : nullptr, k, "SpeedButton");
}

}  // namespace editor
