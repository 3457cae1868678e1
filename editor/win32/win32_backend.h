#pragma once
// The native window of the editor: a Win32 mirror of the control layer.
//
// The control models are the truth. Win32Backend builds the main window and one native
// control per model control, with the model's ids; it writes every change the model tells it
// to the native control, and reports what the person does in the native controls through the
// models' User... members. While it writes to a native control it ignores that control's
// notifications, so nothing echoes back, and it never calls into the model from inside
// Changed().
//
// Sizes: the model's places and sizes are pixels at 96 DPI. The window scales them by its
// monitor's DPI / 96 and by the form's ContentScale(); the window's outer size is the form's
// size scaled by DPI / 96 alone.
//
// Commands run one at a time: while the model handles something the person did (a menu
// choice, a button press, a typed text, ...), and so while a dialog or message box of that
// command is open, a close from outside waits until the command has ended, and a change of
// the window's size is answered natively with the form's size.
//
// A form shown modally (TForm::ShowModal) becomes a dialog of the system's dialog class owned
// by the main window, mirrored like the main window; the main window is disabled meanwhile,
// and message boxes and file dialogs belong to the dialog while it is up.
//
// The class is one, its jobs lie in separate files:
//   window_build.cpp    the main window and the native controls
//   window_layout.cpp   places, sizes and fonts by DPI and content scale
//   model_changes.cpp   what the model tells, written to the native controls
//   window_messages.cpp the main window's messages, reported to the model
//   text_input.cpp      the boxes: keystroke filter, paste, reporting edits
//   modal_forms.cpp     forms shown modally: their dialog window and its loop
//   window_timers.cpp   the forms' timers, the main window's activation and its flashing
#include <windows.h>
#undef MessageBox

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "editor/ui/backend.h"
#include "editor/ui/controls.h"
#include "editor/win32/control_hook.h"
#include "editor/win32/native_fonts.h"
#include "editor/win32/native_menu.h"

namespace editor::win32 {

// The styles of the main window for a border style of the form: the window's own part, to
// which the caller adds WS_CLIPCHILDREN. Every one has a button in the task bar.
struct WindowStyles {
  DWORD style;
  DWORD ex_style;
};
WindowStyles StylesFor(ui::TFormBorderStyle border);

class Win32Backend : public ui::Backend {
 public:
  // Attaches itself to `application` at once, so that message boxes work from then on.
  Win32Backend(ui::TApplication& application, HINSTANCE instance);
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  // Builds the main window and its controls from `form` (hidden until the form is shown).
  // The form must outlive the windows: call DestroyWindows() before destroying it.
  void CreateWindows(ui::TForm& form);
  // Destroys the native windows (if still there) and forgets the form.
  void DestroyWindows();

  // Runs the message loop until the application terminates (the main form closed).
  void RunMessageLoop();

  HWND MainWindow() const { return main_.hwnd; }

  // Opens `path` in the form as a file handed over from outside (this start's command line,
  // another copy of the program, a drop), once the message loop runs it and no command is in
  // the way.
  void OpenHandedFile(std::wstring path);

  // --- ui::Backend ---
  void Changed(ui::TObject& sender, ui::Property property, int index) override;
  bool RunFileDialog(ui::TFileDialog& dialog) override;
  bool RunFolderDialog(ui::TFolderDialog& dialog) override;
  int MessageBox(const std::string& text, const std::string& title, unsigned flags) override;
  void RunModal(ui::TForm& form) override;
  bool OpenFolder(const base::PathString& folder) override;
  bool OpenDocument(const base::PathString& path) override;
  bool KeepResponding() override;

 private:
  struct FormWindow;
  // One model control and its native window (whose control id is the model's Id()). `edit`
  // is where the person types: the edit box itself, or the edit inside the combo box;
  // nullptr for other controls.
  struct Native {
    FormWindow* owner = nullptr;
    ui::TControl* control = nullptr;
    HWND hwnd = nullptr;
    HWND edit = nullptr;
    HWND list = nullptr;  // a combo box's drop-down list
  };
  // The font height chosen for edit boxes of one font, length and width (FitEditFont).
  using FitKey = std::tuple<std::string, int, int, int>;  // face, wanted height, length, room
  // One form and its native window: the main window, or a form shown modally (a dialog of
  // the system's dialog class, owned by the main window).
  struct FormWindow {
    ui::TForm* form = nullptr;
    HWND hwnd = nullptr;
    UINT dpi = 96;
    double content_scale = 1.0;  // the form's, as last laid out
    bool shown_once = false;
    std::map<int, Native> controls;  // by control id
    std::unique_ptr<FontCache> fonts;
    // Fitted fonts from `fonts`; emptied whenever `fonts` is replaced.
    std::map<FitKey, HFONT> fitted;
    double Scale() const { return dpi / 96.0 * content_scale; }
  };
  // Marks the time in which the backend writes to native windows: their notifications are
  // not reported to the model then.
  class Applying {
   public:
    explicit Applying(Win32Backend& backend) : backend_(backend) { ++backend_.applying_; }
    ~Applying() { --backend_.applying_; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

   private:
    Win32Backend& backend_;
  };

