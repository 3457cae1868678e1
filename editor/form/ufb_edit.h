#pragma once
// Unit UFB_EDIT: the editor's one window, TForm1, with its controls, its menu, its two file
// dialogs and every handler.
//
// The form owns the EditorSession, the SaveImage of the accepted Open and the
// CharacterFieldTable built over it. Everything happens in the handlers, one at a time; the
// only nesting is that setting an edit box's text runs that box's change rule before the
// setting call returns.
//
// Where the work lives:
//   ufb_edit_layout.cpp      the window as data: controls, menu tree, dialogs; handler binding
//   ufb_edit_fields.cpp      ParseClamped, the change rules of the boxes, the spin clicks
//   ufb_edit_characters.cpp  character table, ShowCharacter/StoreCharacter, the ten buttons
//   ufb_edit_files.cpp       Open and Save As, and the slot dialog over them
//   ufb_edit_safety.cpp      上書き保存, restore points, the guards before an overwrite or a close
//   ufb_edit_undo.cpp        the 編集 menu: undo and redo, the maximum commands, the list of changes
//   ufb_edit_copy.cpp        the 編集 menu: a character brought from another save
//   ufb_edit_cg.cpp          the two CG commands
//   ufb_edit_app.cpp         settings, window modes, exit, version box, hint line
//   ufb_edit_follow.cpp      following the open save while the game writes it
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "datafiles/character_fields.h"
#include "datafiles/file_ref.h"
#include "datafiles/guarded_write.h"
#include "datafiles/writer_lock.h"
#include "datafiles/file_system.h"
#include "datafiles/file_watch.h"
#include "datafiles/restore_point.h"
#include "datafiles/save_changes.h"
#include "base/paths.h"
#include "datafiles/save_image.h"
#include "editor/settings.h"
#include "editor/ui/controls.h"

namespace editor {

// The editor's shared state, kept by the form.
struct EditorSession {
  bool dataLoaded = false;       // an accepted image is held
  int currentCharacter = 0;      // 0-9: the character shown
  bool firstSelectDone = false;  // false until the first Open, and during each Open's first selection
  base::PathString saveFileName;   // file name of the save last opened or saved
  base::PathString currentFolder;  // where the dialogs open; ends in a separator when derived from a path
};

// The two window size modes (outer size in pixels).
constexpr int kSmallFontWidth = 360;
constexpr int kSmallFontHeight = 305;
constexpr int kLargeFontWidth = 445;
constexpr int kLargeFontHeight = 380;

// Reads a number from the start of `text` and brings it into minimum..maximum (Shift-JIS
// text; minimum not above maximum). Blanks and the bytes 9-13 before it are skipped, one
// "+" or "-" may come next, and the decimal digits up to the first other byte make the
// number; no digits read as 0. An empty text gives 0 without being brought into range.
int32_t ParseClamped(std::string_view text, int32_t minimum, int32_t maximum);

// The players' guide, shipped beside fb_edit.exe in the release zip.
inline constexpr char kGuidePageUtf8[] = "使い方.html";

// What the program's start does to the application object before the form is made.
void InitializeApplication(ui::TApplication& application);

class TForm1 : public ui::TForm {
 public:
  // Builds the window from its layout and binds the handlers. The caller then runs
  // Create() (FormCreate) and shows the form.
  TForm1(ui::TApplication& application, SettingsStore& settings);
  ~TForm1() override;

  // --- Controls ---
  // Character block: Label1 "ＨＰ", Label10 "／", Label2-Label8; world block: Label9,
  // Label11-Label21.
  ui::TLabel Label1{*this, "Label1"};
  ui::TLabel Label2{*this, "Label2"};
  ui::TLabel Label3{*this, "Label3"};
  ui::TLabel Label4{*this, "Label4"};
  ui::TLabel Label5{*this, "Label5"};
  ui::TLabel Label6{*this, "Label6"};
  ui::TLabel Label7{*this, "Label7"};
  ui::TLabel Label8{*this, "Label8"};
  ui::TLabel Label9{*this, "Label9"};
  ui::TLabel Label10{*this, "Label10"};
  ui::TLabel Label11{*this, "Label11"};
  ui::TLabel Label12{*this, "Label12"};
  ui::TLabel Label13{*this, "Label13"};
  ui::TLabel Label14{*this, "Label14"};
  ui::TLabel Label15{*this, "Label15"};
  ui::TLabel Label16{*this, "Label16"};
  ui::TLabel Label17{*this, "Label17"};
  ui::TLabel Label18{*this, "Label18"};
  ui::TLabel Label19{*this, "Label19"};
  ui::TLabel Label20{*this, "Label20"};
  ui::TLabel Label21{*this, "Label21"};

