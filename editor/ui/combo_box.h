#pragma once
// The combo box: a typed text with a drop-down list whose entries can be replaced one by one.
// Choosing a list entry puts it into the text. Like the platform's combo box, OnChange runs
// for the person's changes (typing, choosing an entry) and not for SetText or list changes.
//
// The list has a current entry (ItemIndex), where the arrow keys go on from: the program
// sets it to the entry that names what the text shows; the person's choice moves it.
// The person may walk the open list entry by entry (each puts its entry into the text and
// raises OnChange with Choosing() true, DroppedDown() true); OnCloseUp follows when the list
// closes, after the last of them or, as the platform may order it, before it. A list closed
// by Esc (or by the focus leaving it) takes nothing: the text and the current entry it had
// when it opened come back, and OnCloseUp runs with Cancelled() true.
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

  // Texts the closed box must show whole (Shift-JIS): a backend gives the box the largest
  // height of its Font (never larger) at which each of them fits its text field.
  const std::vector<std::string>& ShownWhole() const { return shown_whole_; }
  void SetShownWhole(std::vector<std::string> texts);

  bool DroppedDown() const { return dropped_down_; }
  // True while OnChange runs for an entry chosen from the list (not for typing).
  bool Choosing() const { return choosing_; }

  // The person picked entry `index` from the list (a click in the open list, an arrow key):
  // the text becomes that entry (adopted as the person's change, OnChange runs when it
  // differs) and it is the current entry. Throws std::out_of_range for an index outside the
  // list.
  void UserChooseItem(size_t index);
  // ↓ (`down`) or ↑ in the box, its list open or closed: the entry after or before the
  // current one is chosen as UserChooseItem does, the text shown by the backend too; after
  // none, ↓ chooses the first entry and ↑ nothing. False at either end of the list, where the
  // key does nothing.
  bool UserArrow(bool down);
  // The person opened the list (its button, F4, Alt+Down) or it closed with a choice taken
  // (Enter, a click, F4): OnCloseUp runs on closing.
  void UserDropDown();
  void UserCloseUp();
  // The open list closed without a choice (Esc, the focus gone): the text and the current
  // entry of its opening come back (shown by the backend, no OnChange), then OnCloseUp runs
  // with Cancelled() true. Nothing happens while the list is closed.
  void UserCancelDropDown();
  // True while OnCloseUp runs for a list closed by UserCancelDropDown.
  bool Cancelled() const { return cancelled_; }

  TNotifyEvent OnCloseUp;

 protected:
  bool RaisesChangeForProgram() const override { return false; }

 private:
  std::vector<std::string> items_;
  std::vector<std::string> shown_whole_;
  int item_index_ = -1;
  bool dropped_down_ = false;
  bool choosing_ = false;
  bool cancelled_ = false;
  // What the box showed when the list opened.
  std::string text_at_drop_;
  int item_index_at_drop_ = -1;
};

}  // namespace ui
