#pragma once
// A backend with no window, for tests: it records what the model tells a mirror, answers
// file dialogs and message boxes from scripts set up in advance, and acts on the controls as
// a person at the keyboard and mouse would.
//
// A test that leaves the script (a dialog with no answer queued, an action on a hidden or
// disabled control) gets a ui::ScriptError. It does not derive from std::exception, so the
// application's dispatch does not show it as the program's own error: it reaches the test.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/paths.h"
#include "editor/ui/application.h"
#include "editor/ui/backend.h"
#include "editor/ui/button.h"
#include "editor/ui/combo_box.h"
#include "editor/ui/list_view.h"
#include "editor/ui/file_dialog.h"
#include "editor/ui/form.h"
#include "editor/ui/menu.h"
#include "editor/ui/speed_button.h"
#include "editor/ui/static_controls.h"
#include "editor/ui/text_control.h"
#include "editor/ui/timer.h"
#include "editor/ui/up_down.h"

namespace ui {

struct ScriptError {
  std::string message;
};

class HeadlessBackend : public Backend {
 public:
  // Attaches itself to `application` (and detaches when destroyed).
  explicit HeadlessBackend(TApplication& application);
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // --- What the model told the mirror ---
  struct Change {
    TObject* sender;
    Property property;
    int index;
  };
  const std::vector<Change>& Changes() const { return changes_; }
  void ClearChanges() { changes_.clear(); }
  // How many recorded changes of `property` came from `sender`.
  size_t CountChanges(const TObject& sender, Property property) const;

  // --- File dialogs ---
  // Answers for the next dialogs, in order: OK with this path, or cancel.
  void AnswerFileDialog(const base::PathString& path);
  void CancelFileDialog();
  size_t PendingFileDialogAnswers() const { return answers_.size(); }
  // What each dialog showed when it opened.
  struct DialogShown {
    std::string name;  // the dialog component's name
    bool save;
    base::PathString initialDir;
    std::string filter;
    base::PathString fileName;
    std::string defaultExt;
    std::string title;  // a file dialog's Title
  };
  const std::vector<DialogShown>& DialogsShown() const { return dialogs_; }
  // The folder dialog: its own answers, in order (OK with this folder, or cancel); what it
  // showed is recorded in DialogsShown (its title as the filter).
  void AnswerFolderDialog(const base::PathString& folder);
  void CancelFolderDialog();

  // --- Message boxes, in the order shown ---
  struct MessageShown {
    std::string text;
    std::string title;
    unsigned flags;
  };
  // Every box shown so far that has not been dismissed.
  const std::vector<MessageShown>& Messages() const { return messages_; }
  // The oldest box not yet dismissed, removed from the record; ScriptError when none.
  MessageShown DismissMessage();
  // The button that the next boxes return, in order; without an answer a box returns its
  // default button, as the Enter key would: the first (OK or Yes) unless the box names the
  // second (kMbDefButton2: No of yes/no).
  void AnswerMessageBox(int button);
  // The same, and `meanwhile` runs while that box is up (another program acting then).
  void AnswerMessageBox(int button, std::function<void()> meanwhile);

  // --- Modal forms ---
  // What the person does in the next modally shown form, in order: each script runs while
  // its form is up and must leave it with a ModalResult (pressing a button, closing it).
  using ModalScript = std::function<void(TForm& form)>;
  void AnswerModal(ModalScript script);
  size_t PendingModalAnswers() const { return modal_scripts_.size(); }
  // Folders shown in the file browser, in order.
  const std::vector<base::PathString>& FoldersOpened() const { return folders_opened_; }
  // The documents the program asked the system to open, in order; SetOpenDocumentResult(false)
  // makes the next ones fail, as on a system with no program for them.
  const std::vector<base::PathString>& DocumentsOpened() const { return documents_opened_; }
  void SetOpenDocumentResult(bool result) { open_document_result_ = result; }
  // --- A command waiting ---
  // What the window does each time a command waiting for something outside asks it to keep
  // responding (the person may look at the window, press Esc: return false); by default it
  // only waits. The count of such calls so far.
  void WhileWaiting(std::function<bool()> step) { while_waiting_ = std::move(step); }
  size_t WaitSteps() const { return wait_steps_; }

