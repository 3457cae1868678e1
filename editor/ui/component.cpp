#include "editor/ui/component.h"

#include "editor/ui/application.h"
#include "editor/ui/form.h"

namespace ui {

Component::Component(TForm* owner, std::string name, ComponentKind kind)
    : owner_(owner), name_(std::move(name)), kind_(kind) {
  if (owner_ != nullptr) owner_->Register(this);
}

Component::~Component() {
  // A form's own owner_ points at itself; other components leave their form's list.
  if (owner_ != nullptr && owner_ != this) owner_->Unregister(this);
}

void Component::Notify(Property property, int index) {
  if (owner_ != nullptr) owner_->Application().Notify(*this, property, index);
}

TApplication& Component::App() const { return owner_->Application(); }

}  // namespace ui
