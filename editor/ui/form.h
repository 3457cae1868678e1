#pragma once
// The form: caption, outer size, font, main menu, its components, the keyboard focus, and
// the OnCreate, OnResize and OnClose events.
#include <functional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "editor/ui/application.h"
#include "editor/ui/component.h"
#include "editor/ui/control.h"

namespace ui {

class TMainMenu;

enum class TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TOpenFileEvent = std::function<void(TObject* Sender, const base::PathString& Path)>;

enum class TFormBorderStyle { bsSizeable, bsSingle, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition { poDesigned, poScreenCenter };

class TForm : public Component {
 public:
  // The first form created with an application becomes its main form.
  TForm(TApplication& application, std::string name);
  ~TForm() override;

  TApplication& Application() const { return application_; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

  // Outer size in pixels. Setting a different value tells the backend and raises OnResize
  // before returning; setting the size the form already has raises nothing. OnResize may
  // set the size again from inside itself.
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int width);
  void SetHeight(int height);
  // Both at once: one OnResize when either differs.
  void SetSize(int width, int height);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  // How much larger than their 96-DPI layout the controls and their fonts are drawn inside
  // the window; 1 by default. A change is told to the backend as Bounds and raises nothing.
  double ContentScale() const { return content_scale_; }
  void SetContentScale(double scale);

  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle style) { border_style_ = style; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);

  // Raises OnCreate through TApplication::Dispatch (an error in it is shown, and creation
  // goes on). Called once by whoever builds the form, after binding the handlers.
  void Create();

  // Asks OnCloseQuery first: when it says no, nothing closes. Then runs OnClose with the
  // action caHide; unless the handler sets caNone, the form is then closed (Closed() true,
  // the backend told), and closing the main form terminates the application. A closed form
  // ignores further Close calls.
  void Close();
  // Whether the form may close now, as OnCloseQuery answers (true when it is not bound).
  bool CloseQuery();
  bool Closed() const { return closed_; }

  // Shows the form modally, owned by the main form, until it has a ModalResult (a button's,
  // or kIdCancel from the caption's close button and Esc); the main form takes no input
  // meanwhile. Returns the result. OnShow runs first.
  int ShowModal();
  int ModalResult() const { return modal_result_; }
  void SetModalResult(int result);
  TNotifyEvent OnShow;

  // Whether the form waits for the person: no handler runs in it (nor a message box or dialog
  // of one) and no form is shown modally over it. The main form waits while the message loop
  // is idle; a form shown modally while its own loop is.
  bool Waiting() const;

  // Whether the form's window is the active one, as the native layer reports it (true for a
  // form no native layer reports on).
  bool Active() const { return active_; }
  // Raised when the window becomes the active one, while the form waits for the person.
  TNotifyEvent OnActivate;
  // The form asks the person to look at it without coming to the front: its task bar button
  // flashes while this is true. Becoming active sets it back to false.
  bool Attention() const { return attention_; }
  void SetAttention(bool attention);

  TNotifyEvent OnCreate;
  TNotifyEvent OnResize;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  // A file handed to the window from outside: the program's command line, another copy of
  // the program, or a file dropped onto the window.
  TOpenFileEvent OnOpenFile;

  // Every component that belongs to the form, in creation order (controls, menus, menu
  // items, dialogs), and the controls alone.
  const std::vector<Component*>& Components() const { return components_; }
  std::vector<TControl*> Controls() const;
  Component* FindComponent(const std::string& name) const;

  // The control with the keyboard focus, or nullptr.
  TControl* FocusedControl() const { return focused_; }
  // How many times the focus has moved from one control to another (or off the controls)
  // since the form was made: a form can tell whether a control kept the focus in between.
  unsigned long FocusMoves() const { return focus_moves_; }
  // The next control that the Tab key reaches after the focused one (wrapping round), or
  // nullptr when none can take the focus.
  TControl* NextTabControl() const;

  // --- Reports and actions of the person (see component.h) ---

  // The person dragged the border to this outer size: adopted without telling the backend,
  // then OnResize runs (dispatched) when the size differs.
  void UserResize(int width, int height);
  // The person closed the window (the caption's close button): Close(), dispatched; a form
  // shown modally takes the result kIdCancel instead.
  void UserClose();
  // A file was handed to the window from outside (see OnOpenFile). Dispatched.
  void UserOpenFile(const base::PathString& path);
  // The system's session ends, and CloseQuery() has agreed already: the form closes without
  // asking again (OnClose runs, and closing the main form terminates the application).
  // Dispatched.
  void UserEndSession();
  // The person moved the focus to `control` by `cause` (a mouse click on it, or Tab);
  // nullptr: the focus left the form's controls. Not told back as Focus; what the control
  // does on gaining focus (AutoSelect) is.
  void UserFocus(TControl* control, FocusCause cause);
  // The window became the active one (true) or another window did (false). Not told back;
  // on activation Attention ends and OnActivate runs (dispatched) when the form waits.
  void UserActivate(bool active);

 private:
  friend class Component;
  friend class TControl;
  void Register(Component* component);
  void Unregister(Component* component);
  // Moves the focus; returns false when the control cannot take it.
  bool MoveFocus(TControl* control, FocusCause cause, bool notify);
  // Close() once the form may close: OnClose, then the closing itself.
  void CloseAgreed();
  void ResizeTo(int width, int height, bool notify);

  TApplication& application_;
  unsigned long focus_moves_ = 0;
  std::string caption_;
  int width_ = 0;
  int height_ = 0;
  int resize_depth_ = 0;
  double content_scale_ = 1.0;
  TFont font_;
  TFormBorderStyle border_style_ = TFormBorderStyle::bsSizeable;
  TPosition position_ = TPosition::poDesigned;
  bool visible_ = false;
  bool closed_ = false;
  int modal_result_ = 0;
  bool showing_modal_ = false;
  bool created_ = false;
  bool active_ = true;
  bool attention_ = false;
  TMainMenu* menu_ = nullptr;
  std::vector<Component*> components_;
  TControl* focused_ = nullptr;
};

}  // namespace ui