  // --- The person ---
  // Text is edited as the platform's edit box does it, and reported the way the native
  // layer reports it: the new text and selection through TTextControl::UserEdited. Each
  // action gives the control the focus first, as by a mouse click, unless it has it already.
  //
  // Keystrokes: each character of `text` (one or two Shift-JIS bytes) replaces the selection
  // or goes in at the caret, the caret after it; one that FitInsertion refuses is dropped.
  // Returns the count of keystrokes taken.
  size_t TypeText(TTextControl& control, std::string_view text);
  // Backspace and Delete: remove the selection, else the whole character before or after
  // the caret. Return false when there was nothing to remove.
  bool Backspace(TTextControl& control);
  bool Delete(TTextControl& control);
  // Selects with the mouse or the keys: `length` bytes from `start`.
  void Select(TTextControl& control, size_t start, size_t length);
  void SelectAll(TTextControl& control);
  // Puts what FitPaste keeps of `clipboard` over the selection. Returns false when nothing
  // of it goes in.
  bool Paste(TTextControl& control, std::string_view clipboard);
  // A mouse click into the box: focus without selecting all; the caret goes to `caret`
  // (default: the end of the text).
  void ClickInto(TTextControl& control, std::optional<size_t> caret = std::nullopt);
  // The Tab key on `form`: the focus moves to the next control in tab order.
  TControl* PressTab(TForm& form);
  // A click on entry `index` of the combo box's list: the list opens, the entry is taken and
  // the list closes.
  void ChooseComboItem(TComboBox& combo, size_t index);
  // The list opened with F4 (the box focused first) and closed with Enter.
  void DropDownCombo(TComboBox& combo);
  void CloseComboList(TComboBox& combo);
  // The open list closed with Esc: nothing is taken.
  void CancelComboList(TComboBox& combo);
  // ↓ (`down`) or ↑ in the box, its list open or closed (TComboBox::UserArrow): the entry
  // after or before the current one is chosen (after none: ↓ the first). False at either end
  // of the list.
  bool PressComboArrow(TComboBox& combo, bool down);
  bool ClickSpin(TUpDown& updown, TUDBtnType button);
  // A mouse click on the button (which leaves the focus where it is).
  void Press(TSpeedButton& button);
  // The space bar: presses the focused speed button or button.
  void PressSpace(TForm& form);
  void Click(TButton& button);
  // The Enter key in `form`, as the platform's dialog keys work: it presses the focused
  // button or speed button, activates the selected row of a focused list that answers
  // Enter (TListView::OnActivate), and else presses the form's default button if it can be
  // pressed. Returns whether anything was pressed.
  bool PressEnter(TForm& form);
  // The Esc key in a form shown modally: its IDCANCEL button, else as its close button.
  void PressEscape(TForm& form);
  // The access key of a button (Alt+`key`, or `key` alone where the focus is on no box):
  // presses the form's usable button whose caption has "&`key`"; ScriptError when none has.
  void PressAccessKey(TForm& form, char key);
  // An arrow key on the focused speed button: the focus moves to the next (forward: Right,
  // Down) or previous one of its group. Returns the control with the focus afterwards.
  TControl* PressArrow(TForm& form, bool forward);
  void SelectRow(TListView& list, int index);
  void DoubleClickRow(TListView& list, int index);
  // Opens the menu along the path to `item`, highlighting each item on it (the application's
  // hint follows), closes the menu (the hint blanks) and, when the item is enabled, chooses
  // it. Returns whether its handler ran.
  bool ChooseMenu(TMenuItem& item);
  // The short-cut key (Ctrl+`key`) pressed in the main form. Returns whether a handler ran.
  bool PressShortCut(char key);
  bool PressShortCut(TShortCut key);
  // Highlights the path to `item` and leaves the menu open; CloseMenu closes the main
  // form's menu.
  void HighlightMenu(TMenuItem& item);
  void CloseMenu();
  // Drags the border of the main form to this outer size.
  void DragBorder(int width, int height);
  // The caption's close button of the main form.
  void CloseWindow();
  // A file handed to the main form from outside: its command line, another copy, a drop.
  void HandOverFile(const base::PathString& path);

  // --- The clock and the other windows ---
  // The native clock ticks for `timer`, which must be on (ScriptError otherwise). Returns
  // whether OnTimer ran (it does not while the timer's form is busy: see TTimer).
  bool Tick(TTimer& timer);
  // The person switches to another program (Deactivate) or back to `form`'s window.
  void Deactivate(TForm& form);
  void Activate(TForm& form);

  // --- Backend ---
  void Changed(TObject& sender, Property property, int index) override;
  bool RunFileDialog(TFileDialog& dialog) override;
  bool RunFolderDialog(TFolderDialog& dialog) override;
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override;
  void RunModal(TForm& form) override;
  bool OpenFolder(const base::PathString& folder) override;
  bool OpenDocument(const base::PathString& path) override;
  bool KeepResponding() override {
    ++wait_steps_;
    return !while_waiting_ || while_waiting_();
  }

 private:
  std::function<bool()> while_waiting_;
  size_t wait_steps_ = 0;
  TForm& MainForm() const;
  static void RequireUsable(const TControl& control, const char* action);

  TApplication& application_;
  std::vector<Change> changes_;
  std::deque<std::optional<base::PathString>> answers_;
  std::deque<std::optional<base::PathString>> folder_answers_;
  std::vector<DialogShown> dialogs_;
  std::vector<MessageShown> messages_;
  std::deque<int> message_answers_;
  std::deque<std::function<void()>> message_meanwhile_;
  std::deque<ModalScript> modal_scripts_;
  std::vector<base::PathString> folders_opened_;
  std::vector<base::PathString> documents_opened_;
  bool open_document_result_ = true;
};

}  // namespace ui
