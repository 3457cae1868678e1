/*
 * Implements the windowless backend that tests drive. The application calls back through Changed,
 * RunFileDialog, RunFolderDialog, MessageBox, RunModal, OpenFolder and OpenDocument, and each call
 * records what was shown and takes its answer from a queue the test filled earlier, oldest first;
 * an empty queue ends the test with ScriptError through Fail. The methods that act for the person
 * first check that the control is visible and enabled, give it the focus as a mouse or key would,
 * and then call the control's User* entry points. Text edits are worked out here on a copy of the
 * text, one whole Shift-JIS character at a time, and handed back through UserEdited.
 */
#include "tests/support/headless_backend.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "base/text_encoding.h"

namespace ui {
namespace {

// Prints the message to stderr as well as throwing it, so it appears in the test log next to the
// ScriptError that carries the same text.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "HeadlessBackend: %s\n", message.c_str());
  throw ScriptError{message};
}

// The path from the top of the menu down to `item`.
std::vector<TMenuItem*> MenuPath(TMenuItem& item) {
  std::vector<TMenuItem*> path;
  // Climbs through Parent() and inserts each item at the front, so the result runs from the
  // top-level item down to `item`, which comes last: File > Recent > a gives {File, Recent, a}.
  for (TMenuItem* i = &item; i != nullptr; i = i->Parent()) path.insert(path.begin(), i);
  return path;
}

// The start of the character that ends at `pos`.
size_t PreviousCharStart(std::string_view text, size_t pos) {
  // Walks forward from the start one whole character at a time, because a Shift-JIS trail byte can
  // have the value of a lead byte and the text cannot be read backwards. With "a" followed by a
  // double-byte character and pos 3, i goes 0, 1, 3 and last ends at 1.
  size_t i = 0, last = 0;
  while (i < pos) {
    last = i;
    i += base::SjisCharLength(text, i);
  }
  return last;
}

// The edit box's own work: `insertion` takes the place of `length` bytes at `start`, the caret
// goes after it, and the box reports its new text as a native one does.
void Replace(TTextControl& control, size_t start, size_t length, std::string_view insertion) {
  // Edits a copy, because the control's text changes only through UserEdited, which gets the whole
  // new text with the caret at start + insertion.size() and an empty selection: replacing 2 bytes
  // at 3 with "xy" leaves the caret at 5.
  std::string text = control.Text();
  text.replace(start, length, insertion);
  control.UserEdited(text, start + insertion.size(), 0);
}

void ReplaceSelection(TTextControl& control, std::string_view insertion) {
  // With an empty selection this is a plain insertion at the caret.
  Replace(control, control.SelStart(), control.SelLength(), insertion);
}

TMainMenu& MenuOf(TMenuItem& item) {
  TMainMenu* menu = item.Owner().Menu();
  if (menu == nullptr) Fail("menu item " + item.Name() + " chosen on a form without a menu");
  return *menu;
}

}  // namespace

// Attaches at once, so from here on the application's dialogs, message boxes and change notices
// come to this object.
HeadlessBackend::HeadlessBackend(TApplication& application) : application_(application) {
  application_.SetBackend(this);
}

HeadlessBackend::~HeadlessBackend() {
  // Detaches only while it is still the attached backend, so a backend attached later stays in
  // place.
  if (application_.GetBackend() == this) application_.SetBackend(nullptr);
}

// Matches on the sender's address and the property; the recorded index plays no part.
size_t HeadlessBackend::CountChanges(const TObject& sender, Property property) const {
  size_t n = 0;
  for (const Change& c : changes_) {
    if (c.sender == &sender && c.property == property) ++n;
  }
  return n;
}

void HeadlessBackend::AnswerFileDialog(const base::PathString& path) { answers_.emplace_back(path); }

// A nullopt answer stands for Cancel: RunFileDialog then returns false and leaves the dialog's
// file name alone.
void HeadlessBackend::CancelFileDialog() { answers_.emplace_back(std::nullopt); }

void HeadlessBackend::AnswerFolderDialog(const base::PathString& folder) { folder_answers_.emplace_back(folder); }

void HeadlessBackend::CancelFolderDialog() { folder_answers_.emplace_back(std::nullopt); }

