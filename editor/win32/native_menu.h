#pragma once
// The window's menu bar, built from the control layer's TMainMenu: items with sub-items
// become pop-up menus, the others commands whose id is the item's Id(). Every native item
// carries its model item as its item data, which is how the items are found again. Captions,
// enabled and checked states follow the model.
#include <windows.h>

#include <vector>

#include "editor/ui/menu.h"

namespace editor::win32 {

class NativeMenu {
 public:
  NativeMenu() = default;
  NativeMenu(const NativeMenu&) = delete;
  NativeMenu& operator=(const NativeMenu&) = delete;
  ~NativeMenu();

  // A new menu bar for `menu` (the previous one is destroyed unless a window still holds
  // it; the caller sets the new one on the window first, then calls DestroyOld()).
  HMENU Build(const ui::TMainMenu& menu);
  void DestroyOld();

  // Shows the item's current caption, enabled and checked state. Returns true when the item
  // stands on the menu bar itself (the bar then needs redrawing).
  bool Update(const ui::TMenuItem& item);

  // The command item with this id, or nullptr.
  ui::TMenuItem* ItemById(int id) const;
  // The item at `position` of the native menu `menu`, or nullptr.
  ui::TMenuItem* ItemAt(HMENU menu, int position) const;
  // The item whose pop-up menu `popup` is, or nullptr.
  ui::TMenuItem* ItemOpening(HMENU popup) const;

 private:
  void AddItems(HMENU target, const std::vector<ui::TMenuItem*>& items);

  HMENU bar_ = nullptr;
  HMENU old_bar_ = nullptr;
};

}  // namespace editor::win32