  // --- Building (window_build.cpp) ---
  void RegisterWindowClass();
  // The native controls of every control of the form, in tab order.
  void CreateControls(FormWindow& window);
  void CreateControl(FormWindow& window, ui::TControl& control);
  // Puts one of our procedures in front of a control's window (control_hook.h).
  void Hook(HWND window, ControlProc proc);
  // The record of a form that has a native window now, or nullptr.
  FormWindow* WindowOf(const ui::TForm& form);
  // The native control of a model control, or of a native window (the control itself or a
  // window inside it); nullptr for anything else.
  Native* Find(const ui::Component& component);
  Native* FindByWindow(HWND window);
  // The window that owns what the program shows next: the form shown modally, while one is
  // up, else the main window.
  HWND ActiveOwner() const;

  // --- Layout (window_layout.cpp) ---
  // Every control of the window at its place in its font anew (after a change of scale).
  void Relayout(FormWindow& window);
  // Where a control stands in its window's pixels, from the model's 96-DPI numbers: a label
  // that sizes itself as wide as its caption, a drop-down box with its list below it.
  RECT BoundsOf(const FormWindow& window, const ui::TControl& control);
  // The size of `text` in `font` on the screen; for no text, the height of a line.
  SIZE TextExtent(HFONT font, const std::wstring& text);
  void PlaceControl(Native& native);  // MoveControl, then FitToPlace
  void MoveControl(Native& native);
  // The control's font for its place, and what follows from the font and the place.
  void FitToPlace(Native& native);
  void FitEditFont(Native& native);
  void SetEditMargins(Native& native);
  void FitListColumns(Native& native);
  // The drop-down list of a combo box as wide as its widest entry in the box's font (never
  // narrower than the box), so that every entry can be read whole there.
  void FitDroppedWidth(Native& native);
  // The combo box's font: the largest height up to its own at which each text it must show
  // whole (TComboBox::ShownWhole) fits its text field, whose margins are narrowed as the
  // edit boxes' are.
  void FitComboFont(Native& native);
  // The window takes the form's size at the window's DPI, where it stands.
  void ApplyFormSize(FormWindow& window);
  // The window moved to a monitor of another DPI: laid out anew at `dpi`, placed where the
  // system suggests, at the form's size for that DPI.
  void OnDpiChanged(FormWindow& window, UINT dpi, const RECT& suggested);
  // Centres `window` on the work area of the monitor that `reference` is on.
  static void CenterOnWorkArea(HWND window, HWND reference);
  // Where a window of `size` stands centred on the work area of `monitor` (the primary
  // monitor's when nullptr).
  static POINT CentredOnWorkArea(SIZE size, HMONITOR monitor);

  // --- Model -> native (model_changes.cpp) ---
  void FormChanged(FormWindow& window, ui::Property property);
  void ControlChanged(Native& native, ui::Property property, int index);
  void RebuildMenu();
  void ShowText(Native& native);
  void ShowSelection(Native& native);
  void ShowItems(Native& native, int index);
  // The combo box's list: its current entry as the model has it.
  void ShowItemIndex(Native& native);
  void ShowColumns(Native& native);
  // `fitColumns` false: the caller fits the columns itself right after (a control being made
  // gets its font first, and the columns fitted in that font).
  void ShowRows(Native& native, bool fitColumns = true);
  void ShowRowSelection(Native& native);
  void ShowStatusText(Native& native);
  void ShowForm(bool visible);
  void ApplyFocus(FormWindow& window);