HeadlessBackend::MessageShown HeadlessBackend::DismissMessage() {
  // Boxes are dismissed oldest first, in the order MessageBox recorded them.
  if (messages_.empty()) Fail("no message box to dismiss");
  MessageShown shown = messages_.front();
  messages_.erase(messages_.begin());
  return shown;
}

void HeadlessBackend::AnswerMessageBox(int button) {
  message_answers_.push_back(button);
  // An empty function is queued with the answer so the two queues stay the same length; MessageBox
  // takes one entry from each.
  message_meanwhile_.emplace_back();
}

void HeadlessBackend::AnswerMessageBox(int button, std::function<void()> meanwhile) {
  message_answers_.push_back(button);
  message_meanwhile_.push_back(std::move(meanwhile));
}

void HeadlessBackend::RequireUsable(const TControl& control, const char* action) {
  // Visibility is checked first, so a control that is both hidden and disabled is reported as
  // hidden.
  if (!control.Visible()) Fail(std::string(action) + " on hidden control " + control.Name());
  if (!control.Enabled()) Fail(std::string(action) + " on disabled control " + control.Name());
}

TForm& HeadlessBackend::MainForm() const {
  TForm* form = application_.MainForm();
  if (form == nullptr) Fail("no main form");
  return *form;
}

size_t HeadlessBackend::TypeText(TTextControl& control, std::string_view text) {
  RequireUsable(control, "typing");
  // ClickInto's default caret is the end of the text, so typing into a box without the focus
  // appends.
  if (!control.Focused()) ClickInto(control);
  size_t accepted = 0;
  for (size_t i = 0; i < text.size();) {
    // SjisCharLength gives one or two bytes, so a double-byte character is never split between
    // keystrokes.
    const std::string_view character = text.substr(i, base::SjisCharLength(text, i));
    i += character.size();
    // The window refuses a character that does not fit whole before the box takes it.
    if (control.FitInsertion(character).size() != character.size()) continue;
    // Each character is a separate edit, so the control gets one UserEdited call for every
    // keystroke it accepts.
    ReplaceSelection(control, character);
    ++accepted;
  }
  return accepted;
}

bool HeadlessBackend::Backspace(TTextControl& control) {
  RequireUsable(control, "backspace");
  if (!control.Focused()) ClickInto(control);
  if (control.SelLength() != 0) {
    ReplaceSelection(control, {});
    return true;
  }
  const size_t caret = control.SelStart();
  // Nothing lies before the caret: no edit is made and UserEdited is not called.
  if (caret == 0) return false;
  // The whole previous character goes: with "a" and a double-byte character and the caret at 3,
  // start is 1 and two bytes are removed.
  const size_t start = PreviousCharStart(control.Text(), caret);
  Replace(control, start, caret - start, {});
  return true;
}

bool HeadlessBackend::Delete(TTextControl& control) {
  RequireUsable(control, "delete");
  if (!control.Focused()) ClickInto(control);
  if (control.SelLength() != 0) {
    ReplaceSelection(control, {});
    return true;
  }
  const size_t caret = control.SelStart();
  if (caret >= control.Text().size()) return false;
  // Removes the one or two bytes of the character that starts at the caret.
  Replace(control, caret, base::SjisCharLength(control.Text(), caret), {});
  return true;
}

void HeadlessBackend::Select(TTextControl& control, size_t start, size_t length) {
  RequireUsable(control, "select");
  if (!control.Focused()) ClickInto(control);
  // Runs after any ClickInto, which put the caret at the end, so this selection replaces that one.
  control.UserSelect(start, length);
}

void HeadlessBackend::SelectAll(TTextControl& control) { Select(control, 0, control.Text().size()); }

bool HeadlessBackend::Paste(TTextControl& control, std::string_view clipboard) {
  RequireUsable(control, "paste");
  if (!control.Focused()) ClickInto(control);
  // FitPaste decides how much of the clipboard goes in; an empty result, including an empty
  // clipboard, makes no edit and returns false.
  const std::string fit = control.FitPaste(clipboard);
  if (fit.empty()) return false;
  ReplaceSelection(control, fit);
  return true;
}

