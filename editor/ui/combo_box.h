#pragma once
// The combo box: a typed text with a drop-down list whose entries can be replaced one by one.
// Choosing a list entry puts it into the text. Like the platform's combo box, OnChange runs
// for the person's changes (typing, choosing an entry) and not for SetText or list changes.
//
// The list has a current entry (ItemIndex), where the arrow keys go on from: the program
// sets it to the entry that names what the text shows; the person's choice moves it.
// The person may walk the open list entry by entry (each puts its entry into the text and
// raises OnChange with Choosing() true, DroppedDown() true); OnCloseUp follows when the list
// closes, after the last of them or, as the platform may order it, before it.
#include <string>
#include <vector>

#include "editor/ui/text_control.h"

namespace ui {

class TComboBox : public TTextControl {
 public:
  TComboBox(TForm& owner, std::string name);

  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  // Replaces entry `index` in place; throws std::out_of_range for an index outside the list.
  void SetItem(size_t index, const std::string& text);

  // The list's current entry, -1 for none. Setting it leaves the text as it is (the program
  // sets the text too); throws std::out_of_range for an index outside the list.
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int index);

  bool DroppedDown() const { return dropped_down_; }
  // True while OnChange runs for an entry chosen from the list (not for typing).
  bool Choosing() const { return choosing_; }

  // The person picked entry `index` from the list (a click in the open list, an arrow key):
  // the text becomes that entry (adopted as the person's change, OnChange runs when it
  // differs) and it is the current entry. Throws std::out_of_range for an index outside the
  // list.
  void UserChooseItem(size_t index);
  // The person opened the list (its button, F4, Alt+Down) or it closed (a choice taken with
  // Enter or a click, Esc, the focus gone): OnCloseUp runs on closing.
  void UserDropDown();
  void UserCloseUp();

  TNotifyEvent OnCloseUp;

 protected:
  bool RaisesChangeForProgram() const override { return false; }

 private:
  std::vector<std::string> items_;
  int item_index_ = -1;
  bool dropped_down_ = false;
  bool choosing_ = false;
};

}  // namespace ui
