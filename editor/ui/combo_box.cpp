#include "editor/ui/combo_box.h"

#include <stdexcept>

#include "editor/ui/application.h"

namespace ui {

TComboBox::TComboBox(TForm& owner, std::string name)
    : TTextControl(owner, std::move(name), ComponentKind::ComboBox) {}

void TComboBox::SetItems(std::vector<std::string> items) {
  if (items == items_) return;
  items_ = std::move(items);
  if (item_index_ >= static_cast<int>(items_.size())) item_index_ = -1;
  Notify(Property::Items);
}

void TComboBox::SetItem(size_t index, const std::string& text) {
  if (index >= items_.size()) throw std::out_of_range("list entry " + std::to_string(index) + " of " + Name());
  if (items_[index] == text) return;
  items_[index] = text;
  Notify(Property::Items, static_cast<int>(index));
}

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items_.size()))
    throw std::out_of_range("list entry " + std::to_string(index) + " of " + Name());
  item_index_ = index;
  // Told also when equal: a native list may have lost its entry to a text or list change.
  Notify(Property::ItemIndex);
}

void TComboBox::UserChooseItem(size_t index) {
  if (index >= items_.size()) throw std::out_of_range("list entry " + std::to_string(index) + " of " + Name());
  item_index_ = static_cast<int>(index);
  const std::string chosen = items_[index];
  // Reset on the way out, also when a handler throws, so that no later typing counts as a choice.
  struct Scope {
    bool& flag;
    explicit Scope(bool& f) : flag(f) { flag = true; }
    ~Scope() { flag = false; }
  } choosing(choosing_);
  UserEdited(chosen, chosen.size(), 0);
}

void TComboBox::UserDropDown() { dropped_down_ = true; }

void TComboBox::UserCloseUp() {
  if (!dropped_down_) return;
  dropped_down_ = false;
  App().Dispatch([this] { Raise(OnCloseUp, this); });
}

}  // namespace ui