void HeadlessBackend::ClickInto(TTextControl& control, std::optional<size_t> caret) {
  RequireUsable(control, "click");
  // The selection always collapses to length 0, at `caret` or else at the end of the text.
  control.Owner().UserFocus(&control, FocusCause::Mouse);
  control.UserSelect(caret.value_or(control.Text().size()), 0);
}

TControl* HeadlessBackend::PressTab(TForm& form) {
  TControl* next = form.NextTabControl();
  // With no next control the focus stays where it is and nullptr is returned.
  if (next != nullptr) form.UserFocus(next, FocusCause::Keyboard);
  return next;
}

void HeadlessBackend::ChooseComboItem(TComboBox& combo, size_t index) {
  RequireUsable(combo, "choosing a list entry");
  // The index is checked before any focus change or drop-down, so a bad entry leaves the box
  // untouched.
  if (index >= combo.Items().size()) Fail("list entry " + std::to_string(index) + " of " + combo.Name());
  if (!combo.Focused()) combo.Owner().UserFocus(&combo, FocusCause::Mouse);
  // Drop-down, choice and close-up come in the same order as a native list sends them.
  combo.UserDropDown();
  combo.UserChooseItem(index);
  combo.UserCloseUp();
}

void HeadlessBackend::DropDownCombo(TComboBox& combo) {
  RequireUsable(combo, "opening the list");
  if (!combo.Focused()) combo.Owner().UserFocus(&combo, FocusCause::Mouse);
  combo.UserDropDown();
}

void HeadlessBackend::CloseComboList(TComboBox& combo) {
  RequireUsable(combo, "closing the list");
  combo.UserCloseUp();
}

void HeadlessBackend::CancelComboList(TComboBox& combo) {
  RequireUsable(combo, "closing the list");
  combo.UserCancelDropDown();
}

bool HeadlessBackend::PressComboArrow(TComboBox& combo, bool down) {
  RequireUsable(combo, "arrow key");
  // Unlike the other actions, this gives no focus: a key reaches only the focused box, so an
  // unfocused one fails.
  if (!combo.Focused()) Fail("arrow key: " + combo.Name() + " has no focus");
  return combo.UserArrow(down);
}

bool HeadlessBackend::ClickSpin(TUpDown& updown, TUDBtnType button) {
  RequireUsable(updown, "spin click");
  return updown.UserClickArrow(button);
}

void HeadlessBackend::Press(TSpeedButton& button) {
  RequireUsable(button, "press");
  // The focus does move here: the button takes it with a mouse cause before it is pressed.
  button.Owner().UserFocus(&button, FocusCause::Mouse);
  button.UserPress();
}

void HeadlessBackend::PressSpace(TForm& form) {
  TControl* focused = form.FocusedControl();
  if (focused == nullptr) Fail("space bar: no control has the focus");
  // Only a speed button or a button answers the space bar; any other focused kind fails. The
  // focused control is not checked for being usable.
  if (focused->Kind() == ComponentKind::SpeedButton) {
    static_cast<TSpeedButton*>(focused)->UserPress();
  } else if (focused->Kind() == ComponentKind::Button) {
    static_cast<TButton*>(focused)->UserClick();
  } else {
    Fail("space bar: " + focused->Name() + " is not a button");
  }
}

void HeadlessBackend::Click(TButton& button) {
  RequireUsable(button, "click");
  button.UserClick();
}

bool HeadlessBackend::PressEnter(TForm& form) {
  TControl* focused = form.FocusedControl();
  // The order of precedence: a focused speed button, a focused button, a focused list view with an
  // OnActivate handler, and then the form's default button.
  if (focused != nullptr && focused->Kind() == ComponentKind::SpeedButton) {
    static_cast<TSpeedButton*>(focused)->UserPress();
    return true;
  }
  if (focused != nullptr && focused->Kind() == ComponentKind::Button) {
    static_cast<TButton*>(focused)->UserClick();
    return true;
  }
  if (focused != nullptr && focused->Kind() == ComponentKind::ListView && static_cast<TListView*>(focused)->OnActivate) {
    auto* list = static_cast<TListView*>(focused);
    // A list with no selected row takes the Enter key without passing it on to the default button.
    if (list->ItemIndex() < 0) return false;
    list->UserActivate();
    return true;
  }
  for (TControl* control : form.Controls()) {
    if (control->Kind() != ComponentKind::Button) continue;
    auto* button = static_cast<TButton*>(control);
    // The first button in Controls() order that is default, visible and enabled is clicked.
    if (!button->Default() || !button->Visible() || !button->Enabled()) continue;
    button->UserClick();
    return true;
  }
  return false;
}

