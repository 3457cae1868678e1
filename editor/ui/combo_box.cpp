#include "editor/ui/combo_box.h"

#include <stdexcept>

namespace ui {

TComboBox::TComboBox(TForm& owner, std::string name)
    : TTextControl(owner, std::move(name), ComponentKind::ComboBox) {}

void TComboBox::SetItems(std::vector<std::string> items) {
  if (items == items_) return;
  items_ = std::move(items);
  Notify(Property::Items);
}

void TComboBox::SetItem(size_t index, const std::string& text) {
  if (index >= items_.size()) throw std::out_of_range("list entry " + std::to_string(index) + " of " + Name());
  if (items_[index] == text) return;
  items_[index] = text;
  Notify(Property::Items, static_cast<int>(index));
}

void TComboBox::UserChooseItem(size_t index) {
  if (index >= items_.size()) throw std::out_of_range("list entry " + std::to_string(index) + " of " + Name());
  const std::string chosen = items_[index];
  if (OnSelect) OnSelect(this);
  UserEdited(chosen, chosen.size(), 0);
}

}  // namespace ui