  // Pair N is MaskEditN with UpDownN. 1 hp, 2 maxHp, 3 combat, 4 intellect,
  // 5 negotiation, 6 loyalty, 7 troops, 8 affection, 9 speed; 10 year, 11 month, 12 day,
  // 15 land, 16 development, 17 commerce, 18 military, 19 magic, 20 support,
  // 21 publicOrder. MaskEdit13 (funds) and MaskEdit14 (population) have no spin.
  ui::TMaskEdit MaskEdit1{*this, "MaskEdit1"};
  ui::TMaskEdit MaskEdit2{*this, "MaskEdit2"};
  ui::TMaskEdit MaskEdit3{*this, "MaskEdit3"};
  ui::TMaskEdit MaskEdit4{*this, "MaskEdit4"};
  ui::TMaskEdit MaskEdit5{*this, "MaskEdit5"};
  ui::TMaskEdit MaskEdit6{*this, "MaskEdit6"};
  ui::TMaskEdit MaskEdit7{*this, "MaskEdit7"};
  ui::TMaskEdit MaskEdit8{*this, "MaskEdit8"};
  ui::TMaskEdit MaskEdit9{*this, "MaskEdit9"};
  ui::TMaskEdit MaskEdit10{*this, "MaskEdit10"};
  ui::TMaskEdit MaskEdit11{*this, "MaskEdit11"};
  ui::TMaskEdit MaskEdit12{*this, "MaskEdit12"};
  ui::TMaskEdit MaskEdit13{*this, "MaskEdit13"};
  ui::TMaskEdit MaskEdit14{*this, "MaskEdit14"};
  ui::TMaskEdit MaskEdit15{*this, "MaskEdit15"};
  ui::TMaskEdit MaskEdit16{*this, "MaskEdit16"};
  ui::TMaskEdit MaskEdit17{*this, "MaskEdit17"};
  ui::TMaskEdit MaskEdit18{*this, "MaskEdit18"};
  ui::TMaskEdit MaskEdit19{*this, "MaskEdit19"};
  ui::TMaskEdit MaskEdit20{*this, "MaskEdit20"};
  ui::TMaskEdit MaskEdit21{*this, "MaskEdit21"};

  ui::TUpDown UpDown1{*this, "UpDown1"};
  ui::TUpDown UpDown2{*this, "UpDown2"};
  ui::TUpDown UpDown3{*this, "UpDown3"};
  ui::TUpDown UpDown4{*this, "UpDown4"};
  ui::TUpDown UpDown5{*this, "UpDown5"};
  ui::TUpDown UpDown6{*this, "UpDown6"};
  ui::TUpDown UpDown7{*this, "UpDown7"};
  ui::TUpDown UpDown8{*this, "UpDown8"};
  ui::TUpDown UpDown9{*this, "UpDown9"};
  ui::TUpDown UpDown10{*this, "UpDown10"};
  ui::TUpDown UpDown11{*this, "UpDown11"};
  ui::TUpDown UpDown12{*this, "UpDown12"};
  ui::TUpDown UpDown15{*this, "UpDown15"};
  ui::TUpDown UpDown16{*this, "UpDown16"};
  ui::TUpDown UpDown17{*this, "UpDown17"};
  ui::TUpDown UpDown18{*this, "UpDown18"};
  ui::TUpDown UpDown19{*this, "UpDown19"};
  ui::TUpDown UpDown20{*this, "UpDown20"};
  ui::TUpDown UpDown21{*this, "UpDown21"};

  // SpeedButtonK selects character K-1.
  ui::TSpeedButton SpeedButton1{*this, "SpeedButton1"};
  ui::TSpeedButton SpeedButton2{*this, "SpeedButton2"};
  ui::TSpeedButton SpeedButton3{*this, "SpeedButton3"};
  ui::TSpeedButton SpeedButton4{*this, "SpeedButton4"};
  ui::TSpeedButton SpeedButton5{*this, "SpeedButton5"};
  ui::TSpeedButton SpeedButton6{*this, "SpeedButton6"};
  ui::TSpeedButton SpeedButton7{*this, "SpeedButton7"};
  ui::TSpeedButton SpeedButton8{*this, "SpeedButton8"};
  ui::TSpeedButton SpeedButton9{*this, "SpeedButton9"};
  ui::TSpeedButton SpeedButton10{*this, "SpeedButton10"};

