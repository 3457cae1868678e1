#pragma once
// The roots of the editor's control layer.
//
// Every control is a plain object that holds its state and raises its events at once, on the
// calling thread. A native layer (ui::Backend) mirrors the state; the controls tell it what
// changed (see backend.h).
//
// Conventions of the whole layer:
// - Texts are Shift-JIS bytes in std::string; paths are base::PathString.
// - Events are std::function members named OnXxx. They receive the object that raised them.
// - Setters change the state, tell the backend when the value really changed, and raise the
//   control's event where the control has one for that change ("program" changes).
// - Members named User... are what a backend calls when the person acts on a control (a
//   keystroke, a click, a drag). They run the resulting events as the message loop does:
//   an error that leaves a handler is shown by TApplication::ShowException and ends there.
//   A state the person has already produced in the native control (a typed text, a dragged
//   size) is not reported back to the backend; everything the program changes in answer is.
#include <functional>
#include <string>

namespace ui {

class TForm;
class TApplication;

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// What a component is, for backends that build native controls from the model.
enum class ComponentKind {
  Application,
  Form,
  Label,
  Shape,
  StatusBar,
  MaskEdit,
  ComboBox,
  UpDown,
  SpeedButton,
  Button,
  ListView,
  MainMenu,
  MenuItem,
  OpenDialog,
  SaveDialog,
  FolderDialog,
  Timer,
};

// What changed, as told to Backend::Changed.
enum class Property {
  Text,        // TTextControl text (a mirror sets the text, then the model's selection)
  Selection,   // TTextControl SelStart/SelLength; TListView ItemIndex
  MaxLength,   // TTextControl
  Caption,     // form, label, speed button, menu item
  Visible,     // any control, the form, menu item
  Enabled,     // any control, menu item
  Checked,     // menu item
  Hint,        // menu item
  Down,        // speed button
  Position,    // up-down
  Range,       // up-down Min, Max or Increment
  Items,       // combo box list (index = the replaced entry, -1 = the whole list); list rows
  ItemIndex,   // combo box: the list's current entry
  Columns,     // list view columns
  Bounds,      // control place or size; the form's Width/Height
  Font,        // control or form font
  Focus,       // on the form: FocusedControl() changed
  StatusText,  // status bar SimpleText
  Title,       // application title
  Menu,        // form's main menu set, or a menu's items added/removed
  Closed,      // the form closed (TForm::Close ran through)
  ModalResult,  // a modally shown form got its result: its modal showing ends
  Interval,     // timer
  Attention,    // on the form: whether its task bar button asks to be looked at
};

// A named part of the window: the form itself, a control, a menu item or a dialog.
// Components other than the form belong to a form, which lists them for the backends.
class Component : public TObject {
 public:
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  ~Component() override;

  const std::string& Name() const { return name_; }
  ComponentKind Kind() const { return kind_; }
  // A fixed number for a native layer (control or command id); 0 = none given.
  int Id() const { return id_; }
  void SetId(int id) { id_ = id; }
  // The form the component belongs to (the form itself for a form).
  TForm& Owner() const { return *owner_; }

 protected:
  // owner: the form; nullptr only for a form itself (which then owns itself).
  Component(TForm* owner, std::string name, ComponentKind kind);
  // Tells the backend, if one is attached, that `property` changed.
  void Notify(Property property, int index = -1);
  TApplication& App() const;

 private:
  friend class TForm;
  TForm* owner_;
  std::string name_;
  ComponentKind kind_;
  int id_ = 0;
};

// Runs an event handler, if one is bound, through a copy, so that a handler may rebind or
// clear its own event while it runs.
template <typename Event, typename... Args>
void Raise(const Event& event, Args&&... args) {
  if (event) {
    Event copy = event;
    copy(std::forward<Args>(args)...);
  }
}

}  // namespace ui
