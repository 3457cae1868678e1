#pragma once
// The window's menu bar, built from the control layer's TMainMenu: items with sub-items
// become pop-up menus, the others commands whose id is the item's Id(). Every native item
// carries its model item as its item data, which is how the items are found again. Captions
// (with the short-cut key after a tab, as the system's menus show it), enabled and checked
// states follow the model.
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

  // The short-cut keys of the items as an accelerator table for the message loop (which
  // turns a key into WM_COMMAND with code 1 and the item's id); nullptr when none has one.
  HACCEL Accelerators() const { return accelerators_; }

  // The command item with this id, or nullptr.
  ui::TMenuItem* ItemById(int id) const;
  // The item at `position` of the native menu `menu`, or nullptr.
  ui::TMenuItem* ItemAt(HMENU menu, int position) const;
  // The item whose pop-up menu `popup` is, or nullptr.
  ui::TMenuItem* ItemOpening(HMENU popup) const;

 private:
  void AddItems(HMENU target, const std::vector<ui::TMenuItem*>& items);
  void BuildAccelerators();

  HMENU bar_ = nullptr;
  HMENU old_bar_ = nullptr;
  HACCEL accelerators_ = nullptr;
};

}  // namespace editor::win32