  ui::TComboBox ComboBox{*this, "ComboBox"};  // the shown character's item
  ui::TShape Shape{*this, "Shape"};           // the line between the two blocks
  ui::TStatusBar StatusBar{*this, "StatusBar"};

  // --- Menu ---
  ui::TMainMenu MainMenu1{*this, "MainMenu1"};
  ui::TMenuItem F1{*this, "F1"};  // ファイル
  ui::TMenuItem KO1{*this, "KO1"};
  ui::TMenuItem KSL1{*this, "KSL1"};  // スロットから開く
  ui::TMenuItem KV1{*this, "KV1"};  // 上書き保存: enabled exactly when KS1 is
  ui::TMenuItem KS1{*this, "KS1"};
  ui::TMenuItem KR1{*this, "KR1"};  // バックアップから復元
  ui::TMenuItem KRD1{*this, "KRD1"};  // ディスクから読み込み直す, F5: enabled exactly when KS1 is
  // The saves opened or saved last, newest first ("&1 Data003.dat" ...), after a separator;
  // hidden while there are none.
  ui::TMenuItem RecentSeparator{*this, "RecentSeparator"};
  ui::TMenuItem Recent1{*this, "Recent1"};
  ui::TMenuItem Recent2{*this, "Recent2"};
  ui::TMenuItem Recent3{*this, "Recent3"};
  ui::TMenuItem Recent4{*this, "Recent4"};
  ui::TMenuItem Recent5{*this, "Recent5"};
  ui::TMenuItem Recent6{*this, "Recent6"};
  ui::TMenuItem Recent7{*this, "Recent7"};
  ui::TMenuItem Recent8{*this, "Recent8"};
  ui::TMenuItem KX1{*this, "KX1"};
  // 編集: every item disabled while no save is held; KU1/KY1 also while there is nothing to
  // take back / do again.
  ui::TMenuItem KE1{*this, "KE1"};
  ui::TMenuItem KU1{*this, "KU1"};  // 元に戻す, Ctrl+Z
  ui::TMenuItem KY1{*this, "KY1"};  // やり直し, Ctrl+Y
  ui::TMenuItem EditSeparator1{*this, "EditSeparator1"};
  ui::TMenuItem KMC1{*this, "KMC1"};  // このキャラクターを最大にする
  ui::TMenuItem KMA1{*this, "KMA1"};  // 全員を最大にする
  ui::TMenuItem KRH1{*this, "KRH1"};    // 全員のＨＰを回復する
  ui::TMenuItem KMW1{*this, "KMW1"};  // 国の値を最大にする
  ui::TMenuItem KB1{*this, "KB1"};    // 別のセーブからキャラクターを持ってくる
  ui::TMenuItem EditSeparator2{*this, "EditSeparator2"};
  ui::TMenuItem KL1{*this, "KL1"};  // 変更の一覧
  ui::TMenuItem KS2{*this, "KS2"};  // サイズ
  ui::TMenuItem SmallFont{*this, "SmallFont"};
  ui::TMenuItem LargeFont{*this, "LargeFont"};
  ui::TMenuItem KM1{*this, "KM1"};  // ＣＧもーど
  ui::TMenuItem KONN1{*this, "KONN1"};
  ui::TMenuItem KC1{*this, "KC1"};
  ui::TMenuItem KH1{*this, "KH1"};  // 使い方 (F1): the guide page beside the exe
  ui::TMenuItem KA1{*this, "KA1"};

  // --- Dialogs ---
  ui::TOpenDialog OpenDialog{*this, "OpenDialog"};
  ui::TSaveDialog SaveDialog{*this, "SaveDialog"};
  // Looks at the held save once a second while one is held (ufb_edit_follow.cpp).
  ui::TTimer FollowTimer{*this, "FollowTimer"};

  // The pairs and buttons by number: MaskEdit(1-21), UpDown(1-12, 15-21), Label(1-21),
  // SpeedButton(1-10). std::out_of_range for any other number.
  ui::TMaskEdit& MaskEdit(int n) const;
  ui::TUpDown& UpDown(int n) const;
  ui::TLabel& Label(int n) const;
  ui::TSpeedButton& SpeedButton(int k) const;