  // --- Native -> model (window_messages.cpp) ---
  // Posted to a form's window: the list with this control id (wparam) tells the model which
  // row is selected once it has finished changing its selection.
  static constexpr UINT kSyncSelectionMessage = WM_APP + 2;
  static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMainMessage(UINT message, WPARAM wparam, LPARAM lparam);
  bool Reporting() const { return applying_ == 0 && main_.form != nullptr && main_.hwnd != nullptr; }
  // Runs `action`, something the person did, as a command: a close asked for meanwhile is
  // carried out once the outermost command has ended.
  template <typename Action>
  void Command(Action&& action);
  bool InCommand() const { return command_depth_ > 0; }
  // A close from outside: now, or after the command that runs.
  void RequestClose();
  // The close that waited for the end of a command.
  void ClosePending();
  // Posted to the main window: open the next file handed over (OpenHandedFile).
  static constexpr UINT kOpenHandedFileMessage = WM_APP + 3;
  void OpenNextHandedFile();
  // The session asks whether it may end: the form is asked. False when it may not.
  bool QueryEndSession();
  void OnCommand(WPARAM wparam, LPARAM lparam);
  void OnControlCommand(Native& native, int code);
  // A control's WM_NOTIFY, in any form's window; true when `result` answers it.
  bool OnNotify(const NMHDR& header, LRESULT& result);
  void OnMenuSelect(WPARAM wparam, LPARAM lparam);
  void OnSize();
  void ReportResize();
  void ReportFocus(Native& native);
  void ReportRowSelection(Native& native);
  void SyncFocus();
  void ShowError(const char* what);

  // --- Forms shown modally (modal_forms.cpp) ---
  static INT_PTR CALLBACK ModalProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR OnModalMessage(FormWindow& window, UINT message, WPARAM wparam, LPARAM lparam);
  void CreateModalWindow(FormWindow& window);
  void RunModalLoop(FormWindow& window);

  // --- Timers and activation (window_timers.cpp) ---
  // The system's timer of a model timer, set or killed as the model has it (its window made).
  void MirrorTimer(const ui::TTimer& timer);
  void StartTimers(FormWindow& window);
  void OnTimer(FormWindow& window, WPARAM id);
  // Posted to the main window: it became the active window a moment ago.
  static constexpr UINT kActivatedMessage = WM_APP + 4;
  void OnActivate(bool active);
  void ReportActivated();
  void ShowAttention(FormWindow& window);

  // --- Names for screen readers and the dialog keys of controls (accessibility.cpp) ---
  // In front of every control but the text controls (control_hook.h).
  static LRESULT AccessProc(void* backend, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Answers WM_GETOBJECT for a control with an AccessibleName: true, and the answer.
  bool AnswerGetObject(HWND window, WPARAM wparam, LPARAM lparam, LRESULT& answer);
  // The model's AccessibleName of the control whose window this is; empty for none.
  std::wstring AccessibleNameOf(HWND window);
  // The keys of the dialog manager that a character button or a list answers itself
  // (WM_GETDLGCODE, WM_KEYDOWN): the arrows and Enter on a character button, Enter on a list
  // with TListView::OnActivate. True, and the answer, when handled.
  bool OnDialogKey(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& answer);

  // --- Text input (text_input.cpp) ---
  // In front of the edit boxes, the item box and its edit (control_hook.h).
  static LRESULT TextProc(void* backend, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnTextMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // A mouse button message passed on with any focus it moves reported as a mouse focus.
  LRESULT ByMouse(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void ReportEdited(Native& native);
  bool AcceptChar(Native& native, wchar_t character);
  void Paste(Native& native);
  // Takes the native selection of `native` into the model (without telling it back).
  void AdoptSelection(Native& native);

  ui::TApplication& application_;
  HINSTANCE instance_;
  FormWindow main_;                 // the main form and its window
  std::vector<FormWindow*> modal_;  // the forms shown modally now, innermost last
  int applying_ = 0;
  int command_depth_ = 0;
  bool close_pending_ = false;  // a close came while a command ran
  std::deque<std::wstring> handed_files_;  // files handed over, not yet opened
  bool session_agreed_ = false;  // the form agreed to the end of the session
  bool initial_focus_done_ = false;
  bool mouse_focus_ = false;   // a mouse button went down on a text control
  bool in_menu_loop_ = false;  // the menu is open
  NativeMenu menu_;
  bool high_contrast_ = false;  // the theme in force: see system_colors.h
  // Where texts are measured: a memory device context like the screen's, made at the first
  // measurement (it needs no window, unlike a window's own).
  HDC measure_dc_ = nullptr;
};

template <typename Action>
void Win32Backend::Command(Action&& action) {
  ++command_depth_;
  try {
    action();
  } catch (...) {
    --command_depth_;
    throw;
  }
  --command_depth_;
  if (command_depth_ == 0 && close_pending_) ClosePending();
  if (command_depth_ == 0 && !handed_files_.empty() && main_.hwnd != nullptr)
    PostMessageW(main_.hwnd, kOpenHandedFileMessage, 0, 0);
}

}  // namespace editor::win32
