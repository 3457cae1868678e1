/*
 * Menu items and the main menu keep their state, tell the backend of each real change through
 * Notify, and turn the person's actions into dispatched work. Items hang in a tree through parent_
 * or menu_, and each Add refuses an item that is already placed. Choosing goes through Choosable,
 * which walks parent_ up to the top-level item. Short-cuts are found by a depth-first walk of the
 * whole tree, and hints reach the application through its SetHint.
 */
#include "editor/ui/menu.h"

#include <stdexcept>

#include "base/text_encoding.h"
#include "editor/ui/application.h"
#include "editor/ui/form.h"

namespace ui {

std::string TShortCut::Text() const {
  // Ctrl wins: a short-cut with both fields set shows only the Ctrl form, e.g. key 'S' gives
  // "Ctrl+S".
  if (key != 0) return std::string("Ctrl+") + key;
  // The byte promotes to int here, so Function(12) gives "F12" and not a character.
  if (function != 0) return "F" + std::to_string(function);
  return std::string();
}

TMenuItem::TMenuItem(TForm& owner, std::string name)
    : Component(&owner, std::move(name), ComponentKind::MenuItem) {}

void TMenuItem::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Notify(Property::Caption);
}

char TMenuItem::AccessKey() const {
  for (size_t i = 0; i < caption_.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(caption_[i]);
    // Skipping the whole pair means the second byte of a two-byte character is never examined.
    if (base::SjisCharLength(caption_, i) == 2) {
      ++i;  // a two-byte character is never a marker
    } else if (b == '&' && i + 1 < caption_.size()) {
      const unsigned char key = static_cast<unsigned char>(caption_[i + 1]);
      if (key != '&') {
        return (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : static_cast<char>(key);
      }
      ++i;  // "&&" is a literal ampersand
    }
  }
  return 0;
}

void TMenuItem::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  Notify(Property::Hint);
}

void TMenuItem::SetShortCut(TShortCut short_cut) {
  if (short_cut == short_cut_) return;
  short_cut_ = short_cut;
  Notify(Property::Caption);  // the menu shows it after the caption
}

void TMenuItem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Notify(Property::Enabled);
}

void TMenuItem::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Notify(Property::Visible);
}

void TMenuItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Notify(Property::Checked);
}

void TMenuItem::Add(TMenuItem& child) {
  // Covers an item already under another item, one already in a main menu, and adding an item to
  // itself.
  if (child.parent_ != nullptr || child.menu_ != nullptr || &child == this) {
    throw std::logic_error("menu item " + child.Name() + " is already placed");
  }
  child.parent_ = this;
  items_.push_back(&child);
  Notify(Property::Menu);
}

bool TMenuItem::Choosable() const {
  if (IsSeparator()) return false;
  // A disabled or hidden ancestor blocks every item below it, e.g. disabling F1 makes KO1 and KS1
  // unchoosable.
  for (const TMenuItem* item = this; item != nullptr; item = item->parent_) {
    if (!item->enabled_ || !item->visible_) return false;
  }
  return true;
}

bool TMenuItem::UserChoose() {
  if (!Choosable()) return false;
  // The result reflects Choosable only; OnClick runs inside App().Dispatch, not directly here.
  App().Dispatch([this] { Raise(OnClick, this); });
  return true;
}

TMainMenu::TMainMenu(TForm& owner, std::string name)
    : Component(&owner, std::move(name), ComponentKind::MainMenu) {}

void TMainMenu::Add(TMenuItem& item) {
  if (item.parent_ != nullptr || item.menu_ != nullptr) {
    throw std::logic_error("menu item " + item.Name() + " is already placed");
  }
  item.menu_ = this;
  items_.push_back(&item);
  Notify(Property::Menu);
}

void TMainMenu::UserHighlight(TMenuItem* item) {
  TApplication& app = App();
  // A null item blanks the hint, and so does an item whose Hint() is empty.
  app.Dispatch([&] { app.SetHint(item != nullptr ? item->Hint() : std::string()); });
}

void TMainMenu::UserCloseMenu() {
  TApplication& app = App();
  app.Dispatch([&] { app.SetHint(std::string()); });
}

namespace {
void CollectShortCuts(const std::vector<TMenuItem*>& items, std::vector<TMenuItem*>& found) {
  for (TMenuItem* item : items) {
    // Preorder: an item comes before its sub-items, and disabled or hidden items are collected
    // too.
    if (item->ShortCut()) found.push_back(item);
    CollectShortCuts(item->Items(), found);
  }
}
}  // namespace

std::vector<TMenuItem*> TMainMenu::ShortCutItems() const {
  std::vector<TMenuItem*> found;
  CollectShortCuts(items_, found);
  return found;
}

bool TMainMenu::UserShortCut(TShortCut short_cut) {
  if (!short_cut) return false;
  for (TMenuItem* item : ShortCutItems()) {
    // The first match in that order decides. If it is not choosable the result is false, even when
    // a later item has the same short-cut.
    if (item->ShortCut() == short_cut) return item->UserChoose();
  }
  return false;
}

}  // namespace ui