  // --- State ---
  const EditorSession& Session() const { return session_; }
  // The held image, or nullptr.
  const datafiles::SaveImage* Image() const { return image_.get(); }
  // The saves the file menu lists, newest first.
  const std::vector<base::PathString>& RecentFiles() const { return recentFiles_; }
  // Every value that Save As would write now differently from the file as the last Open
  // read it or the last save wrote it, characters first (none while no save is held). A value
  // that showing its character brought into range is one of them, marked broughtIntoRange.
  std::vector<datafiles::SaveChange> Changes() const;
  // True when the window holds changes of the person's that are not in a file: exactly when
  // Changes() holds one that is not marked broughtIntoRange.
  bool HasUnsavedChanges() const;
  // The bytes Save As would write now, from a copy of the image (the image is not touched).
  std::vector<uint8_t> ImageAsSaveAsWouldWriteIt() const;
  // The steps 元に戻す and やり直し can take now.
  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }
  // The oldest steps are let go beyond this many.
  static constexpr size_t kUndoLimit = 1000;

  // --- Handlers: application start-up, settings and window modes ---
  void FormCreate(ui::TObject* Sender);
  void FormResize(ui::TObject* Sender);
  void FormClose(ui::TObject* Sender, ui::TCloseAction& Action);
  void FormCloseQuery(ui::TObject* Sender, bool& CanClose);
  // A save handed over from outside (command line, another copy, a drop): opened as Open
  // opens a chosen file, after the question about unsaved changes.
  void FormOpenFile(ui::TObject* Sender, const base::PathString& Path);
  void SmallFontClick(ui::TObject* Sender);
  void LargeFontClick(ui::TObject* Sender);
  void KX1Click(ui::TObject* Sender);
  void KA1Click(ui::TObject* Sender);
  // Opens the guide page kGuidePageUtf8 from the exe's folder in the system's browser; when
  // it is not there, says where it was looked for.
  void KH1Click(ui::TObject* Sender);
  base::PathString GuidePagePath() const;
  void ApplicationHint(ui::TObject* Sender);

  // --- Handlers: following the held save while the game writes it ---
  void FollowTimerTimer(ui::TObject* Sender);
  void FormActivate(ui::TObject* Sender);

  // --- Handlers: field editing ---
  void MaskEdit1Change(ui::TObject* Sender);
  void MaskEdit2Change(ui::TObject* Sender);
  void MaskEdit3Change(ui::TObject* Sender);
  void MaskEdit4Change(ui::TObject* Sender);
  void MaskEdit5Change(ui::TObject* Sender);
  void MaskEdit6Change(ui::TObject* Sender);
  void MaskEdit7Change(ui::TObject* Sender);
  void MaskEdit8Change(ui::TObject* Sender);
  void MaskEdit9Change(ui::TObject* Sender);
  void MaskEdit10Change(ui::TObject* Sender);
  void MaskEdit11Change(ui::TObject* Sender);
  void MaskEdit12Change(ui::TObject* Sender);
  void MaskEdit13Change(ui::TObject* Sender);
  void MaskEdit14Change(ui::TObject* Sender);
  void MaskEdit15Change(ui::TObject* Sender);
  void MaskEdit16Change(ui::TObject* Sender);
  void MaskEdit17Change(ui::TObject* Sender);
  void MaskEdit18Change(ui::TObject* Sender);
  void MaskEdit19Change(ui::TObject* Sender);
  void MaskEdit20Change(ui::TObject* Sender);
  void MaskEdit21Change(ui::TObject* Sender);
  void UpDown1Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown2Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown3Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown4Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown5Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown6Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown7Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown8Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown9Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown10Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown11Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown12Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown15Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown16Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown17Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown18Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown19Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown20Click(ui::TObject* Sender, ui::TUDBtnType Button);
  void UpDown21Click(ui::TObject* Sender, ui::TUDBtnType Button);

  // --- Handlers: character selection ---
  void SpeedButton1Click(ui::TObject* Sender);
  void SpeedButton2Click(ui::TObject* Sender);
  void SpeedButton3Click(ui::TObject* Sender);
  void SpeedButton4Click(ui::TObject* Sender);
  void SpeedButton5Click(ui::TObject* Sender);
  void SpeedButton6Click(ui::TObject* Sender);
  void SpeedButton7Click(ui::TObject* Sender);
  void SpeedButton8Click(ui::TObject* Sender);
  void SpeedButton9Click(ui::TObject* Sender);
  void SpeedButton10Click(ui::TObject* Sender);

