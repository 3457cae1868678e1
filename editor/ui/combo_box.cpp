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

void TComboBox::SetShownWhole(std::vector<std::string> texts) {
  if (texts == shown_whole_) return;
  shown_whole_ = std::move(texts);
  Notify(Property::Font);  // the font that fits them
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

bool TComboBox::UserArrow(bool down) {
  const int next = item_index_ < 0 ? (down ? 0 : -1) : item_index_ + (down ? 1 : -1);
  if (next < 0 || next >= static_cast<int>(items_.size())) return false;
  UserChooseItem(size_t(next));
  // The key is the model's, not the native list's: the backend shows the entry chosen, its
  // whole text selected as the platform's list does.
  UserSelect(0, Text().size());
  Notify(Property::Text);
  Notify(Property::Selection);
  Notify(Property::ItemIndex);
  return true;
}

void TComboBox::UserDropDown() {
  if (dropped_down_) return;
  dropped_down_ = true;
  text_at_drop_ = Text();
  item_index_at_drop_ = item_index_;
}

void TComboBox::UserCloseUp() {
  if (!dropped_down_) return;
  dropped_down_ = false;
  App().Dispatch([this] { Raise(OnCloseUp, this); });
}

void TComboBox::UserCancelDropDown() {
  if (!dropped_down_) return;
  dropped_down_ = false;
  if (Text() != text_at_drop_) {
    SetText(text_at_drop_);
    SelectAll();
  }
  if (item_index_at_drop_ >= static_cast<int>(items_.size())) item_index_at_drop_ = -1;
  SetItemIndex(item_index_at_drop_);
  struct Scope {
    bool& flag;
    explicit Scope(bool& f) : flag(f) { flag = true; }
    ~Scope() { flag = false; }
  } cancelled(cancelled_);
  App().Dispatch([this] { Raise(OnCloseUp, this); });
}

}  // namespace ui
