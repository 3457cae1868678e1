#pragma once
// The main menu and its items. Captions mark the access key with "&". Items are members of
// the form; a menu holds them by reference, in the order added.
#include <string>
#include <vector>

#include "editor/ui/component.h"

namespace ui {

// A key that chooses a menu item without opening the menu: Ctrl with a letter or digit, or a
// function key alone (F1 the guide, as everywhere on Windows).
struct TShortCut {
  char key = 0;               // with Ctrl: 'A'-'Z' or '0'-'9'; 0 for none
  unsigned char function = 0;  // 1-12: the function key F1-F12 alone (key is 0 then)
  static TShortCut Function(int n) { return TShortCut{0, static_cast<unsigned char>(n)}; }
  bool operator==(const TShortCut& o) const { return key == o.key && function == o.function; }
  bool operator!=(const TShortCut& o) const { return !(*this == o); }
  explicit operator bool() const { return key != 0 || function != 0; }
  // "Ctrl+S" or "F1", as the menu shows it after the caption; "" for none.
  std::string Text() const;
};

class TMenuItem : public Component {
 public:
  TMenuItem(TForm& owner, std::string name);

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The access key: the character after the first single "&", upper-cased; 0 for none.
  char AccessKey() const;

  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);

  TShortCut ShortCut() const { return short_cut_; }
  void SetShortCut(TShortCut short_cut);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // A hidden item is not in the menu at all.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // An item whose caption is "-" is a separator line.
  bool IsSeparator() const { return caption_ == "-"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index) { group_index_ = index; }

  // Sub-items. An item is added to one parent only.
  void Add(TMenuItem& child);
  const std::vector<TMenuItem*>& Items() const { return items_; }
  TMenuItem* Parent() const { return parent_; }

  TNotifyEvent OnClick;

  // True when this item and every item above it are enabled and shown, and it is no
  // separator: the person can choose it.
  bool Choosable() const;
  // The person chose the item: OnClick runs (dispatched) when Choosable(). Returns whether
  // it ran.
  bool UserChoose();

 private:
  friend class TMainMenu;
  std::string caption_;
  std::string hint_;
  TShortCut short_cut_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checked_ = false;
  int group_index_ = 0;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  class TMainMenu* menu_ = nullptr;
};

class TMainMenu : public Component {
 public:
  TMainMenu(TForm& owner, std::string name);

  void Add(TMenuItem& item);
  const std::vector<TMenuItem*>& Items() const { return items_; }

  // The person highlighted `item` in the open menu (nullptr: nothing highlighted): the
  // application's hint becomes the item's Hint, empty when it has none. Dispatched.
  void UserHighlight(TMenuItem* item);
  // The menu closed: the hint is blank again. Dispatched.
  void UserCloseMenu();
  // The person pressed a short-cut key: the item that has it chooses itself when it is
  // choosable. Returns whether a handler ran.
  bool UserShortCut(TShortCut short_cut);
  // Every item with a short-cut, at any depth.
  std::vector<TMenuItem*> ShortCutItems() const;

 private:
  std::vector<TMenuItem*> items_;
};

}  // namespace ui