  // --- Handlers: file and CG commands ---
  void KO1Click(ui::TObject* Sender);
  // The slot dialog: a save chosen by what the game's load screen shows, opened or saved over.
  void KSL1Click(ui::TObject* Sender);
  void KS1Click(ui::TObject* Sender);
  void KV1Click(ui::TObject* Sender);
  void KR1Click(ui::TObject* Sender);
  // Reads the held save again from disk (read access only) and takes it in as Open does,
  // asking first when the window has unsaved changes.
  void KRD1Click(ui::TObject* Sender);
  // Recent1-Recent8: opens that save as Open does.
  void RecentFileClick(ui::TObject* Sender);
  void KONN1Click(ui::TObject* Sender);
  void KC1Click(ui::TObject* Sender);

  // --- Handlers: the 編集 menu ---
  void KU1Click(ui::TObject* Sender);
  void KY1Click(ui::TObject* Sender);
  void KMC1Click(ui::TObject* Sender);
  void KMA1Click(ui::TObject* Sender);
  void KRH1Click(ui::TObject* Sender);
  void KMW1Click(ui::TObject* Sender);
  void KL1Click(ui::TObject* Sender);
  // A character brought from another save (or all ten) into the held save: one step.
  void KB1Click(ui::TObject* Sender);

  // --- Operations on the character fields ---
  // Builds the table over the held image.
  void BuildCharacterFieldTable();
  // Stores the character shown until now (unless Open is making its first selection),
  // then shows character n (0-9) in the pairs and the item box.
  void ShowCharacter(int n);
  void ShowAllCharacterFields();
  // Sets the item box's current entry to the entry of the item its text names (-1: none).
  void ShowItemEntry();
  // Writes the spins' positions and the item box's item into the character shown.
  void StoreCharacter();
  // The same into any table (a copy of the image's).
  void StoreCharacterInto(datafiles::CharacterFieldTable& table) const;

  // Sets every gallery flag of a chosen Memory.dat to `flag` (1 all on, 0 clear).
  void RewriteMemoryFile(uint8_t flag);

 private:
  void ApplyLayout();
  // Screen readers call a character button by its caption, "キャラクター N" while it is blank.
  void NameCharacterButtons();
  void BindHandlers();

  // Field rules (ufb_edit_fields.cpp).
  void PairChange(int n);
  void AmountChange(int n);
  void SpinClick(int n);
  // Shows `value` in pair n: the text first, then the spin's position (the spin keeps it
  // in range), then the text again from the position, so the box shows what is stored.
  void ShowInPair(int n, int32_t value);

  // Character rules (ufb_edit_characters.cpp).
  void SelectCharacter(int k);
  void SetPairVisible(int n, bool visible);

  // The held save (ufb_edit_files.cpp). Whether a save is held is the image alone;
  // dataLoaded and the enabled state of KS1 follow it, set here and nowhere else.
  bool ImageHeld() const { return image_ != nullptr; }
  void HoldImage(std::unique_ptr<datafiles::SaveImage> image);
  void ReleaseImage();

  // File commands (ufb_edit_files.cpp).
  // Everything Open does once its file is chosen.
  void OpenChosenFile(const base::PathString& path);
  void TakeFolderAndName(const base::PathString& path);
  // Everything Open does with a save image it accepted (no image held before): held, shown
  // from its first character, remembered as the file's state, a new history.
  // `ref`: the file as opened; without it, the file the path names now.
  void TakeImage(const base::PathString& path, std::unique_ptr<datafiles::SaveImage> image,
                 std::optional<datafiles::FileRef> ref = std::nullopt);
  void FillWorldControls();
  void StoreWorldControls();
  void StoreWorldControlsInto(datafiles::SaveImage& image) const;
  void ShowError(const std::string& text);

