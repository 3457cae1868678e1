#pragma once
// The combo box: a typed text with a drop-down list whose entries can be replaced one by one.
// Choosing a list entry puts it into the text. Like the platform's combo box, OnChange runs
// for the person's changes (typing, choosing an entry) and not for SetText or list changes.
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

  // The person picked entry `index` from the list: the text becomes that entry (adopted as
  // the person's change, OnChange runs when it differs). Throws std::out_of_range for an
  // index outside the list.
  void UserChooseItem(size_t index);

  // The person is choosing a list entry: runs before the entry goes into the text (and so
  // before the OnChange that may follow), never for typing.
  TNotifyEvent OnSelect;

 protected:
  bool RaisesChangeForProgram() const override { return false; }

 private:
  std::vector<std::string> items_;
};

}  // namespace ui
