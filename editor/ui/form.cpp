/*
 * Keeps a form's state: program setters change a field and tell the backend through Notify, while
 * the User methods adopt what the person did and run the handlers through the application's
 * Dispatch. Components add and remove themselves through Register and Unregister, which keeps the
 * component list, the focus and the menu pointer current. ShowModal pushes the form and the
 * current dispatch depth onto the application's modal stack, and Waiting reads that stack to tell
 * whether the form is idle for the person.
 */
#include "editor/ui/form.h"

#include <algorithm>
#include <stdexcept>

#include "editor/ui/menu.h"
#include "editor/ui/reentry.h"

namespace ui {

TForm::TForm(TApplication& application, std::string name)
    : Component(nullptr, std::move(name), ComponentKind::Form), application_(application) {
  owner_ = this;
  application_.forms_.push_back(this);
}

TForm::~TForm() {
  auto& forms = application_.forms_;
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
  // Components that outlive the form no longer belong to it.
  for (Component* c : components_) c->owner_ = nullptr;
  owner_ = nullptr;
}

void TForm::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Notify(Property::Caption);
}

void TForm::SetWidth(int width) { ResizeTo(width, height_, true); }
void TForm::SetHeight(int height) { ResizeTo(width_, height, true); }
void TForm::SetSize(int width, int height) { ResizeTo(width, height, true); }

void TForm::ResizeTo(int width, int height, bool notify) {
  // Returning on an unchanged size is what ends a handler that sets the size again: SetWidth(360)
  // raises OnResize, whose SetHeight(305) raises it once more, and there both values already
  // match.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  if (notify) Notify(Property::Bounds);
  internal::NestingGuard guard(resize_depth_, "OnResize of " + Name());
  Raise(OnResize, this);
}

void TForm::SetContentScale(double scale) {
  if (scale == content_scale_) return;
  content_scale_ = scale;
  Notify(Property::Bounds);
}

void TForm::SetFont(const TFont& font) {
  if (font == font_) return;
  font_ = font;
  Notify(Property::Font);
}

void TForm::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Property::Visible);
}

void TForm::SetMenu(TMainMenu* menu) {
  if (menu == menu_) return;
  menu_ = menu;
  Notify(Property::Menu);
}

void TForm::Create() {
  if (created_) return;
  created_ = true;
  // created_ is set before the dispatch, so a Create call from inside OnCreate returns at once.
  application_.Dispatch([this] { Raise(OnCreate, this); });
}

bool TForm::CloseQuery() {
  bool can_close = true;
  // can_close starts true, so an unbound OnCloseQuery lets the form close.
  Raise(OnCloseQuery, this, can_close);
  return can_close;
}

void TForm::Close() {
  if (closed_) return;
  if (!CloseQuery()) return;
  CloseAgreed();
}

void TForm::CloseAgreed() {
  TCloseAction action = TCloseAction::caHide;
  Raise(OnClose, this, action);
  // closed_ stays false here, so a later Close asks OnCloseQuery again.
  if (action == TCloseAction::caNone) return;
  closed_ = true;
  Notify(Property::Closed);
  if (application_.MainForm() == this) application_.Terminate();
}

std::vector<TControl*> TForm::Controls() const {
  std::vector<TControl*> controls;
  for (Component* c : components_) {
    if (auto* control = dynamic_cast<TControl*>(c)) controls.push_back(control);
  }
  return controls;
}

Component* TForm::FindComponent(const std::string& name) const {
  for (Component* c : components_) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

TControl* TForm::NextTabControl() const {
  std::vector<TControl*> stops;
  for (TControl* c : Controls()) {
    if (c->TabStop() && c->CanFocus()) stops.push_back(c);
  }
  if (stops.empty()) return nullptr;
  // stable_sort keeps creation order among equal TabOrder: stops A(1), B(0), C(1) sort to B, A, C.
  // Focus on A gives C, focus on C wraps to B, and no focus gives B.
  std::stable_sort(stops.begin(), stops.end(),
                   [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
  auto here = std::find(stops.begin(), stops.end(), focused_);
  if (here == stops.end() || ++here == stops.end()) return stops.front();
  return *here;
}

void TForm::UserResize(int width, int height) {
  application_.Dispatch([&] { ResizeTo(width, height, false); });
}

void TForm::UserClose() {
  application_.Dispatch([this] {
    if (showing_modal_)
      SetModalResult(kIdCancel);
    else
      Close();
  });
}

void TForm::UserOpenFile(const base::PathString& path) {
  application_.Dispatch([&] { Raise(OnOpenFile, this, path); });
}

void TForm::UserEndSession() {
  application_.Dispatch([this] {
    // CloseQuery is skipped here. If OnClose throws, closed_ stays false, and the next
    // end-of-session report tries again.
    if (!closed_) CloseAgreed();
  });
}

int TForm::ShowModal() {
  Backend* backend = application_.GetBackend();
  if (backend == nullptr) throw std::logic_error("form " + Name() + " shown with no backend attached");
  modal_result_ = 0;
  showing_modal_ = true;
  // The depth is recorded so that Waiting can tell the form's own loop from handlers running
  // inside it.
  application_.modal_.push_back({this, application_.dispatch_depth_});
  // Ended restores showing_modal_ and pops the modal stack on every exit, including when OnShow or
  // RunModal throws.
  struct Ended {
    bool& showing;
    std::vector<TApplication::ModalShowing>& modal;
    ~Ended() {
      showing = false;
      modal.pop_back();
    }
  } ended{showing_modal_, application_.modal_};
  Raise(OnShow, this);
  backend->RunModal(*this);
  return modal_result_;
}

void TForm::SetModalResult(int result) {
  if (result == modal_result_) return;
  modal_result_ = result;
  Notify(Property::ModalResult);
}

bool TForm::Waiting() const {
  const auto& modal = application_.modal_;
  if (modal.empty()) return application_.MainForm() == this && application_.dispatch_depth_ == 0;
  // Only the top of the modal stack can wait, and only at the dispatch depth recorded when its
  // ShowModal began.
  return modal.back().form == this && modal.back().depth == application_.dispatch_depth_;
}

void TForm::SetAttention(bool attention) {
  if (attention == attention_) return;
  attention_ = attention;
  Notify(Property::Attention);
}

void TForm::UserActivate(bool active) {
  active_ = active;
  if (!active) return;
  SetAttention(false);
  // Activation always ends Attention, but OnActivate runs only while the form waits.
  if (Waiting()) application_.Dispatch([this] { Raise(OnActivate, this); });
}

void TForm::UserFocus(TControl* control, FocusCause cause) {
  application_.Dispatch([&] { MoveFocus(control, cause, false); });
}

bool TForm::MoveFocus(TControl* control, FocusCause cause, bool notify) {
  if (control != nullptr && !control->CanFocus()) return false;
  // A mouse click on a control that does not take the focus on click is refused, and the focus
  // stays where it was.
  if (control != nullptr && cause == FocusCause::Mouse && !control->TakesFocusOnClick()) return false;
  if (control == focused_) return true;
  focused_ = control;
  ++focus_moves_;
  if (notify) Notify(Property::Focus);
  if (control != nullptr) control->FocusGained(cause);
  return true;
}

void TForm::Register(Component* component) { components_.push_back(component); }

void TForm::Unregister(Component* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component),
                    components_.end());
  // The leaving component is cleared from both pointers, so FocusedControl and Menu stop returning
  // it.
  if (focused_ == component) focused_ = nullptr;
  if (menu_ == component) menu_ = nullptr;
}

}  // namespace ui