  // Following the held save (ufb_edit_follow.cpp): what another program (the game) wrote
  // into it since the window read or wrote it last.
  void BindFollowing();
  // A watch of the held file from the bytes the window holds, unless one runs already.
  void StartFollowing();
  // A look at the held file (kept as game-write points whatever the window is doing); only
  // when `mayAct` (the window waits for the person: no message box or dialog open) does the
  // window ask or reload.
  void LookAtHeldFile(bool mayAct = true);
  // The look itself: what went is kept, what held still is noted for the window to deal with.
  void LookAndKeep();
  // Deals with the change that held still last: reloads, asks, or says it is no save.
  void GameWrote();
  void AskAboutGameWrite();
  // Keeps what the file on disk no longer is (`now`; nullptr: it has gone) as game-write
  // points: the bytes the window read, and a save of the game's it did not take in.
  void KeepOverwrittenSaves(const datafiles::FileChange* now);
  // Before a save or a restore writes over the held file, which the disk holds as `now`
  // (nullopt: nothing readable): what the window read, if the game has written over it since
  // and no look has kept it yet, is kept now; the write's own point keeps only `now`.
  void KeepBeforeWritingOverHeldFile(const std::optional<std::string>& now);
  bool KeepAsGameWrite(const std::string& bytes);
  // What the status bar adds about the kept save.
  std::string KeptNote() const;
  // Takes `bytes` (a whole save read from the held file) in as Open does, keeping the
  // character and the focus, and says so with `reportUtf8` and the time.
  void TakeInFromDisk(const std::string& bytes, const char* reportUtf8);
  struct Following {
    unsigned long heldVersion = 0;  // heldVersion_ when the watch began
    base::PathString file;          // heldFile_ and heldFileBytes_ then
    base::PathString keptAs;        // the path its game-write points name (links resolved)
    std::string basis;
    std::optional<datafiles::FileWatch> watch;
    bool basisKept = false;           // the basis is in a game-write point (or that failed)
    std::optional<std::string> seen;  // the last whole save the game left that held still
    bool seenKept = false;
    bool pointFailed = false;  // a point that should be there could not be made
    bool missing = false;      // the status bar says the file has gone
    bool unreadableSaid = false;
    bool settled = false;       // a change held still that the window has not dealt with yet
    bool question = false;      // the question waits for the window to be active
    bool declined = false;      // いいえ: the disk holds the game's save, the window its own values
    bool declinedSaid = false;  // ... and the status bar said so once the window was clean
  };
  Following following_;
  int lookingAtHeldFile_ = 0;  // >0 while a look runs

  // Saving safely (ufb_edit_safety.cpp).
  // Everything Save As does once its file is chosen: the checks, the guard against a file
  // changed on disk, the restore point, the write and the slot line. False when nothing was
  // saved (refused, declined or failed); a slot-list failure throws as Save As does.
  bool SaveTo(const base::PathString& path, datafiles::RestoreAction action);
  // When no restore point can be made: asks whether to write without one (Enter: No).
  bool AskWriteWithoutRestorePoint(const datafiles::BackupFailure& failure, const base::PathString& target);
  // While a write waits for another FB_EDIT's lock (datafiles::SetWriterLockWaiting): the
  // status bar says so, the window keeps painting, Esc ends the wait.
  bool WhileWaitingForWriters(bool ended);
  // After a write found the lock busy: true when the person ended the wait with Esc (the wait
  // did not run out); the status bar then says `stoppedUtf8` and nothing else is shown. Asked
  // once per write.
  bool WaitStoppedByPerson(const char* stoppedUtf8);
  // Says why a guarded write wrote nothing, or what went wrong after it wrote; a wait for the
  // lock that the person ended is said with `stoppedUtf8` in the status bar.
  void ReportRefusedWrite(const datafiles::OverwriteOutcome& outcome, const base::PathString& path,
                          const char* stoppedUtf8);
  // The bytes a write over `path` must still find there: what is there now. For the file the
  // image came from or was last saved to, when another program has changed it since, asks
  // first. nullopt: leave it.
  std::optional<std::string> ConfirmOverwriteOfChangedFile(const base::PathString& path);
  // When the window holds unsaved changes, asks whether to save them first. False: the
  // action that asked (Open, closing) must stop.
  bool ConfirmDiscardChanges();
  // The held image now matches `path`, whose bytes on disk are `bytesOnDisk` (what Open read
  // or what the save wrote): what a later guard and prompt compare with. The file goes to the
  // top of the recent files.
  // `ref`: the file as Open held it; without it, the file the path names now.
  void RememberFileState(const base::PathString& path, std::string bytesOnDisk,
                         std::optional<datafiles::FileRef> ref = std::nullopt);
  // `path` names the file the window holds, however it is spelled (a link, another drive's
  // name for it, a short name): compared by the file's identity.
  bool NamesHeldFile(const base::PathString& path) const;
  // The recent files (ufb_edit_recent.cpp): taken from the settings, a file put first, a file
  // that has gone taken out, and shown in the menu's items.
  void LoadRecentFiles(std::vector<base::PathString> files);
  void AddRecentFile(const base::PathString& path);
  void RemoveRecentFile(const base::PathString& path);
  void ShowRecentFiles();
  ui::TMenuItem& RecentItem(size_t i);