void HeadlessBackend::PressEscape(TForm& form) {
  for (TControl* control : form.Controls()) {
    // Only the first button with kIdCancel counts: when it is hidden or disabled the loop breaks
    // and the form is closed as by its close button.
    if (control->Kind() != ComponentKind::Button || control->Id() != kIdCancel) continue;
    if (!control->Visible() || !control->Enabled()) break;
    static_cast<TButton*>(control)->UserClick();
    return;
  }
  form.UserClose();
}

void HeadlessBackend::PressAccessKey(TForm& form, char key) {
  for (TControl* control : form.Controls()) {
    if (control->Kind() != ComponentKind::Button || !control->Visible() || !control->Enabled()) continue;
    auto* button = static_cast<TButton*>(control);
    // The first usable button in Controls() order whose caption gives this key is clicked.
    if (AccessKeyOf(button->Caption()) != key) continue;
    button->UserClick();
    return;
  }
  Fail(std::string("access key ") + key + ": no usable button of " + form.Name() + " has it");
}

TControl* HeadlessBackend::PressArrow(TForm& form, bool forward) {
  TControl* focused = form.FocusedControl();
  if (focused == nullptr || focused->Kind() != ComponentKind::SpeedButton) Fail("arrow key: no speed button has the focus");
  // With no neighbour in that direction the focus stays and the same button is returned.
  if (TSpeedButton* next = static_cast<TSpeedButton*>(focused)->GroupNeighbour(forward))
    form.UserFocus(next, FocusCause::Keyboard);
  return form.FocusedControl();
}

void HeadlessBackend::SelectRow(TListView& list, int index) {
  RequireUsable(list, "selecting a row");
  // -1 (no row) is allowed, as is 0 to the row count minus one: with 3 rows, -1 through 2 pass and
  // 3 fails.
  if (index < -1 || index >= static_cast<int>(list.Rows().size()))
    Fail("row " + std::to_string(index) + " of " + list.Name());
  if (!list.Focused()) list.Owner().UserFocus(&list, FocusCause::Mouse);
  list.UserSelectRow(index);
}

void HeadlessBackend::DoubleClickRow(TListView& list, int index) {
  SelectRow(list, index);
  // The row is selected first, so the double-click handler sees it selected; with -1 the
  // double-click gets -1 too.
  list.UserDoubleClickRow(index);
}

void HeadlessBackend::AnswerModal(ModalScript script) { modal_scripts_.push_back(std::move(script)); }

void HeadlessBackend::RunModal(TForm& form) {
  if (modal_scripts_.empty()) Fail("form " + form.Name() + " shown modally with no answer queued");
  ModalScript script = std::move(modal_scripts_.front());
  // The script is taken off the queue before it runs, so a modal form it opens takes the next
  // queued script.
  modal_scripts_.pop_front();
  // The keyboard starts at the first control in tab order, as in the native dialog.
  if (form.FocusedControl() == nullptr) {
    if (TControl* first = form.NextTabControl()) form.UserFocus(first, FocusCause::Keyboard);
  }
  script(form);
  // A ModalResult of 0 means the form is still open.
  if (form.ModalResult() == 0) Fail("form " + form.Name() + " left open by its script");
}

bool HeadlessBackend::OpenFolder(const base::PathString& folder) {
  // Only recorded; it always reports success.
  folders_opened_.push_back(folder);
  return true;
}

bool HeadlessBackend::OpenDocument(const base::PathString& path) {
  documents_opened_.push_back(path);
  // Recorded even when the configured result is false.
  return open_document_result_;
}

void HeadlessBackend::HighlightMenu(TMenuItem& item) {
  TMainMenu& menu = MenuOf(item);
  for (TMenuItem* step : MenuPath(item)) menu.UserHighlight(step);
}