  // Undo and redo (ufb_edit_undo.cpp). A step is every value it changed in the image as Save
  // As would write it, each whole (all its bytes, before and after), the character it touched
  // (-1: the country alone) and the box it touched (MaskEditN, 0 the item box, -1 none: a
  // command).
  struct ValueChange {
    uint32_t offset;
    uint8_t size;  // 1 or 4
    std::array<uint8_t, 4> before, after;
  };
  struct UndoStep {
    std::vector<ValueChange> values;
    int character = -1;
    int box = -1;
  };
  // The person changed box n (MaskEditN, 0 the item box) by typing: part of the typing burst
  // in that box while it keeps the focus, else a step of its own.
  void BoxEdited(int n, bool burst);
  // Records what changed since the last step as one step (nothing when nothing changed).
  void RecordStep(int character, int box, bool burst);
  // The state now is where the next step starts from, without being a step itself (Open,
  // showing a character).
  void TakeCheckpoint();
  void ClearHistory();
  void UpdateEditMenu();
  // The shown character's controls and the country's into the image.
  void StoreControlsIntoImage();
  // Shows `character` and the country's values from the image, storing nothing first.
  void ShowFromImage(int character);
  void ApplyStep(const UndoStep& step, bool undo);
  // One command of the 編集 menu on the image, as one step.
  void RunMaxCommand(void (*command)(datafiles::SaveImage&, int), int character);
  // Bringing characters from another save (ufb_edit_copy.cpp): `from` -1 for all ten, each
  // to itself. The image as the window would hold it afterwards, and the copy as one step.
  datafiles::SaveImage ImageAfterCopy(const datafiles::SaveImage& source, int from, int to) const;
  void CopyCharacters(const datafiles::SaveImage& source, int from, int to);
  // >0 while the program itself sets the controls: no change is the person's.
  int programDepth_ = 0;
  // >0 while a box's change rule runs (a rule may change its box again).
  int changeDepth_ = 0;
  // Counts one of the depths up for its scope, also when a handler throws.
  struct DepthScope {
    int& depth;
    explicit DepthScope(int& d) : depth(d) { ++depth; }
    ~DepthScope() { --depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
  };
  // The characters shown since the image was taken: Save writes their values as shown.
  std::array<bool, datafiles::kCharacterCount> characterShown_{};
  // A choice made while the item list is open: recorded when the list closes.
  bool itemChoicePending_ = false;
  std::vector<UndoStep> undo_, redo_;
  std::vector<uint8_t> checkpoint_;
  bool burstOpen_ = false;  // undo_.back() is the typing burst in burstBox_
  int burstBox_ = -1;
  unsigned long burstFocusMoves_ = 0;

  SettingsStore& settings_;
  EditorSession session_;
  std::unique_ptr<datafiles::SaveImage> image_;
  datafiles::CharacterFieldTable table_;
  // The file the image was read from or last saved to, the bytes it had on disk then (as
  // Open read them or the save wrote them: never a later re-read, which could already hold
  // another program's write), and the image as Save As would have written it then.
  base::PathString heldFile_;
  std::optional<datafiles::FileRef> heldRef_;  // which file that is
  // Counts every Open, save and reload of the held file: the window's own writes, whatever
  // their bytes and however the path was spelled, start the following afresh.
  unsigned long heldVersion_ = 0;
  std::string heldFileBytes_;
  datafiles::WriterLockWaiting previousWaiting_;  // set again when the form goes
  std::optional<std::string> statusBeforeWait_;    // the status bar's text when a wait began
  bool waitStopped_ = false;                       // the last wait was ended by Esc
  std::vector<uint8_t> savedImage_;
  std::vector<base::PathString> recentFiles_;

  // By number; nullptr where there is none.
  std::array<ui::TMaskEdit*, 22> mask_edits_{};
  std::array<ui::TUpDown*, 22> up_downs_{};
  std::array<ui::TLabel*, 22> labels_{};
  std::array<ui::TSpeedButton*, 11> speed_buttons_{};
};

}  // namespace editor