bool HeadlessBackend::ChooseMenu(TMenuItem& item) {
  TMainMenu& menu = MenuOf(item);
  for (TMenuItem* step : MenuPath(item)) {
    // Every step of the path is checked before anything is highlighted, so a hidden item fails
    // with the menu untouched.
    if (!step->Visible()) Fail("menu item " + step->Name() + " is not in the menu");
  }
  HighlightMenu(item);
  // As on the platform, the menu closes before the chosen command runs; a disabled item
  // does nothing and the person closes the menu.
  menu.UserCloseMenu();
  // The result of UserChoose says whether a handler ran.
  return item.UserChoose();
}

bool HeadlessBackend::PressShortCut(char key) { return PressShortCut(TShortCut{key}); }

bool HeadlessBackend::PressShortCut(TShortCut key) {
  // MainForm fails when the application has no main form.
  TMainMenu* menu = MainForm().Menu();
  if (menu == nullptr) Fail("a short-cut key in a form without a menu");
  return menu->UserShortCut(key);
}

void HeadlessBackend::CloseMenu() {
  TMainMenu* menu = MainForm().Menu();
  if (menu == nullptr) Fail("closing the menu of a form without a menu");
  menu->UserCloseMenu();
}

void HeadlessBackend::DragBorder(int width, int height) { MainForm().UserResize(width, height); }

void HeadlessBackend::CloseWindow() { MainForm().UserClose(); }

void HeadlessBackend::HandOverFile(const base::PathString& path) { MainForm().UserOpenFile(path); }

void HeadlessBackend::Changed(TObject& sender, Property property, int index) {
  // Appended in the order the model reports; only the sender's address is kept.
  changes_.push_back({&sender, property, index});
}

bool HeadlessBackend::Tick(TTimer& timer) {
  if (!timer.Enabled()) Fail("tick of timer " + timer.Name() + ", which is off");
  return timer.UserTimer();
}

void HeadlessBackend::Deactivate(TForm& form) { form.UserActivate(false); }
void HeadlessBackend::Activate(TForm& form) { form.UserActivate(true); }

bool HeadlessBackend::RunFileDialog(TFileDialog& dialog) {
  // Recorded before the queue is checked, so the failure still leaves the dialog in DialogsShown.
  dialogs_.push_back({dialog.Name(), dialog.IsSave(), dialog.InitialDir(), dialog.Filter(),
                      dialog.FileName(), dialog.DefaultExt(), dialog.Title()});
  if (answers_.empty()) Fail("file dialog " + dialog.Name() + " shown with no answer queued");
  std::optional<base::PathString> answer = std::move(answers_.front());
  answers_.pop_front();
  if (!answer) return false;
  dialog.SetFileName(*answer);
  return true;
}

bool HeadlessBackend::RunFolderDialog(TFolderDialog& dialog) {
  // A folder dialog's record has save false, its Title in the filter field, and empty file name,
  // default extension and title.
  dialogs_.push_back({dialog.Name(), false, dialog.InitialDir(), dialog.Title(), {}, {}});
  if (folder_answers_.empty()) Fail("folder dialog " + dialog.Name() + " shown with no answer queued");
  std::optional<base::PathString> answer = std::move(folder_answers_.front());
  folder_answers_.pop_front();
  if (!answer) return false;
  dialog.SetFolder(*answer);
  return true;
}

int HeadlessBackend::MessageBox(const std::string& text, const std::string& title, unsigned flags) {
  // Every box is recorded, whether it is answered from the queue or falls back to its default
  // button.
  messages_.push_back({text, title, flags});
  if (!message_answers_.empty()) {
    const int answer = message_answers_.front();
    message_answers_.pop_front();
    std::function<void()> meanwhile = std::move(message_meanwhile_.front());
    message_meanwhile_.pop_front();
    // Runs before the answer is returned, while the caller is still waiting on the box.
    if (meanwhile) meanwhile();
    return answer;
  }
  // The low four bits give the button set and bits 8 to 11 the default button: kMbYesNoCancel with
  // kMbDefButton2 returns kIdNo, and any other button set returns kIdOk.
  const unsigned buttons = flags & 0x0F;
  const bool second = (flags & 0xF00) == kMbDefButton2;
  switch (buttons) {
    case kMbYesNo:
    case kMbYesNoCancel:
      return second ? kIdNo : kIdYes;
    case kMbOkCancel:
      return second ? kIdCancel : kIdOk;
    default:
      return kIdOk;
  }
}

}  // namespace ui
